// The settings path beside the module, and the parts of SettingsFile that every platform shares.
#include <utility>

#include "SettingsFile.h"

namespace mirukiwa {

std::wstring SettingsPathFor(std::wstring_view modulePath) {
  const size_t separator = modulePath.find_last_of(L"\\/");
  const size_t nameStart = separator == std::wstring_view::npos ? 0 : separator + 1;
  const size_t point = modulePath.rfind(L'.');
  std::wstring path(modulePath);
  // A point before the last separator belongs to a folder name and does not count.
  if (point != std::wstring_view::npos && point >= nameStart) path.resize(point);
  path += L".ini";
  return path;
}

SettingsFile::SettingsFile() : path_(SettingsPathFor(RunningModulePath())) {}

SettingsFile::SettingsFile(std::wstring path) : path_(std::move(path)) {}

}  // namespace mirukiwa
