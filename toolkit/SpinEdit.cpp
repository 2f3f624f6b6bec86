// The spin edit on the Win32 API: a subclassed edit control and a spin button window inside it.
#include "SpinEdit.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "Application.h"
#include "WindowClass.h"

namespace mirukiwa {

namespace {

constexpr wchar_t SpinButtonClass[] = L"TSpinButton";
constexpr UINT_PTR SubclassId = 1;
constexpr UINT_PTR RepeatTimer = 1;
// The spin button's width at 96 dots per inch; it spans the field's client height.
constexpr int ButtonWidth96 = 15;

wchar_t LocaleDecimalSeparator() {
  wchar_t separator[4] = L".";
  if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4)) return L'.';
  return separator[0];
}

}  // namespace

SpinEdit::~SpinEdit() {
  if (!edit_) return;
  // The windows may outlive this object's callbacks for a moment while they are destroyed:
  // detach first so that no message reaches a half-destroyed object.
  RemoveWindowSubclass(edit_, EditProc, SubclassId);
  if (button_) SetWindowLongPtrW(button_, GWLP_USERDATA, 0);
  CloseTheme();
  DestroyWindow(edit_);
}

void SpinEdit::Create(HWND parent, int id, const RECT& bounds, HFONT font, UINT dpi) {
  // No CS_DBLCLKS: quick clicks are presses of their own, each one a step.
  RegisterWindowClass(SpinButtonClass, ButtonProc);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  dpi_ = dpi;
  const HWND edit = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", text_.c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL, bounds.left,
      bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (!edit) throw WindowCreationFailure();
  if (!SetWindowSubclass(edit, EditProc, SubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    DestroyWindow(edit);
    throw WindowCreationFailure();
  }
  edit_ = edit;
  button_ = CreateWindowExW(0, SpinButtonClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, edit_,
                            nullptr, instance, this);
  if (!button_) {
    RemoveWindowSubclass(edit_, EditProc, SubclassId);
    DestroyWindow(edit_);
    edit_ = nullptr;
    throw WindowCreationFailure();
  }
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  LayoutButton();
}

void SpinEdit::Rescale(const RECT& bounds, HFONT font, UINT dpi) {
  dpi_ = dpi;
  if (!edit_) return;
  SetWindowPos(edit_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  LayoutButton();
}

void SpinEdit::LayoutButton() {
  if (!edit_ || !button_) return;
  RECT client{};
  GetClientRect(edit_, &client);
  const int width = std::min<int>(MulDiv(ButtonWidth96, static_cast<int>(dpi_), 96), client.right);
  SetWindowPos(button_, nullptr, client.right - width, 0, width, client.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The text stops short of the button. A new font resets the margins, so this follows
  // every WM_SETFONT.
  SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width));
  InvalidateRect(button_, nullptr, TRUE);
}

std::wstring SpinEdit::Text() const {
  if (!edit_) return text_;
  const int length = GetWindowTextLengthW(edit_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(edit_, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

void SpinEdit::SetText(std::wstring_view text) {
  if (Text() == text) return;
  if (edit_) {
    // The edit control reports the change to the parent, which reflects it to Notify.
    SetWindowTextW(edit_, std::wstring(text).c_str());
    return;
  }
  text_ = text;
  if (OnChange) OnChange();
}

bool SpinEdit::Notify(HWND from, WORD code) {
  if (!edit_ || from != edit_) return false;
  if (code == EN_CHANGE && OnChange) OnChange();
  return true;
}

// The field.

LRESULT CALLBACK SpinEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR self) {
  auto* spin = reinterpret_cast<SpinEdit*>(self);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, EditProc, SubclassId);
    spin->edit_ = nullptr;
    spin->button_ = nullptr;
    return DefSubclassProc(window, message, wParam, lParam);
  }
  try {
    return spin->EditMessage(message, wParam, lParam);
  } catch (...) {
    Application().HandleException();
    return 0;
  }
}

LRESULT SpinEdit::EditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: return EditKeyDown(wParam, lParam);
    case WM_CHAR: return EditChar(wParam, lParam);
    case WM_SETFOCUS: return EditSetFocus(wParam, lParam);
    case WM_KILLFOCUS: return EditKillFocus(wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return EditMouseDown(message, wParam, lParam);
    case WM_SETCURSOR: return EditSetCursor(wParam, lParam);
    case WM_SIZE: {
      const LRESULT result = EditDefault(message, wParam, lParam);
      LayoutButton();
      return result;
    }
    case WM_DESTROY:
      // Kept for a later Text() and a new window.
      text_ = Text();
      return EditDefault(message, wParam, lParam);
    default: return EditDefault(message, wParam, lParam);
  }
}

LRESULT SpinEdit::EditDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(edit_, message, wParam, lParam);
}

LRESULT SpinEdit::EditKeyDown(WPARAM key, LPARAM lParam) {
  switch (key) {
    case VK_UP: Up(); return 0;
    case VK_DOWN: Down(); return 0;
    default: return EditDefault(WM_KEYDOWN, key, lParam);
  }
}

LRESULT SpinEdit::EditChar(WPARAM ch, LPARAM lParam) {
  if (!SpinAcceptsChar(static_cast<wchar_t>(ch), LocaleDecimalSeparator())) {
    MessageBeep(0);
    return 0;
  }
  return EditDefault(WM_CHAR, ch, lParam);
}

LRESULT SpinEdit::EditSetFocus(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = EditDefault(WM_SETFOCUS, wParam, lParam);
  // A press on the text places the caret where it landed; any other way in (Tab, the spin
  // button, the form handing the focus back) selects the whole number, ready to be retyped.
  if (!pressingText_) SendMessageW(edit_, EM_SETSEL, 0, -1);
  return result;
}

LRESULT SpinEdit::EditKillFocus(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = EditDefault(WM_KILLFOCUS, wParam, lParam);
  if (std::optional<std::wstring> clamped = SpinExitText(Text(), limits_)) SetText(*clamped);
  return result;
}

LRESULT SpinEdit::EditMouseDown(UINT message, WPARAM wParam, LPARAM lParam) {
  pressingText_ = true;
  LRESULT result = 0;
  try {
    result = EditDefault(message, wParam, lParam);
  } catch (...) {
    pressingText_ = false;
    throw;
  }
  pressingText_ = false;
  return result;
}

LRESULT SpinEdit::EditSetCursor(WPARAM wParam, LPARAM lParam) {
  const HWND under = reinterpret_cast<HWND>(wParam);
  // Over the spin button: the button's own (class) cursor.
  if (under != edit_) return FALSE;
  if (LOWORD(lParam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, arrowOverText_ ? IDC_ARROW : IDC_IBEAM));
    return TRUE;
  }
  return EditDefault(WM_SETCURSOR, wParam, lParam);
}

// The spin button.

LRESULT CALLBACK SpinEdit::ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* spin = reinterpret_cast<SpinEdit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!spin || (spin->button_ && spin->button_ != window)) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    if (!spin->button_) spin->button_ = window;
    return spin->ButtonMessage(message, wParam, lParam);
  } catch (...) {
    Application().HandleException();
    return 0;
  }
}

LRESULT SpinEdit::ButtonMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: return ButtonMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEMOVE: return ButtonMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_LBUTTONUP: return ButtonMouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_TIMER: return wParam == RepeatTimer ? ButtonTimer() : 0;
    case WM_CAPTURECHANGED: return ButtonCaptureChanged();
    case WM_MOUSELEAVE: return ButtonMouseLeave();
    case WM_PAINT: return ButtonPaintMessage();
    case WM_PRINTCLIENT: PaintButton(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1;  // the halves cover the whole window
    case WM_THEMECHANGED:
      CloseTheme();
      InvalidateRect(button_, nullptr, TRUE);
      return 0;
    case WM_DESTROY:
      StopRepeat();
      CloseTheme();
      return 0;
    default: return DefWindowProcW(button_, message, wParam, lParam);
  }
}

RECT SpinEdit::HalfRect(Half half) const {
  RECT rect{};
  GetClientRect(button_, &rect);
  const int middle = rect.bottom / 2;
  if (half == Half::Up) rect.bottom = middle;
  if (half == Half::Down) rect.top = middle;
  return rect;
}

SpinEdit::Half SpinEdit::HalfAt(int x, int y) const {
  const POINT point{x, y};
  if (RECT up = HalfRect(Half::Up); PtInRect(&up, point)) return Half::Up;
  if (RECT down = HalfRect(Half::Down); PtInRect(&down, point)) return Half::Down;
  return Half::None;
}

void SpinEdit::Step(Half half) {
  if (half == Half::Up) Up();
  if (half == Half::Down) Down();
}

LRESULT SpinEdit::ButtonMouseDown(int x, int y) {
  const Half half = HalfAt(x, y);
  if (half == Half::None) return 0;
  if (edit_ && GetFocus() != edit_) SetFocus(edit_);
  pressed_ = half;
  SetCapture(button_);
  repeatRearmed_ = false;
  SetTimer(button_, RepeatTimer, repeat_.Press(), nullptr);
  InvalidateRect(button_, nullptr, FALSE);
  return 0;
}

LRESULT SpinEdit::ButtonMouseMove(int x, int y) {
  const Half half = HalfAt(x, y);
  if (repeat_.Pressed()) {
    const bool inside = half == pressed_;
    if (inside != repeat_.ShownPressed()) {
      repeat_.MoveInside(inside);
      InvalidateRect(button_, nullptr, FALSE);
    }
    return 0;
  }
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  if (half != hot_) {
    hot_ = half;
    InvalidateRect(button_, nullptr, FALSE);
  }
  return 0;
}

LRESULT SpinEdit::ButtonMouseUp(int x, int y) {
  if (!repeat_.Pressed()) return 0;
  const Half half = pressed_;
  const bool step = repeat_.Release(HalfAt(x, y) == half);
  StopRepeat();
  ReleaseCapture();
  InvalidateRect(button_, nullptr, FALSE);
  if (step) Step(half);
  return 0;
}

LRESULT SpinEdit::ButtonTimer() {
  if (!repeat_.Pressed()) {
    StopRepeat();
    return 0;
  }
  if (!repeatRearmed_) {
    SetTimer(button_, RepeatTimer, SpinRepeat::RepeatPeriodMs, nullptr);
    repeatRearmed_ = true;
  }
  if (repeat_.Tick()) Step(pressed_);
  return 0;
}

LRESULT SpinEdit::ButtonCaptureChanged() {
  // Another window took the mouse (a message box, a click elsewhere): the press ends unstepped.
  if (repeat_.Pressed()) {
    repeat_.Cancel();
    StopRepeat();
    InvalidateRect(button_, nullptr, FALSE);
  }
  return 0;
}

LRESULT SpinEdit::ButtonMouseLeave() {
  trackingLeave_ = false;
  if (hot_ != Half::None) {
    hot_ = Half::None;
    InvalidateRect(button_, nullptr, FALSE);
  }
  return 0;
}

void SpinEdit::StopRepeat() {
  if (button_) KillTimer(button_, RepeatTimer);
  pressed_ = Half::None;
  repeatRearmed_ = false;
}

LRESULT SpinEdit::ButtonPaintMessage() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(button_, &paint);
  if (dc) {
    PaintButton(dc);
    EndPaint(button_, &paint);
  }
  return 0;
}

void SpinEdit::CloseTheme() {
  if (theme_) CloseThemeData(static_cast<HTHEME>(theme_));
  theme_ = nullptr;
  themeOpened_ = false;
}

void SpinEdit::PaintButton(HDC dc) {
  if (!themeOpened_) {
    theme_ = IsAppThemed() ? OpenThemeData(button_, L"SPIN") : nullptr;
    themeOpened_ = true;
  }
  for (const Half half : {Half::Up, Half::Down}) {
    const RECT rect = HalfRect(half);
    const bool pushed = half == pressed_ && repeat_.ShownPressed();
    const bool hot = !repeat_.Pressed() && half == hot_;
    if (theme_) {
      const auto theme = static_cast<HTHEME>(theme_);
      const int part = half == Half::Up ? SPNP_UP : SPNP_DOWN;
      const int state = half == Half::Up ? static_cast<int>(pushed ? UPS_PRESSED
                                                            : hot  ? UPS_HOT
                                                                   : UPS_NORMAL)
                                         : static_cast<int>(pushed ? DNS_PRESSED
                                                            : hot  ? DNS_HOT
                                                                   : DNS_NORMAL);
      if (IsThemeBackgroundPartiallyTransparent(theme, part, state)) {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
      }
      DrawThemeBackground(theme, dc, part, state, &rect, nullptr);
    } else {
      RECT face = rect;
      DrawFrameControl(
          dc, &face, DFC_SCROLL,
          (half == Half::Up ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) | (pushed ? DFCS_PUSHED : 0));
    }
  }
}

}  // namespace mirukiwa
