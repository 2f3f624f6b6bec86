// Window classes and the window-creation failure on the Win32 API.
#include "WindowClass.h"

namespace mirukiwa {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
}

Failure WindowCreationFailure() {
  return Failure(L"EOSError", L"ウィンドウを作成できません");
}

}  // namespace mirukiwa
