// A display that sleeps: while the system reports the monitor off the saver draws nothing, and
// when the monitor comes back, or the system resumes, the flock flies on at its own pace.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The monitor-power command's argument: 2 switches the monitor off, -1 on again, 1 lowers its
// power (the monitor still shows).
constexpr LPARAM MonitorOff = 2;
constexpr LPARAM MonitorOn = -1;
constexpr LPARAM MonitorLowPower = 1;

// Ten craft at 100 ms: every frame moves something, so two captures a second apart differ
// whenever frames are drawn.
constexpr char Settings[] = "[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=100\r\n";

bool SendMonitorPower(HWND window, LPARAM state) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_MONITORPOWER, state, SMTO_ABORTIFHUNG, 3000,
                             &result) != 0;
}

bool SendResume(HWND window, WPARAM event) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_POWERBROADCAST, event, 0, SMTO_ABORTIFHUNG, 3000,
                             &result) != 0;
}

// Whether the window's picture changes within a second.
bool Moves(HWND window) {
  const Frame before = CaptureWindow(window);
  Pump(1000ms);
  return !(CaptureWindow(window) == before);
}

// A full-screen saver that animates.
class Screens : public testing::Test {
 protected:
  void SetUp() override {
    run.WriteSettings(Settings);
    ASSERT_TRUE(run.Start(L"/s"));
    window = run.WaitForFullScreenWindow();
    ASSERT_TRUE(window) << "no window of the saver covers the screen";
    Pump(600ms);
    ASSERT_TRUE(Moves(window)) << "the saver does not animate to begin with";
  }
  void ExpectAKeyToEndIt(const char* when) {
    ASSERT_TRUE(BringToFront(window));
    PressKey('K');
    const std::optional<DWORD> exitCode = run.WaitForExit(3s);
    ASSERT_TRUE(exitCode) << "a key press does not end the saver " << when;
    EXPECT_EQ(*exitCode, 0u);
  }

  SaverRun run;
  HWND window = nullptr;
};

TEST_F(Screens, MonitorOffStopsTheFramesAndMonitorOnResumesThem) {
  ASSERT_TRUE(SendMonitorPower(window, MonitorOff));
  // A frame drawn just before may still be on its way to the screen.
  Pump(400ms);
  EXPECT_FALSE(Moves(window)) << "frames are drawn while the monitor is off";
  EXPECT_TRUE(run.Running()) << "switching the monitor off ended the saver";

  ASSERT_TRUE(SendMonitorPower(window, MonitorOn));
  Pump(300ms);
  const FrameSeries series = WatchWindow(window, 1500ms);
  EXPECT_GE(series.frames.size(), 5u) << "the frames do not come back with the monitor";
  const std::optional<double> period = MedianFramePeriod(series);
  ASSERT_TRUE(period) << "too few frames after the monitor came back";
  EXPECT_NEAR(*period, 100.0, 40.0) << "the frame period changed across the sleep";

  // A monitor at low power still shows the picture.
  ASSERT_TRUE(SendMonitorPower(window, MonitorLowPower));
  Pump(300ms);
  EXPECT_TRUE(Moves(window)) << "frames stop at low power, where the monitor still shows";

  // Asleep, the saver still ends on a key.
  ASSERT_TRUE(SendMonitorPower(window, MonitorOff));
  Pump(300ms);
  ExpectAKeyToEndIt("while the monitor is off");
}

// Where the system does not report the display's state (as here), a monitor switched off by
// the command and woken by other means must not stop the frames for good: low power does not
// wake them, a resume does.
TEST_F(Screens, AResumeBringsTheFramesBackAfterTheMonitorWasSwitchedOff) {
  ASSERT_TRUE(SendMonitorPower(window, MonitorOff));
  Pump(400ms);
  EXPECT_FALSE(Moves(window)) << "frames are drawn while the monitor is off";
  ASSERT_TRUE(SendMonitorPower(window, MonitorLowPower));
  Pump(300ms);
  EXPECT_FALSE(Moves(window)) << "low power after off brought the frames back";

  for (const WPARAM resume : {WPARAM{PBT_APMRESUMEAUTOMATIC}, WPARAM{PBT_APMRESUMESUSPEND}}) {
    SCOPED_TRACE(resume == PBT_APMRESUMEAUTOMATIC ? "automatic resume" : "resume by the user");
    ASSERT_TRUE(SendMonitorPower(window, MonitorOff));
    Pump(400ms);
    ASSERT_TRUE(SendResume(window, resume));
    Pump(300ms);
    EXPECT_TRUE(Moves(window)) << "the frames do not come back after a resume";
  }
  ExpectAKeyToEndIt("after a resume");
}

}  // namespace
