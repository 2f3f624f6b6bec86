// The saver window: the borderless maximised form (or the child of a preview host) that holds
// the frame picture, owns the frame timer, drives the flock and closes on input. The animation
// state lives beside the class, for the whole process.
#pragma once

#include <windows.h>

#include <cstdint>

#include "Failure.h"
#include "Form.h"
#include "FrameStep.h"
#include "Image.h"
#include "MouseRule.h"
#include "Timer.h"

namespace mirukiwa {

// The flock (the UFO table, the colour counters, the field size and the count) and its
// generator.
extern Flock TheFlock;
extern RandomSource Random;
// Milliseconds between frames, from the settings file.
extern int32_t FrameInterval;
// A bitmap of the field size in the display's format; after the start it serves only for its
// size.
extern HBITMAP FrameTemplate;
// The preview host's window, 0 outside preview mode; set by start-up before the saver window
// is created.
extern HWND PreviewParent;

// Thrown out of TForm1's construction when the preview's child window cannot be created, or
// went before the construction was over: the host went after start-up's check of its handle
// (a user scrolling quickly through the list of savers). There is nothing to draw into and no
// one to tell; start-up ends the program quietly.
class PreviewWindowFailure : public Failure {
 public:
  explicit PreviewWindowFailure(const Failure& cause) : Failure(cause) {}
};

class TForm1 : public Form {
 public:
  // Loads the stored form (the timer starts now) and runs FormCreate.
  TForm1();
  ~TForm1() override;

  Image Image1{*this};
  // What Image1's picture holds after the last frame, so that a frame redraws only what moved;
  // reset wherever the picture is replaced.
  FrameCache Image1Cache;
  Timer Timer1;

  // The first mouse position seen; (-1, -1) until then.
  MousePoint MouseOrigin;
  // Whether a key press or a mouse movement closes the window.
  bool CloseOnInput = true;
  // While the display is off, no frame is composed or presented.
  bool DisplayAsleep = false;
  // Screen pixels per frame pixel (the screen's whole-number scale): the flock flies in logical
  // pixels, so the UFOs keep their size and their crisp edges on a scaled screen.
  int32_t PixelScale = 1;

  void FormCreate();
  void StartFlock();
  // A change of the screen's resolution or of the monitors: the full-screen window covers the
  // new virtual screen and the flock starts again in the new field, on black.
  void WMDisplayChange();
  // Another application took the activation: the full-screen saver closes as on a key.
  void WMActivateApp(bool active);
  void Timer1Timer();
  void FormKeyDown(WORD key);
  void FormMouseMove(int x, int y);
  void Image1MouseMove(int x, int y);
  LRESULT WMSysCommand(WPARAM command, LPARAM lParam);
  void FormDestroy();

  void Paint(HDC dc, const RECT& area) override;
  // A preview whose window went with its host shows nothing again (the program is ending).
  void Show() override;

 protected:
  void CreateParams(CreateParamsRecord& params) const override;
  bool EraseBackground(HDC dc) override;
  bool KeyDown(WORD key, bool system) override;
  void MouseMove(int x, int y, WPARAM keys) override;
  LRESULT SysCommand(WPARAM command, LPARAM lParam) override;
  void WindowDestroyed() override;
  LRESULT OtherMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MouseRule(int x, int y);
  // The field for the window's client area at the screen's scale, and a black template of it.
  void TakeTheField();
  void CoverTheScreen();
  void MonitorPowerCommand(LPARAM state);
  LRESULT PowerBroadcast(WPARAM event, LPARAM data);
  void DisplayStateReport(const POWERBROADCAST_SETTING* setting);

  HPOWERNOTIFY displayNotification_ = nullptr;
  HPOWERNOTIFY monitorNotification_ = nullptr;
  // Whether the system has reported the display's state itself; until it does, the
  // monitor-power command is all there is to go by.
  bool displayReported_ = false;
  // Whether the application has been activated since the window was made: the deactivation
  // that ends the saver is one that follows its own activation.
  bool activated_ = false;
};

extern TForm1* Form1;

}  // namespace mirukiwa
