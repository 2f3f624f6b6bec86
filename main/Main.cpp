// The program's entry: the full-screen saver with the mouse cursor hidden.
#include <windows.h>

#include "Application.h"
#include "CommandLine.h"
#include "SettingsFile.h"
#include "Unit1.h"
#include "resource.h"

using namespace mirukiwa;

namespace {

// Hides the mouse cursor over all of the program's windows for its lifetime; whatever way the
// block it guards ends, the cursor comes back.
class HiddenCursor {
 public:
  HiddenCursor() { Application().SetScreenCursor(crNone); }
  ~HiddenCursor() { Application().SetScreenCursor(crDefault); }
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;
};

void KeepOffTaskbar() {
  const HWND window = Application().Handle();
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

void RunFullScreen() {
  const HiddenCursor hidden;
  Application().CreateForm(Form1);
  Form1->CloseOnInput = true;
  Application().Run();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Application().SetIcon(LoadIconW(instance, MAKEINTRESOURCEW(IDI_MIRUKIWA)));
  Application().SetTitle(DefaultApplicationTitle(RunningModulePath()));
  KeepOffTaskbar();
  RunFullScreen();
  return 0;
}
