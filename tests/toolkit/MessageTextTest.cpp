// The full-stop rules of the standard error box and the last-resort box, and the last-resort
// text.
#include <gtest/gtest.h>

#include "MessageText.h"

namespace mirukiwa {
namespace {

struct FullStopCase {
  const wchar_t* message;
  const wchar_t* errorBox;
  const wchar_t* lastResort;
};

// The error box appends only after a character that sorts after "."; the last-resort box after
// anything but ".".
constexpr FullStopCase FullStopCases[] = {
    {L"", L"", L""},
    {L".", L".", L"."},
    {L"abc", L"abc.", L"abc."},
    {L"C:\\ufo.ini に書き込めません", L"C:\\ufo.ini に書き込めません.",
     L"C:\\ufo.ini に書き込めません."},
    {L"'x' は整数ではありません", L"'x' は整数ではありません.", L"'x' は整数ではありません."},
    {L"already.", L"already.", L"already."},
    {L"wow!", L"wow!", L"wow!."},
    {L"a,", L"a,", L"a,."},
    {L"a-", L"a-", L"a-."},
    {L"a/", L"a/.", L"a/."},
    {L"2", L"2.", L"2."},
    {L"line\n", L"line\n", L"line\n."},
};

TEST(MessageText, FullStopRules) {
  for (const FullStopCase& c : FullStopCases) {
    EXPECT_EQ(ErrorBoxText(c.message), c.errorBox) << c.message;
    EXPECT_EQ(WithClosingFullStop(c.message), c.lastResort) << c.message;
  }
}

TEST(MessageText, LastResortText) {
  EXPECT_EQ(LastResortText(L"EConvertError", L"Mirukiwa.scr", 0x1A2B, L"'' は整数ではありません"),
            L"EConvertErrorがモジュール Mirukiwa.scr の 00001A2B で発生しました。\n"
            L"'' は整数ではありません.");
  EXPECT_EQ(LastResortText(L"E", L"m.exe", 0xABCDEF12, L""),
            L"Eがモジュール m.exe の ABCDEF12 で発生しました。\n");
}

TEST(MessageText, FileNameOf) {
  EXPECT_EQ(FileNameOf(L"C:\\Windows\\System32\\Mirukiwa.scr"), L"Mirukiwa.scr");
  EXPECT_EQ(FileNameOf(L"D:/games/a.b/Saver.scr"), L"Saver.scr");
  EXPECT_EQ(FileNameOf(L"C:Saver.scr"), L"Saver.scr");
  EXPECT_EQ(FileNameOf(L"Saver.scr"), L"Saver.scr");
}

}  // namespace
}  // namespace mirukiwa
