// sprite_art: pictures of the sprites for people.
//   sprite_art sheet OUT.png        the sheet scaled up: the cells drawn through their masks onto
//                                   a grey checkerboard, then the mask strip and the sprite strip
//   sprite_art flight COUNT OUT.gif the saver in flight with COUNT UFOs, the clip of the docs
//   sprite_art icon OUT.ico         the program's icon
//   sprite_art icon-png SIZE OUT.png the same saucer for the Linux icon theme, SIZE x SIZE (a
//                                   multiple of 32), transparent around it
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "FlightGif.h"
#include "IconFile.h"
#include "IconPicture.h"
#include "PngFile.h"
#include "SettingsTable.h"
#include "SheetPicture.h"
#include "SpriteSheet.h"

namespace {

using namespace mirukiwa;

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::optional<int32_t> WholeNumber(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Usage() {
  std::fprintf(stderr,
               "usage: sprite_art sheet OUT.png | sprite_art flight COUNT OUT.gif"
               " | sprite_art icon OUT.ico | sprite_art icon-png SIZE OUT.png\n"
               "  COUNT: the number of UFOs, %d to %d; SIZE: a multiple of %d\n",
               CountSetting.minimum, CountSetting.maximum, CellSize);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  std::vector<uint8_t> bytes;
  const char* out = argv[argc - 1];
  try {
    if (command == "sheet" && argc == 3) {
      bytes = PngBytes(SheetPicture().View());
    } else if (command == "icon" && argc == 3) {
      bytes = IconFileBytes();
    } else if (command == "icon-png" && argc == 4) {
      const std::optional<int32_t> size = WholeNumber(argv[2]);
      if (!size || *size < CellSize || *size % CellSize != 0) return Usage();
      bytes = PngBytes(IconPicture(*size).View(), PngAlpha::TopByte);
    } else if (command == "flight" && argc == 4) {
      const std::optional<int32_t> count = WholeNumber(argv[2]);
      if (!count || *count < CountSetting.minimum || *count > CountSetting.maximum) {
        return Usage();
      }
      bytes = FlightGifBytes(DocsFlight(*count));
    } else {
      return Usage();
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "sprite_art: %s\n", failure.what());
    return 1;
  }
  if (!WriteFile(out, bytes)) {
    std::fprintf(stderr, "sprite_art: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
