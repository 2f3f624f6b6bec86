// Runs the GUI thread's messages for a while, as the message loop would, for tests of windows
// and timers.
#pragma once

#include <windows.h>

#include <functional>

namespace mirukiwa::testing {

// Dispatches messages until `done` holds or `milliseconds` have passed; true when `done` held.
// WM_QUIT is left in the queue.
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (message.message == WM_QUIT) break;
      PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (done && done()) return true;
    }
    if (done && done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

inline void PumpFor(DWORD milliseconds) {
  PumpUntil(nullptr, milliseconds);
}

// Takes a pending quit message from the queue; true when there was one.
inline bool TakeQuitMessage() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

}  // namespace mirukiwa::testing
