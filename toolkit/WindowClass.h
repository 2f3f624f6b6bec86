// What every window of the program's own classes needs: its class registered once, and the one
// failure a window the system refuses to create is reported with.
#pragma once

#include <windows.h>

#include "Failure.h"

namespace mirukiwa {

// Registers the window class `name` of this module with the arrow cursor and no background
// brush, unless it is registered already. A refusal is not reported here: creating a window of
// the class then fails, and that failure is the one reported.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, UINT style = 0,
                         HICON icon = nullptr);

// What is thrown when the system refuses to create a window.
Failure WindowCreationFailure();

}  // namespace mirukiwa
