#!/usr/bin/python3
"""A slow desktop settings portal on the session bus, as a busy session may
have: owns org.freedesktop.portal.Desktop, answers each Settings call after
a second, and notes every call, one line each, in LOG.

Usage: settings_portal.py LOG. Prints "ready" once it owns the name.
"""
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
log = open(sys.argv[1], "a", buffering=1)


def call(_connection, _sender, _path, _interface, method, parameters, invocation):
    log.write("%s %s\n" % (method, parameters.unpack()))

    def answer():
        if method == "Read":
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", GLib.Variant("u", 0)),)))
        else:
            invocation.return_value(GLib.Variant("(a{sa{sv}})", ({},)))
        return False

    GLib.timeout_add(1000, answer)


def get_property(*_):
    return GLib.Variant("u", 1)


def acquired(connection, _name):
    print("ready", flush=True)


def bus_acquired(connection, _name):
    info = Gio.DBusNodeInfo.new_for_xml(XML)
    connection.register_object("/org/freedesktop/portal/desktop", info.interfaces[0], call,
                               get_property, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, bus_acquired, acquired, None)
GLib.MainLoop().run()
