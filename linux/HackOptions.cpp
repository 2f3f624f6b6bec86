// The front ends' command line: the option names, the integer values by the settings' integer
// rule, clamping to the dialog's range, the front end's flags, and the usage and help texts made
// from the same tables.
#include "HackOptions.h"

#include <algorithm>
#include <cstdio>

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

// In quotes, on one line whatever the text holds: a control character is written as an escape.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string Range(const Setting& setting) {
  return std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum);
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments,
                                   const CommandLineFlags& flags) {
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
    const auto flag = std::find_if(flags.flags.begin(), flags.flags.end(),
                                   [&](const FlagOption& option) { return option.name == name; });

    if (name == "help" || name == "h") {
      parsed.action = ParsedCommandLine::Action::Help;
      return parsed;
    } else if (flag != flags.flags.end()) {
      options.*flag->field = flag->value;
    } else if (setting != SettingOptions.end()) {
      const std::optional<int32_t> number = value();
      if (!number) return usage();
      // As the settings dialog's spin edit takes a value outside its range.
      options.*setting->field =
          std::clamp(*number, setting->setting.minimum, setting->setting.maximum);
      options.*setting->given = true;
    } else if (flags.idle && name == "idle") {
      options.idle = true;
      // Its seconds are optional: the next argument is taken for them when it is an integer.
      const std::optional<int32_t> number =
          at + 1 < arguments.size() ? ConvertInteger(arguments[at + 1]) : std::nullopt;
      if (number) {
        options.idleSeconds = std::clamp(*number, IdleMinimum, IdleMaximum);
        ++at;
      }
    } else if ((flags.windowId && name == "window-id") || name == "test-seed" ||
               name == "test-frames") {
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
  // A window for trying it out is shown at once; it has nothing to wait for.
  if (options.window && options.idle) {
    problem = "--window and --idle exclude each other";
    return usage();
  }
  return parsed;
}

ScreensaverWindow ReadScreensaverWindow(std::string_view value) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const std::size_t first = value.find_first_not_of(blanks);
  const std::string_view trimmed =
      first == std::string_view::npos
          ? std::string_view()
          : value.substr(first, value.find_last_not_of(blanks) - first + 1);
  ScreensaverWindow window;
  // The hexadecimal bit pattern holds every X resource id, as for --window-id.
  if (const std::optional<int32_t> id = ConvertInteger(trimmed)) {
    window.id = static_cast<uint32_t>(*id);
  } else {
    window.problem = "XSCREENSAVER_WINDOW is not a window id: " + Quoted(value);
  }
  return window;
}

std::string UsageLine(const CommandLineFlags& flags, std::string_view problem) {
  const std::string program(flags.program);
  std::string line = program + ": " + std::string(problem) + "; usage: " + program;
  line += flags.usageBefore;
  for (const SettingOption& option : SettingOptions) {
    line += " [--" + OptionName(option) + " " + std::to_string(option.setting.minimum) + ".." +
            std::to_string(option.setting.maximum) + "]";
  }
  line += flags.usageAfter;
  return line + " [--help]";
}

std::string HelpText(const CommandLineFlags& flags) {
  std::string text(flags.helpHead);
  text += flags.helpBefore;
  for (const SettingOption& option : SettingOptions) {
    std::string head = "  --" + OptionName(option) + " " + option.unit;
    head.resize(std::max<std::size_t>(head.size() + 1, 21), ' ');
    text += head + option.meaning + ", " + Range(option.setting) + " (default " +
            std::to_string(option.setting.defaultValue) + ")\n";
  }
  text += flags.helpAfter;
  text += flags.helpEnd;
  return text;
}

CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv,
                                    const CommandLineFlags& flags) {
  const ParsedCommandLine parsed =
      ParseCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, flags);
  switch (parsed.action) {
    case ParsedCommandLine::Action::Usage:
      std::fprintf(stderr, "%s\n", UsageLine(flags, parsed.problem).c_str());
      return {std::nullopt, 2};
    case ParsedCommandLine::Action::Help:
      std::fputs(HelpText(flags).c_str(), stdout);
      return {std::nullopt, 0};
    case ParsedCommandLine::Action::Run: break;
  }
  return {parsed.options, 0};
}

}  // namespace mirukiwa
