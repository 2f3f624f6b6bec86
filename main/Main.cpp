// The program's entry: reads the screen-saver command line and runs one of the four modes (the
// password request, the settings dialog, the preview inside a host window, the full-screen
// saver). A failure that escapes a mode ends the program through the last-resort box with exit
// code 1.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "CommandLine.h"
#include "Failure.h"
#include "IntegerRule.h"
#include "MessageBoxes.h"
#include "MessageText.h"
#include "Seams.h"
#include "SettingsFile.h"
#include "Unit1.h"
#include "Unit2.h"
#include "resource.h"

using namespace mirukiwa;

namespace {

// A failure that knows where it was raised: the return address of the function that raised it.
class LocatedFailure : public Failure {
 public:
  LocatedFailure(std::wstring kind, std::wstring message, const void* address)
      : Failure(std::move(kind), std::move(message)), address_(address) {}
  const void* Address() const { return address_; }

 private:
  const void* address_;
};

// The preview host's handle from the second argument by the integer rule. Window handles are
// 32-bit values, sign-extended on 64-bit systems.
[[gnu::noinline]] HWND PreviewHandle(const std::wstring& argument) {
  const std::optional<int32_t> value = ConvertInteger(argument);
  if (!value) {
    throw LocatedFailure(L"EConvertError", L"'" + argument + L"' は整数ではありません",
                         __builtin_return_address(0));
  }
  return reinterpret_cast<HWND>(static_cast<intptr_t>(*value));
}

// The system's own lower-casing, which knows the capitals of every script (the full-width
// ones included), as the default title asks for.
void SystemLowerCase(wchar_t* text, size_t length) {
  CharLowerBuffW(text, static_cast<DWORD>(length));
}

void KeepOffTaskbar() {
  const HWND window = Application().Handle();
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

// Hides the mouse cursor over all of the program's windows for its lifetime; whatever way the
// block it guards ends, the cursor comes back.
class HiddenCursor {
 public:
  HiddenCursor() { Application().SetScreenCursor(crNone); }
  ~HiddenCursor() { Application().SetScreenCursor(crDefault); }
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;
};

void RunPasswordRequest() {
  ShowPlainMessage(L"ごめんなさい。\r\n\r\nパスワードには対応してないの！", Application().Title());
}

void RunSettings() {
  Application().SetTitle(L"ミルキワ");
  Application().CreateForm(Form2);
  Application().Run();
}

// A host handle of 0 or of no window (a host that has gone already, or that goes before the
// child is made): a child of no window cannot be created, and a window of its own would be one
// that nothing closes. The preview ends quietly with exit code 1; a box here would wait for a
// click in front of the system's settings, with no one having asked for anything.
constexpr int NoPreviewHost = 1;

int RunPreview(const std::wstring& hostArgument) {
  PreviewParent = PreviewHandle(hostArgument);
  AtSeam(Seam::BeforeTheHandleCheck);
  if (!PreviewParent || !IsWindow(PreviewParent)) return NoPreviewHost;
  // The host window's rectangle on the screen.
  RECT PreviewRect{};
  GetWindowRect(PreviewParent, &PreviewRect);
  AtSeam(Seam::BeforeTheChild);
  // The host can go at any moment: then there is no child either, and the same quiet end.
  try {
    Application().CreateForm(Form1);
  } catch (const PreviewWindowFailure&) {
    return NoPreviewHost;
  }
  Form1->SetBounds(0, 0, PreviewRect.right - PreviewRect.left,
                   PreviewRect.bottom - PreviewRect.top);
  Form1->CloseOnInput = false;
  AtSeam(Seam::BeforeTheLoop);
  Application().Run();
  return 0;
}

// A failure once the full-screen saver is made would put its box under that topmost window,
// where no one sees it, the disabled saver no longer ends on the mouse and the keys go to the
// box: the saver ends quietly instead, as soon as the loop takes the quit message, with exit
// code 1, as a preview that has nothing to draw into does. A failure inside the window's
// creation handler still shows its box: the window is not shown yet.
constexpr int SaverFailed = 1;
bool Failed = false;

int RunFullScreen() {
  const HiddenCursor hidden;
  Application().CreateForm(Form1);
  Form1->CloseOnInput = true;
  Application().OnException = [] {
    Failed = true;
    Application().Terminate(SaverFailed);
  };
  const int exitCode = Application().Run();
  return Failed ? SaverFailed : exitCode;
}

int Start(HINSTANCE instance) {
  Application().SetIcon(LoadIconW(instance, MAKEINTRESOURCEW(IDI_MIRUKIWA)));
  Application().SetTitle(DefaultApplicationTitle(RunningModulePath(), SystemLowerCase));
  const std::vector<std::wstring> words = SplitCommandLine(GetCommandLineW());
  const StartMode mode = ModeFor(Argument(words, 1));
  if (mode == StartMode::PasswordRequest) {
    RunPasswordRequest();
    return 0;
  }
  KeepOffTaskbar();
  switch (mode) {
    case StartMode::Settings: RunSettings(); break;
    case StartMode::Preview: return RunPreview(Argument(words, 2));
    default: return RunFullScreen();
  }
  return 0;
}

// The last-resort box: the failure's kind, the module's file name, the failure's address
// relative to the module's base (where it was raised when known, otherwise the entry's own),
// and the message.
int LastResort(std::wstring_view kind, std::wstring_view message, const void* address) {
  const auto base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
  const uintptr_t where = reinterpret_cast<uintptr_t>(address);
  const std::wstring module = RunningModulePath();
  ShowLastResortBox(
      LastResortText(kind, FileNameOf(module), where >= base ? where - base : where, message));
  return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const void* entry = reinterpret_cast<const void*>(&wWinMain);
  try {
    return Start(instance);
  } catch (const LocatedFailure& failure) {
    return LastResort(failure.Kind(), failure.Message(), failure.Address());
  } catch (const Failure& failure) {
    return LastResort(failure.Kind(), failure.Message(), entry);
  } catch (const std::bad_alloc&) {
    return LastResort(L"EOutOfMemory", L"メモリが足りません", entry);
  } catch (const std::exception& exception) {
    return LastResort(L"Exception", Widen(exception.what()), entry);
  }
}
