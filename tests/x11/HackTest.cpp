// The real mirukiwa on virtual X servers of its own: what the window shows against the core's
// own frame for a fixed seed (on the root window, in a window by id that is then resized down
// to below one sprite, in $XSCREENSAVER_WINDOW, in its own window; through shared memory and
// through XPutImage, on 24-bit and 16-bit screens), exposures, the input it leaves alone, and
// how it ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// After GoogleTest, which Xlib's None and Bool macros would break.
#include <X11/Xutil.h>

#include "HackHarness.h"
#include "XErrors.h"

namespace mirukiwa::test {
namespace {

constexpr uint32_t Seed = 20240917;

std::string Hex(Window window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

std::vector<std::string> Seam(int32_t frames, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"--test-seed",   std::to_string(Seed),
                                        "--test-frames", std::to_string(frames),
                                        "--speed",       "50"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A frame count for the field whose last two frames were sent as changed rectangles only,
// over a background that a bounce has already coloured: the picture on the screen is then
// right only if every rectangle reached it.
int32_t TellingFrames(int32_t width, int32_t height, int32_t count) {
  std::vector<FrameDamage> damages;
  CoreFrame(width, height, count, Seed, 80, &damages);
  // After the first frame, a whole frame is sent only for a new background colour.
  const auto recoloured = std::find_if(damages.begin() + 1, damages.end(),
                                       [](const FrameDamage& d) { return d.whole; });
  if (recoloured == damages.end()) {
    ADD_FAILURE() << "no bounce in 80 frames at " << width << "x" << height;
    return 8;
  }
  for (auto last = std::max(recoloured + 3, damages.begin() + 8); last <= damages.end(); ++last) {
    if (std::none_of(last - 2, last, [](const FrameDamage& d) { return d.whole; })) {
      return static_cast<int32_t>(last - damages.begin());
    }
  }
  ADD_FAILURE() << "no telling frame count for " << width << "x" << height;
  return 8;
}

void ExpectCoreFrame(Display* display, Window window, const HeldFrame& held, int32_t count,
                     int tolerance, const std::string& name) {
  const Picture expected = CoreFrame(held.width, held.height, count, Seed, held.frames);
  const Picture captured = Capture(display, window);
  EXPECT_EQ(captured.width, held.width);
  EXPECT_EQ(captured.height, held.height);
  EXPECT_EQ(Differences(captured, expected, tolerance, name), 0)
      << name << ": " << held.frames << " frames at " << held.width << "x" << held.height;
}

struct RootCase {
  const char* name;
  const char* screen;
  std::vector<std::string> serverArguments;
  std::vector<std::string> hackArguments;
  int32_t count;  // the flock the window must show
  const char* transport;
  int tolerance;  // per channel, from a screen of fewer bits
};

void PrintTo(const RootCase& c, std::ostream* out) {
  *out << c.name;
}

class HackOnRoot : public testing::TestWithParam<RootCase> {};

TEST_P(HackOnRoot, ShowsTheCoresFrame) {
  const RootCase& c = GetParam();
  VirtualServer server(c.screen, c.serverArguments);
  Display* display = server.Connection();
  const Window root = DefaultRootWindow(display);
  XWindowAttributes size{};
  XGetWindowAttributes(display, root, &size);
  const int32_t frames = TellingFrames(size.width, size.height, c.count);
  std::vector<std::string> arguments = Seam(frames, {"--root"});
  arguments.insert(arguments.end(), c.hackArguments.begin(), c.hackArguments.end());

  HackProcess hack(server.Name(), arguments);
  const std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  EXPECT_EQ(held->window, root);
  EXPECT_EQ(held->transport, c.transport);
  ExpectCoreFrame(display, root, *held, c.count, c.tolerance, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HackOnRoot,
    testing::Values(
        RootCase{"shm", "320x240x24", {}, {"--count", "10"}, 10, "shm", 0},
        RootCase{"no_shm_option", "320x240x24", {}, {"--no-shm"}, 2, "put", 0},
        // A server that offers no MIT-SHM gets XPutImage.
        RootCase{"server_without_shm", "320x240x24", {"-extension", "MIT-SHM"}, {}, 2, "put", 0},
        // A count below the range flies the range's one UFO, as the dialog would store it.
        RootCase{"count_clamped", "320x240x24", {}, {"--count", "0"}, 1, "shm", 0},
        // 5-6-5 bits: each channel within the rounding of its fewer bits.
        RootCase{"depth16", "320x240x16", {}, {"--count", "10"}, 10, "shm", 4}),
    [](const testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

class HackInWindow : public testing::Test {
 protected:
  VirtualServer server{"640x480x24"};
  Display* display = server.Connection();
};

TEST_F(HackInWindow, FollowsResizesDownToBelowOneSprite) {
  const Window window = MakeWindow(display, 300, 200);
  HackProcess hack(server.Name(), Seam(8, {"--window-id", Hex(window), "--count", "3"}));
  std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  EXPECT_EQ(held->window, window);
  ExpectCoreFrame(display, window, *held, 3, 0, "window-300x200");

  // Each new size is a fresh start: a flock seeded in the new field, on black.
  const std::pair<int32_t, int32_t> sizes[] = {{480, 260}, {31, 31}, {1, 1},    {33, 12},
                                               {8, 200},   {200, 8}, {200, 150}};
  for (const auto& [width, height] : sizes) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    held = hack.WaitHeld();
    ASSERT_TRUE(held) << width << "x" << height << ": " << hack.Errors();
    EXPECT_EQ(held->width, width);
    EXPECT_EQ(held->height, height);
    ExpectCoreFrame(display, window, *held, 3, 0,
                    "window-" + std::to_string(width) + "x" + std::to_string(height));
  }
  EXPECT_FALSE(hack.WaitExit(milliseconds(0))) << hack.Errors();
}

// A 32-bit visual's fourth byte is alpha to a compositor: the picture must be opaque.
TEST_F(HackInWindow, OpaqueOnA32BitVisual) {
  const Window window = MakeWindow(display, 200, 150, 32);
  HackProcess hack(server.Name(), Seam(8, {"--window-id", Hex(window), "--count", "3"}));
  const std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  ExpectCoreFrame(display, window, *held, 3, 0, "argb-window");
  XImage* image = XGetImage(display, window, 0, 0, 200, 150, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  int64_t seeThrough = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) seeThrough += (XGetPixel(image, x, y) >> 24) != 0xFF;
  }
  XDestroyImage(image);
  EXPECT_EQ(seeThrough, 0);
}

// How $XSCREENSAVER_WINDOW may be written: the white space around the id is not part of it.
struct Spelling {
  const char* name;
  const char* before;
  const char* after;
};

void PrintTo(const Spelling& s, std::ostream* out) {
  *out << s.name;
}

class ScreensaverWindow : public HackInWindow, public testing::WithParamInterface<Spelling> {};

TEST_P(ScreensaverWindow, ComesBeforeTheRoot) {
  const Window window = MakeWindow(display, 250, 150);
  const Window root = DefaultRootWindow(display);
  XMoveWindow(display, window, 100, 100);
  const Picture rootBefore = Capture(display, root);
  HackProcess hack(server.Name(), Seam(8, {"--root"}),
                   GetParam().before + Hex(window) + GetParam().after);
  const std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  EXPECT_EQ(held->window, window);
  ExpectCoreFrame(display, window, *held, 2, 0, "screensaver-window");
  // Outside the window the root is as it was.
  const Picture rootAfter = Capture(display, root);
  for (const auto& [x, y] : {std::pair{0, 0}, {99, 99}, {400, 300}, {639, 479}}) {
    EXPECT_EQ(rootAfter.At(x, y), rootBefore.At(x, y)) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Spellings, ScreensaverWindow,
                         testing::Values(Spelling{"plain", "", ""},
                                         Spelling{"trailing_space", "", " "},
                                         Spelling{"tabs_and_line_break", "\t ", "\n"}),
                         [](const testing::TestParamInfo<Spelling>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(HackInWindow, ScreensaverWindowThatIsNoWindowId) {
  HackProcess hack(server.Name(), {"--root"}, "0x12 34\n");
  EXPECT_EQ(hack.WaitExit(milliseconds(5000)), 1);
  EXPECT_EQ(hack.Errors(), "mirukiwa: XSCREENSAVER_WINDOW is not a window id: '0x12 34\\n'\n");
}

TEST_F(HackInWindow, RepaintsWhatWasExposed) {
  const Window window = MakeWindow(display, 320, 200);
  HackProcess hack(server.Name(), Seam(8, {"--window-id", Hex(window)}));
  const std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  // The server paints the window's white background over it and tells the hack.
  XClearArea(display, window, 0, 0, 0, 0, True);
  XSync(display, False);
  const Picture expected = CoreFrame(320, 200, 2, Seed, held->frames);
  int64_t differing = -1;
  for (int attempt = 0; attempt < 100 && differing != 0; ++attempt) {
    usleep(20000);
    differing = Differences(Capture(display, window), expected, 0, "exposed");
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(HackInWindow, LeavesTheInputAlone) {
  const Window window = MakeWindow(display, 320, 200);
  HackProcess hack(server.Name(), Seam(4, {"--window-id", Hex(window)}));
  ASSERT_TRUE(hack.WaitHeld()) << hack.Errors();
  // Only one client may select button presses on a window: the daemon's place is still free.
  {
    XErrorTrap trap(display);
    XSelectInput(display, window, ButtonPressMask | KeyPressMask | PointerMotionMask);
    EXPECT_FALSE(trap.Caught());
  }
  const Window root = DefaultRootWindow(display);
  EXPECT_EQ(XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  EXPECT_EQ(XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
}

TEST_F(HackInWindow, EndsWhenItsWindowIsDestroyed) {
  const Window window = MakeWindow(display, 320, 200);
  HackProcess hack(server.Name(), Seam(2, {"--window-id", Hex(window)}));
  ASSERT_TRUE(hack.WaitHeld()) << hack.Errors();
  XDestroyWindow(display, window);
  XSync(display, False);
  EXPECT_EQ(hack.WaitExit(milliseconds(5000)), 0);
  EXPECT_EQ(hack.Errors(), "");
}

TEST_F(HackInWindow, NamedWindowThatDoesNotExist) {
  HackProcess hack(server.Name(), {"--window-id", "0x1fffffff"});
  EXPECT_EQ(hack.WaitExit(milliseconds(5000)), 1);
  EXPECT_EQ(hack.Errors(), "mirukiwa: there is no window 0x1fffffff\n");
}

// How its own window is closed: q, or the window manager's close request.
enum class Closing { KeyQ, DeleteWindow };

class HackOwnWindow : public testing::TestWithParam<Closing> {};

TEST_P(HackOwnWindow, ShowsTheFlockAndEndsWhenClosed) {
  VirtualServer server("800x600x24");
  Display* display = server.Connection();
  HackProcess hack(server.Name(), Seam(6));
  const std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  EXPECT_EQ(held->width, 640);
  EXPECT_EQ(held->height, 480);
  ExpectCoreFrame(display, held->window, *held, 2, 0, "own-window");

  XEvent event{};
  if (GetParam() == Closing::KeyQ) {
    event.xkey = {KeyPress,
                  0,
                  True,
                  display,
                  held->window,
                  DefaultRootWindow(display),
                  None,
                  CurrentTime,
                  10,
                  10,
                  10,
                  10,
                  0,
                  XKeysymToKeycode(display, XK_q),
                  True};
    XSendEvent(display, held->window, False, KeyPressMask, &event);
  } else {
    event.xclient.type = ClientMessage;
    event.xclient.window = held->window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, held->window, False, NoEventMask, &event);
  }
  XSync(display, False);
  EXPECT_EQ(hack.WaitExit(milliseconds(5000)), 0) << hack.Errors();
}

INSTANTIATE_TEST_SUITE_P(Closings, HackOwnWindow,
                         testing::Values(Closing::KeyQ, Closing::DeleteWindow),
                         [](const testing::TestParamInfo<Closing>& info) {
                           return std::string(info.param == Closing::KeyQ ? "KeyQ" : "Delete");
                         });

// A screen whose default visual is PseudoColor still has TrueColor visuals: its own window takes
// one, with a colormap of its own.
TEST(HackOwnWindowVisual, TrueColorWhereTheDefaultIsNot) {
  VirtualServer server("800x600x8");
  Display* display = server.Connection();
  ASSERT_NE(DefaultVisual(display, DefaultScreen(display))->c_class, TrueColor);
  HackProcess hack(server.Name(), Seam(6));
  const std::optional<HeldFrame> held = hack.WaitHeld();
  ASSERT_TRUE(held) << hack.Errors();
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display, held->window, &attributes));
  EXPECT_EQ(attributes.visual->c_class, TrueColor);
  EXPECT_NE(attributes.colormap, DefaultColormap(display, DefaultScreen(display)));
  // 3-3-2 bits: each channel within the rounding of its fewer bits.
  ExpectCoreFrame(display, held->window, *held, 2, 43, "own-window-8-bit");
}

class HackSignal : public testing::TestWithParam<int> {};

// At the longest interval the signal comes right after a frame: ending before the next tick
// shows that the signal wakes the loop rather than waiting its turn.
TEST_P(HackSignal, EndsByItWithoutWaitingForTheNextFrame) {
  VirtualServer server("320x240x24");
  HackProcess hack(server.Name(),
                   {"--root", "--speed", "950", "--test-seed", "1", "--test-frames", "1000"});
  // The first frame is drawn a full interval after the start.
  usleep(1100 * 1000);
  hack.Signal(GetParam());
  // Killed by the signal itself, as the harness counts it.
  EXPECT_EQ(hack.WaitExit(milliseconds(800)), 128 + GetParam());
  EXPECT_EQ(hack.Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, HackSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param));
                         });

// The command line, with no X server needed: the usage on one line and exit code 2, the help.
struct CommandCase {
  std::vector<std::string> arguments;
  int code;
  const char* out;  // the start of stdout
  std::string err;  // all of stderr
};

void PrintTo(const CommandCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << " ";
}

class HackCommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(HackCommandLine, ExitCodeAndMessages) {
  const CommandCase& c = GetParam();
  std::vector<std::string> command = {MIRUKIWA_HACK};
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  const Finished finished = RunToEnd(command);
  EXPECT_EQ(finished.code, c.code);
  EXPECT_TRUE(finished.out.starts_with(c.out)) << finished.out;
  EXPECT_EQ(finished.err, c.err);
}

const char Usage[] =
    "; usage: mirukiwa [--root | --window-id ID] [--count 1..10] [--speed 50..950] [--no-shm] "
    "[--help]\n";

INSTANTIATE_TEST_SUITE_P(
    Table, HackCommandLine,
    testing::Values(CommandCase{{"--count", "abc"},
                                2,
                                "",
                                std::string("mirukiwa: 'abc' is not an integer (--count)") + Usage},
                    CommandCase{{"--root", "--frobnicate"},
                                2,
                                "",
                                std::string("mirukiwa: unknown option '--frobnicate'") + Usage},
                    CommandCase{
                        {"--speed"}, 2, "", std::string("mirukiwa: --speed needs a value") + Usage},
                    CommandCase{{"--help"}, 0, "Mirukiwa (ミルキワ): UFOs fly", ""}));

}  // namespace
}  // namespace mirukiwa::test
