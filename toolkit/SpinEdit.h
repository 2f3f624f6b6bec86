// The spin edit: a single-line edit field for a whole number with a spin button inside its
// right edge. The field is a system edit control (so the form's focus and Tab order treat it as
// one control); the spin button is a small child window of it, drawn with the system's own look
// (the visual style's spin parts when themes are on, the classic scroll arrows otherwise). The
// value rules are those of SpinEditValue.h.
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

#include "SpinEditValue.h"

namespace mirukiwa {

class SpinEdit {
 public:
  explicit SpinEdit(SpinLimits limits) : limits_(limits) {}
  ~SpinEdit();
  SpinEdit(const SpinEdit&) = delete;
  SpinEdit& operator=(const SpinEdit&) = delete;

  // Creates the field as a child of `parent` with the given control id, bounds in the parent's
  // client coordinates, font (not owned) and the dots per inch the bounds are for. Throws
  // Failure when the system refuses.
  void Create(HWND parent, int id, const RECT& bounds, HFONT font, UINT dpi);
  HWND Handle() const { return edit_; }
  // New bounds, font and dots per inch (a move to a monitor of another scale).
  void Rescale(const RECT& bounds, HFONT font, UINT dpi);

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

  // The spin button window, for tests and for drawing (nullptr before Create).
  HWND SpinButton() const { return button_; }

 private:
  enum class Half { None, Up, Down };

  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The field's own messages.
  LRESULT EditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EditKeyDown(WPARAM key, LPARAM lParam);
  LRESULT EditChar(WPARAM ch, LPARAM lParam);
  LRESULT EditSetFocus(WPARAM wParam, LPARAM lParam);
  LRESULT EditKillFocus(WPARAM wParam, LPARAM lParam);
  LRESULT EditMouseDown(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT EditSetCursor(WPARAM wParam, LPARAM lParam);
  LRESULT EditDefault(UINT message, WPARAM wParam, LPARAM lParam);

  // The spin button's messages.
  LRESULT ButtonMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ButtonMouseDown(int x, int y);
  LRESULT ButtonMouseMove(int x, int y);
  LRESULT ButtonMouseUp(int x, int y);
  LRESULT ButtonTimer();
  LRESULT ButtonCaptureChanged();
  LRESULT ButtonMouseLeave();
  LRESULT ButtonPaintMessage();
  void PaintButton(HDC dc);
  void CloseTheme();

  Half HalfAt(int x, int y) const;
  RECT HalfRect(Half half) const;
  void Step(Half half);
  void LayoutButton();
  void StopRepeat();

  SpinLimits limits_;
  std::wstring text_;
  HWND edit_ = nullptr;
  HWND button_ = nullptr;
  UINT dpi_ = 96;
  bool arrowOverText_ = false;
  bool pressingText_ = false;

  SpinRepeat repeat_;
  Half pressed_ = Half::None;
  Half hot_ = Half::None;
  bool trackingLeave_ = false;
  bool repeatRearmed_ = false;
  void* theme_ = nullptr;  // HTHEME, opened on first paint
  bool themeOpened_ = false;
};

}  // namespace mirukiwa
