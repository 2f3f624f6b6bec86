// Runs the GUI thread's messages as the application's message loop does, for tests of windows,
// timers and forms: each message is offered to the application's keyboard hook first, then
// translated and dispatched.
#pragma once

#include <windows.h>

#include <functional>

#include "Application.h"

namespace mirukiwa::testing_support {

// Runs messages until `done` holds, until the quit message is next in the queue (where the
// application's loop would end; the message stays there), or until `milliseconds` have passed.
// True when `done` held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (message.message == WM_QUIT) return done && done();
      PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
      if (!Application().PreTranslateMessage(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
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

// Runs the messages there are, and those that come within `milliseconds`; true when the loop
// ended there: the main form was closed and the quit message has been taken.
inline bool Pump(DWORD milliseconds = 0) {
  PumpFor(milliseconds);
  return TakeQuitMessage();
}

}  // namespace mirukiwa::testing_support
