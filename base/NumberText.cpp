// Integer texts without the C library's formatted output; see NumberText.h.
#include "NumberText.h"

#include <iterator>

namespace mirukiwa {

std::wstring DecimalText(int64_t value) {
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  wchar_t digits[20];
  wchar_t* first = std::end(digits);
  do {
    *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = L'-';
  return std::wstring(first, std::end(digits));
}

std::wstring HexText(uint64_t value, int minimumDigits) {
  wchar_t digits[16];
  wchar_t* first = std::end(digits);
  do {
    *--first = L"0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0 || (first != std::begin(digits) && std::end(digits) - first < minimumDigits));
  return std::wstring(first, std::end(digits));
}

}  // namespace mirukiwa
