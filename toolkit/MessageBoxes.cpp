// The program's message boxes on the system's MessageBoxW.
#include "MessageBoxes.h"

#include "MessageText.h"

namespace mirukiwa {

void ShowErrorBox(const std::wstring& message, const std::wstring& caption) {
  // A task-modal box disables the program's windows while it is up; when it goes, the window
  // that was active gets the activation back, so the keyboard works in it again at once.
  const HWND active = GetActiveWindow();
  MessageBoxW(nullptr, ErrorBoxText(message).c_str(), caption.c_str(),
              MB_ICONERROR | MB_OK | MB_TASKMODAL);
  if (active && IsWindow(active)) SetActiveWindow(active);
}

void ShowPlainMessage(const std::wstring& text, const std::wstring& caption) {
  // With no owner the system centres the box on the screen; a box whose only button is OK
  // answers Escape as well as Enter.
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

void ShowLastResortBox(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), L"アプリケーション エラー",
              MB_ICONERROR | MB_OK | MB_TASKMODAL);
}

}  // namespace mirukiwa
