// The end-to-end harness: processes, windows, input and pixels, all through the system's own
// interfaces, as the screen-saver host and a user meet the program.
#include "Harness.h"

#include <gtest/gtest.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>

#include "SpriteSheet.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Wine hands a process's Unix-side figures through its /proc, under the drive that maps the
// root of the host file system.
constexpr wchar_t HostProc[] = L"Z:\\proc\\";

// Works depth first, since RemoveDirectoryW takes only an empty folder: the contents go first,
// then the folder itself. A path that does not exist returns at once.
void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A read-only file cannot be deleted, and the read-only test leaves one behind, so the
  // attributes are cleared before the delete. The copy in attributes still tells a file from a
  // folder.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Without this check the recursion would enter the folder itself again through "." and climb
      // into its parent through "..".
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

// A file that cannot be opened gives nullopt while an empty one gives an empty string, so callers
// can tell the two apart. It reads until a read brings nothing instead of asking for the size,
// which also suits files under /proc that report a size of 0.
std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// One opaque pixel of a cell: its offset from the cell's top left corner and its colour as
// 0xRRGGBB, the same form the captured frames use.
struct SpritePixel {
  int dx;
  int dy;
  uint32_t colour;
};

// Each craft cell as its opaque pixels, with the first pixel of a colour that no background
// can take as the anchor to look for.
struct CraftTemplate {
  int cell;
  std::vector<SpritePixel> pixels;
  SpritePixel anchor;
};

// IsReachableBackground accepts multiples of 8 for red and green and of 4 for blue. 255 is
// neither, so a pixel that passes here cannot belong to such a background: 0x00FF40 passes by its
// green, 0xF8F8FC does not.
bool HasFullChannel(uint32_t colour) {
  return (colour & 0xFF0000) == 0xFF0000 || (colour & 0xFF00) == 0xFF00 || (colour & 0xFF) == 0xFF;
}

// Built from the sprite sheet on the first call and kept for the rest of the process, because
// FindCraft asks for it with each frame it searches.
const std::vector<CraftTemplate>& CraftTemplates() {
  static const std::vector<CraftTemplate> templates = [] {
    const mirukiwa::SpriteSheet& sheet = mirukiwa::TheSpriteSheet();
    std::vector<CraftTemplate> all;
    for (int cell = 10; cell < mirukiwa::CellCount; ++cell) {
      CraftTemplate craft{cell, {}, {}};
      bool anchored = false;
      for (int y = 0; y < mirukiwa::CellSize; ++y) {
        for (int x = 0; x < mirukiwa::CellSize; ++x) {
          // The cells lie side by side in one strip, so a row of the strip crosses them all. With
          // cells 32 pixels wide, x = 3, y = 2 of cell 11 is at 2 * StripWidth + 11 * 32 + 3, that
          // is 2 * StripWidth + 355.
          const size_t at = static_cast<size_t>(y) * mirukiwa::StripWidth +
                            static_cast<size_t>(cell) * mirukiwa::CellSize + x;
          // Only a black mask pixel is opaque. Where the mask has another colour the background
          // shows through, so that pixel cannot be compared with a capture.
          if ((sheet.mask[at] & 0xFFFFFF) != 0) continue;
          const SpritePixel pixel{x, y, sheet.sprite[at] & 0xFFFFFF};
          craft.pixels.push_back(pixel);
          if (!anchored && HasFullChannel(pixel.colour)) {
            craft.anchor = pixel;
            anchored = true;
          }
        }
      }
      // A cell without a full-channel pixel gives FindCraft nothing to start from and is left out.
      if (anchored) all.push_back(std::move(craft));
    }
    return all;
  }();
  return templates;
}

struct EnumState {
  DWORD pid;
  std::vector<HWND>* found;
};

// The param points to an EnumState on the caller's stack, which is valid because EnumWindows makes
// its calls before it returns. Returning TRUE keeps the enumeration going; FALSE would stop it at
// this window.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<EnumState*>(param);
  if (ProcessOf(window) == state->pid) state->found->push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// Fills in the scan code next to the virtual key, as a real keyboard would, so that a program
// reading either one sees the same key.
INPUT KeyInput(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RMENU:
    // These keys share their scan codes with the numeric pad or the left-hand Alt and Ctrl. The
    // extended flag is what tells them apart, for instance VK_LEFT from 4 on the pad.
    case VK_RCONTROL: input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY; break;
    default: break;
  }
  if (up) input.ki.dwFlags |= KEYEVENTF_KEYUP;
  return input;
}

// The wait pumps messages instead of sleeping, so a window of this thread, such as a PreviewHost,
// also handles input that reaches it.
void Send(INPUT input) {
  SendInput(1, &input, sizeof input);
  // The system hands input on asynchronously; give it to the foreground thread before the next.
  Pump(Milliseconds(15));
}

// The GDI handle table that the system maps into a process and names in its process
// environment block, one entry per handle. Wine keeps the Windows layout of the entries and
// fills the pointer in 64-bit processes (not in 32-bit ones); GetGuiResources answers 0.
struct GdiHandleEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;  // bit 7: a stock object
  uint8_t type;     // 0: a free entry
  uint8_t flags;
  uint64_t userPointer;
};
// 8 + 4 + 2 + 1 + 1 + 8 bytes. The table is copied raw out of the other process, so padding or a
// changed field would shift each entry after the first.
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr size_t GdiHandleCount = 0x10000;
// Chosen by the pointer size of this test program, as is the size of the pointer read from there.
// The figures therefore hold for a process of the same bitness.
constexpr size_t PebGdiTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;

// Goes from the process's environment block to the table's address, copies the whole table (65536
// entries of 24 bytes) and counts the used entries. A step that fails, or a null table pointer,
// gives -1, so that "not known" differs from a count of 0.
long CountGdiObjects(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  // The call returns an NTSTATUS, where 0 is success, so a nonzero value takes the failure branch.
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length)) {
    return -1;
  }
  void* table = nullptr;
  SIZE_T read = 0;
  const char* field = reinterpret_cast<const char*>(basic.PebBaseAddress) + PebGdiTableOffset;
  if (!ReadProcessMemory(process, field, &table, sizeof table, &read) || !table) return -1;
  std::vector<GdiHandleEntry> entries(GdiHandleCount);
  if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(GdiHandleEntry),
                         &read)) {
    return -1;
  }
  return static_cast<long>(std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
    // Stock objects belong to the system and are not created by the program, so they would only
    // blur a comparison of counts.
    return entry.type != 0 && !(entry.unique & 0x80);
  }));
}

}  // namespace

// --- Waiting ---------------------------------------------------------------------------------

void Pump(Milliseconds duration) {
  const auto end = Clock::now() + duration;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const auto left = std::chrono::duration_cast<Milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    // Sleeps for at most 10 ms, or until a message arrives. MWMO_INPUTAVAILABLE makes it also
    // return for input that was seen earlier but is still queued; without it such input would wait
    // for the slice to end.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<long long>(left, 10)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// The condition is tested before the first wait, so a timeout of 0 still gives one real test.
// Waiting through Pump keeps this thread's windows answering, which matters when the saver sends
// messages to a parent window here.
bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    // One last look after the deadline, so that a change during the final pump still counts.
    if (Clock::now() >= end) return done();
    Pump(Milliseconds(10));
  }
}

// --- Windows ---------------------------------------------------------------------------------

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// Asks the window by message, because GetWindowTextW does not fetch the text of a control in
// another process. Each of the two messages waits at most 2 seconds, and a window that hangs or is
// gone gives an empty string.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
    return {};
  }
  // One place more than the length, for the terminator that WM_GETTEXT writes: "Speed" has length
  // 5 and needs 6.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 2000, &copied)) {
    return {};
  }
  // Cuts off the terminator. The text may change between the two messages and the announced length
  // may exceed the real one, so the smaller figure counts.
  text.resize(std::min<size_t>(copied, length));
  return text;
}

RECT ScreenRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

SIZE ClientSizeOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

SIZE ScreenSize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// A window that no longer exists gives 0, which is not the id of a program started here.
DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
  std::vector<HWND> found;
  EnumState state{pid, &found};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&state));
  return found;
}

// EnumChildWindows goes down through grandchildren too, so a caller that wants direct children has
// to check the parent, as PreviewHost::WaitForChildOf does.
std::vector<HWND> DescendantsOf(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The input method creates these windows by itself in a process that has a user interface. Without
// this filter they would count as windows of the saver.
bool IsSystemWindow(HWND window) {
  const std::wstring name = ClassOf(window);
  return name == L"IME" || name == L"MSCTFIME UI";
}

// Compares the end of the executable's name without regard to case, so ".scr" also finds
// "SAVER.SCR". If the snapshot fails the set is empty, the same as when nothing matches.
std::set<DWORD> ProcessesNamedLike(std::wstring_view suffix) {
  std::set<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    const std::wstring_view name = entry.szExeFile;
    // The length is tested first; with a shorter name the subtraction below would point before its
    // start.
    if (name.size() >= suffix.size() &&
        _wcsnicmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0) {
      found.insert(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return found;
}

// WM_NULL has no effect, but it is answered only when the window's thread gets to its messages, so
// a reply in time shows that the thread is not stuck.
bool Responds(HWND window, Milliseconds timeout) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(timeout.count()), &result) != 0;
}

// #32770 is the class the system gives its dialogs, message boxes among them, so another standard
// dialog would match as well.
bool IsMessageBox(HWND window) {
  return ClassOf(window) == L"#32770";
}

// Reads the box from its child controls: visible buttons give the choices in enumeration order,
// static controls give the icon or the text. Hidden children are passed over because a user would
// not see them.
MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.box = box;
  view.caption = TextOf(box);
  view.owner = GetWindow(box, GW_OWNER);
  for (HWND child : DescendantsOf(box)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      view.buttons.push_back(TextOf(child));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
      // The kind of a static control is a number in the low style bits and not a single flag, so
      // it is masked out and compared whole.
      if ((style & SS_TYPEMASK) == SS_ICON) {
        // The system keeps the icon's place in a box without an icon, empty.
        DWORD_PTR icon = 0;
        SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        if (icon) view.icon = true;
      } else {
        const std::wstring text = TextOf(child);
        if (!text.empty()) view.text += text;
      }
    }
  }
  return view;
}

// --- Input -----------------------------------------------------------------------------------

bool BringToFront(HWND window) {
  return WaitUntil(
      [&] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return GetForegroundWindow() == window;
      },
      Milliseconds(3000));
}

void KeyDown(WORD virtualKey) {
  Send(KeyInput(virtualKey, false));
}
void KeyUp(WORD virtualKey) {
  Send(KeyInput(virtualKey, true));
}

void PressKey(WORD virtualKey) {
  KeyDown(virtualKey);
  KeyUp(virtualKey);
}

// Types through the keys of the current layout where it has them, so the program gets ordinary key
// presses.
void TypeText(std::wstring_view text) {
  for (wchar_t ch : text) {
    const SHORT scan = VkKeyScanW(ch);
    // The layout has no key for this character, so the UTF-16 unit itself is sent, down and then
    // up, without a virtual key.
    if (scan == -1) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = ch;
      input.ki.dwFlags = KEYEVENTF_UNICODE;
      Send(input);
      input.ki.dwFlags |= KEYEVENTF_KEYUP;
      Send(input);
      continue;
    }
    // The low byte is the key and bit 0 of the high byte asks for Shift. On a US layout 'A' gives
    // 0x0141: key 0x41 with Shift held around the press.
    const WORD key = LOBYTE(scan);
    const bool shift = (HIBYTE(scan) & 1) != 0;
    if (shift) KeyDown(VK_SHIFT);
    PressKey(key);
    if (shift) KeyUp(VK_SHIFT);
  }
}

// With a width of 1920, x = 401 becomes (401 * 65536 + 1919) / 1920 = 13688, and 13688 * 1920 /
// 65536 gives 401 again. Rounded down it would be 13687, which lands on pixel 400, and the
// full-screen test depends on moves of a single pixel. The products are taken in 64 bits because
// 65536 times a coordinate of 32768 no longer fits in 31.
void MoveMouseTo(POINT point) {
  const SIZE screen = ScreenSize();
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Normalised coordinates, rounded up so that they map back onto exactly this pixel.
  input.mi.dx =
      static_cast<LONG>((static_cast<int64_t>(point.x) * 65536 + screen.cx - 1) / screen.cx);
  input.mi.dy =
      static_cast<LONG>((static_cast<int64_t>(point.y) * 65536 + screen.cy - 1) / screen.cy);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Send(input);
}

// A button event acts where the pointer is, so the move has to come first. Clicking where the
// pointer already rests adds no change of position.
void Click(POINT point) {
  MoveMouseTo(point);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  Send(input);
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  Send(input);
}

POINT CentreOf(HWND window) {
  const RECT rect = ScreenRectOf(window);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// --- Pixels ----------------------------------------------------------------------------------

Frame CaptureScreen(const RECT& area) {
  Frame frame;
  // A reversed or empty rectangle is cut to 0 and returns without pixels, since no bitmap can be
  // made in that size.
  frame.width = std::max<int>(0, area.right - area.left);
  frame.height = std::max<int>(0, area.bottom - area.top);
  if (frame.width == 0 || frame.height == 0) return frame;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = frame.width;
  info.bmiHeader.biHeight = -frame.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, frame.width, frame.height, screen, area.left, area.top,
           SRCCOPY | CAPTUREBLT);
    // GDI may hold drawing calls back in a batch. The flush makes sure the copy has reached the
    // bitmap before its memory is read directly.
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the picture is one unbroken run of width * height
    // values.
    frame.pixels.assign(source, source + static_cast<size_t>(frame.width) * frame.height);
    // The top byte carries no colour and its content is not defined. Cleared, it cannot make two
    // equal pictures compare as different.
    for (uint32_t& pixel : frame.pixels) pixel &= 0xFFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return frame;
}

Frame CaptureWindow(HWND window) {
  return CaptureScreen(ScreenRectOf(window));
}

// Counts each seventh pixel, which is enough to find a background that fills much of the picture
// and saves time on a full screen. A frame without pixels gives 0, the same value as black.
uint32_t DominantColour(const Frame& frame) {
  std::unordered_map<uint32_t, size_t> counts;
  for (size_t i = 0; i < frame.pixels.size(); i += 7) ++counts[frame.pixels[i]];
  uint32_t best = 0;
  size_t most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      best = colour;
    }
  }
  return best;
}

// 0x10203C passes (16, 32 and 60), 0x10203E does not, because its blue of 62 is no multiple of 4.
bool IsReachableBackground(uint32_t colour) {
  const uint32_t red = (colour >> 16) & 0xFF;
  const uint32_t green = (colour >> 8) & 0xFF;
  const uint32_t blue = colour & 0xFF;
  return red % 8 == 0 && green % 8 == 0 && blue % 4 == 0;
}

size_t CountSpriteColourPixels(const Frame& frame) {
  return static_cast<size_t>(
      std::count_if(frame.pixels.begin(), frame.pixels.end(), HasFullChannel));
}

// Looks for the anchor pixel of each craft and then compares the craft's other opaque pixels
// around it. A craft that is partly off the frame or covered by another one is not reported, so
// one frame gives a lower bound; tests that want the full set gather cells over many frames.
std::vector<CraftSeen> FindCraft(const Frame& frame) {
  std::vector<CraftSeen> seen;
  const auto& templates = CraftTemplates();
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t pixel = frame.At(x, y);
      if (!HasFullChannel(pixel)) continue;
      for (const CraftTemplate& craft : templates) {
        if (craft.anchor.colour != pixel) continue;
        // The anchor's offset leads back to the corner: an anchor at (5, 3) in the cell, met at
        // (105, 53), puts the cell at (100, 50).
        const int left = x - craft.anchor.dx;
        const int top = y - craft.anchor.dy;
        // The comparison below reads up to 31 pixels right of and below the corner, so a cell that
        // does not fit in the frame is dropped before it is read.
        if (left < 0 || top < 0 || left + 32 > frame.width || top + 32 > frame.height) continue;
        const bool whole = std::all_of(craft.pixels.begin(), craft.pixels.end(), [&](auto& p) {
          return frame.At(left + p.dx, top + p.dy) == p.colour;
        });
        if (whole) seen.push_back({craft.cell, left, top});
      }
    }
  }
  return seen;
}

// Keeps a frame only when it differs from the one before, with the time of the change at the same
// index in changedAt. The first capture is kept in any case, so a still picture gives one frame.
// The number of captures shows how closely the window was watched.
FrameSeries WatchWindow(HWND window, Milliseconds duration) {
  FrameSeries series;
  const auto start = Clock::now();
  while (Clock::now() - start < duration) {
    Frame frame = CaptureWindow(window);
    ++series.captures;
    if (series.frames.empty() || !(frame == series.frames.back())) {
      series.changedAt.push_back(std::chrono::duration_cast<Milliseconds>(Clock::now() - start));
      series.frames.push_back(std::move(frame));
    }
    Pump(Milliseconds(1));
  }
  return series;
}

// Changes at 5, 120, 320 and 530 ms give periods of 200 and 210. The 115 ms between the first two
// is left out, as the first frame was already up for an unknown time. Fewer than three changes
// leave no full period and give nullopt.
std::optional<double> MedianFramePeriod(const FrameSeries& series) {
  // The first frame seen may be one already on the screen when watching began.
  if (series.changedAt.size() < 3) return std::nullopt;
  std::vector<double> periods;
  for (size_t i = 2; i < series.changedAt.size(); ++i) {
    periods.push_back(static_cast<double>((series.changedAt[i] - series.changedAt[i - 1]).count()));
  }
  std::sort(periods.begin(), periods.end());
  // The median stays put when one change is missed and a period looks twice as long, which would
  // pull an average up. With an even number of periods this takes the upper of the middle two.
  return periods[periods.size() / 2];
}

// --- The program under test ------------------------------------------------------------------

std::wstring ProgramUnderTest() {
  return BuildFile(L"MIRUKIWA_SCR");
}

// An unset or empty variable gives an empty path, which SaverRun reports as a test failure. A host
// path such as /build/a.scr becomes Z:\build\a.scr; a path that starts with a drive only has its
// slashes turned.
std::wstring BuildFile(const wchar_t* variable) {
  const wchar_t* given = _wgetenv(variable);
  if (!given || !*given) return {};
  std::wstring path = given;
  // The build names it by its host path; the host's root is drive Z: here.
  if (path.front() == L'/') path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// The process id keeps test programs running side by side apart, the counter keeps folders within
// one program apart. If a folder of that name is left from an earlier process, the loop takes the
// next number; another error is reported and ends it, as a new number would not help.
TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  for (;;) {
    path_ = std::wstring(base) + L"mirukiwa-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    if (CreateDirectoryW(path_.c_str(), nullptr)) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot create a temporary folder " << Narrow(path_);
      return;
    }
  }
}

TempFolder::~TempFolder() {
  RemoveTree(path_);
}

namespace {

// The host is a plain framed window, except that Alt and F10 do not put it into menu mode: the
// keys meant for the preview must not start a modal loop in this thread.
LRESULT CALLBACK PreviewHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The system uses the low four bits of the command itself, so they are masked off before the
  // comparison.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

PreviewHost::PreviewHost(RECT placement, Milliseconds settle) {
  // The class is registered once per process, since a second registration under the same name
  // would fail. Its atom then stands in for the class name in CreateWindowExW.
  static const ATOM windowClass = [] {
    WNDCLASSW host{};
    host.lpfnWndProc = PreviewHostProc;
    host.hInstance = GetModuleHandleW(nullptr);
    host.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    host.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    host.lpszClassName = L"MirukiwaE2EPreviewHost";
    return RegisterClassW(&host);
  }();
  window_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(windowClass)),
                            L"preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, placement.left,
                            placement.top, placement.right - placement.left,
                            placement.bottom - placement.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) ADD_FAILURE() << "cannot create the preview host: error " << GetLastError();
  Pump(settle);
}

PreviewHost::~PreviewHost() {
  Destroy();
}

std::wstring PreviewHost::Decimal() const {
  return std::to_wstring(reinterpret_cast<uintptr_t>(window_));
}

std::wstring PreviewHost::Hexadecimal() const {
  wchar_t text[32];
  swprintf(text, 32, L"0x%llX",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window_)));
  return text;
}

// May be called more than once: a test can destroy the host early and the destructor calls this
// again, where IsWindow stops a second DestroyWindow.
void PreviewHost::Destroy() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  Pump(Milliseconds(1));
}

RECT PreviewHost::ClientOnScreen() const {
  RECT client{};
  GetClientRect(window_, &client);
  // A RECT is laid out as two points, so both corners are moved from client to screen coordinates
  // in one call.
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// Also stops waiting when the program ends, because no window can come from it then; the result is
// null in that case and on timeout.
HWND PreviewHost::WaitForChildOf(const SaverRun& run, Milliseconds timeout) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND child : DescendantsOf(window_)) {
          if (ProcessOf(child) == run.Pid() && GetAncestor(child, GA_PARENT) == window_ &&
              IsWindowVisible(child)) {
            found = child;
            return true;
          }
        }
        return !run.Running();
      },
      timeout);
  return found;
}

// Starts this test program again with a switch that makes it paint a child window inside a host,
// then looks for ProbeColour in the middle of the host on the screen. The answer is kept, so the
// probe costs its time once per process.
bool ForeignChildWindowsShow() {
  static const bool shown = [] {
    PreviewHost host;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --e2e-paint-child=" + host.Decimal();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child)) {
      return false;
    }
    bool painted = false;
    WaitUntil(
        [&] {
          const Frame frame = CaptureScreen(host.ClientOnScreen());
          painted =
              !frame.pixels.empty() && frame.At(frame.width / 2, frame.height / 2) == ProbeColour;
          // A child that has ended will paint nothing more, so there is no point in waiting out
          // the 3 seconds.
          return painted || WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0;
        },
        Milliseconds(3000));
    // Destroying the host takes the child's window with it, which gives the child a chance to end
    // by itself within 2 seconds before it is killed.
    host.Destroy();
    if (WaitForSingleObject(child.hProcess, 2000) != WAIT_OBJECT_0)
      TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return painted;
  }();
  return shown;
}

// Each run gets its own copy of the program in a fresh folder. The settings path is derived from
// that copy, so runs cannot see each other's files. folder_ has to be declared before exe_, whose
// initialiser uses it.
SaverRun::SaverRun(std::wstring_view fileName, const std::wstring& source)
    : exe_(folder_.Path() + L"\\" + std::wstring(fileName)) {
  if (source.empty()) {
    ADD_FAILURE() << "the environment does not name the program under test";
  } else if (!CopyFileW(source.c_str(), exe_.c_str(), FALSE)) {
    ADD_FAILURE() << "cannot copy " << Narrow(source) << " to " << Narrow(exe_) << ": error "
                  << GetLastError();
  }
  // Whatever happens to this test program, the saver it started goes with it.
  job_ = CreateJobObjectW(nullptr, nullptr);
  if (job_) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // The job's last handle closes when this program ends, even by a crash, and the system then
    // kills the processes in the job. If the job cannot be created the run goes on without this
    // protection.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
}

// The program is stopped before the members are destroyed: a running executable cannot be deleted,
// and the folder's destructor removes it.
SaverRun::~SaverRun() {
  Terminate();
  if (process_.hThread) CloseHandle(process_.hThread);
  if (process_.hProcess) CloseHandle(process_.hProcess);
  if (job_) CloseHandle(job_);
}

std::wstring SaverRun::SettingsPath() const {
  const size_t slash = exe_.find_last_of(L'\\');
  const size_t point = exe_.find_last_of(L'.');
  // A point before the last backslash belongs to a folder name. C:\t\a.scr gives C:\t\a.ini, while
  // C:\t.x\a gives C:\t.x\a.ini and not C:\t.ini.
  if (point == std::wstring::npos || point < slash) return exe_ + L".ini";
  return exe_.substr(0, point) + L".ini";
}

// Replaces the file with exactly these bytes, without converting line ends or encoding, so
// SettingsFileIs can compare byte for byte later.
void SaverRun::WriteSettings(std::string_view bytes) const {
  const HANDLE file = CreateFileW(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot write " << Narrow(SettingsPath());
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  EXPECT_EQ(written, bytes.size());
}

std::optional<std::string> SaverRun::ReadSettings() const {
  return ReadWholeFile(SettingsPath());
}

bool SaverRun::Start(std::wstring_view arguments) {
  return StartThrough(exe_, arguments);
}

bool SaverRun::StartThrough(const std::wstring& path, std::wstring_view arguments) {
  std::wstring line = L"\"" + path + L"\"";
  if (!arguments.empty()) line += L" " + std::wstring(arguments);
  return StartProcess(path, line);
}

// For starts that the system may turn down: a refusal is not a test failure here, and the reason
// can be read with GetLastError afterwards.
bool SaverRun::TryStart(std::wstring_view arguments) {
  return StartProcess(exe_, L"\"" + exe_ + L"\" " + std::wstring(arguments), false);
}

bool SaverRun::StartWithCommandLine(std::wstring commandLine) {
  return StartProcess(exe_, std::move(commandLine));
}

// The common way of the start methods. The process handles live in process_ until the destructor
// closes them, which is why a second start is refused: it would overwrite the first pair.
bool SaverRun::StartProcess(const std::wstring& path, std::wstring commandLine,
                            bool reportRefusal) {
  if (process_.hProcess) {
    ADD_FAILURE() << "a SaverRun starts its program once";
    return false;
  }
  // The program gets the null device for its standard handles rather than this one's: a Wine
  // process that is still winding down would otherwise hold the test runner's output open.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE null =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (null != INVALID_HANDLE_VALUE) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
  }
  // CreateProcessW may write into its command line, so it gets a writable copy with its own
  // terminator.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  // Started suspended so that it joins the job before it runs its first instruction; otherwise a
  // process it starts at once could escape the job. The working folder is a separate one from the
  // folder of the executable. Handles are inherited only when the null device was opened.
  const BOOL started =
      CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, null != INVALID_HANDLE_VALUE,
                     CREATE_SUSPENDED, nullptr, workingFolder_.Path().c_str(), &startup, &process_);
  // Saved right away, since the CloseHandle below may replace the error. It is set again before
  // returning for callers of TryStart.
  const DWORD error = GetLastError();
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!started) {
    if (reportRefusal) ADD_FAILURE() << "cannot start " << Narrow(path) << ": error " << error;
    process_ = {};
    SetLastError(error);
    return false;
  }
  if (job_) AssignProcessToJobObject(job_, process_.hProcess);
  ResumeThread(process_.hThread);
  return true;
}

bool SaverRun::Running() const {
  // A process handle is signalled once the process has ended, so a timeout of a zero wait means it
  // is alive. A run that was not started counts as not running.
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

// Gives nullopt both for a program that was not started and for one still running at the end. The
// code is read only after the handle is signalled, so the system's "still active" value cannot be
// mistaken for an exit code.
std::optional<DWORD> SaverRun::WaitForExit(Milliseconds timeout) {
  if (!process_.hProcess) return std::nullopt;
  if (!WaitUntil([&] { return !Running(); }, timeout)) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

void SaverRun::Terminate() {
  if (!Running()) return;
  TerminateProcess(process_.hProcess, 0xE2E);
  // TerminateProcess returns before the process is gone, and until then its files stay in use.
  WaitUntil([&] { return !Running(); }, Milliseconds(5000));
}

std::vector<HWND> SaverRun::Windows() const {
  std::vector<HWND> own;
  if (!process_.hProcess) return own;
  for (HWND window : TopLevelWindowsOf(Pid())) {
    if (!IsSystemWindow(window)) own.push_back(window);
  }
  return own;
}

std::vector<HWND> SaverRun::VisibleWindows() const {
  std::vector<HWND> visible;
  for (HWND window : Windows()) {
    if (IsWindowVisible(window)) visible.push_back(window);
  }
  return visible;
}

// Returns the first visible window that matches. When the program ends first it returns null
// without using up the timeout, so a crash shows quickly.
HWND SaverRun::WaitForWindow(const std::function<bool(HWND)>& match, Milliseconds timeout) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : VisibleWindows()) {
          if (match(window)) {
            found = window;
            return true;
          }
        }
        return !Running();
      },
      timeout);
  return found;
}

HWND SaverRun::WaitForFullScreenWindow(Milliseconds timeout) const {
  const SIZE screen = ScreenSize();
  return WaitForWindow(
      [&](HWND window) {
        const RECT rect = ScreenRectOf(window);
        return rect.left == 0 && rect.top == 0 && rect.right == screen.cx &&
               rect.bottom == screen.cy;
      },
      timeout);
}

HWND SaverRun::WaitForMessageBox(Milliseconds timeout) const {
  return WaitForWindow(IsMessageBox, timeout);
}

HWND SaverRun::WaitForWindowWithCaption(std::wstring_view caption, Milliseconds timeout) const {
  return WaitForWindow([&](HWND window) { return TextOf(window) == caption; }, timeout);
}

// Gathers the figures from separate sources. When one of them fails, its fields keep their
// defaults and the others are still filled in.
ProcessFigures SaverRun::Figures() const {
  ProcessFigures figures;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    // Wine leaves PrivateUsage at 0 and reports the committed private memory as PagefileUsage,
    // which is what Windows gives as PrivateUsage too.
    figures.privateBytes = std::max<size_t>(memory.PrivateUsage, memory.PagefileUsage);
    figures.workingSet = memory.WorkingSetSize;
  }
  using QueryFunction = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query) {
    std::vector<char> buffer(1 << 20);
    ULONG length = 0;
    if (query(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
              &length) == 0) {
      // The entries vary in length and are chained by byte offsets from one to the next; an offset
      // of 0 marks the last.
      for (size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        if (reinterpret_cast<uintptr_t>(entry->UniqueProcessId) == Pid()) {
          figures.handleTable = entry->HandleCount;
          figures.threads = entry->NumberOfThreads;
        }
        if (!entry->NextEntryOffset) break;
        at += entry->NextEntryOffset;
      }
    }
  }
  figures.gdiObjects = CountGdiObjects(process_.hProcess);
  figures.windows = static_cast<unsigned>(TopLevelWindowsOf(Pid()).size());
  // The host process that carries this program is the one whose command line names our copy.
  WIN32_FIND_DATAW found;
  // Where there is no such drive or folder the search fails and unixFiles keeps its default.
  const HANDLE search = FindFirstFileW((std::wstring(HostProc) + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    const std::string folder = Narrow(Folder());
    do {
      // Processes appear under /proc as folders named by number; the other entries are not
      // processes.
      if (!iswdigit(found.cFileName[0])) continue;
      const std::wstring dir = std::wstring(HostProc) + found.cFileName;
      const std::optional<std::string> line = ReadWholeFile(dir + L"\\cmdline");
      if (!line || line->find(folder) == std::string::npos) continue;
      WIN32_FIND_DATAW fd;
      const HANDLE files = FindFirstFileW((dir + L"\\fd\\*").c_str(), &fd);
      if (files == INVALID_HANDLE_VALUE) continue;
      long count = 0;
      do {
        // Open files are listed by descriptor number, so testing for a digit also skips "." and
        // "..".
        if (iswdigit(fd.cFileName[0])) ++count;
      } while (FindNextFileW(files, &fd));
      FindClose(files);
      figures.unixFiles = count;
      break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return figures;
}

// Finds the controls by class, text and position. Parts that are not found stay null, so callers
// test Complete() before using them.
SettingsDialog WaitForSettingsDialog(const SaverRun& run, Milliseconds timeout) {
  SettingsDialog dialog;
  dialog.window = run.WaitForWindowWithCaption(DialogCaption, timeout);
  if (!dialog.window) return dialog;
  std::vector<HWND> edits;
  for (HWND child : DescendantsOf(dialog.window)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"Edit") == 0) {
      edits.push_back(child);
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      const std::wstring text = TextOf(child);
      if (text == SetButtonText) dialog.set = child;
      if (text == CancelButtonText) dialog.cancel = child;
    }
  }
  // The count field sits above the speed field.
  std::sort(edits.begin(), edits.end(),
            [](HWND a, HWND b) { return ScreenRectOf(a).top < ScreenRectOf(b).top; });
  if (edits.size() >= 1) dialog.count = edits[0];
  if (edits.size() >= 2) dialog.speed = edits[1];
  return dialog;
}

// GetFocus knows only the calling thread's own focus, so the window's thread is asked for its
// state instead.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::vector<HWND> OtherVisibleWindows(const SaverRun& run, const std::vector<HWND>& expected) {
  std::vector<HWND> others;
  for (HWND window : run.VisibleWindows()) {
    if (std::find(expected.begin(), expected.end(), window) == expected.end()) {
      others.push_back(window);
    }
  }
  return others;
}

// Walks the top-level windows from the topmost down and reports those of the program that another
// visible window overlaps, the program's own windows included.
std::vector<HWND> SaverRun::WindowsBelowAnother() const {
  std::vector<HWND> below;
  std::vector<RECT> above;  // the visible windows met so far, topmost first
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (!IsWindowVisible(window)) continue;
    const RECT rect = ScreenRectOf(window);
    // A window without area covers nothing and must not enter the list of those above.
    if (IsRectEmpty(&rect)) continue;
    if (ProcessOf(window) == Pid() && !IsSystemWindow(window)) {
      const bool covered = std::any_of(above.begin(), above.end(), [&](const RECT& other) {
        RECT common{};
        return IntersectRect(&common, &rect, &other) != FALSE;
      });
      const HWND found =
          WindowFromPoint({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
      // The rectangles tell of overlap; the hit test at the centre adds what really receives a
      // click there. A window passes only if both agree that it is on top.
      if (covered || !found || GetAncestor(found, GA_ROOT) != window) below.push_back(window);
    }
    above.push_back(rect);
  }
  return below;
}

// Offending windows are collected during the whole wait, because one may flash up and be gone
// before the program ends. Each is noted once and reported after the wait.
void ExpectEndWithout(SaverRun& run, const std::function<std::vector<HWND>()>& offending,
                      const char* what, DWORD expectedCode, Milliseconds timeout) {
  std::vector<HWND> seen;
  const bool ended = WaitUntil(
      [&] {
        for (HWND window : offending()) {
          if (std::find(seen.begin(), seen.end(), window) == seen.end()) seen.push_back(window);
        }
        return !run.Running();
      },
      timeout);
  for (HWND window : seen) {
    ADD_FAILURE() << what << ": " << Narrow(ClassOf(window)) << " \"" << Narrow(TextOf(window))
                  << "\"";
  }
  ASSERT_TRUE(ended) << "the program does not end";
  // A timeout of 0 is enough here: the program has ended and WaitUntil tests its condition before
  // waiting.
  const std::optional<DWORD> exitCode = run.WaitForExit(Milliseconds(0));
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(*exitCode, expectedCode);
}

// An expected nullopt means that there must be no file, which is not the same as an empty one.
testing::AssertionResult SettingsFileIs(const SaverRun& run,
                                        const std::optional<std::string>& expected) {
  const std::optional<std::string> actual = run.ReadSettings();
  if (actual == expected) return testing::AssertionSuccess();
  // The files can be a megabyte long: show where they part and a little around it.
  const auto excerpt = [](const std::optional<std::string>& bytes, size_t at) {
    if (!bytes) return std::string("(no file)");
    // The files may differ in length, and substr throws for a start beyond the end, so the start
    // is held to the size.
    std::string part = bytes->substr(std::min(at, bytes->size()), 60);
    std::string shown;
    for (char ch : part) {
      if (ch == '\r')
        shown += "\\r";
      else if (ch == '\n')
        shown += "\\n";
      else if (static_cast<unsigned char>(ch) < 0x20)
        shown += '?';
      else
        shown += ch;
    }
    return std::to_string(bytes->size()) + " bytes, from byte " + std::to_string(at) + ": \"" +
           shown + "\"";
  };
  size_t at = 0;
  if (actual && expected) {
    while (at < actual->size() && at < expected->size() && (*actual)[at] == (*expected)[at]) ++at;
    // Steps back 20 bytes to show what leads up to the difference: files that part at byte 35 are
    // shown from byte 15, 60 bytes each.
    at = at > 20 ? at - 20 : 0;
  }
  return testing::AssertionFailure() << "the settings file holds " << excerpt(actual, at)
                                     << "; expected " << excerpt(expected, at);
}

std::string Narrow(std::wstring_view text) {
  // The conversion fails for a length of 0, so empty text returns early. The first call below
  // measures, the second writes; as the length is passed without a terminator, none ends up in the
  // result.
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace e2e
