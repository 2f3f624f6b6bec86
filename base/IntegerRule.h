// The one integer rule shared by the settings file and the command line: leading spaces, then a
// signed decimal number within 32 bits, or a hexadecimal prefix ($, x, X, 0x, 0X) and at most
// eight significant digits whose bit pattern is the value; nothing may follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mirukiwa {

std::optional<int32_t> ConvertInteger(std::wstring_view text);
std::optional<int32_t> ConvertInteger(std::string_view text);

// Whether the rule refuses the text only for its size: a decimal number or a hexadecimal one
// written as the rule writes them, but beyond 32 bits. Messages then say so rather than that the
// text is no number.
bool IsBeyondIntegerRange(std::string_view text);

}  // namespace mirukiwa
