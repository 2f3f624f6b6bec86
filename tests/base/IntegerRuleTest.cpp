// The integer rule, through both character widths.
#include <gtest/gtest.h>

#include <string>

#include "IntegerRule.h"

namespace mirukiwa {
namespace {

struct Case {
  const char* text;
  std::optional<int32_t> value;
};

const Case kCases[] = {
    {"0", 0},
    {"7", 7},
    {"007", 7},
    {"+5", 5},
    {"-5", -5},
    {"-0", 0},
    {"  42", 42},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"000000000002147483647", 2147483647},
    {"0x1F", 31},
    {"0X1f", 31},
    {"$1F", 31},
    {"x1F", 31},
    {"X1f", 31},
    {" $A", 10},
    {"$000000001", 1},
    {"0x00000000FFFFFFFF", -1},
    {"$FFFFFFFF", -1},
    {"0xFFFFFFFF", -1},
    {"0x80000000", INT32_MIN},
    {"$7FFFFFFF", 2147483647},
    {"$0", 0},
    {"0x0", 0},
    // Invalid: all fall back to the caller's default.
    {"", std::nullopt},
    {" ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"12 ms", std::nullopt},
    {"12 ", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"\t5", std::nullopt},
    {"5\t", std::nullopt},
    {"abc", std::nullopt},
    {"+-5", std::nullopt},
    {"- 5", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"x", std::nullopt},
    {"$-5", std::nullopt},
    {"-$5", std::nullopt},
    {"-0x5", std::nullopt},
    {"+0x5", std::nullopt},
    {"$ 5", std::nullopt},
    {"0x1G", std::nullopt},
    {"$123456789", std::nullopt},
    {"0x1FFFFFFFF", std::nullopt},
    {"0x0x5", std::nullopt},
    {"00x5", std::nullopt},
    {"$$5", std::nullopt},
};

TEST(IntegerRule, ConvertsTheTable) {
  for (const Case& c : kCases) {
    const std::string text = c.text;
    EXPECT_EQ(ConvertInteger(std::string_view(text)), c.value) << '"' << text << '"';
    const std::wstring wide(text.begin(), text.end());
    EXPECT_EQ(ConvertInteger(std::wstring_view(wide)), c.value) << '"' << text << "\" (wide)";
  }
}

// What the rule refuses only for its size, and what it refuses for its form.
TEST(IntegerRule, TellsNumbersBeyondItsRange) {
  for (const char* text : {"2147483648", "-2147483649", "+99999999999999999999", "  4294967296",
                           "$123456789", "0x1FFFFFFFF", "X100000000"}) {
    EXPECT_TRUE(IsBeyondIntegerRange(text)) << '"' << text << '"';
  }
  for (const char* text :
       {"2147483647", "-2147483648", "0xFFFFFFFF", "", "-", "0x", "$", "1.5", "99999999999 ",
        "\t99999999999", "1e30", "-0x123456789", "0x0x5", "$-5"}) {
    EXPECT_FALSE(IsBeyondIntegerRange(text)) << '"' << text << '"';
  }
}

TEST(IntegerRule, RejectsCharactersOutsideAscii) {
  // Full-width digits and a NUL inside the text are no digits.
  EXPECT_EQ(ConvertInteger(std::wstring_view(L"\xFF11\xFF12")), std::nullopt);
  EXPECT_EQ(ConvertInteger(std::wstring_view(L"1\0"
                                             L"2",
                                             3)),
            std::nullopt);
  EXPECT_EQ(ConvertInteger(std::string_view("\xB1"
                                            "1")),
            std::nullopt);
}

}  // namespace
}  // namespace mirukiwa
