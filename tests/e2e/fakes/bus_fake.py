#!/usr/bin/python3
"""Desktop services faked on a private session bus for the end-to-end tests.

Roles (more than one may be given):
  watcher  org.kde.StatusNotifierWatcher with a registered host, as a panel offers it; reports
           the signals items send
  portal   org.freedesktop.portal.Desktop with GlobalShortcuts (version 1)

Talks JSON lines: it prints events ({"event": ...}) and answers ({"id": ..., "ok": ...}) on
stdout, and reads requests from stdin:
  {"id": 1, "op": "call", "dest": ..., "path": ..., "iface": ..., "method": ...,
   "signature": "ii", "args": [0, 0]}
  {"id": 2, "op": "get", "dest": ..., "path": ..., "iface": ..., "prop": ...}
  {"id": 3, "op": "activate", "shortcut": "toggle"}    portal: Activated and Deactivated
  {"id": 4, "op": "vanish"}                           portal: gives up its name
  {"id": 5, "op": "restart-watcher"}                  watcher: gives up its name, forgets its
                                                      items and takes the name again
It ends when stdin closes.
"""

import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = 'org.kde.StatusNotifierWatcher'
ITEM = 'org.kde.StatusNotifierItem'
PORTAL_NAME = 'org.freedesktop.portal.Desktop'
PORTAL_PATH = '/org/freedesktop/portal/desktop'
SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'
REQUEST = 'org.freedesktop.portal.Request'
SESSION = 'org.freedesktop.portal.Session'
WATCHER_XML = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


def emit(record):
    sys.stdout.write(json.dumps(record, ensure_ascii=False) + '\n')
    sys.stdout.flush()


def plain(value):
    """D-Bus values as JSON: structs and arrays as lists, dictionaries as objects."""
    if isinstance(value, (dbus.Struct, dbus.Array, list, tuple)):
        if isinstance(value, dbus.Array) and value.signature == 'y':
            return len(value)
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16,
                          dbus.UInt32, dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    return value


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        self.bus = bus
        self.items = []
        super().__init__(bus, '/StatusNotifierWatcher')
        self.name = dbus.service.BusName(WATCHER, bus)
        bus.add_signal_receiver(self.on_item_signal, dbus_interface=ITEM, member_keyword='member',
                                sender_keyword='sender', path_keyword='path')

    def on_item_signal(self, *args, member=None, sender=None, path=None):
        emit({'event': 'item-signal', 'member': str(member), 'sender': str(sender),
              'path': str(path), 'args': plain(list(args))})

    def restart(self):
        """As a panel restarting: the name goes away and comes back with no items known."""
        self.bus.release_name(WATCHER)
        self.items = []
        self.bus.request_name(WATCHER, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        return True

    @dbus.service.method(WATCHER, in_signature='s', sender_keyword='sender')
    def RegisterStatusNotifierItem(self, service, sender=None):
        self.items.append(str(service))
        emit({'event': 'item-registered', 'service': str(service), 'sender': str(sender)})
        self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature='s')
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature='s')
    def StatusNotifierItemRegistered(self, service):
        pass

    # Clients such as Qt read the properties through introspection, which dbus-python
    # does not describe.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature='s')
    def Introspect(self):
        return WATCHER_XML

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, iface, prop):
        return self.GetAll(iface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='s', out_signature='a{sv}')
    def GetAll(self, iface):
        return {
            'RegisteredStatusNotifierItems': dbus.Array(self.items, signature='s'),
            'IsStatusNotifierHostRegistered': dbus.Boolean(True),
            'ProtocolVersion': dbus.Int32(0),
        }


class PortalRequest(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature='ua{sv}')
    def Response(self, code, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        pass


class PortalSession(dbus.service.Object):
    @dbus.service.method(SESSION)
    def Close(self):
        emit({'event': 'session-closed', 'path': self._object_path})


class Portal(dbus.service.Object):
    """GlobalShortcuts as xdg-desktop-portal offers it: every call answers with a request
    object whose Response signal carries the result, on the path the caller's token names."""

    def __init__(self, bus, refuse_bind):
        self.bus = bus
        self.refuse_bind = refuse_bind
        self.sessions = {}
        self.objects = []
        super().__init__(bus, PORTAL_PATH)
        self.name = dbus.service.BusName(PORTAL_NAME, bus)

    def _sender_part(self, sender):
        return str(sender)[1:].replace('.', '_')

    def _request(self, sender, options, code, results):
        token = str(options.get('handle_token', 'fake%d' % len(self.objects)))
        path = '/org/freedesktop/portal/desktop/request/%s/%s' % (self._sender_part(sender), token)
        request = PortalRequest(self.bus, path)
        self.objects.append(request)
        # The answer comes after the call returned, as from the real portal.
        GLib.timeout_add(50, lambda: (request.Response(dbus.UInt32(code), results), False)[1])
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
    def CreateSession(self, options, sender=None):
        emit({'event': 'call', 'method': 'CreateSession', 'sender': str(sender), 'args': [plain(options)]})
        token = str(options.get('session_handle_token', 'session'))
        path = '/org/freedesktop/portal/desktop/session/%s/%s' % (self._sender_part(sender), token)
        self.sessions[path] = str(sender)
        self.objects.append(PortalSession(self.bus, path))
        return self._request(sender, options, 0, {'session_handle': dbus.String(path)})

    @dbus.service.method(SHORTCUTS, in_signature='oa(sa{sv})sa{sv}', out_signature='o',
                         sender_keyword='sender')
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        emit({'event': 'call', 'method': 'BindShortcuts', 'sender': str(sender),
              'args': [str(session), plain(shortcuts), str(parent_window), plain(options)]})
        if self.refuse_bind:
            return self._request(sender, options, 1, {})
        bound = dbus.Array([dbus.Struct((dbus.String(sid), dbus.Dictionary(
            {'description': props.get('description', ''),
             'trigger_description': dbus.String('Ctrl+Alt+Shift+W')}, signature='sv')))
            for sid, props in shortcuts], signature='(sa{sv})')
        return self._request(sender, options, 0, {'shortcuts': bound})

    @dbus.service.method(SHORTCUTS, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
    def ListShortcuts(self, session, options, sender=None):
        emit({'event': 'call', 'method': 'ListShortcuts', 'sender': str(sender), 'args': [str(session)]})
        return self._request(sender, options, 0, {'shortcuts': dbus.Array([], signature='(sa{sv})')})

    @dbus.service.signal(SHORTCUTS, signature='osta{sv}')
    def Activated(self, session, shortcut, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature='osta{sv}')
    def Deactivated(self, session, shortcut, timestamp, options):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, iface, prop):
        return self.GetAll(iface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='s', out_signature='a{sv}')
    def GetAll(self, iface):
        return {'version': dbus.UInt32(1)} if iface == SHORTCUTS else {}

    def activate(self, shortcut):
        stamp = dbus.UInt64(int(time.monotonic() * 1000))
        for session in self.sessions:
            self.Activated(dbus.ObjectPath(session), shortcut, stamp, {})
            self.Deactivated(dbus.ObjectPath(session), shortcut, stamp + 100, {})
        return len(self.sessions)


class Driver:
    def __init__(self, bus, roles, refuse_bind):
        self.bus = bus
        self.watcher = Watcher(bus) if 'watcher' in roles else None
        self.portal = Portal(bus, refuse_bind) if 'portal' in roles else None
        self.buffer = b''

    def handle(self, request):
        op = request['op']
        if op == 'call':
            proxy = self.bus.get_object(request['dest'], request['path'], introspect=False)
            method = proxy.get_dbus_method(request['method'], request['iface'])
            return plain(method(*request.get('args', []), signature=request.get('signature', ''),
                                timeout=10))
        if op == 'get':
            proxy = self.bus.get_object(request['dest'], request['path'], introspect=False)
            value = proxy.Get(request['iface'], request['prop'], dbus_interface=dbus.PROPERTIES_IFACE,
                              timeout=10)
            return plain(value)
        if op == 'activate':
            return self.portal.activate(request['shortcut'])
        if op == 'restart-watcher':
            return self.watcher.restart()
        if op == 'vanish':
            self.bus.release_name(PORTAL_NAME)
            self.portal.remove_from_connection()
            return True
        raise ValueError('unknown op ' + op)

    def on_input(self, source, _condition):
        chunk = source.read1(65536) if hasattr(source, 'read1') else source.read(65536)
        if not chunk:
            loop.quit()
            return False
        self.buffer += chunk
        while b'\n' in self.buffer:
            line, self.buffer = self.buffer.split(b'\n', 1)
            if not line.strip():
                continue
            request = json.loads(line)
            try:
                emit({'id': request.get('id'), 'ok': True, 'value': self.handle(request)})
            except Exception as error:  # every failure goes back to the test as text
                emit({'id': request.get('id'), 'ok': False, 'error': str(error)})
        return True


if __name__ == '__main__':
    roles = [a for a in sys.argv[1:] if not a.startswith('--')]
    DBusGMainLoop(set_as_default=True)
    session_bus = dbus.SessionBus()
    driver = Driver(session_bus, roles, '--refuse-bind' in sys.argv)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.buffer, GLib.IO_IN | GLib.IO_HUP, driver.on_input)
    emit({'event': 'ready', 'unique_name': session_bus.get_unique_name()})
    loop.run()
