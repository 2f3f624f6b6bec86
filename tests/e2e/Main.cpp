// The end-to-end test program's entry: runs the tests, or, started by the harness itself with
// --e2e-paint-child=<handle>, plays a foreign child window that fills a host with one colour.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "Harness.h"

namespace {

LRESULT CALLBACK PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      const HBRUSH brush =
          CreateSolidBrush(RGB((e2e::ProbeColour >> 16) & 0xFF, (e2e::ProbeColour >> 8) & 0xFF,
                               e2e::ProbeColour & 0xFF));
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

int PaintChild(HWND host) {
  WNDCLASSW probe{};
  probe.lpfnWndProc = PaintProc;
  probe.hInstance = GetModuleHandleW(nullptr);
  probe.lpszClassName = L"MirukiwaE2EProbe";
  RegisterClassW(&probe);
  RECT client{};
  GetClientRect(host, &client);
  if (!CreateWindowExW(0, probe.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                       client.bottom, host, nullptr, probe.hInstance, nullptr)) {
    return 1;
  }
  // Never outlive the harness for long, whatever becomes of it.
  SetTimer(nullptr, 0, 10000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && !message.hwnd) break;
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char PaintChildArgument[] = "--e2e-paint-child=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], PaintChildArgument, sizeof PaintChildArgument - 1) == 0) {
      const auto handle = std::stoull(argv[i] + sizeof PaintChildArgument - 1);
      return PaintChild(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)));
    }
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
