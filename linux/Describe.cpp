// Build tool: fills the hack's description for the XScreenSaver settings (mirukiwa.xml) and the
// front ends' manual pages (mirukiwa.6, mirukiwa-wayland.6) from their templates, with one entry
// per setting of the settings table, so the spin buttons' ranges and defaults are the dialog's by
// construction.
//
//   mirukiwa_describe TEMPLATE OUTPUT VERSION
//
// @SETTING_SPINBUTTONS@ becomes the spin buttons, @SETTING_SYNOPSIS@ and @SETTING_OPTIONS@ the
// manual page's synopsis part and option entries, @PROJECT_VERSION@ the version.
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "HackOptions.h"

namespace {

using namespace mirukiwa;

std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A minus in a manual page is \- (a hyphen would be typeset as one).
std::string RoffDashes(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

std::string SpinButtons() {
  std::string out;
  for (const SettingOption& option : SettingOptions) {
    const std::string name = OptionName(option);
    const Setting& s = option.setting;
    out += "  <number id=\"" + name + "\" type=\"spinbutton\" arg=\"--" + name + " %\"\n" +
           "          _label=\"" + XmlEscaped(option.label) + "\" low=\"" +
           std::to_string(s.minimum) + "\" high=\"" + std::to_string(s.maximum) + "\" default=\"" +
           std::to_string(s.defaultValue) + "\"/>\n\n";
  }
  return out;
}

std::string Synopsis() {
  std::string out;
  for (const SettingOption& option : SettingOptions) {
    out += "[\\fB" + RoffDashes("--" + OptionName(option)) + "\\fP \\fI" + option.unit + "\\fP]\n";
  }
  return out;
}

std::string OptionEntries() {
  std::string out;
  for (const SettingOption& option : SettingOptions) {
    const Setting& s = option.setting;
    std::string meaning = option.meaning;
    meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
    out += ".TP\n.BI " + RoffDashes("--" + OptionName(option)) + " \" " + option.unit + "\"\n" +
           meaning + ", " + std::to_string(s.minimum) + " to " + std::to_string(s.maximum) + "; " +
           std::to_string(s.defaultValue) +
           " by default. A value outside the range is taken as the nearest limit.\n";
  }
  return out;
}

void Replace(std::string& text, const std::string& placeholder, const std::string& with) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + with.size())) {
    text.replace(at, placeholder.size(), with);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: mirukiwa_describe TEMPLATE OUTPUT VERSION\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "mirukiwa_describe: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string out = text.str();
  // The spin buttons end with a blank line each; the template gives the one before them.
  Replace(out, "@SETTING_SPINBUTTONS@\n", SpinButtons());
  Replace(out, "@SETTING_SYNOPSIS@\n", Synopsis());
  Replace(out, "@SETTING_OPTIONS@\n", OptionEntries());
  Replace(out, "@PROJECT_VERSION@", argv[3]);
  std::ofstream result(argv[2], std::ios::binary);
  result << out;
  if (!result.flush()) {
    std::cerr << "mirukiwa_describe: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
