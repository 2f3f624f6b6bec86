// Fuzzes the INI text handling on arbitrary file text: a written key reads back, writing it again
// changes nothing, and every other key reads as it did before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "IniText.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string Without(std::string text, const char* characters) {
  std::string kept;
  for (char c : text) {
    if (std::string_view(characters).find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

std::string Trim(std::string text) {
  while (!text.empty() && IsBlank(text.front())) text.erase(0, 1);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// Names and values as the caller promises them: no line breaks, no outer blanks, no "]" in a
// section name, no "=" in a key, no key that would read as a section header, no value that the
// reader would take for a quoted one.
std::string SectionName(std::string text) {
  return Trim(Without(std::move(text), "\n]"));
}

std::string KeyName(std::string text) {
  text = Trim(Without(std::move(text), "\n="));
  while (!text.empty() && text.front() == '[') text = Trim(text.substr(1));
  return text;
}

std::string Value(std::string text) {
  text = Trim(Without(std::move(text), "\n"));
  while (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
         text.back() == text.front()) {
    text = Trim(text.substr(0, text.size() - 1));
  }
  return text;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = SectionName(input.ConsumeRandomLengthString(16));
  const std::string key = KeyName(input.ConsumeRandomLengthString(16));
  const std::string value = Value(input.ConsumeRandomLengthString(16));
  const std::string otherSection = SectionName(input.ConsumeRandomLengthString(16));
  const std::string otherKey = KeyName(input.ConsumeRandomLengthString(16));
  const std::string text = input.ConsumeRemainingBytesAsString();

  const std::string written = mirukiwa::WriteIniValue(text, section, key, value);
  FUZZ_CHECK(mirukiwa::ReadIniValue(written, section, key) == value);
  FUZZ_CHECK(mirukiwa::WriteIniValue(written, section, key, value) == written);
  if (!SameName(section, otherSection) || !SameName(key, otherKey)) {
    FUZZ_CHECK(mirukiwa::ReadIniValue(written, otherSection, otherKey) ==
               mirukiwa::ReadIniValue(text, otherSection, otherKey));
  }
  return 0;
}
