// The saver window against the system: its creation parameters full screen and as the child
// of a preview host, the field size, the input rules, the swallowed screen-saver command, the
// frame tick and its painting, a failed creation, and the end of a preview whose host goes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Application.h"
#include "MessageBoxWatcher.h"
#include "MessagePump.h"
#include "Seams.h"
#include "Unit1.h"

namespace mirukiwa {
namespace {

using testing_support::TakeQuitMessage;

constexpr int HostClientWidth = 320;
constexpr int HostClientHeight = 240;

// A window of the test's own in the role of the system's preview host.
HWND CreateHost() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TestPreviewHost";
  RegisterClassExW(&windowClass);
  RECT rect{0, 0, HostClientWidth, HostClientHeight};
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  return CreateWindowExW(0, L"TestPreviewHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                         rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

class SaverWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
    PreviewParent = nullptr;
    if (host_ && IsWindow(host_)) DestroyWindow(host_);
    TakeQuitMessage();
  }
  void CreateFullScreen() { Application().CreateForm(Form1); }
  void CreatePreview() {
    host_ = CreateHost();
    ASSERT_NE(host_, nullptr);
    PreviewParent = host_;
    Application().CreateForm(Form1);
    Form1->CloseOnInput = false;
  }
  HWND Window() const { return Form1->Handle(); }
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(Window(), GWL_STYLE)); }
  DWORD ExStyle() const { return static_cast<DWORD>(GetWindowLongW(Window(), GWL_EXSTYLE)); }
  // Whether the window asked the application to end.
  static bool Closed() { return TakeQuitMessage(); }

  HWND host_ = nullptr;
};

TEST_F(SaverWindow, FullScreenIsABorderlessMaximisedPopupOwnedByTheApplicationWindow) {
  CreateFullScreen();
  EXPECT_EQ(Style(),
            static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZE));
  EXPECT_TRUE(ExStyle() & WS_EX_CONTROLPARENT);
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(Window(), GW_OWNER), Application().Handle());
  // In logical pixels: the screen divided by its whole-number scale (1 at 96 dpi), rounded up
  // so that the enlarged field covers the screen.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN),
            screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int scale = Form1->PixelScale;
  EXPECT_EQ(TheFlock.FieldWidth, (screenWidth + scale - 1) / scale);
  EXPECT_EQ(TheFlock.FieldHeight, (screenHeight + scale - 1) / scale);
  EXPECT_EQ(Form1->Image1.Pixels().width, TheFlock.FieldWidth);
  EXPECT_EQ(Form1->Image1.Pixels().height, TheFlock.FieldHeight);
  Form1->Show();
  RECT rect{};
  GetWindowRect(Window(), &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(SaverWindow, PreviewIsAChildOfTheHostAndKeepsTheFieldOfItsCreation) {
  CreatePreview();
  EXPECT_TRUE(Style() & WS_CHILD);
  EXPECT_FALSE(Style() & WS_POPUP);
  EXPECT_EQ(Style() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZE),
            static_cast<DWORD>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZE));
  EXPECT_TRUE(ExStyle() & WS_EX_CONTROLPARENT);
  EXPECT_FALSE(ExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(GetAncestor(Window(), GA_PARENT), host_);
  EXPECT_EQ(TheFlock.FieldWidth, HostClientWidth);
  EXPECT_EQ(TheFlock.FieldHeight, HostClientHeight);

  SetWindowPos(host_, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
  Form1->Show();
  Form1->Timer1Timer();
  EXPECT_EQ(TheFlock.FieldWidth, HostClientWidth);
  EXPECT_EQ(TheFlock.FieldHeight, HostClientHeight);
  EXPECT_EQ(Form1->Image1.Pixels().width, HostClientWidth);
  // Nor does a change of the display.
  SendMessageW(Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
  EXPECT_EQ(TheFlock.FieldWidth, HostClientWidth);
  EXPECT_EQ(TheFlock.FieldHeight, HostClientHeight);
}

// The system changes the display (its real size cannot change here): the window covers the
// virtual screen again, and the flock starts afresh in a field of that size, on black.
TEST_F(SaverWindow, ADisplayChangeStartsTheFlockAgainOverTheWholeScreen) {
  CreateFullScreen();
  Form1->Show();
  Form1->Timer1Timer();
  SetWindowPos(Window(), nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  TheFlock.BackRed = 40;
  TheFlock.BackBlue = 12;
  Form1->MouseOrigin = {5, 5};
  const PixelView before = Form1->Image1.Pixels();
  SendMessageW(Window(), WM_DISPLAYCHANGE, 32,
               MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));

  RECT rect{};
  GetWindowRect(Window(), &rect);
  EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
  const int scale = Form1->PixelScale;
  EXPECT_EQ(TheFlock.FieldWidth, (GetSystemMetrics(SM_CXVIRTUALSCREEN) + scale - 1) / scale);
  EXPECT_EQ(TheFlock.FieldHeight, (GetSystemMetrics(SM_CYVIRTUALSCREEN) + scale - 1) / scale);
  const PixelView picture = Form1->Image1.Pixels();
  EXPECT_EQ(picture.width, TheFlock.FieldWidth);
  EXPECT_EQ(picture.height, TheFlock.FieldHeight);
  EXPECT_NE(picture.pixels, before.pixels) << "the old picture is still in use";
  EXPECT_EQ(TheFlock.BackRed, 0);
  EXPECT_EQ(TheFlock.BackGreen, 0);
  EXPECT_EQ(TheFlock.BackBlue, 0);
  bool black = true;
  for (int y = 0; y < picture.height && black; ++y)
    for (int x = 0; x < picture.width && black; ++x) black = (picture.At(x, y) & 0xFFFFFF) == 0;
  EXPECT_TRUE(black) << "the new picture does not start black";
  // The pointer's first position after the change is the origin again.
  EXPECT_EQ(Form1->MouseOrigin.x, -1);
  EXPECT_EQ(Form1->MouseOrigin.y, -1);
  EXPECT_FALSE(Closed());
  Form1->Timer1Timer();  // and the frames go on in the new picture
  EXPECT_EQ(Form1->Image1.Pixels().width, TheFlock.FieldWidth);
}

// Another application taking the activation ends the full-screen saver, once the saver has had
// the activation itself; a preview never ends this way.
struct ActivationCase {
  const char* name;
  bool preview;
  std::vector<bool> activations;  // WM_ACTIVATEAPP's wParam, in order
  bool closes;
};

TEST_F(SaverWindow, LosingTheActivationToAnotherApplicationClosesTheFullScreenSaver) {
  const ActivationCase cases[] = {
      {"activated, then deactivated", false, {true, false}, true},
      {"deactivated before its first activation", false, {false}, false},
      {"activated only", false, {true, true}, false},
      {"preview activated, then deactivated", true, {true, false}, false},
  };
  for (const ActivationCase& c : cases) {
    if (c.preview) {
      CreatePreview();
    } else {
      CreateFullScreen();
    }
    bool closed = false;
    for (const bool active : c.activations) {
      SendMessageW(Window(), WM_ACTIVATEAPP, active, 0);
      closed = Closed() || closed;
    }
    EXPECT_EQ(closed, c.closes) << c.name;
    TearDown();
  }
}

TEST_F(SaverWindow, TheScreenSaverCommandIsSwallowedWhateverItsLowBits) {
  CreateFullScreen();
  for (WPARAM low = 0; low < 16; ++low) {
    EXPECT_EQ(SendMessageW(Window(), WM_SYSCOMMAND, SC_SCREENSAVE | low, 0), 0) << low;
  }
  EXPECT_FALSE(Closed());
  // Other commands get the default handling: SC_CLOSE closes the main form.
  SendMessageW(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(Closed());
}

struct MouseCase {
  bool closeOnInput;
  std::vector<POINT> moves;
  // The move after which the window closes; -1 for none.
  int closingMove;
};

TEST_F(SaverWindow, TheFirstMouseMoveRecordsTheOriginAndAnotherPositionCloses) {
  const MouseCase cases[] = {
      {true, {{10, 10}}, -1},
      {true, {{10, 10}, {10, 10}, {10, 10}}, -1},
      {true, {{10, 10}, {10, 10}, {11, 10}}, 2},
      {true, {{5, 5}, {5, 6}}, 1},
      {true, {{0, 0}, {700, 0}}, 1},
      {false, {{1, 1}, {2, 2}, {300, 300}}, -1},
  };
  CreateFullScreen();
  for (const MouseCase& c : cases) {
    Form1->MouseOrigin = {-1, -1};
    Form1->CloseOnInput = c.closeOnInput;
    int closed = -1;
    for (size_t i = 0; i < c.moves.size(); ++i) {
      SendMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(c.moves[i].x, c.moves[i].y));
      if (Closed() && closed == -1) closed = static_cast<int>(i);
    }
    EXPECT_EQ(closed, c.closingMove) << "case starting at " << c.moves[0].x << "," << c.moves[0].y;
    EXPECT_EQ(Form1->MouseOrigin.x, c.moves[0].x);
    EXPECT_EQ(Form1->MouseOrigin.y, c.moves[0].y);
  }
}

TEST_F(SaverWindow, KeysGoingDownCloseSystemKeysIncludedButTabNeverArrives) {
  struct KeyCase {
    UINT message;
    WPARAM key;
  };
  const KeyCase closing[] = {{WM_KEYDOWN, 'A'},        {WM_KEYDOWN, VK_ESCAPE},
                             {WM_KEYDOWN, VK_SPACE},   {WM_KEYDOWN, VK_SHIFT},
                             {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_F10},
                             {WM_SYSKEYDOWN, 'X'}};
  CreateFullScreen();
  for (const KeyCase& c : closing) {
    SendMessageW(Window(), c.message, c.key, 0);
    EXPECT_TRUE(Closed()) << c.key;
  }
  Form1->CloseOnInput = false;
  for (const KeyCase& c : closing) {
    SendMessageW(Window(), c.message, c.key, 0);
    EXPECT_FALSE(Closed()) << c.key;
  }
  // The message loop offers each message to the form's navigation first.
  MSG tab{Window(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(Application().PreTranslateMessage(tab));
  MSG letter{Window(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(Application().PreTranslateMessage(letter));
}

TEST_F(SaverWindow, ATickSetsTheIntervalDrawsAndPaintsTheFrame) {
  CreatePreview();
  Form1->Show();
  ValidateRect(Window(), nullptr);
  Form1->Timer1Timer();
  EXPECT_EQ(Form1->Timer1.Interval(), 200u);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(Window(), &update, FALSE));

  // What the window paints is the frame picture, pixel for pixel.
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = HostClientWidth;
  format.bmiHeader.biHeight = -HostClientHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP target = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, target);
  SendMessageW(Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const PixelView picture = Form1->Image1.Pixels();
  const auto* painted = static_cast<const uint32_t*>(bits);
  int differing = 0;
  int sprite = 0;
  for (int y = 0; y < HostClientHeight; ++y) {
    for (int x = 0; x < HostClientWidth; ++x) {
      const uint32_t pixel = painted[y * HostClientWidth + x] & 0xFFFFFF;
      if (pixel != (picture.At(x, y) & 0xFFFFFF)) ++differing;
      if (pixel != (picture.At(0, 0) & 0xFFFFFF)) ++sprite;
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(sprite, 0);  // the UFOs are in it

  FrameInterval = -1;
  Form1->Timer1Timer();
  EXPECT_EQ(Form1->Timer1.Interval(), 4294967295u);
  FrameInterval = 200;
}

// A copy of the frame picture, to see whether a tick drew.
std::vector<uint32_t> Snapshot(const PixelView& picture) {
  std::vector<uint32_t> copy;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) copy.push_back(picture.At(x, y));
  return copy;
}

// What the system tells the window of the display: the power settings that report it (the
// console display state from Windows 8 on, the monitor's power before), the monitor-power
// command, and a resume.
constexpr GUID ConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID MonitorPowerOn = {
    0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

void ReportPowerSetting(HWND window, const GUID& setting, DWORD state) {
  struct {
    POWERBROADCAST_SETTING setting;
    DWORD value;
  } message{};
  message.setting.PowerSetting = setting;
  message.setting.DataLength = sizeof(DWORD);
  memcpy(message.setting.Data, &state, sizeof state);
  EXPECT_TRUE(SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                           reinterpret_cast<LPARAM>(&message.setting)));
}

// One report to the window, and whether the tick after it draws.
struct DisplayStep {
  const char* name;
  std::function<void(HWND)> report;
  bool drawing;
};

const DisplayStep MonitorPowerOffCommand{
    "monitor power off", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MONITORPOWER, 2); }, false};
const DisplayStep MonitorPowerOnCommand{
    "monitor power on", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MONITORPOWER, -1); }, true};

DisplayStep MonitorLowPowerCommand(bool drawing) {
  return {"monitor low power", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MONITORPOWER, 1); },
          drawing};
}
DisplayStep DisplayState(const char* name, DWORD state, bool drawing) {
  return {name, [state](HWND w) { ReportPowerSetting(w, ConsoleDisplayState, state); }, drawing};
}
DisplayStep MonitorPower(const char* name, DWORD state, bool drawing) {
  return {name, [state](HWND w) { ReportPowerSetting(w, MonitorPowerOn, state); }, drawing};
}
DisplayStep Resume(const char* name, WPARAM event, bool drawing = true) {
  return {name, [event](HWND w) { EXPECT_TRUE(SendMessageW(w, WM_POWERBROADCAST, event, 0)); },
          drawing};
}

// Runs the steps on the window and checks each tick after them.
void ExpectTicks(HWND window, const std::vector<DisplayStep>& steps) {
  const PixelView picture = Form1->Image1.Pixels();
  for (const DisplayStep& step : steps) {
    step.report(window);
    ValidateRect(window, nullptr);
    const std::vector<uint32_t> before = Snapshot(picture);
    Form1->Timer1Timer();
    RECT update{};
    EXPECT_EQ(Snapshot(picture) != before, step.drawing) << step.name;
    EXPECT_EQ(GetUpdateRect(window, &update, FALSE) != 0, step.drawing) << step.name;
    // The period is kept either way.
    EXPECT_EQ(Form1->Timer1.Interval(), 200u) << step.name;
  }
}

TEST_F(SaverWindow, WhileTheDisplaySleepsNoFrameIsComposedOrPresented) {
  CreatePreview();
  Form1->Show();
  ExpectTicks(Window(), {
                            MonitorPowerOffCommand,
                            MonitorPowerOnCommand,
                            DisplayState("display state off", 0, false),
                            DisplayState("display state dimmed", 2, true),
                            DisplayState("display state off again", 0, false),
                            DisplayState("display state on", 1, true),
                        });
}

struct SleepCase {
  const char* name;
  std::vector<DisplayStep> steps;
};
void PrintTo(const SleepCase& c, std::ostream* out) {
  *out << c.name;
}

class DisplaySleep : public SaverWindow, public ::testing::WithParamInterface<SleepCase> {};

// No report leaves the frames stopped for good: without the system's display reports only
// "on" or a resume ends the sleep; with them, their word holds, and a command to switch off
// that the system does not carry out stops nothing.
TEST_P(DisplaySleep, SomethingAlwaysBringsTheFramesBack) {
  CreatePreview();
  Form1->Show();
  ExpectTicks(Window(), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DisplaySleep,
    ::testing::Values(
        SleepCase{"OnlyOnEndsTheCommandsSleep",
                  {MonitorPowerOffCommand, MonitorLowPowerCommand(false), MonitorPowerOnCommand,
                   MonitorLowPowerCommand(true)}},
        SleepCase{"AResumeEndsIt",
                  {MonitorPowerOffCommand, Resume("automatic resume", PBT_APMRESUMEAUTOMATIC),
                   MonitorPowerOffCommand, Resume("resume by the user", PBT_APMRESUMESUSPEND)}},
        // A resume the system makes by itself may leave the display off; the reports say when
        // it is on.
        SleepCase{"AReportedSleepEndsWithTheReportNotWithAResume",
                  {DisplayState("display state off", 0, false),
                   Resume("automatic resume", PBT_APMRESUMEAUTOMATIC, false),
                   Resume("resume by the user", PBT_APMRESUMESUSPEND, false),
                   DisplayState("display state on", 1, true)}},
        SleepCase{"TheMonitorPowerReportOfWindows7",
                  {MonitorPower("monitor power off", 0, false),
                   MonitorPower("monitor power on", 1, true)}},
        SleepCase{"OnceTheSystemReportsTheDisplayItsReportsTell",
                  {DisplayState("display state on", 1, true),
                   {"monitor power off, not carried out", MonitorPowerOffCommand.report, true},
                   DisplayState("display state off", 0, false),
                   {"monitor power on, not yet carried out", MonitorPowerOnCommand.report, false},
                   DisplayState("display state on again", 1, true)}},
        SleepCase{
            "OtherPowerSettingsSayNothing",
            {MonitorPowerOffCommand,
             {"another setting reports 1",
              [](HWND w) {
                ReportPowerSetting(
                    w,
                    {0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}},
                    1);
              },
              false},
             MonitorPowerOnCommand}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverWindow, APreviewWhoseChildCannotBeCreatedIsNoFormAndShowsNoBox) {
  Application().SetTitle(L"Saver");
  // A host that no longer exists: the child window cannot be created.
  PreviewParent = CreateHost();
  DestroyWindow(PreviewParent);
  {
    // A box would hold the call until the watcher answers it.
    const testing_support::MessageBoxWatcher watcher(nullptr);
    EXPECT_THROW(Application().CreateForm(Form1), PreviewWindowFailure);
    EXPECT_FALSE(watcher.seen) << "a box came up";
  }
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Application().MainForm(), nullptr);
  EXPECT_EQ(FrameTemplate, nullptr);
}

// The host goes while the saver window is being made: inside the creation of its window, or
// once the window exists and FormCreate still runs (the window goes with the host before the
// form is made). The form is no form, there is no box, and nothing is left to wait for.
class HostGoesWhileMade : public SaverWindow, public testing::WithParamInterface<Seam> {};

TEST_P(HostGoesWhileMade, APreviewIsNoFormAndShowsNoBox) {
  static Seam moment;
  moment = GetParam();
  host_ = CreateHost();
  PreviewParent = host_;
  SeamHook = [](Seam seam) {
    if (seam == moment && IsWindow(PreviewParent)) DestroyWindow(PreviewParent);
  };
  {
    const testing_support::MessageBoxWatcher watcher(nullptr);
    EXPECT_THROW(Application().CreateForm(Form1), PreviewWindowFailure);
    EXPECT_FALSE(watcher.seen) << "a box came up";
  }
  SeamHook = nullptr;
  EXPECT_FALSE(IsWindow(host_));
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Application().MainForm(), nullptr);
  EXPECT_EQ(FrameTemplate, nullptr);
}

INSTANTIATE_TEST_SUITE_P(SaverWindow, HostGoesWhileMade,
                         testing::Values(Seam::WhileTheWindowIsMade, Seam::AfterTheWindowIsMade),
                         [](const auto& info) {
                           return info.param == Seam::WhileTheWindowIsMade ? "WhileItsWindowIsMade"
                                                                           : "AfterItsWindowIsMade";
                         });

TEST_F(SaverWindow, APreviewWhoseHostIsDestroyedEndsTheProgram) {
  CreatePreview();
  Form1->Show();
  EXPECT_FALSE(Closed());
  DestroyWindow(host_);
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(Form1->HandleAllocated());
  Form1->Timer1Timer();  // a tick still in the queue draws into the picture and nothing else
  // Gone before the message loop showed it: nothing is made again, and no box comes.
  const testing_support::MessageBoxWatcher watcher(nullptr);
  Form1->Show();
  EXPECT_FALSE(watcher.seen) << "a box came up";
  EXPECT_FALSE(Form1->HandleAllocated());
}

TEST_F(SaverWindow, DestructionReleasesTheTemplateAndShowsTheApplicationWindowOutsidePreview) {
  CreateFullScreen();
  ShowWindow(Application().Handle(), SW_HIDE);
  EXPECT_NE(FrameTemplate, nullptr);
  delete Form1;
  Form1 = nullptr;
  EXPECT_EQ(FrameTemplate, nullptr);
  EXPECT_TRUE(IsWindowVisible(Application().Handle()));
  ShowWindow(Application().Handle(), SW_HIDE);

  CreatePreview();
  delete Form1;
  Form1 = nullptr;
  EXPECT_FALSE(IsWindowVisible(Application().Handle()));
}

}  // namespace
}  // namespace mirukiwa
