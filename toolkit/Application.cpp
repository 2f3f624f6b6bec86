// The application object on the Win32 API.
#include "Application.h"

#include <algorithm>
#include <new>

#include "Dpi.h"
#include "Failure.h"
#include "Form.h"
#include "MessageBoxes.h"
#include "Seams.h"
#include "WindowClass.h"

namespace mirukiwa {

namespace {

constexpr wchar_t ApplicationClass[] = L"TApplication";

}  // namespace

// Made before any window or box of the program. The visual-style library is not one of the
// system's known libraries, and the system's own window code and common controls load it by
// name, which looks beside the program first: taken from the system folder before any of them
// runs, it is the loaded one that their loads find. Only then come the common controls (the
// manifest's version 6), which register their window classes as they load; the program does not
// import them, or they would come in, and start the window code, before any of its own code.
TApplication::TApplication() {
  SystemLibrary(L"uxtheme.dll");
  SystemLibrary(L"comctl32.dll");
}

TApplication& Application() {
  static TApplication application;
  return application;
}

HWND TApplication::Handle() {
  if (window_) return window_;
  RegisterWindowClass(ApplicationClass, WindowProc, 0, icon_);
  // Hidden and 0 x 0: it only owns the forms, carries the title and would carry the taskbar
  // entry. No caption bar, so nothing of it is ever drawn even when it is shown at exit.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  window_ = CreateWindowExW(0, ApplicationClass, title_.c_str(),
                            WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw WindowCreationFailure();
  return window_;
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      // Closing the application window (from its taskbar entry, say) closes the main form.
      TApplication& application = Application();
      if (application.mainForm_) {
        application.mainForm_->Close();
      } else {
        application.Terminate();
      }
      return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

void TApplication::SetTitle(std::wstring title) {
  title_ = std::move(title);
  if (window_) SetWindowTextW(window_, title_.c_str());
}

void TApplication::AddForm(Form* form) {
  if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) return;
  forms_.push_back(form);
  if (!mainForm_) mainForm_ = form;
}

void TApplication::FormConstructing(Form* form) {
  if (!creatingForm_) return;
  creatingForm_ = false;
  AddForm(form);
}

void TApplication::RemoveForm(Form* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

int TApplication::Run() {
  if (mainForm_) {
    try {
      mainForm_->Show();
    } catch (...) {
      HandleException();
    }
  }
  AtSeam(Seam::BeforeTheFirstMessage);
  MSG message{};
  int exitCode = 0;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      exitCode = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) break;
    if (PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DestroyForms();
  return exitCode;
}

void TApplication::Terminate(int exitCode) {
  PostQuitMessage(exitCode);
}

bool TApplication::PreTranslateMessage(MSG& message) {
  try {
    for (Form* form : forms_) {
      if (!form->HandleAllocated()) continue;
      const HWND window = form->Handle();
      if (message.hwnd == window || IsChild(window, message.hwnd)) {
        return form->PreTranslateMessage(message);
      }
    }
  } catch (...) {
    HandleException();
    return true;
  }
  return false;
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    Form* form = forms_.back();
    form->Hide();
    delete form;  // the form takes itself off the list
    if (!forms_.empty() && forms_.back() == form) forms_.pop_back();
  }
  if (window_) {
    ShowWindow(window_, SW_HIDE);
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

void TApplication::ShowErrorBox(const std::wstring& message) {
  mirukiwa::ShowErrorBox(message, title_);
}

void TApplication::HandleException() noexcept {
  if (OnException) {
    OnException();
    return;
  }
  try {
    try {
      throw;
    } catch (const Failure& failure) {
      ShowErrorBox(failure.Message());
    } catch (const std::exception& exception) {
      ShowErrorBox(Widen(exception.what()));
    } catch (...) {
      ShowErrorBox(L"Unknown exception");
    }
  } catch (...) {
    // No memory even for the box: nothing more can be reported; the program goes on.
  }
}

void TApplication::SetScreenCursor(int cursor) {
  if (cursor == screenCursor_) return;
  screenCursor_ = cursor;
  if (cursor == crNone) {
    // The forms answer WM_SETCURSOR with no cursor while this holds; the display count covers
    // the moments in between and windows of the program that are not forms.
    SetCursor(nullptr);
    if (!cursorShownCountLowered_) {
      ShowCursor(FALSE);
      cursorShownCountLowered_ = true;
    }
    return;
  }
  if (cursorShownCountLowered_) {
    ShowCursor(TRUE);
    cursorShownCountLowered_ = false;
  }
  POINT point{};
  GetCursorPos(&point);
  const HWND under = WindowFromPoint(point);
  if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
  } else {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

}  // namespace mirukiwa
