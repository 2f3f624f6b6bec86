// The registry, the outputs, the seat and the ending rules. Each listener is one line that
// hands its event to a member of the Client.
#include "Client.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "StartUp.h"

namespace mirukiwa {

namespace {

Client* Of(void* data) {
  return static_cast<Client*>(data);
}

const wl_registry_listener registryListener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                 uint32_t version) { Of(data)->Global(name, interface, version); },
    .global_remove = [](void* data, wl_registry*, uint32_t name) { Of(data)->GlobalRemove(name); },
};

const wl_output_listener outputListener = {
    .geometry = [](void* data, wl_output* output, int32_t, int32_t, int32_t, int32_t, int32_t,
                   const char*, const char*,
                   int32_t transform) { Of(data)->OutputTransform(output, transform); },
    .mode = [](void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height,
               int32_t) { Of(data)->OutputMode(output, flags, width, height); },
    .done = [](void* data, wl_output* output) { Of(data)->OutputDone(output); },
    .scale = [](void* data, wl_output* output,
                int32_t scale) { Of(data)->OutputScale(output, scale); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const xdg_wm_base_listener wmBaseListener = {
    .ping = [](void* data, xdg_wm_base*, uint32_t serial) { Of(data)->Ping(serial); },
};

const wl_seat_listener seatListener = {
    .capabilities = [](void* data, wl_seat*,
                       uint32_t capabilities) { Of(data)->SeatCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener keyboardListener = {
    .keymap = [](void* data, wl_keyboard*, uint32_t format, int fd,
                 uint32_t size) { Of(data)->Keymap(format, fd, size); },
    .enter = [](void* data, wl_keyboard*, uint32_t, wl_surface* surface,
                wl_array*) { Of(data)->KeyboardEnter(surface); },
    .leave = [](void* data, wl_keyboard*, uint32_t,
                wl_surface* surface) { Of(data)->KeyboardLeave(surface); },
    .key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key,
              uint32_t state) { Of(data)->Key(key, state); },
    .modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                    uint32_t locked,
                    uint32_t group) { Of(data)->Modifiers(depressed, latched, locked, group); },
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_pointer_listener pointerListener = {
    .enter = [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                wl_fixed_t y) { Of(data)->PointerEnter(serial, surface, x, y); },
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { Of(data)->PointerMotion(x, y); },
    .button = [](void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

bool Is(const char* interface, const wl_interface& wanted) {
  return std::strcmp(interface, wanted.name) == 0;
}

// The shell's destroy request came with version 3; before it, the object is only dropped.
void DestroyLayerShell(zwlr_layer_shell_v1* shell) {
  if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
    zwlr_layer_shell_v1_destroy(shell);
  } else {
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
  }
}

}  // namespace

Client::Client(const ClientOptions& options)
    : options_(options), showing_(options.window || !options.hidden) {
  const std::string address = CompositorAddress();
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    // A signal cuts a connect that waits (the compositor's queue of new clients is full).
    if (EndingSignalPending()) throw EndedBySignal{};
    throw std::runtime_error("cannot connect to " + address);
  }
  xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registryListener, this);
  // The globals, then the outputs' descriptions and the seat's capabilities they announce.
  const LoopClock::time_point deadline = LoopClock::now() + StartUpPatience;
  for (int round = 0; round < 2; ++round) {
    switch (AwaitAnswer(display_, deadline)) {
      case Answer::Given: break;
      case Answer::Signal: throw EndedBySignal{};
      case Answer::None:
        throw std::runtime_error("the compositor at " + address + " did not answer within " +
                                 std::to_string(StartUpPatience.count()) + " s");
      case Answer::Lost: throw std::runtime_error("the Wayland display closed the connection");
    }
  }
  if (!globals_.compositor) throw std::runtime_error("the compositor offers no wl_compositor 4");
  if (!globals_.shm) throw std::runtime_error("the compositor offers no wl_shm");
  if (!globals_.wmBase)
    throw std::runtime_error("the compositor offers no xdg-shell (xdg_wm_base)");
  // Full screen, each output gets its surface once it has described itself (OutputDone).
  if (options_.window) {
    window_ = std::make_unique<OutputSaver>(
        globals_, nullptr, options_.surface, [this](wl_output* o) { return ScaleOf(o); },
        RoleFor(nullptr));
  }
  wl_display_flush(display_);
}

Client::~Client() {
  window_.reset();
  for (auto& entry : outputs_) {
    entry.saver.reset();
    wl_output_destroy(entry.output);
  }
  DropPointer();
  DropKeyboard();
  ReleaseSeat();
  if (globals_.fractionalScale) wp_fractional_scale_manager_v1_destroy(globals_.fractionalScale);
  if (globals_.viewporter) wp_viewporter_destroy(globals_.viewporter);
  if (globals_.layerShell) DestroyLayerShell(globals_.layerShell);
  if (globals_.wmBase) xdg_wm_base_destroy(globals_.wmBase);
  if (globals_.shm) wl_shm_destroy(globals_.shm);
  if (globals_.compositor) wl_compositor_destroy(globals_.compositor);
  if (registry_) wl_registry_destroy(registry_);
  xkb_state_unref(keyState_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(xkb_);
  wl_display_disconnect(display_);
}

void Client::Global(uint32_t name, const char* interface, uint32_t version) {
  const auto bind = [&](const wl_interface& wanted, uint32_t highest) {
    return wl_registry_bind(registry_, name, &wanted, std::min(version, highest));
  };
  if (Is(interface, wl_compositor_interface) && version >= 4) {
    // damage_buffer came with version 4.
    globals_.compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
  } else if (Is(interface, wl_shm_interface)) {
    globals_.shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
  } else if (Is(interface, xdg_wm_base_interface)) {
    globals_.wmBase = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(globals_.wmBase, &wmBaseListener, this);
  } else if (Is(interface, wp_viewporter_interface)) {
    globals_.viewporter = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
  } else if (Is(interface, wp_fractional_scale_manager_v1_interface)) {
    globals_.fractionalScale = static_cast<wp_fractional_scale_manager_v1*>(
        bind(wp_fractional_scale_manager_v1_interface, 1));
  } else if (Is(interface, zwlr_layer_shell_v1_interface) && options_.overlay) {
    globals_.layerShell = static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 3));
  } else if (Is(interface, wl_seat_interface) && !seat_) {
    seat_ = static_cast<wl_seat*>(bind(wl_seat_interface, 5));
    seatName_ = name;
    wl_seat_add_listener(seat_, &seatListener, this);
  } else if (Is(interface, wl_output_interface) && version >= 2) {
    // The scale and done events came with version 2.
    auto* output = static_cast<wl_output*>(bind(wl_output_interface, 2));
    OutputEntry& entry = outputs_.emplace_back();
    entry.name = name;
    entry.output = output;
    wl_output_add_listener(output, &outputListener, this);
  }
}

void Client::GlobalRemove(uint32_t name) {
  if (seat_ && name == seatName_) {
    // The seat went with its keyboard and pointer: no input ends the saver from now on.
    DropPointer();
    DropKeyboard();
    ReleaseSeat();
    return;
  }
  // An output that goes takes its surface with it; the others go on.
  const auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                                 [&](const OutputEntry& entry) { return entry.name == name; });
  if (gone != outputs_.end()) {
    DropSaver(*gone);
    wl_output_destroy(gone->output);
    outputs_.erase(gone);
  }
}

void Client::DropSaver(OutputEntry& entry) {
  if (!entry.saver) return;
  wl_surface* surface = entry.saver->Surface();
  if (pointerSurface_ == surface) pointerSurface_ = nullptr;
  entry.saver.reset();
  if (!focus_.OnLiveSurface() || keyboardSurface_ != surface) return;
  // The keyboard's focus went with the surface, to none of its own for now: the compositor
  // may give it another, and KeyboardDeadline() holds it to that.
  focus_.FocusedSurfaceDropped();
  keyboardSurface_ = nullptr;
}

Client::OutputEntry* Client::Find(wl_output* output) {
  for (auto& entry : outputs_) {
    if (entry.output == output) return &entry;
  }
  return nullptr;
}

int32_t Client::ScaleOf(wl_output* output) {
  const OutputEntry* entry = Find(output);
  return entry ? entry->scale : 1;
}

void Client::OutputScale(wl_output* output, int32_t scale) {
  if (OutputEntry* entry = Find(output)) entry->pendingScale = std::max(scale, 1);
}

void Client::OutputTransform(wl_output* output, int32_t transform) {
  if (OutputEntry* entry = Find(output)) entry->description.transform = transform;
}

void Client::OutputMode(wl_output* output, uint32_t flags, int32_t width, int32_t height) {
  OutputEntry* entry = Find(output);
  if (entry && (flags & WL_OUTPUT_MODE_CURRENT)) {
    entry->description.modeWidth = width;
    entry->description.modeHeight = height;
  }
}

void Client::OutputDone(wl_output* output) {
  OutputEntry* entry = Find(output);
  if (!entry) return;
  entry->scale = entry->pendingScale;
  entry->description.scale = entry->scale;
  if (entry->saver) entry->saver->OutputChanged(entry->description);
  entry->described = true;
  Cover(*entry);
}

void Client::Cover(OutputEntry& entry) {
  // Full screen: an output, there from the start or added later, gets a surface of its own
  // once it has described itself (and once the globals are known).
  if (options_.window || !showing_ || entry.saver || !entry.described) return;
  if (!globals_.wmBase || !globals_.compositor || !globals_.shm) return;
  entry.saver = std::make_unique<OutputSaver>(
      globals_, entry.output, options_.surface, [this](wl_output* o) { return ScaleOf(o); },
      RoleFor(entry.output));
  entry.saver->OutputChanged(entry.description);
}

void Client::Show() {
  showing_ = true;
  for (auto& entry : outputs_) Cover(entry);
}

void Client::Hide() {
  showing_ = false;
  for (auto& entry : outputs_) entry.saver.reset();
  // The pictures and flocks just freed were large (a 4K output's are tens of megabytes), and
  // the allocator keeps such memory for the process; a hidden saver that waits for hours gives
  // it back.
  malloc_trim(0);
  focus_.Reset();
  keyboardSurface_ = nullptr;
  pointerSurface_ = nullptr;
  mouseSurface_ = nullptr;
  mouseOrigin_ = NoMouseOrigin;
  heldKey_.reset();
  ended_ = unseen_ = false;
}

RoleMaker Client::RoleFor(wl_output* output) {
  const ClientGlobals globals = globals_;
  if (output && globals.layerShell) {
    return [globals, output](wl_surface* surface, RoleListener& listener) {
      return MakeOverlayRole(globals.layerShell, surface, output, listener);
    };
  }
  return [globals, output](wl_surface* surface, RoleListener& listener) {
    return MakeToplevelRole(globals.wmBase, surface, output, listener);
  };
}

void Client::Ping(uint32_t serial) {
  xdg_wm_base_pong(globals_.wmBase, serial);
}

void Client::SeatCapabilities(uint32_t capabilities) {
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
  } else if (!keyboard && keyboard_) {
    DropKeyboard();
  }
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &pointerListener, this);
  } else if (!pointer && pointer_) {
    DropPointer();
  }
}

void Client::ReleaseSeat() {
  if (seat_) mirukiwa::ReleaseSeat(seat_);
  seat_ = nullptr;
}

// release came with wl_seat 3; before it, the objects are only destroyed.
void Client::DropKeyboard() {
  if (!keyboard_) return;
  if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboard_);
  } else {
    wl_keyboard_destroy(keyboard_);
  }
  keyboard_ = nullptr;
  // The last keyboard unplugged (its leave comes with it): nobody took the focus.
  focus_.Reset();
  keyboardSurface_ = nullptr;
}

void Client::DropPointer() {
  if (!pointer_) return;
  if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointer_);
  } else {
    wl_pointer_destroy(pointer_);
  }
  pointer_ = nullptr;
  pointerSurface_ = nullptr;
}

bool Client::OwnSurface(wl_surface* surface) const {
  return std::any_of(outputs_.begin(), outputs_.end(), [surface](const OutputEntry& entry) {
    return entry.saver && entry.saver->Surface() == surface;
  });
}

void Client::KeyboardEnter(wl_surface* surface) {
  if (options_.window) return;
  // Null: a surface it destroyed after the compositor gave it the focus (an output that went
  // in a storm of them), which was its own.
  if (!surface || OwnSurface(surface)) {
    focus_.Entered(!surface);
    keyboardSurface_ = surface;
  }
}

void Client::KeyboardLeave(wl_surface* surface) {
  // The ending key's release goes elsewhere now: nothing is left to wait for.
  if (heldKey_) ended_ = true;
  // One keyboard has one focus: whatever it leaves, it is on none of the saver's surfaces
  // until the next enter.
  focus_.Left(surface == nullptr);
  keyboardSurface_ = nullptr;
}

void Client::Dispatched() {
  if (options_.window) return;
  // A surface that the compositor will not show again goes, as with its output (here, and not
  // in its own listener, which libwayland is still running).
  for (auto& entry : outputs_) {
    if (entry.saver && entry.saver->Gone()) DropSaver(entry);
  }
  Watch(LoopClock::now());
}

LoopClock::time_point Client::KeyboardDeadline() const {
  return heldKey_ ? std::min(focus_.Deadline(), heldUntil_) : focus_.Deadline();
}

void Client::Watch(LoopClock::time_point now) {
  // A seat without a keyboard gives nothing to wait for.
  const bool waiting = !options_.window && keyboard_ &&
                       std::any_of(outputs_.begin(), outputs_.end(), [](const OutputEntry& entry) {
                         return entry.saver && entry.saver->Presented();
                       });
  if (focus_.LeftForOther(now)) ended_ = true;
  if (focus_.Overdue(now, waiting) && !ended_) ended_ = unseen_ = true;
  if (heldKey_ && now >= heldUntil_) ended_ = true;
}

void Client::Keymap(uint32_t format, int fd, uint32_t size) {
  xkb_keymap* keymap = nullptr;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text), size - 1,
                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
    }
  }
  close(fd);
  // Without a keymap every key counts as a key that is not Tab.
  xkb_state_unref(keyState_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  keyState_ = keymap ? xkb_state_new(keymap) : nullptr;
}

void Client::Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
  if (keyState_) xkb_state_update_mask(keyState_, depressed, latched, locked, 0, 0, group);
}

void Client::Key(uint32_t key, uint32_t state) {
  // A key names no surface: one that was on its way when --idle hid the saver still comes, and
  // must not end a saver that is not there (nor, with it, the waiting).
  if (!showing_) return;
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    // The key that ended it is up: its release has come here, and reaches no one else.
    if (heldKey_ && *heldKey_ == key) ended_ = true;
    return;
  }
  // Wayland key codes are the kernel's; xkb's are 8 higher.
  const xkb_keysym_t symbol =
      keyState_ ? xkb_state_key_get_one_sym(keyState_, key + 8) : XKB_KEY_NoSymbol;
  if (options_.window) {
    if (symbol == XKB_KEY_q || symbol == XKB_KEY_Q) ended_ = true;
    return;
  }
  // As on Windows, where the dialog navigation takes Tab and Shift+Tab before the saver sees
  // them: any other key ends it, once it is up again, so that its release reaches no other
  // client nor the desktop (a Super that opens the overview on its release), but for at most
  // KeyHold.
  if (symbol == XKB_KEY_Tab || symbol == XKB_KEY_ISO_Left_Tab || heldKey_) return;
  heldKey_ = key;
  heldUntil_ = LoopClock::now() + KeyHold;
}

void Client::PointerEnter(uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  pointerSurface_ = surface;
  // No cursor over the saver; the window shows the pointer's.
  if (!options_.window) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
  MouseAt(surface, x, y);
}

void Client::PointerMotion(wl_fixed_t x, wl_fixed_t y) {
  if (pointerSurface_) MouseAt(pointerSurface_, x, y);
}

void Client::MouseAt(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  // Hidden, the pointer's place (on a surface already gone, or none) is no origin for the next
  // showing.
  if (options_.window || !showing_) return;
  // Positions are per surface: the pointer on another output's surface has moved.
  if (mouseOrigin_ != NoMouseOrigin && surface != mouseSurface_) {
    ended_ = true;
    return;
  }
  if (mouseOrigin_ == NoMouseOrigin) mouseSurface_ = surface;
  if (MouseMovedAway(mouseOrigin_, {wl_fixed_to_int(x), wl_fixed_to_int(y)})) ended_ = true;
}

void Client::Tick() {
  if (window_) window_->Tick();
  for (auto& entry : outputs_) {
    if (entry.saver) entry.saver->Tick();
  }
}

bool Client::AnyReady() const {
  if (window_) return window_->Ready();
  return std::any_of(outputs_.begin(), outputs_.end(),
                     [](const OutputEntry& entry) { return entry.saver && entry.saver->Ready(); });
}

std::string Client::Failure() const {
  if (!NoneCanDraw()) return {};
  return window_ ? "the window can show nothing" : "no output can show the saver";
}

bool Client::NoneCanDraw() const {
  if (window_) return !window_->Failure().empty();
  // Each output that cannot has said so; the saver goes on while one can.
  bool any = false;
  for (const auto& entry : outputs_) {
    if (!entry.saver) continue;
    if (entry.saver->Failure().empty()) return false;
    any = true;
  }
  return any;
}

bool Client::Ended() const {
  if (ended_ || NoneCanDraw()) return true;
  if (window_) return window_->CloseRequested();
  return std::any_of(outputs_.begin(), outputs_.end(), [](const OutputEntry& entry) {
    return entry.saver && entry.saver->CloseRequested();
  });
}

}  // namespace mirukiwa
