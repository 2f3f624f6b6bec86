// The settings dialog under Wine, with a settings file of each test's own: the stored form's
// layout, the reads into the fields, a failure while they are read, set and cancel and the
// close box, the keyboard, a refused write, and the rescale on a change of dots per inch.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "AllocationFailure.h"
#include "GuiSupport.h"
#include "Unit2.h"

namespace mirukiwa {
namespace {

using namespace testing_support;

constexpr char DefaultFile[] = "[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=200\r\n";

// One dialog as the main form, shown, for the settings file in a scratch folder.
class DialogTest : public testing::Test {
 protected:
  void Open() {
    form = new TForm2(settings);
    Application().AddForm(form);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;  // takes itself off the application's list
    Pump();
  }
  // A button pressed with the mouse; true when the dialog closed.
  bool Press(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
    return Pump();
  }

  ScratchFolder folder;
  std::wstring settings = folder.File(L"Mirukiwa.ini");
  TForm2* form = nullptr;
};

int Scaled(int length96, UINT dpi) {
  return MulDiv(length96, static_cast<int>(dpi), 96);
}

TEST_F(DialogTest, StoredFormLayoutScaledToTheScreen) {
  Open();
  const HWND window = form->Handle();
  const UINT dpi = form->LayoutDpi();
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(dpi, static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY))) << "scaled to the screen";
  ReleaseDC(nullptr, screen);
  wchar_t caption[64]{};
  GetWindowTextW(window, caption, 64);
  EXPECT_STREQ(caption, L"UFOの数と表示速度の設定");
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scaled(219, dpi));
  EXPECT_EQ(client.bottom, Scaled(144, dpi));
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, Scaled(306, dpi));
  EXPECT_EQ(frame.top, Scaled(104, dpi));
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);

  struct Control {
    HWND window;
    const wchar_t* className;
    const wchar_t* text;
    RECT bounds96;
    bool label;
  };
  const std::array<Control, 8> controls{{
      {form->Label1(), L"Static", L"UFO の数", {20, 20, 84, 35}, true},
      {form->Label2(), L"Static", L"描画速度", {20, 60, 80, 75}, true},
      {form->Label3(), L"Static", L"台", {170, 20, 185, 35}, true},
      {form->Label4(), L"Static", L"ミリ秒", {170, 60, 206, 75}, true},
      {form->SpinEdit1.Handle(), L"Edit", L"2", {112, 16, 161, 40}, false},
      {form->SpinEdit2.Handle(), L"Edit", L"200", {112, 56, 161, 80}, false},
      {form->Button2(), L"Button", L"設　定", {16, 104, 91, 129}, false},
      {form->Button1(), L"Button", L"キャンセル", {112, 104, 187, 129}, false},
  }};
  for (const Control& control : controls) {
    SCOPED_TRACE(testing::Message() << control.bounds96.left << "," << control.bounds96.top);
    ASSERT_NE(control.window, nullptr);
    wchar_t className[32]{};
    GetClassNameW(control.window, className, 32);
    EXPECT_EQ(_wcsicmp(className, control.className), 0);
    EXPECT_EQ(TextOf(control.window), control.text);
    const RECT bounds = BoundsInParent(control.window);
    EXPECT_EQ(bounds.left, Scaled(control.bounds96.left, dpi));
    EXPECT_EQ(bounds.top, Scaled(control.bounds96.top, dpi));
    const HFONT handle = reinterpret_cast<HFONT>(SendMessageW(control.window, WM_GETFONT, 0, 0));
    if (control.label) {
      // At least the stored size, and never narrower than the text in the font at hand.
      EXPECT_GE(bounds.right, Scaled(control.bounds96.right, dpi));
      EXPECT_GE(bounds.bottom, Scaled(control.bounds96.bottom, dpi));
      const HDC dc = GetDC(control.window);
      const HGDIOBJ old = SelectObject(dc, handle);
      SIZE extent{};
      GetTextExtentPoint32W(dc, control.text, static_cast<int>(wcslen(control.text)), &extent);
      SelectObject(dc, old);
      ReleaseDC(control.window, dc);
      EXPECT_GE(bounds.right - bounds.left, extent.cx);
      EXPECT_EQ(GetWindowLongPtrW(control.window, GWL_STYLE) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    } else {
      EXPECT_EQ(bounds.right, Scaled(control.bounds96.right, dpi));
      EXPECT_EQ(bounds.bottom, Scaled(control.bounds96.bottom, dpi));
    }
    LOGFONTW font{};
    GetObjectW(handle, sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, L"ＭＳ Ｐゴシック");
    EXPECT_EQ(font.lfHeight, -Scaled(15, dpi));
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
  }
}

TEST_F(DialogTest, OpensWithTheFocusOnTheSetButton) {
  Open();
  EXPECT_EQ(GetFocus(), form->Button2());
}

struct ReadCase {
  const char* file;
  const wchar_t* count;
  const wchar_t* speed;
};

class DialogReads : public DialogTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(DialogReads, ShowsTheStoredValuesWithinTheLimits) {
  if (GetParam().file) WriteContents(settings, GetParam().file);
  Open();
  EXPECT_EQ(form->SpinEdit1.Text(), GetParam().count);
  EXPECT_EQ(form->SpinEdit2.Text(), GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogReads,
    testing::Values(ReadCase{nullptr, L"2", L"200"},
                    ReadCase{"[UFO]\r\nCount=7\r\n[Disp]\r\nSpeed=450\r\n", L"7", L"450"},
                    ReadCase{"[Disp]\r\nSpeed=975\r\n", L"2", L"950"},
                    ReadCase{"[UFO]\r\nCount=50\r\n", L"10", L"200"},
                    ReadCase{"[UFO]\r\nCount=0\r\n[Disp]\r\nSpeed=-5\r\n", L"1", L"50"},
                    ReadCase{"[UFO]\r\nCount=abc\r\n[Disp]\r\nSpeed=12 ms\r\n", L"2", L"200"},
                    ReadCase{"[UFO]\r\nCount=0x5\r\n[Disp]\r\nSpeed=$64\r\n", L"5", L"100"}));

TEST_F(DialogTest, AFailureInFormCreateGoesToTheErrorBoxAndTheDialogStillOpens) {
  Application().SetTitle(L"ミルキワ");
  // FormCreate's settings file object takes a copy of the path: with a path this long and no
  // memory for large blocks, the copy fails, after the caption and before the two reads.
  std::wstring path = folder.File(std::wstring(20000, L'x').c_str());
  {
    MessageBoxWatcher watcher(nullptr);
    {
      const LargeAllocationsFail noMemory(32768);
      form = new TForm2(std::move(path));
    }
    watcher.Join();
    ASSERT_TRUE(watcher.seen) << "no standard error box";
    EXPECT_EQ(watcher.text, L"std::bad_alloc.");
    EXPECT_EQ(watcher.caption, L"ミルキワ");
  }
  // The rest of FormCreate was skipped: the fields keep the stored form's values.
  EXPECT_EQ(form->SpinEdit1.Text(), L"0");
  EXPECT_EQ(form->SpinEdit2.Text(), L"0");
  // The program goes on: the dialog opens and cancel closes it.
  Application().AddForm(form);
  form->Show();
  Pump();
  EXPECT_EQ(TextOf(form->Handle()), L"UFOの数と表示速度の設定");
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(GetFocus(), form->Button2());
  EXPECT_TRUE(Press(form->Button1()));
}

TEST_F(DialogTest, SetWithNoFileWritesTheDefaultsAndCloses) {
  Open();
  EXPECT_TRUE(Press(form->Button2()));
  EXPECT_EQ(Contents(settings), DefaultFile);
}

TEST_F(DialogTest, SetStoresAStored975As950) {
  WriteContents(settings, "[UFO]\r\nCount=3\r\n[Disp]\r\nSpeed=975\r\n");
  Open();
  EXPECT_TRUE(Press(form->Button2()));
  EXPECT_EQ(Contents(settings), "[UFO]\r\nCount=3\r\n[Disp]\r\nSpeed=950\r\n");
}

TEST_F(DialogTest, CancelAndTheCloseBoxWriteNothing) {
  const std::string before = "; mine\r\n[UFO]\r\nCount=7\r\n";
  WriteContents(settings, before);
  Open();
  form->SpinEdit1.SetValue(3);
  form->SpinEdit2.SetValue(900);
  EXPECT_TRUE(Press(form->Button1()));
  EXPECT_EQ(Contents(settings), before);

  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(Pump());
  EXPECT_EQ(Contents(settings), before);
}

TEST_F(DialogTest, CancelWithNoFileCreatesNone) {
  Open();
  EXPECT_TRUE(Press(form->Button1()));
  EXPECT_FALSE(Exists(settings));
}

struct TypedCase {
  const wchar_t* count;
  const wchar_t* speed;
  const char* stored;
};

class DialogTyped : public DialogTest, public testing::WithParamInterface<TypedCase> {};

// What the user typed is corrected when the focus leaves the field for the set button.
TEST_P(DialogTyped, SetStoresTheCorrectedValues) {
  Open();
  SetFocus(form->SpinEdit1.Handle());
  SendMessageW(form->SpinEdit1.Handle(), WM_CHAR, '\b', 1);
  Type(form->SpinEdit1.Handle(), GetParam().count);
  SetFocus(form->SpinEdit2.Handle());
  SendMessageW(form->SpinEdit2.Handle(), WM_CHAR, '\b', 1);
  Type(form->SpinEdit2.Handle(), GetParam().speed);
  EXPECT_TRUE(Press(form->Button2()));
  EXPECT_EQ(Contents(settings), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogTyped,
    testing::Values(TypedCase{L"99", L"200", "[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=200\r\n"},
                    TypedCase{L"", L"", "[UFO]\r\nCount=1\r\n[Disp]\r\nSpeed=50\r\n"},
                    TypedCase{L"0", L"1000", "[UFO]\r\nCount=1\r\n[Disp]\r\nSpeed=950\r\n"},
                    TypedCase{L"-", L"1.5", "[UFO]\r\nCount=1\r\n[Disp]\r\nSpeed=50\r\n"},
                    TypedCase{L"+4", L"333", "[UFO]\r\nCount=4\r\n[Disp]\r\nSpeed=333\r\n"}));

TEST_F(DialogTest, SetHandlerMovesTheFocusOutOfTheFieldFirst) {
  Open();
  SetFocus(form->SpinEdit1.Handle());
  form->SpinEdit1.SetText(L"99");
  form->Button2Click();
  EXPECT_TRUE(Pump());
  EXPECT_EQ(Contents(settings), "[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=200\r\n");
}

TEST_F(DialogTest, RefusedWriteShowsTheErrorBoxAndKeepsTheDialogOpen) {
  // A folder where the file should be: the system refuses to write it.
  ASSERT_TRUE(CreateDirectoryW(settings.c_str(), nullptr));
  Application().SetTitle(L"ミルキワ");
  Open();
  bool closed = false;
  {
    MessageBoxWatcher watcher(form->Handle());
    closed = Press(form->Button2());
    ASSERT_TRUE(watcher.seen);
    EXPECT_EQ(watcher.text, settings + L" に書き込めません.");
    EXPECT_EQ(watcher.caption, L"ミルキワ");
    EXPECT_TRUE(watcher.ownerDisabled);
  }
  EXPECT_FALSE(closed);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  // Activated again, the dialog hands the focus back to the control that had it.
  SetActiveWindow(form->Handle());
  Pump();
  EXPECT_EQ(GetFocus(), form->Button2());
  EXPECT_TRUE(Press(form->Button1())) << "cancel still closes";
}

TEST_F(DialogTest, EnterPressesTheFocusedButton) {
  Open();
  ASSERT_EQ(GetFocus(), form->Button2());
  EXPECT_TRUE(PressKey(VK_RETURN));
  EXPECT_EQ(Contents(settings), DefaultFile);
}

TEST_F(DialogTest, EnterOnCancelWritesNothing) {
  Open();
  SetFocus(form->Button1());
  EXPECT_TRUE(PressKey(VK_RETURN));
  EXPECT_FALSE(Exists(settings));
}

TEST_F(DialogTest, EnterInAFieldAndEscapeAnywhereDoNothing) {
  Open();
  for (const HWND field : {form->SpinEdit1.Handle(), form->SpinEdit2.Handle()}) {
    SetFocus(field);
    const std::wstring before = TextOf(field);
    EXPECT_FALSE(PressKey(VK_RETURN));
    EXPECT_EQ(TextOf(field), before);
    EXPECT_FALSE(PressKey(VK_ESCAPE));
  }
  for (const HWND button : {form->Button1(), form->Button2()}) {
    SetFocus(button);
    EXPECT_FALSE(PressKey(VK_ESCAPE));
  }
  EXPECT_FALSE(Exists(settings));
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
}

TEST_F(DialogTest, TabAndShiftTabFollowTheTabOrder) {
  Open();
  const std::array<HWND, 4> order{form->Button2(), form->Button1(), form->SpinEdit1.Handle(),
                                  form->SpinEdit2.Handle()};
  for (size_t i = 1; i <= order.size(); ++i) {
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), order[i % order.size()]) << i;
  }
  for (size_t i = order.size(); i-- > 0;) {
    PressKey(VK_TAB, true);
    EXPECT_EQ(GetFocus(), order[i]) << i;
  }
}

TEST_F(DialogTest, TabIntoAFieldSelectsItsText) {
  Open();
  PressKey(VK_TAB);
  PressKey(VK_TAB);
  ASSERT_EQ(GetFocus(), form->SpinEdit1.Handle());
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(form->SpinEdit1.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 1u);
  PressKey(VK_UP);
  EXPECT_EQ(form->SpinEdit1.Text(), L"3");
}

TEST_F(DialogTest, RescalesLayoutAndFontsToANewDpi) {
  Open();
  const HWND window = form->Handle();
  RECT suggested{};
  GetWindowRect(window, &suggested);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(form->LayoutDpi(), 192u);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 438);
  EXPECT_EQ(client.bottom, 288);
  const RECT spin = BoundsInParent(form->SpinEdit2.Handle());
  EXPECT_EQ(spin.left, 224);
  EXPECT_EQ(spin.top, 112);
  EXPECT_EQ(spin.right - spin.left, 98);
  EXPECT_EQ(spin.bottom - spin.top, 48);
  const RECT button = BoundsInParent(form->Button1());
  EXPECT_EQ(button.left, 224);
  EXPECT_EQ(button.right - button.left, 150);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Label1(), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(font.lfHeight, -30);
  // The spin button grows with its field.
  RECT spinButton{};
  GetWindowRect(form->SpinEdit2.Button(), &spinButton);
  EXPECT_EQ(spinButton.right - spinButton.left, 30);
}

}  // namespace
}  // namespace mirukiwa
