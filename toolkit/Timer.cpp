// The window timer on SetTimer and a message-only window.
#include "Timer.h"

#include "Application.h"
#include "Failure.h"
#include "WindowClass.h"

namespace mirukiwa {

namespace {

constexpr wchar_t TimerClass[] = L"MirukiwaTimerWindow";
constexpr UINT_PTR TimerId = 1;

}  // namespace

Timer::Timer() {
  RegisterWindowClass(TimerClass, WindowProc);
  window_ = CreateWindowExW(0, TimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw Failure(L"EOutOfResources", L"タイマーを作成できません");
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Timer::~Timer() {
  KillTimer(window_, TimerId);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Timer::SetInterval(uint32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Update();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void Timer::SetOnTimer(std::function<void()> onTimer) {
  onTimer_ = std::move(onTimer);
  Update();
}

void Timer::Update() {
  KillTimer(window_, TimerId);
  if (interval_ != 0 && enabled_ && onTimer_) {
    // SetTimer clamps values above USER_TIMER_MAXIMUM itself.
    if (!SetTimer(window_, TimerId, interval_, nullptr)) {
      throw Failure(L"EOutOfResources", L"タイマーを作成できません");
    }
  }
}

LRESULT CALLBACK Timer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* timer = reinterpret_cast<Timer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_TIMER && timer && wParam == TimerId) {
    try {
      if (timer->onTimer_) timer->onTimer_();
    } catch (...) {
      Application().HandleException();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace mirukiwa
