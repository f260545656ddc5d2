#!/usr/bin/python3
"""A stand-in for the freedesktop Settings portal on a private session bus.

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings
(Read, ReadOne, ReadAll and the SettingChanged signal) at
/org/freedesktop/portal/desktop from a table given as JSON on the command
line: {"namespace": {"key": value}}. Integers are sent as uint32 (the
appearance values), booleans as booleans, text as strings.

Tests change a value through the extra method org.zwc.FakePortal.Set
(namespace, key, JSON text of the value), which stores it and emits
SettingChanged like the real portal; org.zwc.FakePortal.Calls answers how many
reads the portal has served. Prints "ready" once it owns its name.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
PATH = '/org/freedesktop/portal/desktop'
SETTINGS = 'org.freedesktop.portal.Settings'
CONTROL = 'org.zwc.FakePortal'


def wire(value, nesting=0):
    if isinstance(value, bool):
        return dbus.Boolean(value, variant_level=nesting)
    if isinstance(value, int):
        return dbus.UInt32(value, variant_level=nesting)
    return dbus.String(str(value), variant_level=nesting)


class Portal(dbus.service.Object):
    def __init__(self, bus, table):
        super().__init__(bus, PATH)
        self.table = table
        self.reads = 0

    def lookup(self, namespace, key):
        self.reads += 1
        values = self.table.get(str(namespace), {})
        if str(key) not in values:
            raise dbus.exceptions.DBusException(
                'Requested setting not found', name='org.freedesktop.portal.Error.NotFound')
        return values[str(key)]

    @dbus.service.method(SETTINGS, in_signature='ss', out_signature='v')
    def Read(self, namespace, key):
        # The original method wraps the value in a second variant.
        return wire(self.lookup(namespace, key), nesting=2)

    @dbus.service.method(SETTINGS, in_signature='ss', out_signature='v')
    def ReadOne(self, namespace, key):
        return wire(self.lookup(namespace, key))

    @dbus.service.method(SETTINGS, in_signature='as', out_signature='a{sa{sv}}')
    def ReadAll(self, namespaces):
        self.reads += 1
        wanted = [str(n) for n in namespaces]
        return {
            ns: dbus.Dictionary({k: wire(v) for k, v in values.items()}, signature='sv')
            for ns, values in self.table.items()
            if not wanted or ns in wanted
        }

    @dbus.service.signal(SETTINGS, signature='ssv')
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(CONTROL, in_signature='sss', out_signature='')
    def Set(self, namespace, key, value_json):
        value = json.loads(value_json)
        self.table.setdefault(str(namespace), {})[str(key)] = value
        self.SettingChanged(namespace, key, wire(value))

    @dbus.service.method(CONTROL, in_signature='', out_signature='u')
    def Calls(self):
        return self.reads


def main():
    table = json.loads(sys.argv[1]) if len(sys.argv) > 1 else {}
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    portal = Portal(bus, table)
    print('ready', flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del name, portal


if __name__ == '__main__':
    main()
