// The hack's command line: the option names, the integer values by the settings' integer rule,
// clamping to the dialog's range, and the usage and help texts made from the same table.
#include "HackOptions.h"

#include <algorithm>

#include "IntegerRule.h"

namespace mirukiwa {

std::string OptionName(const SettingOption& option) {
  std::string name;
  for (const wchar_t* c = option.setting.key; *c; ++c) {
    const wchar_t lower = *c >= L'A' && *c <= L'Z' ? *c - L'A' + L'a' : *c;
    name += static_cast<char>(lower);
  }
  return name;
}

namespace {

// "--count" and "-count" both name "count"; an argument without a dash names nothing ("").
std::string_view NameOf(std::string_view argument) {
  if (argument.starts_with("--")) return argument.substr(2);
  if (argument.starts_with("-")) return argument.substr(1);
  return {};
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

std::string Range(const Setting& setting) {
  return std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum);
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments) {
  ParsedCommandLine parsed;
  HackOptions& options = parsed.options;
  std::string problem;
  const auto usage = [&] {
    parsed.action = ParsedCommandLine::Action::Usage;
    parsed.problem = problem;
    return parsed;
  };
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // The option's value: the next argument, an integer by the integer rule.
    const auto value = [&]() -> std::optional<int32_t> {
      if (at + 1 >= arguments.size()) {
        problem = std::string(argument) + " needs a value";
        return std::nullopt;
      }
      const std::string_view text = arguments[++at];
      const std::optional<int32_t> number = ConvertInteger(text);
      if (!number) problem = Quoted(text) + " is not an integer (" + std::string(argument) + ")";
      return number;
    };
    const std::string_view name = NameOf(argument);
    const auto setting =
        std::find_if(SettingOptions.begin(), SettingOptions.end(),
                     [&](const SettingOption& option) { return OptionName(option) == name; });

    if (name == "help" || name == "h") {
      parsed.action = ParsedCommandLine::Action::Help;
      return parsed;
    } else if (name == "root") {
      options.root = true;
    } else if (name == "no-shm") {
      options.sharedMemory = false;
    } else if (setting != SettingOptions.end()) {
      const std::optional<int32_t> number = value();
      if (!number) return usage();
      // As the settings dialog's spin edit takes a value outside its range.
      options.*setting->field =
          std::clamp(*number, setting->setting.minimum, setting->setting.maximum);
    } else if (name == "window-id" || name == "test-seed" || name == "test-frames") {
      const std::optional<int32_t> number = value();
      if (!number) return usage();
      // X resource ids have 29 bits: the integer rule's hexadecimal bit pattern holds them all.
      if (name == "window-id") options.windowId = static_cast<uint32_t>(*number);
      if (name == "test-seed") options.testSeed = static_cast<uint32_t>(*number);
      if (name == "test-frames") options.testFrames = std::max(*number, 0);
    } else {
      problem = (name.empty() ? "unexpected argument " : "unknown option ") + Quoted(argument);
      return usage();
    }
  }
  return parsed;
}

std::string UsageLine(std::string_view problem) {
  std::string line =
      "mirukiwa: " + std::string(problem) + "; usage: mirukiwa [--root | --window-id ID]";
  for (const SettingOption& option : SettingOptions) {
    line += " [--" + OptionName(option) + " " + std::to_string(option.setting.minimum) + ".." +
            std::to_string(option.setting.maximum) + "]";
  }
  return line + " [--no-shm] [--help]";
}

std::string HelpText() {
  std::string text =
      "Mirukiwa (ミルキワ): UFOs fly over a background that changes colour with every bounce.\n"
      "\n"
      "usage: mirukiwa [option ...]\n"
      "  --root             draw on the root window ($XSCREENSAVER_WINDOW when it is set)\n"
      "  --window-id ID     draw in the window ID (decimal, or hexadecimal after 0x)\n";
  for (const SettingOption& option : SettingOptions) {
    std::string head = "  --" + OptionName(option) + " " + option.unit;
    head.resize(std::max<std::size_t>(head.size() + 1, 21), ' ');
    text += head + option.meaning + ", " + Range(option.setting) + " (default " +
            std::to_string(option.setting.defaultValue) + ")\n";
  }
  text +=
      "  --no-shm           send every frame with XPutImage, without shared memory\n"
      "  --help             show this text\n"
      "\n"
      "A value outside its range is taken as the nearest limit. With neither --root nor\n"
      "--window-id, and no $XSCREENSAVER_WINDOW, it opens a window of its own: q or closing\n"
      "the window ends it. Options may also be written with one dash (-root).\n";
  return text;
}

}  // namespace mirukiwa
