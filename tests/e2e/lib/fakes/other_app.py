"""Another program the user works in: a plain GTK window that takes keys, so the window manager
records the time of the user's last input in it (_NET_WM_USER_TIME). Prints "ready" once mapped;
a line "present <time>" on stdin asks the window manager to activate it as of that X time, and
"above 1" or "above 0" to keep it above other windows or not."""
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import GLib, Gtk  # noqa: E402

window = Gtk.Window(title=sys.argv[1] if len(sys.argv) > 1 else 'Other app')
window.set_default_size(300, 200)
window.add(Gtk.Entry())
window.connect('destroy', Gtk.main_quit)
window.connect('map-event', lambda *_: (print('ready', flush=True), False)[1])


def on_input(source, condition):
    line = source.readline()
    if not line:
        Gtk.main_quit()
        return False
    words = line.split()
    if words[:1] == ['present']:
        window.present_with_time(int(words[1]))
    elif words[:1] == ['above']:
        window.set_keep_above(words[1:] == ['1'])
    return True


window.show_all()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
Gtk.main()
