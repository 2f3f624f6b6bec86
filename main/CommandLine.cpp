// The screen-saver command line: words as the system's hosts quote them, the mode letter, and
// the default application title.
#include "CommandLine.h"

#include <cwctype>

namespace mirukiwa {
namespace {

// An unquoted run of a word stops after this many characters; the rest makes the next word.
constexpr size_t kLongestWord = 4096;

bool IsWordCharacter(wchar_t c) {
  return c > L' ';
}

wchar_t AsciiUpper(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
}

}  // namespace

void PortableLowerCase(wchar_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    text[i] = c >= L'A' && c <= L'Z'
                  ? static_cast<wchar_t>(c + 32)
                  : static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
  }
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
  // A NUL ends the line as it ends the system's command-line string.
  commandLine = commandLine.substr(0, commandLine.find(L'\0'));
  std::vector<std::wstring> words;
  size_t at = 0;
  const size_t end = commandLine.size();
  for (;;) {
    while (at < end && !IsWordCharacter(commandLine[at])) ++at;
    if (at == end) return words;
    std::wstring word;
    while (at < end && IsWordCharacter(commandLine[at]) && word.size() < kLongestWord) {
      if (commandLine[at] == L'"') {
        // A quoted stretch has no length limit: cutting it would split a quoted path.
        const size_t close = commandLine.find(L'"', at + 1);
        const size_t stop = close == std::wstring_view::npos ? end : close;
        word.append(commandLine.substr(at + 1, stop - at - 1));
        at = close == std::wstring_view::npos ? end : close + 1;
      } else {
        word += commandLine[at++];
      }
    }
    words.push_back(std::move(word));
  }
}

std::wstring Argument(const std::vector<std::wstring>& words, size_t n) {
  return n < words.size() ? words[n] : std::wstring();
}

std::optional<wchar_t> ModeLetter(std::wstring_view firstArgument) {
  if (firstArgument.size() < 2) return std::nullopt;
  return AsciiUpper(firstArgument[1]);
}

StartMode ModeFor(std::wstring_view firstArgument) {
  switch (ModeLetter(firstArgument).value_or(L'\0')) {
    case L'A': return StartMode::PasswordRequest;
    case L'C': return StartMode::Settings;
    case L'P':
    case L'L': return StartMode::Preview;
    default: return StartMode::FullScreen;
  }
}

std::wstring DefaultApplicationTitle(std::wstring_view executablePath, LowerCasing lowerCase) {
  const size_t separator = executablePath.find_last_of(L"\\/");
  std::wstring_view name =
      separator == std::wstring_view::npos ? executablePath : executablePath.substr(separator + 1);
  name = name.substr(0, name.find(L'.'));
  std::wstring title(name);
  if (title.size() > 1) lowerCase(title.data() + 1, title.size() - 1);
  return title;
}

}  // namespace mirukiwa
