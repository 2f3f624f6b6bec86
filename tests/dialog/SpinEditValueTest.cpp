// The spin edit's value rules, from tables: value, clamped setter, steps at and beyond the
// limits, the typing filter, the clamp on focus loss and the held button's repeat.
#include <gtest/gtest.h>

#include <string>

#include "SpinEditValue.h"

namespace mirukiwa {
namespace {

constexpr SpinLimits Count{1, 10, 1};
constexpr SpinLimits Speed{50, 950, 50};

struct TextCase {
  const wchar_t* text;
  SpinLimits limits;
  int32_t value;
  const wchar_t* up;
  const wchar_t* down;
};

class SpinTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(SpinTextTest, ValueAndSteps) {
  const TextCase& c = GetParam();
  EXPECT_EQ(SpinValueOf(c.text, c.limits), c.value);
  EXPECT_EQ(SpinUpText(c.text, c.limits), c.up);
  EXPECT_EQ(SpinDownText(c.text, c.limits), c.down);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpinTextTest,
    testing::Values(
        TextCase{L"2", Count, 2, L"3", L"1"},
        // Steps stop at the limits and never wrap.
        TextCase{L"10", Count, 10, L"10", L"9"}, TextCase{L"1", Count, 1, L"2", L"1"},
        TextCase{L"950", Speed, 950, L"950", L"900"}, TextCase{L"50", Speed, 50, L"100", L"50"},
        // Reading does not clamp; a step from outside the range lands inside it.
        TextCase{L"99", Count, 99, L"10", L"10"}, TextCase{L"0", Count, 0, L"1", L"1"},
        TextCase{L"-5", Count, -5, L"1", L"1"}, TextCase{L"975", Speed, 975, L"950", L"925"},
        // Text that does not convert counts as the minimum.
        TextCase{L"", Count, 1, L"2", L"1"}, TextCase{L"-", Count, 1, L"2", L"1"},
        TextCase{L"1.5", Speed, 50, L"100", L"50"}, TextCase{L"12 ", Count, 1, L"2", L"1"},
        TextCase{L"2147483648", Count, 1, L"2", L"1"},
        // The integer rule's other spellings.
        TextCase{L"0x5", Count, 5, L"6", L"4"}, TextCase{L" 007", Count, 7, L"8", L"6"},
        TextCase{L"+3", Count, 3, L"4", L"2"}, TextCase{L"$C8", Speed, 200, L"250", L"150"},
        // At the 32-bit edge the step is still clamped, not wrapped around to the other end.
        TextCase{L"2147483647", Count, 2147483647, L"10", L"10"},
        TextCase{L"-2147483648", Speed, -2147483647 - 1, L"50", L"50"}));

TEST(SpinTextFor, ClampsToTheLimits) {
  EXPECT_EQ(SpinTextFor(2, Count), L"2");
  EXPECT_EQ(SpinTextFor(50, Count), L"10");
  EXPECT_EQ(SpinTextFor(0, Count), L"1");
  EXPECT_EQ(SpinTextFor(975, Speed), L"950");
  EXPECT_EQ(SpinTextFor(-200, Speed), L"50");
}

struct CharCase {
  wchar_t ch;
  wchar_t separator;
  bool accepted;
};

class SpinCharTest : public testing::TestWithParam<CharCase> {};

TEST_P(SpinCharTest, Filter) {
  const CharCase& c = GetParam();
  EXPECT_EQ(SpinAcceptsChar(c.ch, c.separator), c.accepted) << int(c.ch);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpinCharTest,
    testing::Values(
        CharCase{L'0', L'.', true}, CharCase{L'9', L'.', true}, CharCase{L'+', L'.', true},
        CharCase{L'-', L'.', true}, CharCase{L'.', L'.', true}, CharCase{L',', L'.', false},
        CharCase{L',', L',', true}, CharCase{L'.', L',', false},
        // Backspace, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Escape and Tab pass...
        CharCase{L'\b', L'.', true}, CharCase{0x03, L'.', true}, CharCase{0x16, L'.', true},
        CharCase{0x18, L'.', true}, CharCase{0x1A, L'.', true}, CharCase{0x1B, L'.', true},
        CharCase{L'\t', L'.', true}, CharCase{L'\n', L'.', true},
        // ...but Enter does not.
        CharCase{L'\r', L'.', false}, CharCase{L' ', L'.', false}, CharCase{L'a', L'.', false},
        CharCase{L'x', L'.', false}, CharCase{L'$', L'.', false}, CharCase{0x7F, L'.', false},
        CharCase{L'１', L'.', false}, CharCase{L'台', L'.', false}));

struct ExitCase {
  const wchar_t* text;
  SpinLimits limits;
  std::optional<std::wstring> replaced;
};

class SpinExitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(SpinExitTest, ClampOnFocusLoss) {
  const ExitCase& c = GetParam();
  EXPECT_EQ(SpinExitText(c.text, c.limits), c.replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpinExitTest,
    testing::Values(ExitCase{L"99", Count, L"10"}, ExitCase{L"0", Count, L"1"},
                    ExitCase{L"-3", Count, L"1"}, ExitCase{L"975", Speed, L"950"},
                    ExitCase{L"0x10", Count, L"10"}, ExitCase{L"2147483647", Speed, L"950"},
                    // In range, even in another spelling: the text stays as typed.
                    ExitCase{L"5", Count, std::nullopt}, ExitCase{L"007", Count, std::nullopt},
                    ExitCase{L"10", Count, std::nullopt}, ExitCase{L"50", Speed, std::nullopt},
                    // Text that does not convert stays too.
                    ExitCase{L"", Count, std::nullopt}, ExitCase{L"-", Count, std::nullopt},
                    ExitCase{L"1.5", Speed, std::nullopt},
                    ExitCase{L"99999999999", Count, std::nullopt}));

TEST(SpinRepeat, PlainClickStepsOnceOnRelease) {
  SpinRepeat r;
  EXPECT_EQ(r.Press(), SpinRepeat::InitialDelayMs);
  EXPECT_TRUE(r.ShownPressed());
  EXPECT_TRUE(r.Release(true));
  EXPECT_FALSE(r.Pressed());
  EXPECT_FALSE(r.Tick());
}

TEST(SpinRepeat, ReleaseAwayFromTheButtonDoesNotStep) {
  SpinRepeat r;
  r.Press();
  r.MoveInside(false);
  EXPECT_FALSE(r.ShownPressed());
  EXPECT_FALSE(r.Release(false));
}

TEST(SpinRepeat, HeldRepeatsOnlyUnderThePointer) {
  SpinRepeat r;
  r.Press();
  EXPECT_TRUE(r.Tick());
  r.MoveInside(false);
  EXPECT_FALSE(r.Tick());
  r.MoveInside(true);
  EXPECT_TRUE(r.Tick());
  EXPECT_TRUE(r.Release(true));
}

TEST(SpinRepeat, LostCaptureEndsThePressWithoutAStep) {
  SpinRepeat r;
  r.Press();
  r.Cancel();
  EXPECT_FALSE(r.Tick());
  EXPECT_FALSE(r.Release(true));
}

}  // namespace
}  // namespace mirukiwa
