// INI text handling for the portable settings file: pure functions on the file's bytes, with the
// conventions of the Windows profile functions. A line is a section header when it starts with
// "[" and holds a "]"; any other line is a key, its name before the first "=", its value after.
// Names compare without regard to ASCII case; blanks around names and values do not count; a
// value enclosed in a pair of matching quotes reads without them. Lines before the first header
// belong to no section. Only the first section of a name is ever looked at, and in it the first
// key of a name. Comments (";" lines) are keys whose names no caller asks for, so they stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirukiwa {

// The value of the key, or nothing when the section or the key is missing. A key line without
// "=" has the empty value.
std::optional<std::string> ReadIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The key's value by the settings' integer rule, as the system's profile reader gives it: only
// its first 2047 characters count. Nothing when the section or the key is missing, or the value
// is no integer.
std::optional<int32_t> ReadIniInteger(std::string_view text, std::string_view section,
                                      std::string_view key);

// The text with the key set to the value; every other line stays as it was. An existing key
// keeps its line and name and gets the new value; a new key goes after the last non-blank line
// of the section; a new section goes at the end. New lines end as the text's first line does
// (CR LF when the text has none). Names and the value are the caller's: a section name without
// "]", a key without "=", neither with a line break or outer blanks, a value without line breaks.
std::string WriteIniValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

// Wide text as the file and the system take it, UTF-8 (a UTF-16 pair where wchar_t is 16 bits
// wide): for section and key names, and for paths.
std::string ToUtf8(std::wstring_view text);

}  // namespace mirukiwa
