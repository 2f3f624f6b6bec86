# A stand-in for systemd's user manager on the session bus, where none can run (this machine's
# system was not booted with systemd): it owns org.freedesktop.systemd1 and answers the one
# call the settings window makes, GetUnitFileState, with the state given. It says "ready" once
# it owns the name.
#
#   python3 user-manager.py STATE
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """<node><interface name="org.freedesktop.systemd1.Manager">
<method name="GetUnitFileState"><arg type="s" direction="in"/><arg type="s" direction="out"/>
</method></interface></node>"""
state = sys.argv[1]
interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]


def call(connection, sender, path, name, method, parameters, invocation):
    invocation.return_value(GLib.Variant("(s)", (state,)))


def bus_acquired(connection, name):
    connection.register_object("/org/freedesktop/systemd1", interface, call, None, None)


def name_acquired(connection, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.systemd1", Gio.BusNameOwnerFlags.NONE,
                 bus_acquired, name_acquired, lambda *_: sys.exit("the name is taken"))
GLib.MainLoop().run()
