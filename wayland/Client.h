// The client's connection to the compositor: the globals it needs (compositor, shm, xdg
// wm_base) and those it uses where offered (the layer shell, viewporter and fractional scale),
// the outputs as the registry adds and drops
// them, one OutputSaver per output (or one window), and the seat's keyboard and pointer with
// the rules that end the saver. The loop that ticks it and waits on the connection is the
// program's (Main.cpp).
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HackLoop.h"
#include "KeyboardFocus.h"
#include "MouseRule.h"
#include "OutputSaver.h"

namespace mirukiwa {

// The longest time a key that ended the saver keeps its surfaces, waiting for that key's release.
inline constexpr std::chrono::milliseconds KeyHold{500};

struct ClientOptions {
  SurfaceSettings surface;
  // A plain resizable window instead of every output full screen: q or its close ends it.
  bool window = false;
  // Full screen, but out of sight until Show(): no surface and no buffer before.
  bool hidden = false;
  // The overlay layer where the compositor offers the layer shell; false keeps to full-screen
  // toplevels everywhere (to compare the two).
  bool overlay = true;
};

class Client {
 public:
  // Connects to the compositor of $WAYLAND_SOCKET or $WAYLAND_DISPLAY and waits for its globals
  // (StartUp.h); throws std::runtime_error with a one-line reason when there is none, when it
  // does not answer within StartUpPatience, or when it offers no xdg-shell, wl_shm or a new
  // enough wl_compositor, and EndedBySignal when an ending signal comes meanwhile.
  explicit Client(const ClientOptions& options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  wl_display* Display() const { return display_; }
  // A frame on every surface whose compositor can show one.
  void Tick();
  // Whether any surface can show a frame now; while none can, nothing is due.
  bool AnyReady() const;
  // After each dispatch of the compositor's events: full screen, the keyboard's focus was on
  // one of its surfaces and has left it for none (another client, a locker or another
  // workspace took it) for LeaveSettle, which ends the saver. A move between its own surfaces
  // comes as a leave and an enter (in one read, or two), and ends nothing; nor does an enter or
  // leave that names a surface it has destroyed (its output went), which is one of its own.
  void Dispatched();
  // Full screen, on a seat with a keyboard: the time by which the keyboard has to reach one of
  // its surfaces (KeyboardGrace after it was last on none of them, or after the first picture;
  // LeaveSettle after it left one; KeyHold after a key that ended it was pressed), or NoTick
  // while it is on one, or there is no keyboard.
  LoopClock::time_point KeyboardDeadline() const;
  // Ends the saver once `now` is past KeyboardDeadline().
  void Watch(LoopClock::time_point now);
  // Input, or the compositor, has ended the saver, or no surface can show it (the window's
  // buffers, or every output's, cannot be made).
  bool Ended() const;
  // Ended by the rule that the keyboard never reached it (the desktop showed something else
  // over it, or kept it out of sight), not by input: the seat may still be idle.
  bool EndedUnseen() const { return unseen_; }
  // That no surface can show the saver (each has said why), or empty.
  std::string Failure() const;

  // Full screen, for --idle: a surface on every output (and on every output added later) from
  // now on, or none and no buffer, with the ending rules back at their start, so that the next
  // Show() begins afresh.
  void Show();
  void Hide();
  // The number of UFOs of the surfaces that the next Show() makes.
  void SetCount(int32_t count) { options_.surface.count = count; }
  bool Showing() const { return showing_; }

  // For the listeners.
  void Global(uint32_t name, const char* interface, uint32_t version);
  void GlobalRemove(uint32_t name);
  void OutputScale(wl_output* output, int32_t scale);
  void OutputTransform(wl_output* output, int32_t transform);
  void OutputMode(wl_output* output, uint32_t flags, int32_t width, int32_t height);
  void OutputDone(wl_output* output);
  void SeatCapabilities(uint32_t capabilities);
  void Keymap(uint32_t format, int fd, uint32_t size);
  void KeyboardEnter(wl_surface* surface);
  void KeyboardLeave(wl_surface* surface);
  void Key(uint32_t key, uint32_t state);
  void Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
  void PointerEnter(uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
  void PointerMotion(wl_fixed_t x, wl_fixed_t y);
  void Ping(uint32_t serial);

 private:
  struct OutputEntry {
    uint32_t name = 0;
    wl_output* output = nullptr;
    int32_t scale = 1;
    int32_t pendingScale = 1;
    // Its current mode and transform as described so far; with the scale, its logical size.
    OutputDescription description;
    bool described = false;  // its first done has come
    std::unique_ptr<OutputSaver> saver;
  };
  OutputEntry* Find(wl_output* output);
  // Full screen and shown: a surface on this output, once it has described itself.
  void Cover(OutputEntry& entry);
  int32_t ScaleOf(wl_output* output);
  void MouseAt(wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
  bool NoneCanDraw() const;
  bool OwnSurface(wl_surface* surface) const;
  // An output's saver goes (its output went, or the compositor will not show it again).
  void DropSaver(OutputEntry& entry);
  RoleMaker RoleFor(wl_output* output);
  void ReleaseSeat();
  void DropKeyboard();
  void DropPointer();

  ClientOptions options_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  ClientGlobals globals_;
  wl_seat* seat_ = nullptr;
  uint32_t seatName_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  std::vector<OutputEntry> outputs_;
  std::unique_ptr<OutputSaver> window_;

  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* keyState_ = nullptr;

  KeyboardFocus focus_;
  wl_surface* keyboardSurface_ = nullptr;  // while on a live surface of its own
  wl_surface* pointerSurface_ = nullptr;
  wl_surface* mouseSurface_ = nullptr;  // where the mouse origin was seen
  MousePoint mouseOrigin_ = NoMouseOrigin;
  // The key whose press ended the saver, until its release (or KeyHold) ends it.
  std::optional<uint32_t> heldKey_;
  LoopClock::time_point heldUntil_ = NoTick;
  bool ended_ = false;
  bool unseen_ = false;
  bool showing_ = true;
};

}  // namespace mirukiwa
