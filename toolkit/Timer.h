// A window timer component: ticks arrive as WM_TIMER messages of the GUI thread's message loop
// at a hidden message-only window of the timer's own, so the timer runs from its construction,
// before the form that holds it has a window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace mirukiwa {

class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Milliseconds between ticks. Setting the same value changes nothing; another value restarts
  // the period from now; 0 stops the timer. Values above the system's maximum are clamped by
  // the system, so a setting that came from a negative number gives the longest period.
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The tick handler; the timer runs only while it has one. A failure escaping it goes to the
  // standard error box.
  void SetOnTimer(std::function<void()> onTimer);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Update();

  HWND window_ = nullptr;
  uint32_t interval_ = 1000;
  bool enabled_ = true;
  std::function<void()> onTimer_;
};

}  // namespace mirukiwa
