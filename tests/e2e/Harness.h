// The end-to-end harness: plays the system's screen-saver host and a user for the real
// Mirukiwa.scr. A SaverRun copies the program into a fresh folder of its own (so its settings
// file is its own), starts it with a command line, finds its windows by process, sends it real
// input and looks at its pixels. Every wait is bounded and pumps this thread's messages: a
// preview host window of this process must answer the messages its foreign child sends it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using Milliseconds = std::chrono::milliseconds;

// --- Waiting ---------------------------------------------------------------------------------

// Handles this thread's messages for the given time.
void Pump(Milliseconds duration);
// Pumps until `done` answers true or the timeout passes; returns the last answer.
bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout);

// --- Windows ---------------------------------------------------------------------------------

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);  // WM_GETTEXT, with a timeout
RECT ScreenRectOf(HWND window);
SIZE ClientSizeOf(HWND window);
SIZE ScreenSize();
DWORD ProcessOf(HWND window);
// Top-level windows of a process, including hidden ones, in z-order.
std::vector<HWND> TopLevelWindowsOf(DWORD pid);
// Every window below `parent`, depth first.
std::vector<HWND> DescendantsOf(HWND parent);
// Windows that the system itself gives a GUI thread (the input method's), never the program's.
bool IsSystemWindow(HWND window);
// Ids of the running processes whose executable's name ends with `suffix` (any case).
std::set<DWORD> ProcessesNamedLike(std::wstring_view suffix);
// Whether the window answers a message within the timeout (it is not hung).
bool Responds(HWND window, Milliseconds timeout = Milliseconds(2000));

// What a message box shows.
struct MessageBoxView {
  HWND box = nullptr;
  std::wstring caption;
  std::wstring text;
  std::vector<std::wstring> buttons;
  bool icon = false;  // a visible icon beside the text
  HWND owner = nullptr;
};
bool IsMessageBox(HWND window);
MessageBoxView ReadMessageBox(HWND box);

// --- Input (real input through the system, to the foreground window) --------------------------

bool BringToFront(HWND window);
void KeyDown(WORD virtualKey);
void KeyUp(WORD virtualKey);
void PressKey(WORD virtualKey);
// Types digits, letters and a few punctuation marks as key presses.
void TypeText(std::wstring_view text);
void MoveMouseTo(POINT point);
void Click(POINT point);
POINT CentreOf(HWND window);

// --- Pixels ----------------------------------------------------------------------------------

// A capture of part of the screen, 0x00RRGGBB pixels, row by row.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  friend bool operator==(const Frame&, const Frame&) = default;
};
Frame CaptureScreen(const RECT& area);
// What the window shows on the screen.
Frame CaptureWindow(HWND window);
// The most frequent colour of the frame, the background of a saver frame.
uint32_t DominantColour(const Frame& frame);
// A background the colour counters can reach from black: red and green in steps of 8, blue in
// steps of 4.
bool IsReachableBackground(uint32_t colour);
// Pixels of the sprite colours that no background can take (a channel at 0xFF).
size_t CountSpriteColourPixels(const Frame& frame);

// A craft of the sprite sheet found whole in a frame.
struct CraftSeen {
  int cell = 0;
  int x = 0;
  int y = 0;
};
std::vector<CraftSeen> FindCraft(const Frame& frame);

// Frames of a window taken one after another for a while, with the moment each was taken.
struct FrameSeries {
  std::vector<Frame> frames;            // only the ones that differ from the frame before
  std::vector<Milliseconds> changedAt;  // when each of them was first seen, from the start
  size_t captures = 0;
};
FrameSeries WatchWindow(HWND window, Milliseconds duration);
// The median time between two frames of a series, or nothing with fewer than three frames.
std::optional<double> MedianFramePeriod(const FrameSeries& series);

// --- The program under test ------------------------------------------------------------------

// The Mirukiwa.scr being tested, as the build passes it (MIRUKIWA_SCR).
std::wstring ProgramUnderTest();
// A file of this build that the build names in the environment variable, as a path of this
// system; empty when the variable is not set.
std::wstring BuildFile(const wchar_t* variable);

// A folder of its own under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// Memory and handle figures of a process as this system gives them.
struct ProcessFigures {
  size_t privateBytes = 0;   // committed private memory
  size_t workingSet = 0;     // resident memory
  unsigned handleTable = 0;  // the system's handle figure for the process
  unsigned threads = 0;
  long gdiObjects = -1;  // GDI objects, where the system's handle table can be read
  unsigned windows = 0;  // top-level windows of the process
  long unixFiles = -1;   // open file descriptors of the host process, where visible
};

class SaverRun {
 public:
  // Copies the program under test (or `source`) into a fresh folder as `fileName`.
  explicit SaverRun(std::wstring_view fileName = L"Mirukiwa.scr",
                    const std::wstring& source = ProgramUnderTest());
  ~SaverRun();
  SaverRun(const SaverRun&) = delete;
  SaverRun& operator=(const SaverRun&) = delete;

  const std::wstring& Folder() const { return folder_.Path(); }
  const std::wstring& ExePath() const { return exe_; }
  // The settings file beside the copy: its name with the extension replaced by .ini.
  std::wstring SettingsPath() const;
  void WriteSettings(std::string_view bytes) const;
  // The file's bytes, or nothing when there is no file.
  std::optional<std::string> ReadSettings() const;

  // Starts the copy with `"<exe path>" arguments`.
  bool Start(std::wstring_view arguments);
  // The same, without reporting a refusal as a test failure: false, with the system's error
  // code as the last error, and the run can be started again.
  bool TryStart(std::wstring_view arguments);
  // Starts the copy with exactly this command line (word 0 included, or not).
  bool StartWithCommandLine(std::wstring commandLine);
  // Starts the copy through another path of it (its short form, say), as `"<path>" arguments`.
  bool StartThrough(const std::wstring& path, std::wstring_view arguments);

  DWORD Pid() const { return process_.dwProcessId; }
  HANDLE Process() const { return process_.hProcess; }
  bool Running() const;
  // The exit code once the process has ended within the timeout.
  std::optional<DWORD> WaitForExit(Milliseconds timeout);
  void Terminate();

  // The process's own top-level windows (system windows left out), hidden ones included.
  std::vector<HWND> Windows() const;
  std::vector<HWND> VisibleWindows() const;
  HWND WaitForWindow(const std::function<bool(HWND)>& match, Milliseconds timeout) const;
  // A visible top-level window of the process that covers the whole screen.
  HWND WaitForFullScreenWindow(Milliseconds timeout = Milliseconds(8000)) const;
  HWND WaitForMessageBox(Milliseconds timeout = Milliseconds(8000)) const;
  HWND WaitForWindowWithCaption(std::wstring_view caption,
                                Milliseconds timeout = Milliseconds(8000)) const;

  // The visible windows of the process that the system's z-order puts below another visible
  // window over part of them, or that WindowFromPoint does not find at their centre. The X
  // server shows a newly mapped window on top whatever that order says, so only the order
  // itself tells.
  std::vector<HWND> WindowsBelowAnother() const;

  ProcessFigures Figures() const;

 private:
  bool StartProcess(const std::wstring& path, std::wstring commandLine, bool reportRefusal = true);

  TempFolder folder_;
  TempFolder workingFolder_;  // the process starts here, away from its own folder
  std::wstring exe_;
  HANDLE job_ = nullptr;
  PROCESS_INFORMATION process_{};
};

// A window of this process standing in for the system's preview monitor: a framed top-level
// window whose client area the preview fills. Made, it handles its messages for `settle`.
class PreviewHost {
 public:
  explicit PreviewHost(RECT placement = {200, 150, 520, 400},
                       Milliseconds settle = Milliseconds(50));
  ~PreviewHost();
  PreviewHost(const PreviewHost&) = delete;
  PreviewHost& operator=(const PreviewHost&) = delete;
  HWND Handle() const { return window_; }
  // The handle as the screen-saver host writes it on the command line: in decimal.
  std::wstring Decimal() const;
  std::wstring Hexadecimal() const;  // 0x...
  void Destroy();
  // The host's client area on the screen.
  RECT ClientOnScreen() const;
  // A window of the run's process directly inside the host, once it shows.
  HWND WaitForChildOf(const SaverRun& run, Milliseconds timeout = Milliseconds(8000)) const;

 private:
  HWND window_ = nullptr;
};

// Whether this system shows on the screen what a child window of another process draws into
// its host. Wine does not (the child's drawing never reaches the host's surface); Windows does.
// Found out once with a child of this test program's own that paints ProbeColour.
inline constexpr uint32_t ProbeColour = 0xFF00FF;
bool ForeignChildWindowsShow();

// The settings dialog and its controls, found by what a user reads on them.
inline constexpr wchar_t DialogCaption[] = L"UFOの数と表示速度の設定";
inline constexpr wchar_t SetButtonText[] = L"設　定";
inline constexpr wchar_t CancelButtonText[] = L"キャンセル";
struct SettingsDialog {
  HWND window = nullptr;
  HWND count = nullptr;  // the edit field of the UFO count
  HWND speed = nullptr;  // the edit field of the drawing speed
  HWND set = nullptr;
  HWND cancel = nullptr;
  bool Complete() const { return window && count && speed && set && cancel; }
};
SettingsDialog WaitForSettingsDialog(const SaverRun& run,
                                     Milliseconds timeout = Milliseconds(8000));
// The window that has the keyboard focus in the thread of `window`.
HWND FocusOf(HWND window);

// The visible windows of a process other than the given ones, for "nothing else created".
std::vector<HWND> OtherVisibleWindows(const SaverRun& run, const std::vector<HWND>& expected);

// Waits up to `timeout` for the run to end, watching all the while: each window that
// `offending` names meanwhile is a failure, reported as `what`; the run must then have ended
// with `expectedCode`.
void ExpectEndWithout(SaverRun& run, const std::function<std::vector<HWND>()>& offending,
                      const char* what, DWORD expectedCode, Milliseconds timeout);

// Whether the settings file holds exactly these bytes (nothing: there is no file), with a short
// account of the difference.
testing::AssertionResult SettingsFileIs(const SaverRun& run,
                                        const std::optional<std::string>& expected);

// UTF-8 for messages of failed checks.
std::string Narrow(std::wstring_view text);

}  // namespace e2e
