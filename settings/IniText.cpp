// INI text handling: the file is read line by line from the text, and a write splices one line
// into a copy of the text, so comments, order and line endings of everything else survive.
#include "IniText.h"

#include <vector>

#include "IntegerRule.h"

namespace mirukiwa {
namespace {

// The profile functions' blanks; Ctrl-Z is the old end-of-file mark some editors leave.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Offsets into the whole text, so that a write can splice at them.
struct Line {
  enum class Kind { Blank, Section, Key } kind = Kind::Blank;
  size_t begin = 0;        // first character
  size_t end = 0;          // the line feed, or the end of the text
  size_t contentEnd = 0;   // after the last non-blank character
  std::string_view name;   // section or key name, trimmed
  size_t afterEquals = 0;  // key lines: just after the "="
  size_t valueStart = 0;   // key lines: where the value starts (after "=" and blanks)
  std::string_view value;  // key lines: the value, trimmed
  bool hasEquals = false;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

Line ParseLine(std::string_view text, size_t begin, size_t end) {
  Line line;
  line.begin = begin;
  line.end = end;
  size_t first = begin;
  while (first < end && IsBlank(text[first])) ++first;
  size_t last = end;
  while (last > first && IsBlank(text[last - 1])) --last;
  line.contentEnd = last;
  if (first == last) return line;
  const std::string_view content = text.substr(first, last - first);
  if (content.front() == '[') {
    const size_t bracket = content.rfind(']');
    if (bracket != std::string_view::npos && bracket > 0) {
      line.kind = Line::Kind::Section;
      line.name = Trim(content.substr(1, bracket - 1));
      return line;
    }
  }
  line.kind = Line::Kind::Key;
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) {
    line.name = Trim(content);
    line.valueStart = last;
    return line;
  }
  line.hasEquals = true;
  line.name = Trim(content.substr(0, equals));
  line.afterEquals = first + equals + 1;
  line.valueStart = line.afterEquals;
  while (line.valueStart < last && IsBlank(text[line.valueStart])) ++line.valueStart;
  line.value = text.substr(line.valueStart, last - line.valueStart);
  return line;
}

std::vector<Line> ParseLines(std::string_view text) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(ParseLine(text, begin, end));
    begin = end + 1;
  }
  return lines;
}

// The section's lines: from its header (exclusive) to the next header. Nothing when missing.
struct SectionRange {
  size_t header;
  size_t endLine;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != Line::Kind::Section || !SameName(lines[i].name, name)) continue;
    size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != Line::Kind::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, SectionRange section,
                              std::string_view key) {
  for (size_t i = section.header + 1; i < section.endLine; ++i) {
    if (lines[i].kind == Line::Kind::Key && SameName(lines[i].name, key)) return i;
  }
  return std::nullopt;
}

std::string_view LineBreakOf(std::string_view text) {
  const size_t feed = text.find('\n');
  if (feed != std::string_view::npos && (feed == 0 || text[feed - 1] != '\r')) return "\n";
  return "\r\n";
}

}  // namespace

std::optional<std::string> ReadIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const std::vector<Line> lines = ParseLines(text);
  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return std::nullopt;
  const std::optional<size_t> index = FindKey(lines, *range, key);
  if (!index) return std::nullopt;
  std::string_view value = lines[*index].value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::optional<int32_t> ReadIniInteger(std::string_view text, std::string_view section,
                                      std::string_view key) {
  // The system's profile reader hands back at most this many characters of a value.
  constexpr size_t longestValue = 2047;
  std::optional<std::string> value = ReadIniValue(text, section, key);
  if (!value) return std::nullopt;
  if (value->size() > longestValue) value->resize(longestValue);
  return ConvertInteger(*value);
}

std::string WriteIniValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
  const std::vector<Line> lines = ParseLines(text);
  const std::string_view lineBreak = LineBreakOf(text);
  std::string keyLine = std::string(key) + "=" + std::string(value);
  std::string result;
  result.reserve(text.size() + keyLine.size() + section.size() + 8);

  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) {
    result = text;
    if (!result.empty() && result.back() != '\n') result += lineBreak;
    result += "[";
    result += section;
    result += "]";
    result += lineBreak;
    result += keyLine;
    result += lineBreak;
    return result;
  }

  if (const std::optional<size_t> index = FindKey(lines, *range, key)) {
    // The line keeps its name and spacing and its own line ending; the old value goes.
    // Blanks after the "=" stay only in front of a value, so that no line ends in a blank.
    const Line& line = lines[*index];
    const size_t keep = line.hasEquals && value.empty() ? line.afterEquals : line.valueStart;
    result.append(text.substr(0, keep));
    if (!line.hasEquals) result += "=";
    result += value;
    if (line.contentEnd < line.end && text[line.end - 1] == '\r') result += '\r';
    result.append(text.substr(line.end));
    return result;
  }

  size_t anchor = range->header;
  for (size_t i = range->header + 1; i < range->endLine; ++i) {
    if (lines[i].kind != Line::Kind::Blank) anchor = i;
  }
  const Line& line = lines[anchor];
  if (line.end < text.size()) {
    result.append(text.substr(0, line.end + 1));
    result += keyLine;
    result += lineBreak;
    result.append(text.substr(line.end + 1));
  } else {
    result = text;
    result += lineBreak;
    result += keyLine;
    result += lineBreak;
  }
  return result;
}

std::string ToUtf8(std::wstring_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
        const char32_t low = static_cast<char32_t>(text[i + 1]);
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
    }
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

}  // namespace mirukiwa
