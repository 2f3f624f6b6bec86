// Reading the user's configuration files: one open, one bounded read, and the checks that tell
// a text file from what else may stand at the path.
#include "ConfigFiles.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace mirukiwa {

namespace {

// The files read here hold a few keys, a few dozen bytes to a few KiB; a file past this is
// none of them, and reading it whole would only cost memory.
constexpr size_t kLongestFile = 64 * 1024;

// On one line whatever the path holds: a control character is written as an escape.
std::string Printable(std::string_view text) {
  std::string printable;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      printable += escape;
    } else {
      printable += c;
    }
  }
  return printable;
}

}  // namespace

bool IsText(std::string_view bytes) {
  // GLib's check refuses NUL bytes too, when given the length.
  return g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

ConfigText ReadConfigText(const std::string& path, const std::string& what) {
  const auto failed = [&](const std::string& reason) {
    return ConfigText{std::nullopt,
                      "cannot read the " + what + " " + Printable(path) + " (" + reason + ")"};
  };
  // Not blocking: a pipe standing at the path would otherwise hold the program until a writer
  // comes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return failed(std::strerror(errno));
  }
  ConfigText result;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    result = failed(std::strerror(errno));
  } else if (S_ISDIR(status.st_mode)) {
    result = failed("a folder stands in its place");
  } else if (!S_ISREG(status.st_mode)) {
    result = failed("not a plain file");
  } else {
    // One byte past the limit tells a file at the limit from a longer one, also when it grows
    // while it is read.
    std::string bytes(kLongestFile + 1, '\0');
    size_t got = 0;
    for (;;) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = failed(std::strerror(errno));
        break;
      }
      got += static_cast<size_t>(n);
      if (n == 0 || got == bytes.size()) {
        bytes.resize(got);
        if (got > kLongestFile) {
          result = failed("larger than " + std::to_string(kLongestFile / 1024) + " KiB");
        } else if (!IsText(bytes)) {
          result = failed("not text: NUL bytes or invalid UTF-8");
        } else {
          result.text = std::move(bytes);
        }
        break;
      }
    }
  }
  close(fd);
  return result;
}

std::string ConfigHome() {
  // As XDG base directories are found: a relative $XDG_CONFIG_HOME is ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

}  // namespace mirukiwa
