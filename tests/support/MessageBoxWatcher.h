// Answers the first message box of the GUI thread with OK from another thread, while the GUI
// thread sits in the box's modal loop, noting its text and caption and whether a given window
// of the program was disabled meanwhile.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace mirukiwa::testing_support {

class MessageBoxWatcher {
 public:
  // Starts watching at once. `owner` is the window expected to be disabled while the box is up
  // (nullptr when that does not matter).
  explicit MessageBoxWatcher(HWND owner)
      : owner_(owner),
        guiThread_(GetCurrentThreadId()),
        thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
  ~MessageBoxWatcher() {
    stop_ = true;
    Join();
  }
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Waits until a box has been answered, or the watcher gave up after 20 seconds.
  void Join() {
    if (!thread_) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }

  // Read once the box has been answered (the call that showed it has returned) or after Join.
  std::atomic<bool> seen{false};
  std::wstring text;
  std::wstring caption;
  bool ownerDisabled = false;

 private:
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<MessageBoxWatcher*>(self)->Watch();
    return 0;
  }
  void Watch() {
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (!stop_ && !seen && GetTickCount64() < deadline) {
      EnumThreadWindows(guiThread_, Found, reinterpret_cast<LPARAM>(this));
      if (!seen) Sleep(20);
    }
  }

  // A visible dialog of the GUI thread; boxes of other programs do not count.
  static BOOL CALLBACK Found(HWND window, LPARAM self) {
    auto* watcher = reinterpret_cast<MessageBoxWatcher*>(self);
    wchar_t className[32]{};
    GetClassNameW(window, className, 32);
    if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    constexpr int MessageTextId = 0xFFFF;
    wchar_t buffer[1024]{};
    GetDlgItemTextW(window, MessageTextId, buffer, 1024);
    watcher->text = buffer;
    GetWindowTextW(window, buffer, 1024);
    watcher->caption = buffer;
    watcher->ownerDisabled = watcher->owner_ && !IsWindowEnabled(watcher->owner_);
    watcher->seen = true;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
  }

  HWND owner_;
  DWORD guiThread_;
  std::atomic<bool> stop_{false};
  HANDLE thread_;
};

}  // namespace mirukiwa::testing_support
