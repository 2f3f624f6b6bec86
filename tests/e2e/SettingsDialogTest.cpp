// Settings mode (/c): the dialog shows the two settings from the file beside the program, the
// set button writes them back, cancel leaves the file alone, and a refused write is reported.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr char DefaultFile[] = "[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=200\r\n";

// A point of the dialog's caption where the system reports the close box.
std::optional<POINT> CloseBoxOf(HWND window) {
  const RECT rect = ScreenRectOf(window);
  for (int y = rect.top + 2; y < rect.top + 40; y += 2) {
    for (int x = rect.right - 2; x > rect.right - 80; x -= 2) {
      DWORD_PTR hit = 0;
      SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit);
      if (hit == HTCLOSE) return POINT{x, y};
    }
  }
  return std::nullopt;
}

// Moves the focus from the set button, where it starts, to the given field by Tab (the tab
// order is set, cancel, count, speed), which selects the field's whole text.
void TabTo(HWND field, const SettingsDialog& dialog) {
  const int presses = field == dialog.count ? 2 : 3;
  for (int i = 0; i < presses; ++i) PressKey(VK_TAB);
  Pump(100ms);
}

TEST(SettingsDialog, OpensWithTheDefaultsAndSetWritesThem) {
  SaverRun run;
  ASSERT_TRUE(run.Start(L"/c"));
  const SettingsDialog dialog = WaitForSettingsDialog(run);
  ASSERT_TRUE(dialog.Complete()) << "the dialog or one of its controls is missing";
  EXPECT_EQ(TextOf(dialog.count), L"2");
  EXPECT_EQ(TextOf(dialog.speed), L"200");
  EXPECT_EQ(FocusOf(dialog.window), dialog.set) << "the set button has not the focus";
  // Laid out for 96 dots per inch and scaled by the system on other screens.
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const RECT rect = ScreenRectOf(dialog.window);
  EXPECT_EQ(rect.left, MulDiv(306, dpi, 96));
  EXPECT_EQ(rect.top, MulDiv(104, dpi, 96));
  const SIZE client = ClientSizeOf(dialog.window);
  EXPECT_EQ(client.cx, MulDiv(219, dpi, 96));
  EXPECT_EQ(client.cy, MulDiv(144, dpi, 96));
  EXPECT_EQ(OtherVisibleWindows(run, {dialog.window}).size(), 0u);

  ASSERT_TRUE(BringToFront(dialog.window));
  PressKey(VK_ESCAPE);
  Pump(300ms);
  EXPECT_TRUE(run.Running()) << "Escape closed the dialog";
  EXPECT_TRUE(SettingsFileIs(run, std::nullopt)) << "Escape wrote the file";

  // Enter in a field presses no button.
  TabTo(dialog.count, dialog);
  PressKey(VK_RETURN);
  Pump(300ms);
  EXPECT_TRUE(run.Running()) << "Enter in the count field closed the dialog";
  EXPECT_TRUE(SettingsFileIs(run, std::nullopt)) << "Enter in the count field wrote the file";

  // Back to the set button, where Enter writes and closes.
  KeyDown(VK_SHIFT);
  PressKey(VK_TAB);
  PressKey(VK_TAB);
  KeyUp(VK_SHIFT);
  EXPECT_EQ(FocusOf(dialog.window), dialog.set);
  PressKey(VK_RETURN);
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "Enter on the set button does not close the dialog";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(SettingsFileIs(run, DefaultFile));
}

// However the dialog is left without the set button, the file keeps every byte.
enum class Leave { CancelClicked, CancelByKeyboard, CloseBox };

const char* NameOf(Leave leave) {
  switch (leave) {
    case Leave::CancelClicked: return "CancelClicked";
    case Leave::CancelByKeyboard: return "CancelByKeyboard";
    case Leave::CloseBox: return "CloseBox";
  }
  return "";
}
void PrintTo(Leave leave, std::ostream* out) {
  *out << NameOf(leave);
}

class Cancelled : public testing::TestWithParam<Leave> {};

TEST_P(Cancelled, LeavesTheFileByteForByte) {
  const std::string file =
      "; written by hand\r\n[UFO]\r\nCount=7\r\n[Disp]\r\nSpeed=300\r\n[Other]\r\nKept=yes";
  SaverRun run;
  run.WriteSettings(file);
  ASSERT_TRUE(run.Start(L"/c"));
  const SettingsDialog dialog = WaitForSettingsDialog(run);
  ASSERT_TRUE(dialog.Complete());
  EXPECT_EQ(TextOf(dialog.count), L"7");
  EXPECT_EQ(TextOf(dialog.speed), L"300");

  ASSERT_TRUE(BringToFront(dialog.window));
  TabTo(dialog.count, dialog);
  TypeText(L"3");
  PressKey(VK_TAB);
  PressKey(VK_UP);
  Pump(100ms);
  EXPECT_EQ(TextOf(dialog.count), L"3");
  EXPECT_EQ(TextOf(dialog.speed), L"350");

  switch (GetParam()) {
    case Leave::CancelClicked: Click(CentreOf(dialog.cancel)); break;
    case Leave::CancelByKeyboard:  // from the speed field: Tab to set, Tab to cancel, Enter
      PressKey(VK_TAB);
      PressKey(VK_TAB);
      EXPECT_EQ(FocusOf(dialog.window), dialog.cancel);
      PressKey(VK_RETURN);
      break;
    case Leave::CloseBox: {
      const std::optional<POINT> closeBox = CloseBoxOf(dialog.window);
      ASSERT_TRUE(closeBox) << "the dialog has no close box";
      Click(*closeBox);
      break;
    }
  }
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the dialog stays open";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(SettingsFileIs(run, file));
}

INSTANTIATE_TEST_SUITE_P(SettingsDialog, Cancelled,
                         testing::Values(Leave::CancelClicked, Leave::CancelByKeyboard,
                                         Leave::CloseBox),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// What is shown and stored when the file or the user gives a value outside the dialog's range.
struct StoreCase {
  const char* name;
  const char* file;  // nullptr: no settings file
  const wchar_t* shownCount;
  const wchar_t* shownSpeed;
  int field;             // 0: press set at once; 1: edit the count; 2: edit the speed
  const wchar_t* typed;  // replaces the field's text; empty: the text is deleted
  const char* stored;
};
void PrintTo(const StoreCase& c, std::ostream* out) {
  *out << c.name;
}

class Stored : public testing::TestWithParam<StoreCase> {};

TEST_P(Stored, WithinTheRange) {
  const StoreCase& c = GetParam();
  SaverRun run;
  if (c.file) run.WriteSettings(c.file);
  ASSERT_TRUE(run.Start(L"/c"));
  const SettingsDialog dialog = WaitForSettingsDialog(run);
  ASSERT_TRUE(dialog.Complete());
  EXPECT_EQ(Narrow(TextOf(dialog.count)), Narrow(c.shownCount));
  EXPECT_EQ(Narrow(TextOf(dialog.speed)), Narrow(c.shownSpeed));
  ASSERT_TRUE(BringToFront(dialog.window));
  if (c.field == 0) {
    PressKey(VK_RETURN);
  } else {
    const HWND field = c.field == 1 ? dialog.count : dialog.speed;
    TabTo(field, dialog);
    if (*c.typed) {
      TypeText(c.typed);
    } else {
      PressKey(VK_BACK);
    }
    Pump(100ms);
    EXPECT_EQ(Narrow(TextOf(field)), Narrow(c.typed)) << "the typing did not reach the field";
    // Pressing the button with the mouse takes the focus out of the field first.
    Click(CentreOf(dialog.set));
  }
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the dialog stays open";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(SettingsFileIs(run, c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    SettingsDialog, Stored,
    testing::Values(StoreCase{"StoredSpeed975", "[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=975\r\n", L"2",
                              L"950", 0, L"", "[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=950\r\n"},
                    StoreCase{"TypedCount99", nullptr, L"2", L"200", 1, L"99",
                              "[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=200\r\n"},
                    StoreCase{"EmptiedCount", nullptr, L"2", L"200", 1, L"",
                              "[UFO]\r\nCount=1\r\n[Disp]\r\nSpeed=200\r\n"},
                    StoreCase{"TypedSpeed20", nullptr, L"2", L"200", 2, L"20",
                              "[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=50\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsDialog, RefusedWriteShowsTheErrorBoxAndKeepsTheDialog) {
  SaverRun run;
  // A folder where the file should be: no system lets the file be written there.
  ASSERT_TRUE(CreateDirectoryW(run.SettingsPath().c_str(), nullptr));
  ASSERT_TRUE(run.Start(L"/c"));
  const SettingsDialog dialog = WaitForSettingsDialog(run);
  ASSERT_TRUE(dialog.Complete());
  ASSERT_TRUE(BringToFront(dialog.window));
  PressKey(VK_RETURN);

  const HWND box = run.WaitForMessageBox(3s);
  ASSERT_TRUE(box) << "no error box";
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(Narrow(view.caption), "ミルキワ");
  EXPECT_EQ(Narrow(view.text), Narrow(run.SettingsPath()) + " に書き込めません.");
  EXPECT_TRUE(view.icon);
  EXPECT_EQ(view.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_TRUE(IsWindowVisible(dialog.window));
  EXPECT_FALSE(IsWindowEnabled(dialog.window)) << "the dialog takes input under the error box";

  ASSERT_TRUE(BringToFront(box));
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 3s)) << "the error box stays";
  Pump(200ms);
  ASSERT_TRUE(run.Running()) << "the program ended with the error box";
  EXPECT_TRUE(IsWindowVisible(dialog.window));
  EXPECT_TRUE(IsWindowEnabled(dialog.window));

  Click(CentreOf(dialog.cancel));
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "cancel does not close the dialog after the error";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(GetFileAttributesW(run.SettingsPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
