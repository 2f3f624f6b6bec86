// The form base on the Win32 API.
#include "Form.h"

#include <windowsx.h>

#include "Application.h"
#include "Dpi.h"
#include "Seams.h"
#include "WindowClass.h"

namespace mirukiwa {

Font::Font(const wchar_t* face, int characterHeight, BYTE charset, UINT dpi)
    : font_(CreateFontW(-ScaleBy(characterHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, face)) {}

Font::~Font() {
  if (font_) DeleteObject(font_);
}

Font::Font(Font&& other) noexcept : font_(other.font_) {
  other.font_ = nullptr;
}

Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    if (font_) DeleteObject(font_);
    font_ = other.font_;
    other.font_ = nullptr;
  }
  return *this;
}

Form::Form(std::wstring className) : className_(std::move(className)) {
  Application().FormConstructing(this);
}

Form::~Form() {
  Application().RemoveForm(this);
  DestroyHandle();
}

void Form::DestroyHandle() {
  if (!window_) return;
  destroyingHandle_ = true;
  const HWND window = window_;
  DestroyWindow(window);
  window_ = nullptr;
  destroyingHandle_ = false;
}

HWND Form::Handle() {
  if (!window_) {
    if (windowLost_) throw WindowCreationFailure();
    CreateHandle();
  }
  return window_;
}

void Form::CreateHandle() {
  // No class brush: EraseBackground paints, so a form that covers its client area itself never
  // shows an erased frame in between.
  RegisterWindowClass(className_.c_str(), WindowProc, CS_DBLCLKS, Application().Icon());
  CreateParamsRecord params;
  CreateParams(params);
  const HWND window = CreateWindowExW(params.exStyle, className_.c_str(), params.caption.c_str(),
                                      params.style, params.x, params.y, params.width, params.height,
                                      params.parent, nullptr, GetModuleHandleW(nullptr), this);
  if (!window || windowLost_ || window_ != window) {
    // Destroyed while it was being made (its parent went meanwhile): no window, whatever
    // handle the creation returned.
    window_ = nullptr;
    throw WindowCreationFailure();
  }
  if ((params.style & WS_CHILD) && !IsWindow(params.parent)) {
    // The parent went while the child was being made, before the child was linked to it: such
    // a child can be left alive without a parent (Wine leaves it so), where nothing destroys it.
    DestroyHandle();
    throw WindowCreationFailure();
  }
}

void Form::LoseWindow() {
  if (destroyingHandle_ || windowLost_) return;
  windowLost_ = true;
  WindowDestroyed();
}

RECT Form::WindowRectFromClient() const {
  RECT rect{0, 0, clientWidth_, clientHeight_};
  CreateParamsRecord params;
  CreateParams(params);
  AdjustWindowRectEx(&rect, params.style & ~static_cast<DWORD>(WS_MAXIMIZE), FALSE, params.exStyle);
  return rect;
}

void Form::CreateParams(CreateParamsRecord& params) const {
  params.caption = caption_;
  params.style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  params.exStyle = WS_EX_CONTROLPARENT;
  switch (borderStyle_) {
    case BorderStyle::None: params.style |= WS_POPUP; break;
    case BorderStyle::Single: params.style |= WS_CAPTION | WS_BORDER; break;
    case BorderStyle::Sizeable: params.style |= WS_CAPTION | WS_THICKFRAME; break;
    case BorderStyle::Dialog:
      params.style |= WS_POPUP | WS_CAPTION;
      params.exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (borderStyle_ != BorderStyle::None && systemMenu_) {
    params.style |= WS_SYSMENU;
    if (borderStyle_ != BorderStyle::Dialog) {
      if (minimizeBox_) params.style |= WS_MINIMIZEBOX;
      if (maximizeBox_) params.style |= WS_MAXIMIZEBOX;
    }
  }
  if (windowState_ == WindowState::Maximized) params.style |= WS_MAXIMIZE;

  // The size without the maximise style: what the window returns to when restored.
  RECT rect{0, 0, clientWidth_, clientHeight_};
  AdjustWindowRectEx(&rect, params.style & ~static_cast<DWORD>(WS_MAXIMIZE), FALSE, params.exStyle);
  params.width = width_ ? width_ : rect.right - rect.left;
  params.height = height_ ? height_ : rect.bottom - rect.top;
  switch (position_) {
    case FormPosition::Designed:
      params.x = left_;
      params.y = top_;
      break;
    case FormPosition::Default:
      params.x = CW_USEDEFAULT;
      params.y = CW_USEDEFAULT;
      break;
  }
  params.parent = Application().Handle();
}

void Form::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  if (window_) SetWindowTextW(window_, caption_.c_str());
}

void Form::SetBorderIcons(bool systemMenu, bool minimize, bool maximize) {
  systemMenu_ = systemMenu;
  minimizeBox_ = minimize;
  maximizeBox_ = maximize;
}

int Form::ClientWidth() {
  RECT rect{};
  GetClientRect(Handle(), &rect);
  return rect.right - rect.left;
}

int Form::ClientHeight() {
  RECT rect{};
  GetClientRect(Handle(), &rect);
  return rect.bottom - rect.top;
}

void Form::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  width_ = 0;
  height_ = 0;
  if (window_) {
    const RECT rect = WindowRectFromClient();
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

namespace {

// The window's rectangle in its parent's client coordinates (a child) or on the screen.
RECT BoundsOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) {
    MapWindowPoints(HWND_DESKTOP, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&rect),
                    2);
  }
  return rect;
}

}  // namespace

int Form::Left() {
  return window_ ? BoundsOf(window_).left : left_;
}
int Form::Top() {
  return window_ ? BoundsOf(window_).top : top_;
}

int Form::Width() {
  if (window_) {
    const RECT rect = BoundsOf(window_);
    return rect.right - rect.left;
  }
  if (width_) return width_;
  const RECT rect = WindowRectFromClient();
  return rect.right - rect.left;
}

int Form::Height() {
  if (window_) {
    const RECT rect = BoundsOf(window_);
    return rect.bottom - rect.top;
  }
  if (height_) return height_;
  const RECT rect = WindowRectFromClient();
  return rect.bottom - rect.top;
}

void Form::SetBounds(int left, int top, int width, int height) {
  if (window_) {
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void Form::Show() {
  ShowWindow(Handle(), windowState_ == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void Form::Hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

bool Form::IsMainForm() const {
  return Application().MainForm() == this;
}

void Form::Close() {
  if (IsMainForm()) {
    Application().Terminate();
  } else {
    Hide();
  }
}

bool Form::PreTranslateMessage(MSG& message) {
  // Focus navigation: Tab and Shift+Tab move between the controls that can take the focus, of
  // which the base has none; Ctrl+Tab is left to the key handlers.
  return message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0;
}

UINT Form::Dpi() const {
  return WindowDpi(window_);
}

void Form::Paint(HDC, const RECT&) {}

bool Form::EraseBackground(HDC dc) {
  RECT rect{};
  GetClientRect(window_, &rect);
  FillRect(dc, &rect, GetSysColorBrush(color_));
  return true;
}

bool Form::KeyDown(WORD, bool) {
  return false;
}
void Form::MouseMove(int, int, WPARAM) {}

LRESULT Form::SysCommand(WPARAM command, LPARAM lParam) {
  return DefaultHandler(WM_SYSCOMMAND, command, lParam);
}

LRESULT Form::Command(WORD id, WORD code, HWND control) {
  return DefaultHandler(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void Form::CloseRequest() {
  Close();
}
void Form::WindowDestroyed() {}

LRESULT Form::OtherMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandler(message, wParam, lParam);
}

LRESULT Form::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT Form::PaintMessage() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window_, &paint);
  if (dc) {
    try {
      if (paint.fErase) EraseBackground(dc);
      Paint(dc, paint.rcPaint);
    } catch (...) {
      EndPaint(window_, &paint);
      throw;
    }
    EndPaint(window_, &paint);
  }
  return 0;
}

LRESULT Form::SetCursorMessage(WPARAM wParam, LPARAM lParam) {
  if (Application().ScreenCursor() == crNone) {
    SetCursor(nullptr);
    return TRUE;
  }
  return DefaultHandler(WM_SETCURSOR, wParam, lParam);
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: return PaintMessage();
    case WM_PRINTCLIENT: {
      RECT rect{};
      GetClientRect(window_, &rect);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      if (lParam & PRF_ERASEBKGND) EraseBackground(dc);
      Paint(dc, rect);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_KEYDOWN:
      return KeyDown(static_cast<WORD>(wParam), false) ? 0
                                                       : DefaultHandler(message, wParam, lParam);
    case WM_SYSKEYDOWN:
      return KeyDown(static_cast<WORD>(wParam), true) ? 0 : DefaultHandler(message, wParam, lParam);
    case WM_MOUSEMOVE: MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
    case WM_SYSCOMMAND: return SysCommand(wParam, lParam);
    case WM_COMMAND: return Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CLOSE: CloseRequest(); return 0;
    case WM_SETCURSOR: return SetCursorMessage(wParam, lParam);
    case WM_DESTROY: LoseWindow(); return 0;
    default: return OtherMessage(message, wParam, lParam);
  }
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Form* form = nullptr;
  if (message == WM_NCCREATE) {
    form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    AtSeam(Seam::WhileTheWindowIsMade);
  } else {
    form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  // The handler boundary: a failure is reported here and never crosses the message loop.
  try {
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      form->window_ = nullptr;
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      form->LoseWindow();
      return result;
    }
    return form->Dispatch(message, wParam, lParam);
  } catch (...) {
    Application().HandleException();
    return 0;
  }
}

}  // namespace mirukiwa
