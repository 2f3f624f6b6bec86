// The texts of the program's message boxes that follow rules: the full stop of the standard
// error box and of the last-resort box, and the last-resort box's description of a failure.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirukiwa {

// The standard error box's text: the message, then "." when the message is not empty and its
// last character sorts after "." (so always after a Japanese character, never after "!" or ",").
std::wstring ErrorBoxText(std::wstring_view message);

// The last-resort box's ending: "." unless the message is empty or already ends with one.
std::wstring WithClosingFullStop(std::wstring_view message);

// "<kind>がモジュール <module> の <address> で発生しました。\n<message>."; the address is the
// offset from the module's base, at least eight upper-case hexadecimal digits.
std::wstring LastResortText(std::wstring_view kind, std::wstring_view moduleFileName,
                            uint64_t address, std::wstring_view message);

// The file name of a path without its folder (after the last '\\', '/' or ':').
std::wstring_view FileNameOf(std::wstring_view path);

}  // namespace mirukiwa
