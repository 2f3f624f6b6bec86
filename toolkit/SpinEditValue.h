// The spin edit's rules that do not depend on a window: its value from the field's text, the
// clamped setter, the up and down steps, the typing filter, the clamp when the field loses the
// focus, and the auto-repeat of a held spin button. The Win32 control (SpinEdit) only applies
// them. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirukiwa {

struct SpinLimits {
  int32_t minimum;
  int32_t maximum;
  int32_t increment;
};

// The value shown by a text: the text by the integer rule, or the minimum when it does not
// convert. Deliberately not clamped: a typed 99 reads as 99 until the field loses the focus.
int32_t SpinValueOf(std::wstring_view text, const SpinLimits& limits);

// The text the setter writes: the value's decimal text, clamped to the limits. Takes a wide
// value so that a step from a typed number near the 32-bit edge cannot wrap.
std::wstring SpinTextFor(int64_t value, const SpinLimits& limits);

// The text after one step up or down from the current text.
std::wstring SpinUpText(std::wstring_view text, const SpinLimits& limits);
std::wstring SpinDownText(std::wstring_view text, const SpinLimits& limits);

// Whether a typed character goes into the field: the signs, the digits, the locale's decimal
// separator and the control characters (backspace, the clipboard keys) except Enter.
bool SpinAcceptsChar(wchar_t ch, wchar_t decimalSeparator);

// The text a field takes when it loses the focus: the nearest limit for a converting value
// outside the range; nothing (keep the text) when it is in range or does not convert.
std::optional<std::wstring> SpinExitText(std::wstring_view text, const SpinLimits& limits);

// A held spin button. The pressed half keeps the mouse until release; it steps when the
// release is over it, and while held repeats first after the initial delay and then at the
// repeat period, but only on ticks that find the pointer still over it.
class SpinRepeat {
 public:
  static constexpr unsigned InitialDelayMs = 400;
  static constexpr unsigned RepeatPeriodMs = 100;

  // Returns the timer period to start.
  unsigned Press() {
    pressed_ = true;
    inside_ = true;
    return InitialDelayMs;
  }
  void MoveInside(bool inside) { inside_ = inside; }
  // A timer tick: whether to step now. The caller re-arms its timer at RepeatPeriodMs.
  bool Tick() const { return pressed_ && inside_; }
  // The release: whether to step (released over the button it was pressed on).
  bool Release(bool inside) {
    const bool step = pressed_ && inside;
    pressed_ = false;
    inside_ = false;
    return step;
  }
  // Capture lost to another window: no step.
  void Cancel() { pressed_ = inside_ = false; }

  bool Pressed() const { return pressed_; }
  // Whether the half is drawn pushed in: pressed and the pointer over it.
  bool ShownPressed() const { return pressed_ && inside_; }

 private:
  bool pressed_ = false;
  bool inside_ = false;
};

}  // namespace mirukiwa
