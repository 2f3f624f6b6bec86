// Decimal and hexadecimal texts of integers, made by hand: the C library's formatted output
// would bring its whole floating-point printing into the program for the few integers it
// shows. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>

namespace mirukiwa {

// The value in decimal: a minus sign when negative, no leading zeros ("0" for zero).
std::wstring DecimalText(int64_t value);

// The value in upper-case hexadecimal, with leading zeros up to `minimumDigits` digits
// (at least one digit, at most sixteen).
std::wstring HexText(uint64_t value, int minimumDigits);

}  // namespace mirukiwa
