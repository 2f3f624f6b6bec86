// The saver window: its stored form, its creation, the frame tick and the input rules.
#include "Unit1.h"

#include <cstring>
#include <vector>

#include "Application.h"
#include "Failure.h"
#include "ScreenGeometry.h"
#include "Seams.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "WindowClass.h"

namespace mirukiwa {

Flock TheFlock;
RandomSource Random;
int32_t FrameInterval = 200;
HBITMAP FrameTemplate = nullptr;
HWND PreviewParent = nullptr;
TForm1* Form1 = nullptr;

namespace {

// The power settings that report the display: the console display state (0 off, 1 on,
// 2 dimmed) from Windows 8 on, and the monitor's power (0 off, 1 on), which Windows 7 reports
// too.
constexpr GUID ConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID MonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};
// The monitor-power command's argument: off, and on again (1, low power, still shows).
constexpr LPARAM MonitorOff = 2;
constexpr LPARAM MonitorOn = -1;

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM monitors) {
  reinterpret_cast<std::vector<Rect>*>(monitors)->push_back(
      {area->left, area->top, area->right, area->bottom});
  return TRUE;
}

std::vector<Rect> Monitors() {
  std::vector<Rect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace

TForm1::TForm1() : Form(L"TForm1") {
  // The stored form. Its border style is the default (sizeable) until FormCreate changes it;
  // its stored size plays no part, the window being maximised.
  SetBorderIcons(false, false, false);
  SetWindowState(WindowState::Maximized);
  SetPosition(FormPosition::Default);
  SetColor(COLOR_ACTIVEBORDER);
  SetClientSize(497, 142);
  // The timer runs from here on, before FormCreate, with its stored interval.
  Timer1.SetInterval(150);
  Timer1.SetEnabled(true);
  Timer1.SetOnTimer([this] { Timer1Timer(); });
  try {
    FormCreate();
  } catch (const PreviewWindowFailure&) {
    // No form without its window: start-up ends the program.
    throw;
  } catch (...) {
    // The preview's window went with its host while FormCreate still ran: the same end.
    if (PreviewParent && WindowLost()) throw PreviewWindowFailure(WindowCreationFailure());
    // The rest of FormCreate is skipped and creation goes on.
    Application().HandleException();
  }
}

TForm1::~TForm1() {
  try {
    FormDestroy();
  } catch (...) {
    Application().HandleException();
  }
}

void TForm1::FormCreate() {
  MouseOrigin = NoMouseOrigin;
  CloseOnInput = true;
  SetBorderStyle(BorderStyle::None);
  SetWindowState(WindowState::Maximized);
  // A maximised window covers one monitor; with several, the window spans them all.
  if (!PreviewParent) {
    if (const std::optional<Rect> span = SpanningRect(Monitors())) {
      SetWindowState(WindowState::Normal);
      SetPosition(FormPosition::Designed);
      SetBounds(span->left, span->top, span->right - span->left, span->bottom - span->top);
    }
  }
  {
    const SettingsFile settings;
    TheFlock.UfoCount =
        settings.ReadIntegerKey(CountSetting.section, CountSetting.key, CountSetting.defaultValue);
    FrameInterval =
        settings.ReadIntegerKey(SpeedSetting.section, SpeedSetting.key, SpeedSetting.defaultValue);
  }
  TheFlock.BackRed = 0;
  TheFlock.BackGreen = 0;
  TheFlock.BackBlue = 0;
  // The window is made now, maximised from the start. A preview's host may have gone since
  // start-up looked at its handle.
  if (PreviewParent) {
    try {
      Handle();
    } catch (const Failure& failure) {
      throw PreviewWindowFailure(failure);
    }
    AtSeam(Seam::AfterTheWindowIsMade);
  }
  displayNotification_ =
      RegisterPowerSettingNotification(Handle(), &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
  monitorNotification_ =
      RegisterPowerSettingNotification(Handle(), &MonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
  Random.Seed(MillisecondsSinceMidnightUtc());
  TakeTheField();
  StartFlock();
}

void TForm1::TakeTheField() {
  // The whole screen, or the host's client area in preview mode, in logical pixels, rounded up
  // so that the enlarged frame reaches every edge. Only a change of the display revises it.
  const int clientWidth = ClientWidth();
  const int clientHeight = ClientHeight();
  PixelScale = IntegerScale(Dpi());
  TheFlock.FieldWidth = FieldExtent(clientWidth, PixelScale);
  TheFlock.FieldHeight = FieldExtent(clientHeight, PixelScale);
  if (FrameTemplate) {
    DeleteObject(FrameTemplate);
    FrameTemplate = nullptr;
  }
  const HDC screen = GetDC(nullptr);
  FrameTemplate =
      screen ? CreateCompatibleBitmap(screen, TheFlock.FieldWidth, TheFlock.FieldHeight) : nullptr;
  if (screen) ReleaseDC(nullptr, screen);
  if (!FrameTemplate) throw Failure(L"EOutOfResources", L"メモリが足りません");
}

void TForm1::CoverTheScreen() {
  // The virtual screen spans every monitor; with one, it is that monitor.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  SetWindowPos(Handle(), HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE);
}

void TForm1::WMDisplayChange() {
  // The preview's field is its host's, whatever the screen does.
  if (PreviewParent) return;
  CoverTheScreen();
  // The same pointer has other client coordinates once the window has moved: the first
  // position seen after the change is the origin.
  MouseOrigin = NoMouseOrigin;
  TheFlock.BackRed = 0;
  TheFlock.BackGreen = 0;
  TheFlock.BackBlue = 0;
  AtSeam(Seam::DisplayChange);
  TakeTheField();
  StartFlock();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TForm1::WMActivateApp(bool active) {
  if (active) {
    activated_ = true;
    return;
  }
  // Another program has the foreground, and the next key would go there: the saver is done, as
  // on a key. Its own start, before the first activation, does not count.
  if (activated_ && !PreviewParent && CloseOnInput) Close();
}

void TForm1::StartFlock() {
  BITMAP size{};
  GetObjectW(FrameTemplate, sizeof size, &size);
  const HDC canvas = CreateCompatibleDC(nullptr);
  if (canvas) {
    const HGDIOBJ old = SelectObject(canvas, FrameTemplate);
    const RECT all{0, 0, size.bmWidth, size.bmHeight};
    FillRect(canvas, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(canvas, old);
    DeleteDC(canvas);
  }
  Image1.SetBounds(0, 0, size.bmWidth, size.bmHeight);
  Image1.SetScale(PixelScale);
  // Image1 keeps its own copy, the frame picture; the template is never drawn into again.
  Image1.AssignPicture(FrameTemplate);
  Image1Cache.Reset();
  SeedFlock(TheFlock, Random);
  Timer1.SetEnabled(true);
}

void TForm1::Timer1Timer() {
  // A negative setting becomes a very long period (the system clamps it).
  Timer1.SetInterval(static_cast<uint32_t>(FrameInterval));
  // Without a frame picture (FormCreate failed) there is nothing to draw into; a sleeping
  // display is not kept busy.
  if (!Image1.HasPicture() || DisplayAsleep) return;
  const FrameDamage damage =
      StepFrame(TheFlock, Image1Cache, Image1.Pixels(), Random, MillisecondsSinceMidnightUtc);
  if (damage.whole) {
    Image1.Changed();
  } else {
    Image1.Changed(damage.rects.data(), damage.count);
  }
}

void TForm1::FormKeyDown(WORD) {
  if (CloseOnInput) Close();
}

void TForm1::MouseRule(int x, int y) {
  if (MouseMovedAway(MouseOrigin, {x, y}) && CloseOnInput) Close();
}

void TForm1::FormMouseMove(int x, int y) {
  MouseRule(x, y);
}

// Image1 sits at (0, 0), so its coordinates are the form's.
void TForm1::Image1MouseMove(int x, int y) {
  MouseRule(x, y);
}

LRESULT TForm1::WMSysCommand(WPARAM command, LPARAM lParam) {
  // The system's request to start a screen saver: no second saver while this one runs.
  if ((command & 0xFFF0) == SC_SCREENSAVE) return 0;
  // Someone asks for the monitor to be switched off (or on again); the default handling does it.
  if ((command & 0xFFF0) == SC_MONITORPOWER) MonitorPowerCommand(lParam);
  return Form::SysCommand(command, lParam);
}

void TForm1::MonitorPowerCommand(LPARAM state) {
  // Once the system reports the display's state, its reports tell: a request to switch the
  // monitor off that the system does not carry out must not stop the frames for good.
  if (displayReported_) return;
  // Without them "off" stops the frames and only "on" brings them back; at low power the
  // monitor still shows the picture, which changes nothing.
  if (state == MonitorOff) DisplayAsleep = true;
  if (state == MonitorOn) DisplayAsleep = false;
}

void TForm1::FormDestroy() {
  for (HPOWERNOTIFY* notification : {&displayNotification_, &monitorNotification_}) {
    if (*notification) UnregisterPowerSettingNotification(*notification);
    *notification = nullptr;
  }
  if (FrameTemplate) {
    DeleteObject(FrameTemplate);
    FrameTemplate = nullptr;
  }
  if (!PreviewParent) ShowWindow(Application().Handle(), SW_SHOW);
}

void TForm1::CreateParams(CreateParamsRecord& params) const {
  Form::CreateParams(params);
  if (PreviewParent) {
    params.parent = PreviewParent;
    params.style = (params.style & ~static_cast<DWORD>(WS_POPUP)) | WS_CHILD;
  } else {
    // Above every window that is not topmost, the taskbar included, and above the topmost ones
    // shown before it.
    params.exStyle |= WS_EX_TOPMOST;
  }
}

void TForm1::Show() {
  if (PreviewParent && !HandleAllocated()) return;
  Form::Show();
}

void TForm1::Paint(HDC dc, const RECT&) {
  Image1.Paint(dc);
}

bool TForm1::EraseBackground(HDC dc) {
  // Only what the image does not cover; erasing under it would flicker.
  const RECT image = Image1.Bounds();
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, image.left, image.top, image.right, image.bottom);
  RECT client{};
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, GetSysColorBrush(Color()));
  RestoreDC(dc, saved);
  return true;
}

bool TForm1::KeyDown(WORD key, bool) {
  FormKeyDown(key);
  return CloseOnInput;
}

void TForm1::MouseMove(int x, int y, WPARAM) {
  if (Image1.Contains(x, y)) {
    Image1MouseMove(x, y);
  } else {
    FormMouseMove(x, y);
  }
}

LRESULT TForm1::SysCommand(WPARAM command, LPARAM lParam) {
  return WMSysCommand(command, lParam);
}

LRESULT TForm1::OtherMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_POWERBROADCAST: return PowerBroadcast(wParam, lParam);
    case WM_DISPLAYCHANGE: WMDisplayChange(); return 0;
    case WM_ACTIVATEAPP: WMActivateApp(wParam != FALSE); return 0;
    default: return Form::OtherMessage(message, wParam, lParam);
  }
}

LRESULT TForm1::PowerBroadcast(WPARAM event, LPARAM data) {
  switch (event) {
    case PBT_POWERSETTINGCHANGE:
      DisplayStateReport(reinterpret_cast<const POWERBROADCAST_SETTING*>(data));
      return TRUE;
    // Where the system reports the display, its reports say when it is on again: a resume the
    // system made by itself may leave the display off. Without them, a resume is the sign.
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
      if (!displayReported_) DisplayAsleep = false;
      return TRUE;
    default: return TRUE;
  }
}

void TForm1::DisplayStateReport(const POWERBROADCAST_SETTING* setting) {
  if (!setting || setting->DataLength < sizeof(DWORD)) return;
  if (!IsEqualGUID(setting->PowerSetting, ConsoleDisplayState) &&
      !IsEqualGUID(setting->PowerSetting, MonitorPowerOn)) {
    return;
  }
  DWORD state = 0;
  memcpy(&state, setting->Data, sizeof state);
  // 0 is off in both; on and dimmed show the picture.
  DisplayAsleep = state == 0;
  displayReported_ = true;
}

void TForm1::WindowDestroyed() {
  // Destroyed from outside, as a preview host does with its children, whenever that happens
  // (the form is the main form from the start of its creation): nothing is left to show, so
  // the program ends rather than live on without a window.
  if (IsMainForm()) Application().Terminate();
}

}  // namespace mirukiwa
