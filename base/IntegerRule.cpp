// The integer rule: one scanner for both character widths, so the settings file (wide on
// Windows, bytes in the portable reader) and the command line convert text the same way.
#include "IntegerRule.h"

namespace mirukiwa {
namespace {

template <typename Char>
int HexDigitValue(Char c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A') + 10;
  return -1;
}

// After the prefix: at least one digit, at most eight that are not leading zeros; the bit
// pattern is the value, so eight F digits give -1.
template <typename Char>
std::optional<int32_t> ConvertHex(std::basic_string_view<Char> digits) {
  if (digits.empty()) return std::nullopt;
  uint32_t pattern = 0;
  int significant = 0;
  for (Char c : digits) {
    int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    if (significant > 0 || digit != 0) {
      if (++significant > 8) return std::nullopt;
    }
    pattern = (pattern << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(pattern);
}

template <typename Char>
std::optional<int32_t> ConvertDecimal(std::basic_string_view<Char> text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulated as a magnitude up to 2^31, which only the negative side may reach.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t magnitude = 0;
  for (Char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<int64_t>(c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

template <typename Char>
std::optional<int32_t> Convert(std::basic_string_view<Char> text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
    return ConvertHex(text.substr(1));
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ConvertHex(text.substr(2));
  }
  return ConvertDecimal(text);
}

// The rule's form with digits of any number: the prefix or the sign, then only digits.
bool HasIntegerForm(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool hex = false;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    hex = true;
  } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    text.remove_prefix(1);
    hex = true;
  } else if (text.starts_with('+') || text.starts_with('-')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (const char c : text) {
    if (hex ? HexDigitValue(c) < 0 : c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool IsBeyondIntegerRange(std::string_view text) {
  return HasIntegerForm(text) && !ConvertInteger(text);
}

std::optional<int32_t> ConvertInteger(std::wstring_view text) {
  return Convert(text);
}
std::optional<int32_t> ConvertInteger(std::string_view text) {
  return Convert(text);
}

}  // namespace mirukiwa
