// The command line as the system or anyone else may write it: every line picks a mode or ends
// clearly, with exit code 1 where the entry failed, and never leaves a window or a process.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Waits for the end of a run that must create no window, watching all the while.
void ExpectEndWithoutWindow(SaverRun& run, DWORD expectedCode, Milliseconds timeout = 5s) {
  ExpectEndWithout(
      run, [&] { return run.VisibleWindows(); }, "a window showed", expectedCode, timeout);
}

// A preview argument that is no integer: the entry fails with a conversion error, shown in the
// last-resort box, and the program ends with exit code 1.
struct ConversionCase {
  const char* name;
  const wchar_t* arguments;
  const wchar_t* quoted;  // the argument as the message quotes it
};
void PrintTo(const ConversionCase& c, std::ostream* out) {
  *out << c.name;
}

class EntryFailure : public testing::TestWithParam<ConversionCase> {};

TEST_P(EntryFailure, ShowsTheLastResortBoxAndEndsWithOne) {
  const ConversionCase& c = GetParam();
  SaverRun run;
  ASSERT_TRUE(run.Start(c.arguments));
  const HWND box = run.WaitForMessageBox();
  ASSERT_TRUE(box) << "no message box";
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(Narrow(view.caption), "アプリケーション エラー");
  // "<kind>がモジュール <file> の <address> で発生しました。\n<message>."
  const std::wstring head = L"EConvertErrorがモジュール Mirukiwa.scr の ";
  const std::wstring tail =
      std::wstring(L" で発生しました。\n") + c.quoted + L" は整数ではありません.";
  const std::wstring& text = view.text;
  ASSERT_EQ(text.size(), head.size() + 8 + tail.size()) << Narrow(text);
  EXPECT_EQ(text.substr(0, head.size()), head) << Narrow(text);
  const std::wstring address = text.substr(head.size(), 8);
  EXPECT_EQ(address.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos)
      << "address " << Narrow(address);
  EXPECT_EQ(text.substr(head.size() + 8), tail) << Narrow(text);
  EXPECT_TRUE(view.icon);
  EXPECT_EQ(view.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(view.owner, nullptr) << "the box has an owner window";
  EXPECT_EQ(OtherVisibleWindows(run, {box}).size(), 0u);

  ASSERT_TRUE(BringToFront(box));
  PressKey(VK_RETURN);
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the program goes on after the box";
  EXPECT_EQ(*exitCode, 1u);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EntryFailure,
                         testing::Values(ConversionCase{"NumberJoinedToTheLetter", L"/p:1234",
                                                        L"''"},
                                         ConversionCase{"NoHandle", L"/p", L"''"},
                                         ConversionCase{"Garbage", L"/l garbage", L"'garbage'"},
                                         ConversionCase{"TrailingLetter", L"/p 12ab", L"'12ab'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host handle that converts but names no window: nothing to draw into, so no window at all,
// and exit code 1.
struct HandleCase {
  const char* name;
  std::wstring (*arguments)();
};
void PrintTo(const HandleCase& c, std::ostream* out) {
  *out << c.name;
}

class NoHost : public testing::TestWithParam<HandleCase> {};

TEST_P(NoHost, EndsWithOneAndNoWindow) {
  SaverRun run;
  ASSERT_TRUE(run.Start(GetParam().arguments()));
  ExpectEndWithoutWindow(run, 1);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, NoHost,
    testing::Values(HandleCase{"Zero", [] { return std::wstring(L"/p 0"); }},
                    HandleCase{"ZeroInHex", [] { return std::wstring(L"/l 0x0"); }},
                    HandleCase{"DestroyedWindow",
                               [] {
                                 PreviewHost gone;
                                 const std::wstring handle = gone.Decimal();
                                 gone.Destroy();
                                 return L"/p " + handle;
                               }},
                    HandleCase{"NeverAWindow", [] { return std::wstring(L"/p 0x7FFFFF00"); }},
                    HandleCase{"Negative", [] { return std::wstring(L"/p -12"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The host goes at one moment of the preview's start-up (a user scrolling quickly through the
// list of savers), in the test build that closes it there: the preview ends within a second of
// the start, with no window of its own and no box; with exit code 1 when it went before the
// saver window's creation was over, as a handle of no window does, and 0 once the form was made.
struct MomentCase {
  const char* name;
  const wchar_t* seam;
  DWORD exitCode;
};
void PrintTo(const MomentCase& c, std::ostream* out) {
  *out << c.name;
}

class HostGoes : public testing::TestWithParam<MomentCase> {};

TEST_P(HostGoes, EndsThePreviewWithinASecondAndNoWindow) {
  const MomentCase& c = GetParam();
  const std::wstring program = BuildFile(L"MIRUKIWA_SEAMS_SCR");
  ASSERT_FALSE(program.empty()) << "MIRUKIWA_SEAMS_SCR does not name the test build";
  PreviewHost host;
  SaverRun run(L"Mirukiwa.scr", program);
  ASSERT_TRUE(run.Start(L"/p " + host.Decimal() + L" seam:" + c.seam));
  ExpectEndWithoutWindow(run, c.exitCode, 1s);
  EXPECT_FALSE(IsWindow(host.Handle())) << "the host was not closed at that moment";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, HostGoes,
    testing::Values(MomentCase{"BeforeTheHandleCheck", L"before-the-handle-check", 1},
                    MomentCase{"BeforeTheChildIsMade", L"before-the-child", 1},
                    MomentCase{"WhileTheChildIsMade", L"while-the-window-is-made", 1},
                    MomentCase{"AfterTheChildIsMade", L"after-the-window-is-made", 1},
                    MomentCase{"BeforeTheLoop", L"before-the-loop", 0},
                    MomentCase{"BeforeTheFirstMessage", L"before-the-first-message", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Which mode a command line selects, ended each time the way a user ends it.
enum class Mode { FullScreen, Settings, Password };

struct ModeCase {
  const char* name;
  std::wstring (*line)(const std::wstring& quotedExe);  // the whole command line
  Mode mode;
};
void PrintTo(const ModeCase& c, std::ostream* out) {
  *out << c.name;
}

class ModeOf : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeOf, CommandLine) {
  const ModeCase& c = GetParam();
  SaverRun run;
  ASSERT_TRUE(run.StartWithCommandLine(c.line(L"\"" + run.ExePath() + L"\"")));
  switch (c.mode) {
    case Mode::FullScreen: {
      const HWND window = run.WaitForFullScreenWindow();
      ASSERT_TRUE(window) << "no full-screen saver";
      Pump(300ms);
      ASSERT_TRUE(BringToFront(window));
      PressKey('Q');
      break;
    }
    case Mode::Settings: {
      const SettingsDialog dialog = WaitForSettingsDialog(run);
      ASSERT_TRUE(dialog.Complete()) << "no settings dialog";
      Click(CentreOf(dialog.cancel));
      break;
    }
    case Mode::Password: {
      const HWND box = run.WaitForMessageBox();
      ASSERT_TRUE(box) << "no message";
      EXPECT_EQ(Narrow(ReadMessageBox(box).text),
                "ごめんなさい。\r\n\r\nパスワードには対応してないの！");
      ASSERT_TRUE(BringToFront(box));
      PressKey(VK_RETURN);
      break;
    }
  }
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the program does not end";
  EXPECT_EQ(*exitCode, 0u);
}

std::wstring Long(wchar_t first, wchar_t second, size_t length) {
  std::wstring word(length, L'x');
  word[0] = first;
  word[1] = second;
  return word;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ModeOf,
    testing::Values(
        ModeCase{"SlashS", [](const std::wstring& exe) { return exe + L" /s"; }, Mode::FullScreen},
        ModeCase{"DashUpperS", [](const std::wstring& exe) { return exe + L" -S"; },
                 Mode::FullScreen},
        ModeCase{"QuotedS", [](const std::wstring& exe) { return exe + L" \"/S\""; },
                 Mode::FullScreen},
        ModeCase{"SOne", [](const std::wstring& exe) { return exe + L" s1"; }, Mode::FullScreen},
        ModeCase{"NoArgument", [](const std::wstring& exe) { return exe; }, Mode::FullScreen},
        ModeCase{"SingleCharacter", [](const std::wstring& exe) { return exe + L" c"; },
                 Mode::FullScreen},
        ModeCase{"UnknownLetter", [](const std::wstring& exe) { return exe + L" /x"; },
                 Mode::FullScreen},
        ModeCase{"EmptyLine", [](const std::wstring&) { return std::wstring(); }, Mode::FullScreen},
        ModeCase{"SpacesAndTabsOnly", [](const std::wstring& exe) { return exe + L" \t  "; },
                 Mode::FullScreen},
        ModeCase{"SlashC", [](const std::wstring& exe) { return exe + L" /c"; }, Mode::Settings},
        ModeCase{"CWithNumber", [](const std::wstring& exe) { return exe + L" /c:4711"; },
                 Mode::Settings},
        ModeCase{"DashUpperC", [](const std::wstring& exe) { return exe + L" -C"; },
                 Mode::Settings},
        ModeCase{"UnmatchedQuote", [](const std::wstring& exe) { return exe + L" \"/c"; },
                 Mode::Settings},
        ModeCase{"FirstArgumentOf5000Characters",
                 [](const std::wstring& exe) { return exe + L" " + Long(L'/', L'c', 5000); },
                 Mode::Settings},
        ModeCase{"FirstArgumentOf5000CharactersUnknown",
                 [](const std::wstring& exe) { return exe + L" " + Long(L'/', L'q', 5000); },
                 Mode::FullScreen},
        ModeCase{"UpperA", [](const std::wstring& exe) { return exe + L" -A"; }, Mode::Password}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
