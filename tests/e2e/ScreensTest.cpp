// A display that sleeps: while the system reports the monitor off the saver draws nothing, and
// when the monitor comes back, or the system resumes, the flock flies on at its own pace. A
// display that changes its size: the saver covers the new screen whole.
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

// The smallest mode of the display that is larger than the current one both ways, if any.
std::optional<DEVMODEW> LargerMode() {
  DEVMODEW current{};
  current.dmSize = sizeof current;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &current)) return std::nullopt;
  std::optional<DEVMODEW> larger;
  for (DWORD i = 0;; ++i) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(nullptr, i, &mode)) break;
    if (mode.dmPelsWidth <= current.dmPelsWidth || mode.dmPelsHeight <= current.dmPelsHeight) {
      continue;
    }
    if (!larger ||
        mode.dmPelsWidth * mode.dmPelsHeight < larger->dmPelsWidth * larger->dmPelsHeight) {
      larger = mode;
    }
  }
  return larger;
}

// The share of an area's pixels that have the given colour.
double ShareOf(const Frame& frame, const RECT& area, uint32_t colour) {
  size_t count = 0;
  size_t all = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += frame.At(x, y) == colour;
      ++all;
    }
  }
  return all ? static_cast<double>(count) / static_cast<double>(all) : 0.0;
}

// The resolution changes as a program changes it, and the system tells every window: the saver
// covers the larger screen at once, the strip beyond the old size included. Needs a display
// with a larger mode: the every-screen checks run it on a nested X server that can change its
// size and whose root shows a colour of its own; elsewhere it is skipped.
TEST_F(Screens, ADisplayChangeLeavesNoStripUncovered) {
  const std::optional<DEVMODEW> larger = LargerMode();
  if (!larger) GTEST_SKIP() << "this display has no larger mode to change to";
  const SIZE before = ScreenSize();
  DEVMODEW mode = *larger;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr),
            DISP_CHANGE_SUCCESSFUL);
  const RECT screen{0, 0, static_cast<LONG>(mode.dmPelsWidth),
                    static_cast<LONG>(mode.dmPelsHeight)};
  const bool covering = WaitUntil(
      [&] {
        const RECT placed = ScreenRectOf(window);
        return EqualRect(&placed, &screen) != FALSE;
      },
      3s);
  Pump(300ms);
  const Frame frame = CaptureScreen(screen);
  const bool moving = Moves(window);
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  WaitUntil([&] { return ScreenSize().cx == before.cx && ScreenSize().cy == before.cy; }, 3s);

  const RECT placed = ScreenRectOf(window);
  EXPECT_TRUE(covering) << "the window is at " << placed.left << "," << placed.top << "-"
                        << placed.right << "," << placed.bottom << " on a screen of "
                        << screen.right << " x " << screen.bottom;
  ASSERT_EQ(frame.width, screen.right);
  const uint32_t background = DominantColour(frame);
  EXPECT_TRUE(IsReachableBackground(background)) << std::hex << background;
  // The craft cover little of the strips; the rest is the saver's background.
  const RECT right{before.cx, 0, screen.right, screen.bottom};
  const RECT bottom{0, before.cy, screen.right, screen.bottom};
  EXPECT_GT(ShareOf(frame, right, background), 0.95) << "the strip right of the old screen";
  EXPECT_GT(ShareOf(frame, bottom, background), 0.95) << "the strip below the old screen";
  EXPECT_TRUE(moving) << "the frames stop after the change";
  EXPECT_TRUE(run.Running()) << "the change ended the saver";
  ExpectAKeyToEndIt("after a display change");
}

// The display changes and the saver cannot make the picture for the new screen (in the test
// build that refuses it, as a 32-bit build over a very large virtual screen may): the saver
// ends with exit code 1 and no box, since a box would open under the topmost window, where no
// one sees it and it takes every key.
TEST(DisplayChangeFailure, EndsTheSaverWithOneAndLeavesNoWindowUnderAnother) {
  const std::wstring program = BuildFile(L"MIRUKIWA_SEAMS_SCR");
  ASSERT_FALSE(program.empty()) << "MIRUKIWA_SEAMS_SCR does not name the test build";
  SaverRun run(L"Mirukiwa.scr", program);
  run.WriteSettings(Settings);
  ASSERT_TRUE(run.Start(L"/s seam:display-change"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window) << "no window of the saver covers the screen";
  Pump(300ms);
  ASSERT_TRUE(run.WindowsBelowAnother().empty()) << "the saver is not on top to begin with";

  // The system's word to every top-level window that the display has changed.
  const SIZE screen = ScreenSize();
  ASSERT_TRUE(PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(screen.cx, screen.cy)));
  ExpectEndWithout(
      run, [&] { return run.WindowsBelowAnother(); }, "a window of the saver is below another", 1,
      3s);
}

}  // namespace
