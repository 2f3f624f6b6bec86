// The program's message boxes: the standard error box, the plain message of the password
// request and the last-resort box of a failure that escapes the entry. All are owned by no
// window; the text rules are in MessageText.h.
#pragma once

#include <windows.h>

#include <string>

namespace mirukiwa {

// The message with its full stop, an error icon and OK; task-modal, so every other window of
// the program is disabled while it is up.
void ShowErrorBox(const std::wstring& message, const std::wstring& caption);

// A modal message centred on the screen: no icon, one OK button that Enter and Escape both
// answer.
void ShowPlainMessage(const std::wstring& text, const std::wstring& caption);

// "アプリケーション エラー" with an error icon and OK, task-modal.
void ShowLastResortBox(const std::wstring& text);

}  // namespace mirukiwa
