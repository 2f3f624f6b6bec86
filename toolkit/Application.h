// The application object: the hidden owner window that carries the application title, the
// forms it creates (the first is the main form), the message loop that ends with the main form,
// the standard error box for failures that escape an event handler, and the screen cursor.
// One per process, reached through Application().
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace mirukiwa {

class Form;

// Screen cursor values: the default (each window chooses its own) and none at all.
inline constexpr int crDefault = 0;
inline constexpr int crNone = -1;

class TApplication {
 public:
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The hidden 0 x 0 top-level window that owns every top-level form. Made on first use, so a
  // run that needs no window of its own (the password request) creates none.
  HWND Handle();
  bool HandleAllocated() const { return window_ != nullptr; }

  // The caption of the application window, the standard error box and the password message.
  const std::wstring& Title() const { return title_; }
  void SetTitle(std::wstring title);

  // The icon that the program's window classes carry; set before the first form is created.
  HICON Icon() const { return icon_; }
  void SetIcon(HICON icon) { icon_ = icon; }

  // Creates a form of class T (its constructor loads its stored form and runs its creation
  // handler) and stores it in `reference`. The first form created becomes the main form, from
  // the start of its construction: its window, made while the creation handler runs, may be
  // destroyed from outside before the constructor returns, and that ends the loop too.
  template <class T>
  void CreateForm(T*& reference) {
    creatingForm_ = true;
    try {
      reference = new T();
    } catch (...) {
      creatingForm_ = false;
      throw;
    }
    creatingForm_ = false;
    AddForm(reference);
  }
  Form* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until the quit message is taken; then hides
  // and destroys the remaining forms (last created first), which runs their destruction
  // handlers, and the application window. Returns the quit message's exit code.
  int Run();
  // Posts the quit message; the loop ends when it is taken, and Run returns `exitCode`.
  // Repeated calls change nothing but the exit code.
  void Terminate(int exitCode = 0);

  // The standard error box: the message and its full stop, the title as caption, an error icon
  // and OK, every other window of the program disabled while it is up.
  void ShowErrorBox(const std::wstring& message);
  // Inside a catch block: shows the exception being handled in the standard error box, or
  // hands it to OnException when that is set. Used at every event handler's boundary, so no
  // exception crosses the message loop.
  void HandleException() noexcept;
  // Where a box cannot be seen (under a topmost window that covers the screen), the program
  // sets this to deal with failures itself. It runs inside the catch block and must not throw.
  void (*OnException)() = nullptr;

  // crDefault or crNone. crNone hides the mouse cursor at once and over every window of the
  // program; crDefault lets the window under the mouse choose its cursor again.
  int ScreenCursor() const { return screenCursor_; }
  void SetScreenCursor(int cursor);

  // The message loop's keyboard hook: the forms' own navigation (Tab order and the like) gets
  // each message before it is translated and dispatched. Also used by modal loops of forms.
  bool PreTranslateMessage(MSG& message);

  // Hides and destroys every remaining form, last created first, then the application window.
  void DestroyForms();

  // Bookkeeping of the forms, called by the form base. Adding a form twice changes nothing.
  void AddForm(Form* form);
  void RemoveForm(Form* form);
  // Called by the form base's constructor: the form that CreateForm is making is known from
  // here on.
  void FormConstructing(Form* form);

 private:
  friend TApplication& Application();
  TApplication();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::wstring title_;
  HICON icon_ = nullptr;
  std::vector<Form*> forms_;
  Form* mainForm_ = nullptr;
  bool creatingForm_ = false;
  int screenCursor_ = crDefault;
  bool cursorShownCountLowered_ = false;
};

TApplication& Application();

}  // namespace mirukiwa
