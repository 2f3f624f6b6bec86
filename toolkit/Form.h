// The form base: a top-level (or child) window whose object exists before its window. A form
// class sets its stored properties in its constructor; the window is created with the
// parameters of the CreateParams hook when its handle or client size is first needed. Each
// message a form uses has one small virtual handler, called from a flat window procedure; a
// failure escaping a handler is shown in the standard error box and the program goes on.
#pragma once

#include <windows.h>

#include <string>

namespace mirukiwa {

enum class BorderStyle { None, Single, Sizeable, Dialog };
enum class WindowState { Normal, Maximized };
// Designed: the stored left and top; Default: left to the system.
enum class FormPosition { Designed, Default };

// What CreateWindowExW gets. `parent` is the owner of a top-level window and the parent of a
// WS_CHILD one.
struct CreateParamsRecord {
  std::wstring caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
};

// A GDI font that its holder owns. The height is the character height in pixels at 96 dots per
// inch, scaled to `dpi`.
class Font {
 public:
  Font() = default;
  Font(const wchar_t* face, int characterHeight, BYTE charset, UINT dpi = 96);
  ~Font();
  Font(Font&& other) noexcept;
  Font& operator=(Font&& other) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  HFONT Handle() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

class Form {
 public:
  // `className` is the window class the form's window is registered under (the form class's
  // name, so other programs can find the window).
  explicit Form(std::wstring className);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // The window, created now with CreateParams when it does not exist yet. Throws Failure when
  // the system refuses to create it, and when the window was destroyed from outside: a child
  // that went with its parent is not made again.
  HWND Handle();
  bool HandleAllocated() const { return window_ != nullptr; }
  // Whether the window was destroyed from outside (with its parent), whenever that was.
  bool WindowLost() const { return windowLost_; }

  // Stored properties: they take effect when the window is created (caption and bounds also at
  // once when it exists).
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  BorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(BorderStyle style) { borderStyle_ = style; }
  WindowState GetWindowState() const { return windowState_; }
  void SetWindowState(WindowState state) { windowState_ = state; }
  FormPosition Position() const { return position_; }
  void SetPosition(FormPosition position) { position_ = position; }
  // The system menu with its close box, and the minimise and maximise boxes.
  void SetBorderIcons(bool systemMenu, bool minimize, bool maximize);
  // A system colour index (COLOR_BTNFACE, COLOR_ACTIVEBORDER, ...) for the background.
  int Color() const { return color_; }
  void SetColor(int systemColorIndex) { color_ = systemColorIndex; }

  // The client size: the stored one until the window exists; reading it creates the window.
  int ClientWidth();
  int ClientHeight();
  void SetClientSize(int width, int height);

  // Window bounds (left and top in the parent's client coordinates for a child window).
  int Left();
  int Top();
  int Width();
  int Height();
  void SetBounds(int left, int top, int width, int height);

  // Shows the window as its window state asks (SW_SHOWMAXIMIZED or SW_SHOWNORMAL).
  virtual void Show();
  void Hide();
  // The main form asks the application to terminate (the loop ends when the quit message is
  // taken); another form is hidden.
  void Close();
  bool IsMainForm() const;

  // The message loop calls this for every message meant for this form or one of its child
  // windows before TranslateMessage and DispatchMessage; true means handled, the message is
  // then neither translated nor dispatched. The base takes Tab and Shift+Tab (a form without
  // controls that can take the focus does nothing with them).
  virtual bool PreTranslateMessage(MSG& message);

  // The dots per inch of the window's monitor (the screen's before the window exists or on
  // systems without per-monitor scaling).
  UINT Dpi() const;

  // Paints the client area into `dc`; WM_PAINT and WM_PRINTCLIENT both call it.
  virtual void Paint(HDC dc, const RECT& area);

 protected:
  // The creation parameters, filled from the stored properties; overrides call the base first.
  virtual void CreateParams(CreateParamsRecord& params) const;

  // Message handlers. Each default does what the system's default handling does.
  virtual bool EraseBackground(HDC dc);  // true: erased (the default fills with Color)
  // WM_KEYDOWN, and WM_SYSKEYDOWN with `system` set; true: handled, no default handling.
  virtual bool KeyDown(WORD key, bool system);
  virtual void MouseMove(int x, int y, WPARAM keys);
  virtual LRESULT SysCommand(WPARAM command, LPARAM lParam);
  // WM_COMMAND from a control or an accelerator.
  virtual LRESULT Command(WORD id, WORD code, HWND control);
  // WM_CLOSE (the close box, Alt+F4): Close().
  virtual void CloseRequest();
  // The window was destroyed from outside (with its parent, say) while the form object lives,
  // also while the form is still being created: called once, at WM_DESTROY, or at WM_NCDESTROY
  // for a window that got no WM_DESTROY. Not called when the form itself destroys its window.
  virtual void WindowDestroyed();
  // Every other message.
  virtual LRESULT OtherMessage(UINT message, WPARAM wParam, LPARAM lParam);

  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  // Destroys the window now (the form object stays).
  void DestroyHandle();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT PaintMessage();
  LRESULT SetCursorMessage(WPARAM wParam, LPARAM lParam);
  void CreateHandle();
  void LoseWindow();
  RECT WindowRectFromClient() const;

  std::wstring className_;
  HWND window_ = nullptr;
  bool destroyingHandle_ = false;
  bool windowLost_ = false;
  std::wstring caption_;
  BorderStyle borderStyle_ = BorderStyle::Sizeable;
  WindowState windowState_ = WindowState::Normal;
  FormPosition position_ = FormPosition::Designed;
  bool systemMenu_ = true;
  bool minimizeBox_ = true;
  bool maximizeBox_ = true;
  int color_ = COLOR_BTNFACE;
  int left_ = 0;
  int top_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  // Window size set explicitly before creation (0: from the client size).
  int width_ = 0;
  int height_ = 0;
};

}  // namespace mirukiwa
