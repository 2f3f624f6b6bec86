// The spin button: the small window of two halves, up and down, that sits inside a spin edit's
// right edge. A press on a half takes the mouse and gives the focus to the window the button
// sits in (the field); the half steps when the release is over it; held, it repeats first after
// 400 ms and then every 100 ms, on the ticks that find the pointer still over it (SpinRepeat).
// It is drawn with the system's own look: the visual style's spin parts when themes are on, the
// classic scroll arrows otherwise.
//
// Made by hand rather than from the common up-down control, which cannot behave so:
//  - it steps when an arrow is pressed, so a release away from the arrow cannot take the step
//    back, and a held press gets no further step at its release;
//  - its auto-repeat delay and period are its own and no message sets them (UDM_SETACCEL only
//    chooses the increments after whole seconds of holding);
//  - it sits beside its buddy, narrowing it (UDS_ALIGNRIGHT), not inside the field's border.
// Moving the focus into the field on a press is not the obstacle: the up-down control does that
// for an edit buddy as well.
#pragma once

#include <windows.h>

#include <functional>

#include "SpinEditValue.h"

namespace mirukiwa {

// A visual-style theme handle (an HTHEME, which is a HANDLE) that closes itself. Opened on first
// use, so that a button that is never painted opens none.
class ThemeHandle {
 public:
  ThemeHandle() = default;
  ~ThemeHandle() { Close(); }
  ThemeHandle(const ThemeHandle&) = delete;
  ThemeHandle& operator=(const ThemeHandle&) = delete;

  // The theme of `classList` for `window`; nullptr when visual styles are off.
  HANDLE Get(HWND window, const wchar_t* classList);
  // Closes the handle; the next Get opens the theme anew (after a change of visual style).
  void Close();

 private:
  HANDLE theme_ = nullptr;
  bool opened_ = false;
};

class SpinButton {
 public:
  enum class Half { None, Up, Down };

  SpinButton() = default;
  ~SpinButton();
  SpinButton(const SpinButton&) = delete;
  SpinButton& operator=(const SpinButton&) = delete;

  // Creates the button as a child of `field`, without a size yet. Throws the window-creation
  // failure when the system refuses.
  void Create(HWND field);
  HWND Handle() const { return window_; }
  // Moves the button to `bounds` in the field's client coordinates and draws it anew.
  void SetBounds(const RECT& bounds);

  // Fires with the half that steps, Up or Down.
  std::function<void(Half)> OnStep;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT MouseDown(int x, int y);
  LRESULT MouseMove(int x, int y);
  LRESULT MouseUp(int x, int y);
  LRESULT RepeatTick();
  LRESULT CaptureChanged();
  LRESULT MouseLeave();
  LRESULT ThemeChanged();
  LRESULT PaintMessage();
  void Paint(HDC dc);

  Half HalfAt(int x, int y) const;
  RECT HalfRect(Half half) const;
  void Step(Half half);
  void StopRepeat();

  HWND window_ = nullptr;
  SpinRepeat repeat_;
  Half pressed_ = Half::None;
  Half hot_ = Half::None;
  bool trackingLeave_ = false;
  bool repeatRearmed_ = false;
  ThemeHandle theme_;
};

}  // namespace mirukiwa
