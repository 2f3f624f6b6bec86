// Fuzzes the command-line splitter, the mode letter and the default title. The input's byte
// pairs are UTF-16 units, so quotes, control characters and characters above ASCII all occur.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzCheck.h"

namespace {

// What the words hold between them: the line up to a NUL, without the quotes and without the
// characters that separate words outside quoted stretches.
std::wstring WordCharacters(const std::wstring& line) {
  std::wstring kept;
  bool quoted = false;
  for (wchar_t c : line) {
    if (c == L'\0') break;
    if (c == L'"') {
      quoted = !quoted;
    } else if (quoted || c > L' ') {
      kept += c;
    }
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring line;
  for (size_t i = 0; i + 1 < size; i += 2)
    line += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));

  const std::vector<std::wstring> words = mirukiwa::SplitCommandLine(line);
  std::wstring joined;
  for (const std::wstring& word : words) joined += word;
  FUZZ_CHECK(joined == WordCharacters(line));

  const std::wstring beforeNul = line.substr(0, line.find(L'\0'));
  if (beforeNul.find(L'"') == std::wstring::npos) {
    for (const std::wstring& word : words) {
      FUZZ_CHECK(!word.empty() && word.size() <= 4096);
      for (wchar_t c : word) FUZZ_CHECK(c > L' ');
    }
  }

  const std::wstring first = mirukiwa::Argument(words, 1);
  const std::optional<wchar_t> letter = mirukiwa::ModeLetter(first);
  FUZZ_CHECK(letter.has_value() == (first.size() >= 2));
  if (letter) FUZZ_CHECK(*letter < L'a' || *letter > L'z');
  const mirukiwa::StartMode mode = mirukiwa::ModeFor(first);
  const wchar_t l = letter.value_or(L'\0');
  FUZZ_CHECK((mode == mirukiwa::StartMode::PasswordRequest) == (l == L'A'));
  FUZZ_CHECK((mode == mirukiwa::StartMode::Settings) == (l == L'C'));
  FUZZ_CHECK((mode == mirukiwa::StartMode::Preview) == (l == L'P' || l == L'L'));

  const std::wstring program = mirukiwa::Argument(words, 0);
  const std::wstring title = mirukiwa::DefaultApplicationTitle(program);
  FUZZ_CHECK(title.size() <= program.size());
  FUZZ_CHECK(title.find_first_of(L"\\/.") == std::wstring::npos);
  return 0;
}
