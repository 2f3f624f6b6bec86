// Full screen: what a user sees after the system starts the saver with /s, and what ends it.
#include <gtest/gtest.h>

#include <set>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The first frame comes about 150 ms after the window is made.
constexpr Milliseconds FirstFrame = 600ms;

TEST(FullScreen, ShowsABorderlessAnimatedWindowCoveringTheScreen) {
  SaverRun run;
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window) << "no window of the saver covers the screen";

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, 0) << "the window has a caption or border";
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "the window has a sizing frame";
  const SIZE screen = ScreenSize();
  const SIZE client = ClientSizeOf(window);
  EXPECT_EQ(client.cx, screen.cx);
  EXPECT_EQ(client.cy, screen.cy);
  EXPECT_EQ(OtherVisibleWindows(run, {window}).size(), 0u) << "the saver shows another window";
  ASSERT_TRUE(BringToFront(window));
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  ASSERT_TRUE(GetCursorInfo(&cursor));
  EXPECT_EQ(cursor.flags & CURSOR_SHOWING, 0u) << "the mouse cursor shows over the saver";

  Pump(FirstFrame);
  const Frame first = CaptureWindow(window);
  Pump(500ms);
  const Frame later = CaptureWindow(window);
  EXPECT_FALSE(first == later) << "the picture does not move";
  for (const Frame* frame : {&first, &later}) {
    const uint32_t background = DominantColour(*frame);
    EXPECT_TRUE(IsReachableBackground(background))
        << "background " << std::hex << background << " is no colour the bounces can make";
    EXPECT_GT(CountSpriteColourPixels(*frame), 0u) << "no sprite colours on the screen";
  }
  // Without a settings file two craft fly: cells 11 and 12 of the sheet.
  for (const CraftSeen& craft : FindCraft(later)) {
    EXPECT_TRUE(craft.cell == 11 || craft.cell == 12) << "craft of cell " << craft.cell;
  }
  EXPECT_TRUE(run.Running());
}

// Any key going down ends the saver at once, the system keys included.
struct KeyCase {
  const char* name;
  WORD key;
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyEndsIt : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyEndsIt, WithExitCodeZero) {
  SaverRun run;
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window);
  Pump(FirstFrame);
  ASSERT_TRUE(BringToFront(window));
  const WORD key = GetParam().key;
  KeyDown(key);
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  KeyUp(key);
  ASSERT_TRUE(exitCode) << "the saver still runs after the key went down";
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    FullScreen, KeyEndsIt,
    testing::Values(KeyCase{"Letter", WORD('A')}, KeyCase{"Space", WORD(VK_SPACE)},
                    KeyCase{"Escape", WORD(VK_ESCAPE)}, KeyCase{"AltAlone", WORD(VK_MENU)},
                    KeyCase{"F10", WORD(VK_F10)}, KeyCase{"ShiftAlone", WORD(VK_SHIFT)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullScreen, TabAndShiftTabDoNotEndIt) {
  {
    SaverRun run;
    ASSERT_TRUE(run.Start(L"/s"));
    const HWND window = run.WaitForFullScreenWindow();
    ASSERT_TRUE(window);
    Pump(FirstFrame);
    ASSERT_TRUE(BringToFront(window));
    PressKey(VK_TAB);
    Pump(400ms);
    EXPECT_TRUE(run.Running()) << "Tab ended the saver";
    // It still takes an ordinary key.
    PressKey('K');
    const std::optional<DWORD> exitCode = run.WaitForExit(3s);
    ASSERT_TRUE(exitCode) << "a key press does not end the saver after Tab";
    EXPECT_EQ(*exitCode, 0u);
  }

  // Shift going down is a key press of its own, so Shift+Tab reaches the saver as a Tab going
  // down while Shift is held already, as when Shift was held before the saver started.
  SaverRun run;
  KeyDown(VK_SHIFT);
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  if (window) {
    Pump(FirstFrame);
    BringToFront(window);
    PressKey(VK_TAB);
    Pump(400ms);
  }
  const bool runningAfterShiftTab = run.Running();
  KeyUp(VK_SHIFT);
  ASSERT_TRUE(window);
  EXPECT_TRUE(runningAfterShiftTab) << "Shift+Tab ended the saver";
  Pump(300ms);
  EXPECT_TRUE(run.Running()) << "letting go of Shift ended the saver";
  ASSERT_TRUE(BringToFront(window));
  PressKey('K');
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "a key press does not end the saver after Shift+Tab";
  EXPECT_EQ(*exitCode, 0u);
}

TEST(FullScreen, FirstMouseMoveOnlyRecordsTheOriginASecondElsewhereEndsIt) {
  const POINT origin{400, 300};
  MoveMouseTo(origin);
  SaverRun run;
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window);
  // The new window under the pointer gets its first mouse movement now.
  Pump(FirstFrame);
  ASSERT_TRUE(BringToFront(window));
  EXPECT_TRUE(run.Running()) << "the first mouse movement ended the saver";
  MoveMouseTo(origin);
  Pump(300ms);
  EXPECT_TRUE(run.Running()) << "a movement to the first position ended the saver";
  Click(origin);
  Pump(300ms);
  EXPECT_TRUE(run.Running()) << "a click without movement ended the saver";

  MoveMouseTo({origin.x + 1, origin.y});
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "moving the mouse one pixel away does not end the saver";
  EXPECT_EQ(*exitCode, 0u);
}

TEST(FullScreen, ScreenSaveCommandIsSwallowed) {
  SaverRun run;
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window);
  Pump(FirstFrame);
  const std::set<DWORD> saversBefore = ProcessesNamedLike(L".scr");
  const std::vector<HWND> windowsBefore = run.VisibleWindows();

  // The command type is compared without its low four bits.
  for (WPARAM command : {WPARAM(SC_SCREENSAVE), WPARAM(SC_SCREENSAVE | 0x2)}) {
    DWORD_PTR result = 1;
    ASSERT_TRUE(
        SendMessageTimeoutW(window, WM_SYSCOMMAND, command, 0, SMTO_ABORTIFHUNG, 3000, &result));
    EXPECT_EQ(result, 0u) << "WM_SYSCOMMAND " << std::hex << command;
  }
  Pump(800ms);
  EXPECT_TRUE(run.Running());
  EXPECT_EQ(run.VisibleWindows(), windowsBefore);
  EXPECT_EQ(ProcessesNamedLike(L".scr"), saversBefore) << "a saver process came or went";
  const FrameSeries series = WatchWindow(window, 600ms);
  EXPECT_GE(series.frames.size(), 2u) << "the saver stopped animating";

  // Other system commands take their ordinary way: closing ends the saver.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 3000, &result);
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "SC_CLOSE does not close the saver";
  EXPECT_EQ(*exitCode, 0u);
}

// The settings file decides how many craft fly and how often a frame is drawn. Which craft are
// seen tells the count (UFO i flies cell (i mod 5) + 10); the time between frames the speed.
struct SettingsCase {
  const char* name;
  const char* file;  // nullptr: no settings file
  std::set<int> cells;
  int craft;
  double minPeriod;
  double maxPeriod;
};
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

class SettingsHonoured : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsHonoured, CraftAndFrameRate) {
  const SettingsCase& c = GetParam();
  SaverRun run;
  if (c.file) run.WriteSettings(c.file);
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window);
  Pump(FirstFrame);
  const FrameSeries series = WatchWindow(window, 3s);

  std::set<int> cells;
  size_t most = 0;
  for (const Frame& frame : series.frames) {
    const std::vector<CraftSeen> craft = FindCraft(frame);
    most = std::max(most, craft.size());
    for (const CraftSeen& seen : craft) cells.insert(seen.cell);
  }
  EXPECT_EQ(cells, c.cells) << "craft seen in " << series.frames.size() << " frames";
  EXPECT_LE(most, static_cast<size_t>(c.craft));
  const std::optional<double> period = MedianFramePeriod(series);
  ASSERT_TRUE(period) << series.frames.size() << " frames in " << series.captures << " captures";
  EXPECT_GE(*period, c.minPeriod);
  EXPECT_LE(*period, c.maxPeriod);
}

INSTANTIATE_TEST_SUITE_P(FullScreen, SettingsHonoured,
                         testing::Values(SettingsCase{"NoFile", nullptr, {11, 12}, 2, 160, 260},
                                         SettingsCase{"Count5Speed100",
                                                      "[UFO]\r\nCount=5\r\n[Disp]\r\nSpeed=100\r\n",
                                                      {10, 11, 12, 13, 14},
                                                      5,
                                                      70,
                                                      140},
                                         SettingsCase{"Count1Speed300",
                                                      "[UFO]\r\nCount=1\r\n[Disp]\r\nSpeed=300\r\n",
                                                      {11},
                                                      1,
                                                      250,
                                                      380}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
