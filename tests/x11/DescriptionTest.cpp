// The description for the XScreenSaver settings and the manual page, as the build made them:
// one spin button and one option entry per setting, with the settings table's range and
// default, in the shape of the descriptions XScreenSaver ships.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "HackOptions.h"

namespace mirukiwa {
namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Description, SpinButtonsAreTheSettingsTable) {
  const std::string xml = Read(MIRUKIWA_XML);
  const std::regex spin(
      R"re(<number id="(\w+)" type="spinbutton" arg="--(\w+) %"\s+_label="[^"]+" low="(-?\d+)" high="(-?\d+)" default="(-?\d+)"/>)re");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), spin); it != std::sregex_iterator();
       ++it) {
    found.push_back(*it);
  }
  ASSERT_EQ(found.size(), SettingOptions.size()) << xml;
  for (size_t i = 0; i < found.size(); ++i) {
    const SettingOption& option = SettingOptions[i];
    EXPECT_EQ(found[i][1], OptionName(option));
    EXPECT_EQ(found[i][2], OptionName(option));
    EXPECT_EQ(std::stoi(found[i][3]), option.setting.minimum);
    EXPECT_EQ(std::stoi(found[i][4]), option.setting.maximum);
    EXPECT_EQ(std::stoi(found[i][5]), option.setting.defaultValue);
  }
}

TEST(Description, ShapeOfXScreenSaversOwn) {
  const std::string xml = Read(MIRUKIWA_XML);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << xml;
  for (const char* part :
       {"<screensaver name=\"mirukiwa\" _label=\"Mirukiwa (ミルキワ)\">",
        "<command arg=\"--root\"/>", "<_description>\n", "</_description>", "</screensaver>\n"}) {
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  }
}

TEST(Description, ManualPageListsEachSettingWithItsRange) {
  const std::string page = Read(MIRUKIWA_MAN);
  EXPECT_NE(page.find(".TH MIRUKIWA 6 "), std::string::npos);
  EXPECT_NE(page.find(".BI \\-\\-count \" N\"\nNumber of UFOs, 1 to 10; 2 by default."),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".BI \\-\\-speed \" MS\"\nMilliseconds between frames, 50 to 950; 200 by "
                      "default."),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder left over";
}

}  // namespace
}  // namespace mirukiwa
