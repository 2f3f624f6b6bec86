// The command line: words, the mode of the first argument, the preview handle's text, and the
// default application title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "IntegerRule.h"

namespace mirukiwa {
namespace {

using Words = std::vector<std::wstring>;

TEST(SplitCommandLine, SplitsWordsAndQuotedStretches) {
  struct Case {
    std::wstring line;
    Words words;
  } const cases[] = {
      {L"", {}},
      {L"  \t ", {}},
      {L"C:\\Saver.scr /s", {L"C:\\Saver.scr", L"/s"}},
      {L"\"C:\\Program Files\\Saver.scr\" /p 123",
       {L"C:\\Program Files\\Saver.scr", L"/p", L"123"}},
      {L"\tprog\t/s\r\n", {L"prog", L"/s"}},
      {L"prog   /c:1234  ", {L"prog", L"/c:1234"}},
      {L"a\"b c\"d e", {L"ab cd", L"e"}},
      {L"prog \"/S\"", {L"prog", L"/S"}},
      {L"prog \"/s rest", {L"prog", L"/s rest"}},
      {L"prog \"\" /s", {L"prog", L"", L"/s"}},
      {L"\"a\"\"b\"", {L"ab"}},
      {L"\"a\tb\" c", {L"a\tb", L"c"}},
      {L"a\x01"
       L"b\x7F"
       L"c",
       {L"a",
        L"b\x7F"
        L"c"}},
      {L"ミルキワ.scr /c", {L"ミルキワ.scr", L"/c"}},
      {std::wstring(L"a b\0c", 5), {L"a", L"b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << testing::PrintToString(c.line);
  }
}

TEST(SplitCommandLine, CutsLongUnquotedWordsAfter4096Characters) {
  const std::wstring x(4096, L'x');
  EXPECT_EQ(SplitCommandLine(L"p " + x), (Words{L"p", x}));
  EXPECT_EQ(SplitCommandLine(L"p " + x + L"yz /s"), (Words{L"p", x, L"yz", L"/s"}));
  EXPECT_EQ(SplitCommandLine(L"p " + x + x + L"y"), (Words{L"p", x, x, L"y"}));
  // A quoted stretch is never cut, even when it carries the word past the limit.
  const std::wstring q(5000, L'q');
  EXPECT_EQ(SplitCommandLine(L"p \"" + q + L"\" /s"), (Words{L"p", q, L"/s"}));
  EXPECT_EQ(SplitCommandLine(L"p " + x.substr(1) + L"\"a b\"cd"),
            (Words{L"p", x.substr(1) + L"a b", L"cd"}));
}

TEST(Argument, IsEmptyPastTheLastWord) {
  const Words words{L"prog", L"/p"};
  EXPECT_EQ(Argument(words, 0), L"prog");
  EXPECT_EQ(Argument(words, 1), L"/p");
  EXPECT_EQ(Argument(words, 2), L"");
  EXPECT_EQ(Argument({}, 1), L"");
}

TEST(StartMode, FollowsTheSecondCharacterOfTheFirstArgument) {
  struct Case {
    const wchar_t* line;
    std::optional<wchar_t> letter;
    StartMode mode;
  } const cases[] = {
      {L"saver.scr /s", L'S', StartMode::FullScreen},
      {L"saver.scr -S", L'S', StartMode::FullScreen},
      {L"saver.scr \"/S\"", L'S', StartMode::FullScreen},
      {L"saver.scr /c:1234", L'C', StartMode::Settings},
      {L"saver.scr /c", L'C', StartMode::Settings},
      {L"saver.scr -C:4711", L'C', StartMode::Settings},
      {L"saver.scr /a", L'A', StartMode::PasswordRequest},
      {L"saver.scr /A 1234", L'A', StartMode::PasswordRequest},
      {L"saver.scr /p 1234", L'P', StartMode::Preview},
      {L"saver.scr /l 1234", L'L', StartMode::Preview},
      {L"saver.scr /p:1234", L'P', StartMode::Preview},
      {L"saver.scr s1", L'1', StartMode::FullScreen},
      {L"saver.scr /x", L'X', StartMode::FullScreen},
      {L"saver.scr a", std::nullopt, StartMode::FullScreen},
      {L"saver.scr", std::nullopt, StartMode::FullScreen},
      {L"", std::nullopt, StartMode::FullScreen},
      {L"saver.scr /\xFF43", L'\xFF43', StartMode::FullScreen},  // a full-width c is no c
      {L"saver.scr /\x00E7", L'\x00E7', StartMode::FullScreen},
  };
  for (const Case& c : cases) {
    const std::wstring first = Argument(SplitCommandLine(c.line), 1);
    EXPECT_EQ(ModeLetter(first), c.letter) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(ModeFor(first), c.mode) << testing::PrintToString(std::wstring(c.line));
  }
}

TEST(StartMode, ThePreviewHandleIsTheSecondArgumentByTheIntegerRule) {
  struct Case {
    const wchar_t* line;
    std::optional<int32_t> handle;
  } const cases[] = {
      {L"saver.scr /p 1234", 1234},    {L"saver.scr /l 0x4D2", 1234},
      {L"saver.scr /p $FFFFFFFF", -1}, {L"saver.scr /p:1234", std::nullopt},
      {L"saver.scr /p", std::nullopt}, {L"saver.scr /p garbage", std::nullopt},
      {L"saver.scr /p \" 12\"", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertInteger(Argument(SplitCommandLine(c.line), 2)), c.handle)
        << testing::PrintToString(std::wstring(c.line));
  }
}

TEST(DefaultApplicationTitle, IsTheFileNameToItsFirstPointInLowerCaseAfterTheFirst) {
  struct Case {
    const wchar_t* path;
    const wchar_t* title;
  } const cases[] = {
      {L"C:\\Windows\\SAVER.SCR", L"Saver"},
      {L"C:\\Windows\\Mirukiwa.scr", L"Mirukiwa"},
      {L"C:\\my.dir\\UFO.SAVER.SCR", L"Ufo"},
      {L"C:\\Windows\\mirukiwa.scr", L"mirukiwa"},
      {L"C:\\x\\ミルキワ.scr", L"ミルキワ"},
      {L"/opt/saver/MIRUKIWA", L"Mirukiwa"},
      {L"C:\\x\\.scr", L""},
      {L"SAVER", L"Saver"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultApplicationTitle(c.path), c.title);
  }
}

// The lower-casing given (the system's, in the program) gets the whole title but its first
// character, and nothing of the folder or from the first point on.
TEST(DefaultApplicationTitle, HandsEverythingAfterTheFirstCharacterToTheGivenLowerCasing) {
  const LowerCasing stars = [](wchar_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) text[i] = L'*';
  };
  EXPECT_EQ(DefaultApplicationTitle(L"C:\\A.B\\ＭＩＲＵＫＩＷＡ.scr", stars), L"Ｍ*******");
  EXPECT_EQ(DefaultApplicationTitle(L"C:\\x\\S.SCR", stars), L"S");
  EXPECT_EQ(DefaultApplicationTitle(L"C:\\x\\.scr", stars), L"");
}

}  // namespace
}  // namespace mirukiwa
