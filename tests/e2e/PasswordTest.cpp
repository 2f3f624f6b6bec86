// The password request (/a): the saver declines it with a message, titled after its own file
// name, and creates nothing else.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr wchar_t Declined[] = L"ごめんなさい。\r\n\r\nパスワードには対応してないの！";

struct PasswordCase {
  const char* name;
  const wchar_t* fileName;
  const wchar_t* title;  // the application title the file name gives
  WORD dismissKey;
};
void PrintTo(const PasswordCase& c, std::ostream* out) {
  *out << c.name;
}

class PasswordRequest : public testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordRequest, ShowsTheMessageAndNothingElse) {
  const PasswordCase& c = GetParam();
  SaverRun run(c.fileName);
  ASSERT_TRUE(run.Start(L"/a"));
  const HWND box = run.WaitForMessageBox();
  ASSERT_TRUE(box) << "no message box";
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(Narrow(view.caption), Narrow(c.title));
  EXPECT_EQ(Narrow(view.text), Narrow(Declined));
  EXPECT_EQ(view.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(view.icon);

  const RECT rect = ScreenRectOf(box);
  const SIZE screen = ScreenSize();
  EXPECT_NEAR((rect.left + rect.right) / 2, screen.cx / 2, 8) << "not centred across";
  EXPECT_NEAR((rect.top + rect.bottom) / 2, screen.cy / 2, 8) << "not centred down";

  // Nothing of the program's own: at most the hidden application window of size 0 x 0.
  EXPECT_EQ(OtherVisibleWindows(run, {box}).size(), 0u);
  for (HWND window : run.Windows()) {
    if (window == box) continue;
    // The COM apartment's window, which the system's own libraries may make in the program's
    // thread (on Windows a message-only window): the system's, not the program's.
    if (ClassOf(window) == L"OleMainThreadWndClass") continue;
    const RECT other = ScreenRectOf(window);
    EXPECT_EQ(other.right - other.left, 0)
        << Narrow(ClassOf(window)) << " " << Narrow(TextOf(window));
    EXPECT_EQ(other.bottom - other.top, 0)
        << Narrow(ClassOf(window)) << " " << Narrow(TextOf(window));
  }

  // The message takes the keyboard as it opens.
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }, 1s));
  ASSERT_TRUE(BringToFront(box));
  PressKey(c.dismissKey);
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the message stays after the key";
  EXPECT_EQ(*exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    StartModes, PasswordRequest,
    testing::Values(
        PasswordCase{"EnterDismisses", L"Mirukiwa.scr", L"Mirukiwa", VK_RETURN},
        PasswordCase{"EscapeDismisses", L"Mirukiwa.scr", L"Mirukiwa", VK_ESCAPE},
        PasswordCase{"UpperCaseName", L"SAVER.SCR", L"Saver", VK_RETURN},
        PasswordCase{"FirstPointEndsTheTitle", L"UFO Flight.v2.scr", L"Ufo flight", VK_RETURN},
        // The system's lower-casing knows the full-width capitals.
        PasswordCase{"FullWidthCapitals", L"ＭＩＲＵＫＩＷＡ.scr", L"Ｍｉｒｕｋｉｗａ", VK_RETURN}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
