// Preview mode (/p, /l): the saver draws inside a host window that this test owns, as the
// system's display settings do, ignores input there and ends when the host destroys it.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct PreviewCase {
  const char* name;
  std::wstring (*arguments)(const PreviewHost& host);
};
void PrintTo(const PreviewCase& c, std::ostream* out) {
  *out << c.name;
}

class Preview : public testing::TestWithParam<PreviewCase> {};

// Real keys go to the foreground window, which is the host: the child of another process never
// gets the keyboard focus from the system. So the same keys also go straight to the child, as
// key messages, to reach its own key handling.
void KeysToPreview(HWND host, HWND child, std::initializer_list<WORD> keys) {
  BringToFront(host);
  for (WORD key : keys) {
    PressKey(key);
    const UINT down = key == VK_MENU || key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
    PostMessageW(child, down, key, 1);
    PostMessageW(child, up, key, 0xC0000001);
  }
  Pump(100ms);
}

TEST_P(Preview, FillsTheHostIgnoresInputAndEndsWithIt) {
  PreviewHost host;
  SaverRun run;
  ASSERT_TRUE(run.Start(GetParam().arguments(host)));
  const HWND child = host.WaitForChildOf(run);
  ASSERT_TRUE(child) << "no window of the saver inside the host";

  const LONG style = GetWindowLongW(child, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & WS_POPUP);
  const SIZE hostClient = ClientSizeOf(host.Handle());
  const SIZE childClient = ClientSizeOf(child);
  EXPECT_EQ(childClient.cx, hostClient.cx);
  EXPECT_EQ(childClient.cy, hostClient.cy);
  const RECT placed = ScreenRectOf(child);
  const RECT client = host.ClientOnScreen();
  EXPECT_EQ(placed.left, client.left);
  EXPECT_EQ(placed.top, client.top);
  EXPECT_EQ(run.VisibleWindows().size(), 0u) << "the preview shows a window of its own";

  if (ForeignChildWindowsShow()) {
    Pump(400ms);
    const FrameSeries series = WatchWindow(child, 800ms);
    EXPECT_GE(series.frames.size(), 2u) << "the preview does not animate";
    EXPECT_TRUE(IsReachableBackground(DominantColour(series.frames.back())));
    size_t spritePixels = 0;
    for (const Frame& frame : series.frames) spritePixels += CountSpriteColourPixels(frame);
    EXPECT_GT(spritePixels, 0u) << "no sprite colours in the preview";
  } else {
    std::cout << "[ NOTE     ] this system does not show a child window of another process; "
                 "the preview's pixels are not checked\n";
  }

  // Nothing a user does closes the preview.
  KeysToPreview(host.Handle(), child, {'A', VK_ESCAPE, VK_SPACE, VK_MENU, VK_F10});
  const POINT centre = CentreOf(child);
  MoveMouseTo(centre);
  MoveMouseTo({centre.x + 20, centre.y + 10});
  Click({centre.x - 15, centre.y});
  MoveMouseTo({centre.x + 40, centre.y - 20});
  Pump(500ms);
  ASSERT_TRUE(run.Running()) << "input closed the preview";
  EXPECT_TRUE(IsWindow(child));

  host.Destroy();
  const std::optional<DWORD> exitCode = run.WaitForExit(1s);
  ASSERT_TRUE(exitCode) << "the preview lives on after its host is gone";
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    StartModes, Preview,
    testing::Values(
        PreviewCase{"P", [](const PreviewHost& host) { return L"/p " + host.Decimal(); }},
        PreviewCase{"L", [](const PreviewHost& host) { return L"/l " + host.Decimal(); }},
        PreviewCase{"UpperCaseHexHandle",
                    [](const PreviewHost& host) { return L"-P " + host.Hexadecimal(); }},
        PreviewCase{"UnmatchedQuoteAroundTheHandle",
                    [](const PreviewHost& host) { return L"/p \"" + host.Decimal(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The host goes away while frames come as fast as the timer allows, so most likely while one
// is being drawn; the preview must still end within a second.
class HostDestroyed : public testing::TestWithParam<int> {};

TEST_P(HostDestroyed, WhileDrawingEndsThePreviewWithinASecond) {
  PreviewHost host({100, 100, 740, 580});
  SaverRun run;
  run.WriteSettings("[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=1\r\n");
  ASSERT_TRUE(run.Start(L"/p " + host.Decimal()));
  const HWND child = host.WaitForChildOf(run);
  ASSERT_TRUE(child);
  Pump(Milliseconds(GetParam()));
  ASSERT_TRUE(run.Running());
  host.Destroy();
  const std::optional<DWORD> exitCode = run.WaitForExit(1s);
  ASSERT_TRUE(exitCode) << "the preview lives on after its host is gone";
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(StartModes, HostDestroyed, testing::Values(150, 333, 517, 1004),
                         [](const auto& info) {
                           return "After" + std::to_string(info.param) + "ms";
                         });

}  // namespace
