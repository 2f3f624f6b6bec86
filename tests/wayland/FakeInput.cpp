// Input for the tests on KWin: a client of its org_kde_kwin_fake_input, which KWin takes as
// one more keyboard and pointer on its seat for as long as this client is connected (so a
// test starts it with the compositor and keeps it, as a desktop keeps its keyboard plugged in).
// It reads one command a line on stdin and answers each with a line on stdout, "ok" once the
// compositor has had the events, or "error: ..." for a command it does not know:
//
//   key NAME          press and release a key (Tab, Escape, Return, space, Super_L, Shift_L, a-z)
//   motion DX DY      move the pointer by that many logical pixels
//   absolute X Y      place the pointer there
//
// It ends at the end of its input, with 1 when the compositor goes away or has no fake input.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "fake-input-client-protocol.h"

namespace {

struct KeyName {
  const char* name;
  uint32_t code;
};

// The keys the tests press, by their X keysym names, as evdev codes.
constexpr KeyName kKeys[] = {{"Tab", KEY_TAB},          {"Escape", KEY_ESC},
                             {"Return", KEY_ENTER},     {"space", KEY_SPACE},
                             {"Super_L", KEY_LEFTMETA}, {"Shift_L", KEY_LEFTSHIFT}};

// The letters: along each row of a keyboard the evdev codes count up from the row's first key.
constexpr KeyName kLetterRows[] = {{"qwertyuiop", KEY_Q}, {"asdfghjkl", KEY_A}, {"zxcvbnm", KEY_Z}};

bool KeyCode(const std::string& name, uint32_t& code) {
  for (const KeyName& key : kKeys) {
    if (name == key.name) {
      code = key.code;
      return true;
    }
  }
  for (const KeyName& row : kLetterRows) {
    const std::string letters = row.name;
    const size_t at = name.size() == 1 ? letters.find(name[0]) : std::string::npos;
    if (at != std::string::npos) {
      code = row.code + uint32_t(at);
      return true;
    }
  }
  return false;
}

org_kde_kwin_fake_input* fake_input = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    fake_input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// One command; false with the reason in `error` for one it does not know.
bool Run(const std::string& line, std::string& error) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "key") {
    std::string name;
    uint32_t code = 0;
    if (!(words >> name) || !KeyCode(name, code)) {
      error = "no key '" + name + "'";
      return false;
    }
    org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    return true;
  }
  double x = 0, y = 0;
  if ((command == "motion" || command == "absolute") && (words >> x >> y)) {
    if (command == "motion") {
      org_kde_kwin_fake_input_pointer_motion(fake_input, wl_fixed_from_double(x),
                                             wl_fixed_from_double(y));
    } else {
      org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                      wl_fixed_from_double(y));
    }
    return true;
  }
  error = "not a command: " + line;
  return false;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "fake input: no compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (fake_input == nullptr) {
    std::fprintf(stderr, "fake input: the compositor offers no org_kde_kwin_fake_input 4\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fake_input, "mirukiwa tests", "input for the tests");
  if (wl_display_roundtrip(display) < 0) return 1;
  std::cout << "ready" << std::endl;
  std::string line, error;
  while (std::getline(std::cin, line)) {
    if (!Run(line, error)) {
      std::cout << "error: " << error << std::endl;
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "fake input: the compositor went away\n");
      return 1;
    }
    std::cout << "ok" << std::endl;
  }
  wl_display_disconnect(display);
  return 0;
}
