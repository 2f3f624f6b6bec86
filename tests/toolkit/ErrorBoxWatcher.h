// Answers the first message box that appears (from another thread, while the GUI thread sits in
// the box's modal loop) with OK, noting its text and caption and whether a given window of the
// program was disabled meanwhile.
#pragma once

#include <windows.h>

#include <string>

namespace mirukiwa::testing {

class ErrorBoxWatcher {
 public:
  explicit ErrorBoxWatcher(HWND other)
      : other_(other),
        guiThread_(GetCurrentThreadId()),
        thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
  ~ErrorBoxWatcher() { Join(); }
  void Join() {
    if (!thread_) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  std::wstring text;
  std::wstring caption;
  bool otherDisabled = false;
  bool seen = false;

 private:
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<ErrorBoxWatcher*>(self)->Watch();
    return 0;
  }
  void Watch() {
    for (int i = 0; i < 200 && !seen; ++i) {
      if (const HWND box = FindBox()) {
        wchar_t buffer[256] = {};
        GetWindowTextW(box, buffer, 256);
        caption = buffer;
        EnumChildWindows(box, NoteText, reinterpret_cast<LPARAM>(this));
        otherDisabled = !IsWindowEnabled(other_);
        seen = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  }
  // A dialog of the GUI thread; other programs' boxes do not count.
  HWND FindBox() const {
    HWND found = nullptr;
    EnumThreadWindows(guiThread_, NoteBox, reinterpret_cast<LPARAM>(&found));
    return found;
  }

  static BOOL CALLBACK NoteText(HWND child, LPARAM self) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    wchar_t content[256] = {};
    GetWindowTextW(child, content, 256);
    if (std::wstring(name) == L"Static" && content[0]) {
      reinterpret_cast<ErrorBoxWatcher*>(self)->text = content;
    }
    return TRUE;
  }
  static BOOL CALLBACK NoteBox(HWND window, LPARAM result) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }

  HWND other_;
  DWORD guiThread_;
  HANDLE thread_;
};

}  // namespace mirukiwa::testing
