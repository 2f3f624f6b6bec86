#!/usr/bin/env python3
"""Input and captures for the tests on GNOME Shell, over its session bus.

Keys and pointer motion go through Mutter's RemoteDesktop API: one session, started here and
kept while this program runs, is one more keyboard and pointer on the seat (Mutter gives the
seat its keyboard at the first key, so a Shift is pressed at once: the seat has a keyboard
before any test client starts, as on a desktop). Captures come from org.gnome.Shell.Screenshot,
which answers only a caller holding the name org.gnome.Screenshot, so this program holds it.

It reads one command a line on stdin and answers each with a line on stdout: "ok", "ok VALUE"
or "error: ...":

  key NAME [MS]     press and release a key (Tab, Escape, Return, space, Super_L, Shift_L, a-z),
                    holding it down MS milliseconds (none by default)
  motion DX DY      move the pointer by that many logical pixels
  capture FILE      capture the whole stage (every monitor) to a PNG that the shell writes
  overview          whether the Activities overview is shown ("ok true" or "ok false")
  overview on|off   show or hide it

It answers "ready" once the session has started, and ends at the end of its input.
"""
import sys
import time

from gi.repository import Gio, GLib

KEYS = {"Tab": 15, "Escape": 1, "Return": 28, "space": 57, "Super_L": 125, "Shift_L": 42}
# The letters by their evdev codes, a row of a US keyboard at a time.
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    KEYS.update({letter: first + i for i, letter in enumerate(row)})

BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, args=None, reply=None):
    return BUS.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


class Session:
    def __init__(self):
        (self.path,) = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                            "org.gnome.Mutter.RemoteDesktop", "CreateSession", reply="(o)")
        self.session("Start")

    def session(self, method, args=None):
        call("org.gnome.Mutter.RemoteDesktop", self.path,
             "org.gnome.Mutter.RemoteDesktop.Session", method, args)

    def key(self, name, hold=0):
        code = KEYS[name]
        for pressed in (True, False):
            self.session("NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))
            if pressed and hold:
                time.sleep(hold / 1000)


def shell_overview(value=None):
    args = ("org.gnome.Shell", "OverviewActive")
    if value is None:
        (active,) = call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                         "Get", GLib.Variant("(ss)", args), reply="(v)")
        return "true" if active else "false"
    call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
         GLib.Variant("(ssv)", args + (GLib.Variant("b", value == "on"),)))
    return None


def capture(path):
    success, _ = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                      "org.gnome.Shell.Screenshot", "Screenshot",
                      GLib.Variant("(bbs)", (False, False, path)), reply="(bs)")
    if not success:
        raise RuntimeError("the shell made no capture")


def run(session, words):
    if words[:1] == ["key"] and len(words) in (2, 3) and words[1] in KEYS:
        session.key(words[1], int(words[2]) if len(words) == 3 else 0)
    elif words[:1] == ["motion"] and len(words) == 3:
        session.session("NotifyPointerMotionRelative",
                        GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
    elif words[:1] == ["capture"] and len(words) == 2:
        capture(words[1])
    elif words[:1] == ["overview"] and len(words) <= 2:
        return shell_overview(words[1] if len(words) == 2 else None)
    else:
        raise ValueError("not a command: " + " ".join(words))
    return None


def main():
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), reply="(u)")
    session = Session()
    session.key("Shift_L")
    session.session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (0.0, 0.0)))
    print("ready", flush=True)
    for line in sys.stdin:
        try:
            value = run(session, line.split())
            print("ok" if value is None else "ok " + value, flush=True)
        except (GLib.Error, KeyError, ValueError, RuntimeError) as error:
            print("error: %s" % error, flush=True)
    session.session("Stop")


if __name__ == "__main__":
    main()
