#!/usr/bin/python3
"""Desktop services faked on a private session bus for the end-to-end tests.

Roles (more than one may be given):
  watcher  org.kde.StatusNotifierWatcher with a registered host, as a panel offers it; reports
           the signals items send
  portal   org.freedesktop.portal.Desktop with GlobalShortcuts (version 1); it keeps what it
           bound and lists it to later sessions, as the real portal does for an application
  kglobalaccel  org.kde.kglobalaccel, KDE's global shortcut service: components, actions and
           their keys, with the service's rules (a key held by one action is refused to others;
           keys kept for an action win over the ones a client offers again)

Flags: --refuse-bind (the portal answers BindShortcuts with code 1), --silent (the portal never
answers a request until told to), --answer-twice (every answer is sent twice), --taken (another
component holds Ctrl+Alt+Shift+W in kglobalaccel), --refuse-register (the watcher refuses the first
two registrations), --forget-register (the watcher takes the first registration and keeps no item).

Talks JSON lines: it prints events ({"event": ...}) and answers ({"id": ..., "ok": ...}) on
stdout, and reads requests from stdin:
  {"id": 1, "op": "call", "dest": ..., "path": ..., "iface": ..., "method": ...,
   "signature": "ii", "args": [0, 0]}
  {"id": 2, "op": "get", "dest": ..., "path": ..., "iface": ..., "prop": ...}
  {"id": 3, "op": "activate", "shortcut": "toggle"}    portal: Activated and Deactivated
  {"id": 4, "op": "vanish"}                           portal: gives up its name
  {"id": 5, "op": "restart-watcher"}                  watcher: gives up its name, forgets its
                                                      items and takes the name again
  {"id": 6, "op": "answer-pending"}                   portal: sends the answers it held back
  {"id": 7, "op": "flood-menu", "dest": ..., "path": ..., "kind": ...}
      one hostile dbusmenu call, built here: "repeated-ids" (GetGroupProperties with id 1 a
      million times), "many-ids" (300,000 ids), "many-names" (100,000 property names),
      "events" (EventGroup of 20,000 clicks on item 1); answers {"error": name or null, "ms": n}
  {"id": 8, "op": "kga-press", "key": 234881111}     kglobalaccel: the key pressed and released;
                                                      answers the action that had it, or null
  {"id": 9, "op": "kga-change", "component": ..., "action": ..., "keys": [...]}
      kglobalaccel: new keys for an action, as System Settings sets them
  {"id": 10, "op": "kga-state"}                       kglobalaccel: every action and its keys
  {"id": 11, "op": "take-name", "name": "org.gnome.Shell"}
      takes one more name on the fake's connection, as GNOME Shell holds its own name on the
      connection its AppIndicator extension runs the watcher on
A "get" or "call" with "digest": true answers byte arrays as the SHA-1 of their bytes instead of
their length.
It ends when stdin closes.
"""

import hashlib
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


def plain(value, digest=False):
    """D-Bus values as JSON: structs and arrays as lists, dictionaries as objects; byte arrays
    as their length, or with `digest` as the SHA-1 of their bytes."""
    if isinstance(value, (dbus.Struct, dbus.Array, list, tuple)):
        if isinstance(value, dbus.Array) and value.signature == 'y':
            return hashlib.sha1(bytes(value)).hexdigest() if digest else len(value)
        return [plain(v, digest) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v, digest) for k, v in value.items()}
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
    def __init__(self, bus, refusals=0, forgets=0):
        self.bus = bus
        self.items = []
        # As a watcher that owns its name before it is ready: the first calls fail.
        self.refusals = refusals
        # As a shell's watcher that could not read the item in time: the first calls succeed and
        # the item is not kept.
        self.forgets = forgets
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
        if self.refusals > 0:
            self.refusals -= 1
            emit({'event': 'item-refused', 'service': str(service)})
            raise dbus.exceptions.DBusException('not ready', name='org.freedesktop.DBus.Error.Failed')
        if self.forgets > 0:
            self.forgets -= 1
            emit({'event': 'item-forgotten', 'service': str(service)})
            return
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
        emit({'event': 'request-closed', 'path': self._object_path})


class PortalSession(dbus.service.Object):
    @dbus.service.method(SESSION)
    def Close(self):
        emit({'event': 'session-closed', 'path': self._object_path})


class Portal(dbus.service.Object):
    """GlobalShortcuts as xdg-desktop-portal offers it: every call answers with a request
    object whose Response signal carries the result, on the path the caller's token names."""

    def __init__(self, bus, refuse_bind, silent, twice):
        self.bus = bus
        self.refuse_bind = refuse_bind
        self.silent = silent
        self.twice = twice
        self.held = []
        self.bound = {}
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

        def answer():
            for _ in range(2 if self.twice else 1):
                request.Response(dbus.UInt32(code), results)
            return False
        if self.silent:
            self.held.append(answer)
        else:
            # The answer comes after the call returned, as from the real portal.
            GLib.timeout_add(50, answer)
        return dbus.ObjectPath(path)

    def answer_pending(self):
        held, self.held = self.held, []
        for answer in held:
            answer()
        return len(held)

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
        for sid, props in shortcuts:
            self.bound[str(sid)] = str(props.get('description', ''))
        return self._request(sender, options, 0, {'shortcuts': self._bound()})

    def _bound(self):
        return dbus.Array([dbus.Struct((dbus.String(sid), dbus.Dictionary(
            {'description': description,
             'trigger_description': dbus.String('Ctrl+Alt+Shift+W')}, signature='sv')))
            for sid, description in self.bound.items()], signature='(sa{sv})')

    @dbus.service.method(SHORTCUTS, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
    def ListShortcuts(self, session, options, sender=None):
        emit({'event': 'call', 'method': 'ListShortcuts', 'sender': str(sender), 'args': [str(session)]})
        return self._request(sender, options, 0, {'shortcuts': self._bound()})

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


KGA = 'org.kde.kglobalaccel'
KGA_IFACE = 'org.kde.KGlobalAccel'
KGA_COMPONENT = 'org.kde.kglobalaccel.Component'
CTRL_ALT_SHIFT_W = 0x0E000057


def key_of(sequences):
    """The first key of an a(ai) list of key sequences, or 0."""
    for (keys,) in sequences:
        if keys and int(keys[0]):
            return int(keys[0])
    return 0


def sequences_of(key):
    return dbus.Array([dbus.Struct((dbus.Array([key, 0, 0, 0], signature='i'),), signature=None)]
                      if key else [], signature='(ai)')


class KgaComponent(dbus.service.Object):
    def __init__(self, bus, path, name, service):
        super().__init__(bus, path)
        self.name = name
        self.service = service

    @dbus.service.signal(KGA_COMPONENT, signature='ssx')
    def globalShortcutPressed(self, component, action, timestamp):
        pass

    @dbus.service.signal(KGA_COMPONENT, signature='ssx')
    def globalShortcutReleased(self, component, action, timestamp):
        pass

    @dbus.service.method(KGA_COMPONENT, in_signature='s')
    def invokeShortcut(self, action):
        self.service.press_action(self.name, str(action))


class KGlobalAccel(dbus.service.Object):
    """KDE's global shortcut service, as far as applications use it."""

    def __init__(self, bus, taken):
        self.bus = bus
        self.actions = {}      # (component, action) -> {'keys', 'default', 'fresh', 'present'}
        self.components = {}
        super().__init__(bus, '/kglobalaccel')
        self.name = dbus.service.BusName(KGA, bus)
        if taken:
            self.actions[('other.app', 'grab')] = {'key': CTRL_ALT_SHIFT_W, 'default': CTRL_ALT_SHIFT_W,
                                                   'fresh': False, 'present': True}
            self._component('other.app')

    def _component(self, name):
        if name not in self.components:
            path = '/component/' + ''.join(c if c.isalnum() else '_' for c in name)
            self.components[name] = KgaComponent(self.bus, path, name, self)
        return self.components[name]

    def _holder(self, key):
        for ident, action in self.actions.items():
            if key and action['key'] == key and action['present']:
                return ident
        return None

    @dbus.service.method(KGA_IFACE, in_signature='as', sender_keyword='sender')
    def doRegister(self, action_id, sender=None):
        emit({'event': 'kga-call', 'method': 'doRegister', 'sender': str(sender), 'args': [plain(action_id)]})
        ident = (str(action_id[0]), str(action_id[1]))
        self.actions.setdefault(ident, {'key': 0, 'default': 0, 'fresh': True, 'present': False})
        self._component(ident[0])

    @dbus.service.method(KGA_IFACE, in_signature='asa(ai)u', out_signature='a(ai)', sender_keyword='sender')
    def setShortcutKeys(self, action_id, keys, flags, sender=None):
        emit({'event': 'kga-call', 'method': 'setShortcutKeys', 'sender': str(sender),
              'args': [plain(action_id), plain(keys), int(flags)]})
        action = self.actions.get((str(action_id[0]), str(action_id[1])))
        if action is None:
            return sequences_of(0)
        key = key_of(keys)
        if flags & 1:  # IsDefault
            action['default'] = key
            return keys
        if not (flags & 4) and not action['fresh']:  # autoloading: the kept keys win
            action['present'] = action['present'] or bool(flags & 2)
            return sequences_of(action['key'])
        holder = self._holder(key)
        action['key'] = key if holder is None or holder == (str(action_id[0]), str(action_id[1])) else 0
        action['present'] = action['present'] or bool(flags & 2)
        action['fresh'] = False
        return sequences_of(action['key'])

    @dbus.service.method(KGA_IFACE, in_signature='(ai)s', out_signature='b')
    def globalShortcutAvailable(self, sequence, component):
        holder = self._holder(key_of([sequence]))
        return holder is None or holder[0] == str(component)

    @dbus.service.method(KGA_IFACE, in_signature='s', out_signature='o')
    def getComponent(self, name):
        return dbus.ObjectPath(self._component(str(name))._object_path)

    @dbus.service.method(KGA_IFACE, in_signature='as', sender_keyword='sender')
    def setInactive(self, action_id, sender=None):
        emit({'event': 'kga-call', 'method': 'setInactive', 'sender': str(sender), 'args': [plain(action_id)]})
        action = self.actions.get((str(action_id[0]), str(action_id[1])))
        if action:
            action['present'] = False

    @dbus.service.signal(KGA_IFACE, signature='asa(ai)')
    def yourShortcutsChanged(self, action_id, keys):
        pass

    def press_action(self, component, action):
        stamp = dbus.Int64(int(time.monotonic() * 1000))
        self._component(component).globalShortcutPressed(component, action, stamp)
        self._component(component).globalShortcutReleased(component, action, stamp + 100)

    def press(self, key):
        ident = self._holder(key)
        if ident is None:
            return None
        self.press_action(*ident)
        return list(ident)

    def change(self, component, action, keys):
        entry = self.actions[(component, action)]
        entry['key'] = keys[0] if keys else 0
        entry['fresh'] = False
        self.yourShortcutsChanged(dbus.Array([component, action, '', ''], signature='s'),
                                  sequences_of(entry['key']))
        return True


class Driver:
    def __init__(self, bus, roles, flags):
        self.bus = bus
        self.watcher = Watcher(bus, 2 if '--refuse-register' in flags else 0,
                               1 if '--forget-register' in flags else 0) if 'watcher' in roles else None
        self.portal = Portal(bus, '--refuse-bind' in flags, '--silent' in flags,
                             '--answer-twice' in flags) if 'portal' in roles else None
        self.kga = KGlobalAccel(bus, '--taken' in flags) if 'kglobalaccel' in roles else None
        self.buffer = b''

    def handle(self, request):
        op = request['op']
        if op == 'call':
            proxy = self.bus.get_object(request['dest'], request['path'], introspect=False)
            method = proxy.get_dbus_method(request['method'], request['iface'])
            return plain(method(*request.get('args', []), signature=request.get('signature', ''),
                                timeout=10), request.get('digest', False))
        if op == 'get':
            proxy = self.bus.get_object(request['dest'], request['path'], introspect=False)
            value = proxy.Get(request['iface'], request['prop'], dbus_interface=dbus.PROPERTIES_IFACE,
                              timeout=10)
            return plain(value, request.get('digest', False))
        if op == 'activate':
            return self.portal.activate(request['shortcut'])
        if op == 'restart-watcher':
            return self.watcher.restart()
        if op == 'answer-pending':
            return self.portal.answer_pending()
        if op == 'flood-menu':
            return self.flood_menu(request)
        if op == 'kga-press':
            return self.kga.press(int(request['key']))
        if op == 'kga-change':
            return self.kga.change(request['component'], request['action'], request['keys'])
        if op == 'kga-state':
            return [{'component': c, 'action': a, **v} for (c, a), v in self.kga.actions.items()]
        if op == 'take-name':
            self.bus.request_name(request['name'], dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
            return True
        if op == 'vanish':
            self.bus.release_name(PORTAL_NAME)
            self.portal.remove_from_connection()
            return True
        raise ValueError('unknown op ' + op)

    def flood_menu(self, request):
        proxy = self.bus.get_object(request['dest'], request['path'], introspect=False)
        kind = request['kind']
        menu = 'com.canonical.dbusmenu'
        if kind == 'repeated-ids':
            call = (proxy.get_dbus_method('GetGroupProperties', menu),
                    (dbus.Array([1] * 1000000, signature='i'), dbus.Array([], signature='s')), 'aias')
        elif kind == 'many-ids':
            call = (proxy.get_dbus_method('GetGroupProperties', menu),
                    (dbus.Array(range(300000), signature='i'), dbus.Array([], signature='s')), 'aias')
        elif kind == 'many-names':
            call = (proxy.get_dbus_method('GetLayout', menu),
                    (0, -1, dbus.Array(['label%d' % i for i in range(100000)], signature='s')), 'iias')
        elif kind == 'events':
            event = dbus.Struct((1, 'clicked', dbus.String('', variant_level=1), dbus.UInt32(0)))
            call = (proxy.get_dbus_method('EventGroup', menu),
                    (dbus.Array([event] * 20000, signature='(isvu)'),), 'a(isvu)')
        else:
            raise ValueError('unknown flood ' + kind)
        method, args, signature = call
        started = time.monotonic()
        try:
            method(*args, signature=signature, timeout=30)
            error = None
        except dbus.exceptions.DBusException as failure:
            error = failure.get_dbus_name()
        return {'error': error, 'ms': round((time.monotonic() - started) * 1000)}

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
    driver = Driver(session_bus, roles, [a for a in sys.argv[1:] if a.startswith('--')])
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.buffer, GLib.IO_IN | GLib.IO_HUP, driver.on_input)
    emit({'event': 'ready', 'unique_name': session_bus.get_unique_name()})
    loop.run()
