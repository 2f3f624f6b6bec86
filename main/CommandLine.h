// The screen-saver command line: splitting it into words, the mode letter of the first
// argument, and the default application title from the executable's path. Portable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirukiwa {

// All words, word 0 (the program's own path) included.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// Word n, or empty when the line has fewer words.
std::wstring Argument(const std::vector<std::wstring>& words, size_t n);

enum class StartMode { PasswordRequest, Settings, Preview, FullScreen };

// The second character of the argument upper-cased (a to z only), when it has at least two.
std::optional<wchar_t> ModeLetter(std::wstring_view firstArgument);
StartMode ModeFor(std::wstring_view firstArgument);

// Turns `length` characters at `text` to lower case, in place.
using LowerCasing = void (*)(wchar_t* text, size_t length);
// The portable rule: A to Z, and what the C library's towlower changes besides (nothing in the
// C locale). The program passes the system's own lower-casing, which knows every script.
void PortableLowerCase(wchar_t* text, size_t length);

// The executable's file name without folder and without anything from its first point on,
// every character after the first in lower case: SAVER.SCR gives Saver.
std::wstring DefaultApplicationTitle(std::wstring_view executablePath,
                                     LowerCasing lowerCase = PortableLowerCase);

}  // namespace mirukiwa
