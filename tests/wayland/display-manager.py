#!/usr/bin/env python3
# A stand-in for GDM's one answer that GNOME Shell asks for at its start, on the rig's system
# bus: org.gnome.DisplayManager.Manager's Version. The shell makes its screen shield (the
# curtain that GNOME brings at its idle-delay, and the lock) only where a display manager
# answers it, and no display manager can run here (it needs a seat of its own). It says "ready"
# on stdout once it holds the name, and runs until it is ended.
#
#   display-manager.py BUS_ADDRESS
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.gnome.DisplayManager.Manager">
<property name="Version" type="s" access="read"/></interface></node>"""


def main():
    connection = Gio.DBusConnection.new_for_address_sync(
        sys.argv[1],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object(
        "/org/gnome/DisplayManager/Manager", interface, None,
        lambda *_: GLib.Variant("s", "43.0"), None)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(connection, "org.gnome.DisplayManager",
                                   Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    loop.run()


main()
