// INI text handling: reads and in-place writes on the file's text.
#include <gtest/gtest.h>

#include "IniText.h"

namespace mirukiwa {
namespace {

TEST(IniText, ReadsValuesByTheProfileConventions) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } const cases[] = {
      {"[UFO]\r\nCount=5\r\n", "UFO", "Count", "5"},
      {"[ufo]\r\nCOUNT=5\r\n", "UFO", "Count", "5"},
      {"  [ UFO ]  \r\n\t Count \t=  5 \t\r\n", "UFO", "Count", "5"},
      {"[UFO]\nCount=5", "UFO", "Count", "5"},
      {"[UFO]\r\nCount=\"5\"\r\n", "UFO", "Count", "5"},
      {"[UFO]\r\nCount='5'\r\n", "UFO", "Count", "5"},
      {"[UFO]\r\nCount=\"5'\r\n", "UFO", "Count", "\"5'"},
      {"[UFO]\r\nCount=\"\r\n", "UFO", "Count", "\""},
      {"[UFO]\r\nCount=a=b\r\n", "UFO", "Count", "a=b"},
      {"[UFO]\r\nCount\r\n", "UFO", "Count", ""},
      {"[UFO]\r\nCount=\r\n", "UFO", "Count", ""},
      {"[UFO]\r\nCount=5\r\nCount=6\r\n", "UFO", "Count", "5"},
      // Only the first section of a name counts, as with the system's reader.
      {"[UFO]\r\nOther=1\r\n[UFO]\r\nCount=6\r\n", "UFO", "Count", std::nullopt},
      {"[UFO]\r\n;Count=5\r\n", "UFO", "Count", std::nullopt},
      {"Count=5\r\n[UFO]\r\n", "UFO", "Count", std::nullopt},
      {"[UFO]\r\n[Disp]\r\nCount=5\r\n", "UFO", "Count", std::nullopt},
      {"[UFO\r\nCount=5\r\n", "UFO", "Count", std::nullopt},
      {"[UFO] trailing\r\nCount=5\r\n", "UFO", "Count", "5"},
      {"", "UFO", "Count", std::nullopt},
      {"[Disp]\r\nSpeed=200\r\n", "UFO", "Count", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniValue(c.text, c.section, c.key), c.value) << c.text;
  }
}

TEST(IniText, WritesInPlaceAndKeepsEverythingElse) {
  struct Case {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } const cases[] = {
      {"", "UFO", "Count", "2", "[UFO]\r\nCount=2\r\n"},
      {"[UFO]\r\nCount=2\r\n", "Disp", "Speed", "200",
       "[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=200\r\n"},
      {"[UFO]\r\nCount=2\r\n[Disp]\r\nSpeed=200\r\n", "ufo", "count", "10",
       "[UFO]\r\nCount=10\r\n[Disp]\r\nSpeed=200\r\n"},
      // The replaced line keeps its name, spacing and line ending; the old value goes.
      {"; saver\r\n[UFO]\r\n  count = 9 ms  \r\nA=1\r\n", "UFO", "Count", "3",
       "; saver\r\n[UFO]\r\n  count = 3\r\nA=1\r\n"},
      {"[UFO]\r\nCount\r\n", "UFO", "Count", "4", "[UFO]\r\nCount=4\r\n"},
      {"[UFO]\r\nCount = 5\r\n", "UFO", "Count", "", "[UFO]\r\nCount =\r\n"},
      {"[UFO]\r\nCount=1\r\nCount=5\r\n", "UFO", "Count", "2", "[UFO]\r\nCount=2\r\nCount=5\r\n"},
      // A new key goes after the section's last line that is not blank.
      {"[UFO]\r\nA=1\r\n; end\r\n\r\n[Disp]\r\nSpeed=5\r\n", "UFO", "Count", "3",
       "[UFO]\r\nA=1\r\n; end\r\nCount=3\r\n\r\n[Disp]\r\nSpeed=5\r\n"},
      {"[UFO]\r\n\r\n[Disp]\r\n", "UFO", "Count", "3", "[UFO]\r\nCount=3\r\n\r\n[Disp]\r\n"},
      {"[UFO]", "UFO", "Count", "3", "[UFO]\r\nCount=3\r\n"},
      {"[Disp]\r\nSpeed=1", "Disp", "Other", "3", "[Disp]\r\nSpeed=1\r\nOther=3\r\n"},
      {"[Disp]\r\nSpeed=1", "UFO", "Count", "2", "[Disp]\r\nSpeed=1\r\n[UFO]\r\nCount=2\r\n"},
      {"[UFO]\r\nA=1\r\n[UFO]\r\nCount=1\r\n", "UFO", "Count", "3",
       "[UFO]\r\nA=1\r\nCount=3\r\n[UFO]\r\nCount=1\r\n"},
      // A file edited with line feeds only keeps them.
      {"[Disp]\nSpeed=1\n", "UFO", "Count", "2", "[Disp]\nSpeed=1\n[UFO]\nCount=2\n"},
      {"[UFO]\nCount=1\n", "UFO", "Count", "2", "[UFO]\nCount=2\n"},
      {"stray line\r\n", "UFO", "Count", "2", "stray line\r\n[UFO]\r\nCount=2\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteIniValue(c.before, c.section, c.key, c.value), c.after) << c.before;
  }
}

TEST(IniText, HandlesBinaryAndVeryLongLines) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) % 256);
  EXPECT_EQ(ReadIniValue(binary, "UFO", "Count"), std::nullopt);
  const std::string written = WriteIniValue(binary, "UFO", "Count", "3");
  EXPECT_EQ(written.substr(0, binary.size()), binary);
  EXPECT_EQ(ReadIniValue(written, "UFO", "Count"), "3");

  const std::string longLine = "[UFO]\r\nJunk=" + std::string(1 << 20, 'x') + "\r\nCount=7\r\n";
  EXPECT_EQ(ReadIniValue(longLine, "UFO", "Count"), "7");
}

}  // namespace
}  // namespace mirukiwa
