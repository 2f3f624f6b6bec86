// Finding, or making, the window to draw in.
#include "TargetWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "IntegerRule.h"
#include "XErrors.h"

namespace mirukiwa {
namespace {

constexpr unsigned OwnWidth = 640;
constexpr unsigned OwnHeight = 480;
constexpr char Title[] = "Mirukiwa (ミルキワ)";

TargetWindow Existing(Display* display, Window window) {
  XWindowAttributes attributes{};
  bool found = false;
  {
    XErrorTrap trap(display);
    // Asked for first, so that no size change falls between reading the size and listening.
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    found = XGetWindowAttributes(display, window, &attributes) != 0 && !trap.Caught();
  }
  if (!found) {
    char text[64];
    std::snprintf(text, sizeof text, "there is no window 0x%lx", window);
    throw std::runtime_error(text);
  }
  TargetWindow target;
  target.window = {window, attributes.visual, attributes.depth, attributes.width,
                   attributes.height};
  return target;
}

TargetWindow Own(Display* display) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, OwnWidth,
                                      OwnHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "Mirukiwa");
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Title), std::strlen(Title));
  char name[] = "mirukiwa", className[] = "Mirukiwa";
  XClassHint hint{name, className};
  XSetClassHint(display, window, &hint);
  TargetWindow target;
  target.own = true;
  target.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &target.deleteWindow, 1);
  XMapWindow(display, window);
  target.window = {window, DefaultVisual(display, screen), DefaultDepth(display, screen), OwnWidth,
                   OwnHeight};
  return target;
}

}  // namespace

TargetWindow ChooseTargetWindow(Display* display, const HackOptions& options,
                                const char* environmentWindow) {
  if (options.windowId) return Existing(display, *options.windowId);
  if (environmentWindow && *environmentWindow) {
    // The daemon writes it in hexadecimal (0x...), which the integer rule reads.
    const std::optional<int32_t> id = ConvertInteger(std::string_view(environmentWindow));
    if (!id) {
      throw std::runtime_error(std::string("XSCREENSAVER_WINDOW is not a window id: ") +
                               environmentWindow);
    }
    return Existing(display, static_cast<uint32_t>(*id));
  }
  if (options.root) return Existing(display, DefaultRootWindow(display));
  return Own(display);
}

}  // namespace mirukiwa
