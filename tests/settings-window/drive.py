# Drives the running mirukiwa-settings through the accessibility bus, with keys and clicks from
# xdotool on its X display, as a user would: finds its fields, buttons and texts by their roles
# and names, and does one scenario of window.sh.
#
#   python3 drive.py SCENARIO     (DISPLAY and the session bus are the window's)
#
# Scenarios:
#   state    prints the window as JSON: title, the fields' texts, the visible texts, the buttons
#            and whether there is a switch
#   typing   the table of typing and stepping cases below, each checked; then the last values
#            typed and the set button pressed
#   enter    Enter at once: the set button has the focus when the window opens
#   cancel   values changed, then the cancel button
#   refused  the set button, then waits for the failure text in the window, prints the state and
#            presses cancel
#   idle TEXT types TEXT in the idle field and leaves it, then prints the state
#   count TEXT the same in the count field
#   toggle   presses the idle start's switch, waits until it takes input again, prints the state
#   preview  prints the preview's place in the window, in the window's own units: X Y W H
import json
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

FIELDS = ("count", "speed", "idle")


def fail(message):
    print("drive: " + message, file=sys.stderr)
    sys.exit(1)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def application():
    for _ in range(100):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == "mirukiwa-settings":
                frames = [n for n in walk(app) if n.get_role() == Atspi.Role.FRAME]
                if frames and len(spins(frames[0])) == 3:
                    return frames[0]
        time.sleep(0.1)
    fail("no mirukiwa-settings window on the accessibility bus")


def spins(frame):
    return [n for n in walk(frame) if n.get_role() == Atspi.Role.SPIN_BUTTON]


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def visible(node):
    return node.get_state_set().contains(Atspi.StateType.VISIBLE)


def button(frame, index):
    buttons = [n for n in walk(frame) if n.get_role() == Atspi.Role.PUSH_BUTTON]
    if len(buttons) != 2:
        fail("%d buttons, not 2" % len(buttons))
    return buttons[index]


def state(frame):
    labels = [n for n in walk(frame) if n.get_role() == Atspi.Role.LABEL]
    return {
        "title": frame.get_name(),
        "fields": dict(zip(FIELDS, (text_of(s) for s in spins(frame)))),
        "texts": [text_of(n) for n in labels if visible(n)],
        "buttons": [n.get_name() for n in walk(frame) if n.get_role() == Atspi.Role.PUSH_BUTTON],
        "switch": switch(frame) is not None,
        "switch on": switch(frame) is not None
        and switch(frame).get_state_set().contains(Atspi.StateType.CHECKED),
    }


def switch(frame):
    # GTK 4.8 gives its switch the check box's role (AT-SPI 2.46 has no switch role).
    return next((n for n in walk(frame) if n.get_role() == Atspi.Role.CHECK_BOX), None)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)
    time.sleep(0.25)


def extents(node):
    # GTK gives places in its window only; with no window manager on the test's X server the
    # window lies at the screen's origin.
    return Atspi.Component.get_extents(node, Atspi.CoordType.WINDOW)


def click(x, y):
    xdotool("mousemove", str(x), str(y), "click", "1")


def focus(frame, field):
    # A press on the field's text, then the whole text selected, as typing over it wants.
    box = extents(spins(frame)[FIELDS.index(field)])
    click(box.x + 8, box.y + box.height // 2)
    xdotool("key", "ctrl+a")


def spin_button(frame, field, half):
    # The spin button's two halves are the field's right end: minus, then plus, each as wide as
    # the field is high.
    box = extents(spins(frame)[FIELDS.index(field)])
    offset = box.height // 2 if half == "plus" else box.height * 3 // 2
    click(box.x + box.width - offset, box.y + box.height // 2)


def leave(frame):
    # The focus moves on to the next field (or the buttons).
    xdotool("key", "Tab")


def type_text(text):
    if text:
        xdotool("type", "--delay", "40", "--", text)
    else:
        xdotool("key", "BackSpace")


def do(frame, field, typed, then):
    focus(frame, field)
    type_text(typed)
    if then == "leave":
        leave(frame)
    elif then in ("plus", "minus"):
        spin_button(frame, field, then)
    elif then in ("Up", "Down"):
        xdotool("key", then)
    return text_of(spins(frame)[FIELDS.index(field)])


# Field, what is typed over its whole text, what follows, the field's text then, and why.
TYPING = [
    ("count", "99", "leave", "10", "a number above the range gives its limit on leaving"),
    ("count", "-3", "leave", "1", "the sign is taken; below the range gives the minimum"),
    ("count", "7abc", None, "7", "letters are refused"),
    ("count", "0x0A", "leave", "1", "no hexadecimal prefix is typed: 00 is below the range"),
    ("count", "", "leave", "", "an emptied field stays empty on leaving"),
    ("count", "", "Up", "2", "Up from text that does not convert: the minimum plus the step"),
    ("count", "", "plus", "2", "the spin button's upper half steps as Up does"),
    ("count", "4", "Down", "3", "Down steps by the count's step"),
    ("count", "4", None, "4", "a number in range is taken as typed"),
    ("speed", "1.5", "leave", "1.5", "the decimal separator is taken; the text stays"),
    ("speed", "940", "Up", "950", "Up stops at the maximum"),
    ("speed", "950", "plus", "950", "the upper half stops at the maximum"),
    ("speed", "75", "minus", "50", "the lower half stops at the minimum"),
    ("speed", "300", "Down", "250", "Down steps by the interval's step"),
    ("idle", "1441", "leave", "1440", "the idle time's maximum"),
]


def typing(frame):
    failures = []
    for field, typed, then, expected, why in TYPING:
        got = do(frame, field, typed, then)
        if got != expected:
            failures.append("%s: %r then %s gives %r, not %r (%s)" % (field, typed, then, got,
                                                                     expected, why))
    if failures:
        fail("typing rules:\n  " + "\n  ".join(failures))
    print("typing: %d cases as the dialog's rules say" % len(TYPING))
    # Stored as the set button stores them: an emptied count as its minimum, an interval above
    # the range as its maximum.
    do(frame, "count", "", None)
    do(frame, "speed", "975", None)
    do(frame, "idle", "12", None)
    press(button(frame, 0))


def press(node):
    box = extents(node)
    click(box.x + box.width // 2, box.y + box.height // 2)


def main():
    scenario = sys.argv[1]
    frame = application()
    if scenario == "state":
        print(json.dumps(state(frame), ensure_ascii=False))
    elif scenario == "typing":
        typing(frame)
    elif scenario == "enter":
        xdotool("key", "Return")
    elif scenario == "cancel":
        do(frame, "count", "9", "leave")
        do(frame, "speed", "500", "leave")
        press(button(frame, 1))
    elif scenario == "refused":
        do(frame, "count", "3", "leave")
        press(button(frame, 0))
        for _ in range(50):
            current = state(frame)
            if any(t.startswith(("Cannot write", "/")) for t in current["texts"]):
                break
            time.sleep(0.1)
        print(json.dumps(current, ensure_ascii=False))
        press(button(frame, 1))
    elif scenario == "toggle":
        press(switch(frame))
        for _ in range(50):
            time.sleep(0.1)
            if switch(frame).get_state_set().contains(Atspi.StateType.SENSITIVE):
                break
        print(json.dumps(state(frame), ensure_ascii=False))
    elif scenario == "preview":
        node = next(n for n in walk(frame) if n.get_name() in ("Preview", "プレビュー"))
        box = extents(node)
        print(box.x, box.y, box.width, box.height)
    elif scenario in ("idle", "count"):
        do(frame, scenario, sys.argv[2], "leave")
        time.sleep(0.3)
        print(json.dumps(state(frame), ensure_ascii=False))
    else:
        fail("no scenario " + scenario)


main()
