// The spin edit: a single-line edit field for a whole number with a spin button (SpinButton.h)
// inside its right edge. The field is a system edit control, so the form's focus and Tab order
// treat it as one control; the button is a small child window of it and its steps go through
// the value rules of SpinEditValue.h, as the arrow keys in the field do.
//
// The object exists before its window: the text set before Create is kept and becomes the
// window's text. The parent reflects the edit's notifications through Notify, which is how
// OnChange fires on every change of the text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "SpinButton.h"
#include "SpinEditValue.h"

namespace mirukiwa {

class SpinEdit {
 public:
  explicit SpinEdit(SpinLimits limits) : limits_(limits) {}
  ~SpinEdit();
  SpinEdit(const SpinEdit&) = delete;
  SpinEdit& operator=(const SpinEdit&) = delete;

  // Creates the field and its button as a child of `parent` with the given control id, without
  // a size or a font yet (SetBoundsAndFont gives them). Throws Failure when the system refuses.
  void Create(HWND parent, int id);
  HWND Handle() const { return edit_; }
  // The field's bounds in the parent's client coordinates, its font (not owned) and the dots per
  // inch they are for, which size the button: once after Create, and again on a move to a
  // monitor of another scale.
  void SetBoundsAndFont(const RECT& bounds, HFONT font, UINT dpi);

  const SpinLimits& Limits() const { return limits_; }

  // The text of the field (the kept text while there is no window). SetText changes nothing
  // when the text is the same; otherwise the change fires OnChange.
  std::wstring Text() const;
  void SetText(std::wstring_view text);

  // The value by the integer rule, or the minimum; not clamped. The setter writes the value
  // clamped to the limits.
  int32_t Value() const { return SpinValueOf(Text(), limits_); }
  void SetValue(int64_t value) { SetText(SpinTextFor(value, limits_)); }
  void Up() { SetText(SpinUpText(Text(), limits_)); }
  void Down() { SetText(SpinDownText(Text(), limits_)); }

  // The pointer over the text: the I-beam of an edit field (the default) or the arrow.
  void SetTextCursorIsArrow(bool arrow) { arrowOverText_ = arrow; }

  // Fires on every change of the text, with or without a window.
  std::function<void()> OnChange;

  // The parent's WM_COMMAND from this field; true when it was this field's.
  bool Notify(HWND from, WORD code);

  // The spin button's window, for tests (nullptr before Create).
  HWND Button() const { return button_.Handle(); }

 private:
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);

  // The field's own messages.
  LRESULT EditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EditKeyDown(WPARAM key, LPARAM lParam);
  LRESULT EditChar(WPARAM ch, LPARAM lParam);
  LRESULT EditSetFocus(WPARAM wParam, LPARAM lParam);
  LRESULT EditKillFocus(WPARAM wParam, LPARAM lParam);
  LRESULT EditMouseDown(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EditSetCursor(WPARAM wParam, LPARAM lParam);
  LRESULT EditDefault(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EditSize(WPARAM wParam, LPARAM lParam);

  void ButtonStep(SpinButton::Half half);
  void LayoutButton();

  SpinLimits limits_;
  std::wstring text_;
  HWND edit_ = nullptr;
  UINT dpi_ = 96;
  bool arrowOverText_ = false;
  bool pressingText_ = false;
  SpinButton button_;
};

}  // namespace mirukiwa
