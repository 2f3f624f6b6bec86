// Fuzzes the integer rule against a second, deliberately plain reading of the same rule built
// from the standard library's own conversions, in both character widths.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "IntegerRule.h"

namespace {

std::optional<int32_t> Reference(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  text.erase(0, first);
  std::string digits;
  bool hex = true;
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    digits = text.substr(2);
  } else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    digits = text.substr(1);
  } else {
    hex = false;
  }
  if (hex) {
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return std::nullopt;
    const size_t significant = digits.find_first_not_of('0');
    if (significant == std::string::npos) return 0;
    if (digits.size() - significant > 8) return std::nullopt;
    return static_cast<int32_t>(
        static_cast<uint32_t>(std::stoul(digits.substr(significant), nullptr, 16)));
  }
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.erase(0, 1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const size_t significant = text.find_first_not_of('0');
  if (significant == std::string::npos) return 0;
  if (text.size() - significant > 10) return std::nullopt;
  long long value = std::stoll(text.substr(significant));
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = Reference(bytes);
  FUZZ_CHECK(mirukiwa::ConvertInteger(std::string_view(bytes)) == expected);

  // The same bytes as wide characters must read the same.
  std::wstring wide;
  for (unsigned char c : bytes) wide += static_cast<wchar_t>(c);
  FUZZ_CHECK(mirukiwa::ConvertInteger(std::wstring_view(wide)) == expected);

  // Pairs of bytes as UTF-16 units: a unit outside ASCII is no digit, sign, prefix or space,
  // whatever its low byte says.
  std::wstring units;
  std::string narrowed;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const wchar_t unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    units += unit;
    narrowed += unit < 0x80 ? static_cast<char>(unit) : '\x80';
  }
  FUZZ_CHECK(mirukiwa::ConvertInteger(std::wstring_view(units)) == Reference(narrowed));

  // What converts writes back as its decimal text, which converts to the same value.
  if (expected) {
    FUZZ_CHECK(mirukiwa::ConvertInteger(std::to_string(*expected)) == expected);
  }
  return 0;
}
