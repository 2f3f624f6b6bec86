// The user's configuration files: where they live, and reading one that a person or a program
// of the desktop edits, with every way it can fail (a folder in its place, no permission, binary
// junk, a huge file, a link loop) turned into one line. Nothing here writes or creates anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirukiwa {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither gives
// one.
std::string ConfigHome();

// The file's text, or nothing: silently for a file that is not there, else with the problem in
// one line ("cannot read the settings file PATH (REASON)", `what` naming the file).
struct ConfigText {
  std::optional<std::string> text;
  std::string problem;
};
ConfigText ReadConfigText(const std::string& path, const std::string& what);

// Whether the bytes are text: valid UTF-8 without a NUL. Anything else is not what a text
// editor or a settings window leaves.
bool IsText(std::string_view bytes);

}  // namespace mirukiwa
