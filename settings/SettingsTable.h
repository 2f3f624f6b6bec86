// The two settings: where they live in the file, their defaults and what the dialog allows.
// The file code, the dialog and the tests all read this one table.
#pragma once

#include <cstdint>

namespace mirukiwa {

struct Setting {
  const wchar_t* section;
  const wchar_t* key;
  int32_t defaultValue;
  int32_t minimum;
  int32_t maximum;
  int32_t step;
};

inline constexpr Setting CountSetting{L"UFO", L"Count", 2, 1, 10, 1};
inline constexpr Setting SpeedSetting{L"Disp", L"Speed", 200, 50, 950, 50};

}  // namespace mirukiwa
