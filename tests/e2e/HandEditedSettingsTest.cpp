// Settings files as people edit them by hand, each run full screen and in the dialog: the saver
// runs (or, for an interval that stops the timer, draws one frame and stays), the dialog shows
// the values within its limits, and nothing crashes or hangs.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// What the full-screen saver shows with the file.
enum class Picture {
  Moving,  // frames follow one another
  Still,   // one frame with the craft, then nothing changes (the timer's longest period)
  Empty,   // no craft: a plain fill that stays black
};

struct HandEdited {
  const char* name;
  std::string file;
  const wchar_t* count;  // what the dialog shows
  const wchar_t* speed;
  Picture picture;
  Milliseconds period;  // how long two frames may be apart when moving
};

std::string Sections(const std::string& count, const std::string& speed) {
  return "[UFO]\r\nCount=" + count + "\r\n[Disp]\r\nSpeed=" + speed + "\r\n";
}

std::string Binary() {
  // Bytes of every value, none of them a section bracket, in a fixed order.
  std::string bytes;
  uint32_t state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245 + 12345;
    char byte = static_cast<char>(state >> 16);
    if (byte == '[') byte = '\0';
    bytes.push_back(byte);
  }
  return bytes;
}

const std::vector<HandEdited>& Files() {
  static const std::vector<HandEdited> files = {
      {"CountZero", Sections("0", "100"), L"1", L"100", Picture::Empty, 300ms},
      {"CountMinusOne", Sections("-1", "100"), L"1", L"100", Picture::Empty, 300ms},
      {"Count11", Sections("11", "100"), L"10", L"100", Picture::Moving, 300ms},
      {"Count50", Sections("50", "100"), L"10", L"100", Picture::Moving, 300ms},
      {"CountLargest", Sections("2147483647", "100"), L"10", L"100", Picture::Moving, 300ms},
      {"CountLetters", Sections("abc", "100"), L"2", L"100", Picture::Moving, 300ms},
      {"CountLargestInHex", Sections("0x7FFFFFFF", "100"), L"10", L"100", Picture::Moving, 300ms},
      {"SpeedZero", Sections("3", "0"), L"3", L"50", Picture::Still, 0ms},
      {"SpeedMinusOne", Sections("3", "-1"), L"3", L"50", Picture::Still, 0ms},
      {"SpeedOne", Sections("3", "1"), L"3", L"50", Picture::Moving, 200ms},
      {"Speed49", Sections("3", "49"), L"3", L"50", Picture::Moving, 200ms},
      {"Speed951", Sections("3", "951"), L"3", L"950", Picture::Moving, 1400ms},
      {"SpeedLargest", Sections("3", "2147483647"), L"3", L"950", Picture::Still, 0ms},
      {"SpeedGarbage", Sections("3", "fast!"), L"3", L"200", Picture::Moving, 400ms},
      {"BinaryFile", Binary(), L"2", L"200", Picture::Moving, 400ms},
      {"MegabyteLine", "; " + std::string(1 << 20, 'x') + "\r\n" + Sections("4", "150"), L"4",
       L"150", Picture::Moving, 400ms},
      {"MegabyteValue", Sections(std::string(1 << 20, '7'), "150"), L"2", L"150", Picture::Moving,
       400ms},
      {"NoSections", "Count=5\r\nSpeed=100\r\n", L"2", L"200", Picture::Moving, 400ms},
      {"DuplicateKeys", "[UFO]\r\nCount=3\r\nCount=7\r\n[Disp]\r\nSpeed=150\r\nSpeed=700\r\n", L"3",
       L"150", Picture::Moving, 400ms},
      {"MixedCase", "[ufo]\r\ncOUNT=4\r\n[DISP]\r\nspeed=150\r\n", L"4", L"150", Picture::Moving,
       400ms},
  };
  return files;
}

std::string NameOf(const testing::TestParamInfo<size_t>& info) {
  return Files()[info.param].name;
}

class HandEditedFile : public testing::TestWithParam<size_t> {
 protected:
  const HandEdited& Case() const { return Files()[GetParam()]; }
};

TEST_P(HandEditedFile, FullScreen) {
  const HandEdited& c = Case();
  SaverRun run;
  run.WriteSettings(c.file);
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window) << "no full-screen saver";
  // The first frame comes about 150 ms after the window is made.
  Pump(600ms);
  switch (c.picture) {
    case Picture::Moving: {
      const FrameSeries series = WatchWindow(window, c.period + 300ms);
      EXPECT_GE(series.frames.size(), 2u) << "the picture does not move";
      size_t most = 0;
      for (const Frame& frame : series.frames) most = std::max(most, FindCraft(frame).size());
      EXPECT_GT(most, 0u) << "no craft seen";
      EXPECT_LE(most, 10u) << "more craft than the flock has room for";
      break;
    }
    case Picture::Still: {
      const Frame first = CaptureWindow(window);
      EXPECT_GT(FindCraft(first).size(), 0u) << "the one frame was not drawn";
      Pump(700ms);
      EXPECT_TRUE(CaptureWindow(window) == first) << "the picture moves";
      break;
    }
    case Picture::Empty: {
      const FrameSeries series = WatchWindow(window, 500ms);
      ASSERT_FALSE(series.frames.empty());
      EXPECT_EQ(series.frames.size(), 1u) << "the picture changes";
      EXPECT_EQ(DominantColour(series.frames.back()), 0u) << "the background is not black";
      EXPECT_EQ(CountSpriteColourPixels(series.frames.back()), 0u) << "a craft is drawn";
      break;
    }
  }
  ASSERT_TRUE(Responds(window)) << "the saver hangs";
  ASSERT_TRUE(BringToFront(window));
  PressKey('Z');
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "a key does not end the saver";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(SettingsFileIs(run, c.file)) << "the saver changed its file";
}

TEST_P(HandEditedFile, Dialog) {
  const HandEdited& c = Case();
  SaverRun run;
  run.WriteSettings(c.file);
  ASSERT_TRUE(run.Start(L"/c"));
  const SettingsDialog dialog = WaitForSettingsDialog(run);
  ASSERT_TRUE(dialog.Complete()) << "no settings dialog";
  EXPECT_EQ(Narrow(TextOf(dialog.count)), Narrow(c.count));
  EXPECT_EQ(Narrow(TextOf(dialog.speed)), Narrow(c.speed));
  Click(CentreOf(dialog.cancel));
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "cancel does not close the dialog";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(SettingsFileIs(run, c.file)) << "cancel changed the file";
}

INSTANTIATE_TEST_SUITE_P(Settings, HandEditedFile, testing::Range<size_t>(0, Files().size()),
                         NameOf);

}  // namespace
