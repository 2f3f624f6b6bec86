// Finding, or making, the window to draw in.
#include "TargetWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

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

struct VisualChoice {
  Visual* visual;
  int depth;
};

// The visual for a window of its own: the default one if it is TrueColor, else the screen's
// TrueColor visual of 24 bits, else its deepest one.
std::optional<VisualChoice> OwnVisual(Display* display, int screen) {
  Visual* standard = DefaultVisual(display, screen);
  if (standard->c_class == TrueColor) return VisualChoice{standard, DefaultDepth(display, screen)};
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
  std::optional<VisualChoice> best;
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& info = found[i];
    if (!best || (best->depth != 24 && (info.depth == 24 || info.depth > best->depth))) {
      best = VisualChoice{info.visual, info.depth};
    }
  }
  if (found) XFree(found);
  return best;
}

TargetWindow Own(Display* display) {
  const int screen = DefaultScreen(display);
  const std::optional<VisualChoice> visual = OwnVisual(display, screen);
  if (!visual) throw std::runtime_error("the screen has no TrueColor visual");
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  // 0 is black on every TrueColor visual.
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
  unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
  // A visual other than the root's needs a colormap of its own (else the window cannot be made);
  // the server frees it with the connection.
  if (visual->visual != DefaultVisual(display, screen)) {
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    mask |= CWColormap;
  }
  const Window window = XCreateWindow(display, root, 0, 0, OwnWidth, OwnHeight, 0, visual->depth,
                                      InputOutput, visual->visual, mask, &attributes);
  XStoreName(display, window, "Mirukiwa");
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Title), std::strlen(Title));
  char name[] = "mirukiwa", className[] = "Mirukiwa";
  XClassHint hint{name, className};
  XSetClassHint(display, window, &hint);
  TargetWindow target;
  target.own = true;
  target.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  target.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &target.deleteWindow, 1);
  XMapWindow(display, window);
  target.window = {window, visual->visual, visual->depth, OwnWidth, OwnHeight};
  return target;
}

}  // namespace

bool IsCloseRequest(const TargetWindow& target, const XClientMessageEvent& message) {
  return target.own && message.window == target.window.window &&
         message.message_type == target.protocols && message.format == 32 &&
         static_cast<Atom>(message.data.l[0]) == target.deleteWindow;
}

TargetWindow ChooseTargetWindow(Display* display, const HackOptions& options,
                                const char* environmentWindow) {
  if (options.windowId) return Existing(display, *options.windowId);
  if (environmentWindow && *environmentWindow) {
    // The daemon writes it in hexadecimal (0x...), which the integer rule reads.
    const ScreensaverWindow named = ReadScreensaverWindow(environmentWindow);
    if (!named.id) throw std::runtime_error(named.problem);
    return Existing(display, *named.id);
  }
  if (options.root) return Existing(display, DefaultRootWindow(display));
  return Own(display);
}

}  // namespace mirukiwa
