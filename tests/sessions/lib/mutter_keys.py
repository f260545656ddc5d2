#!/usr/bin/python3
"""Presses Linux input key codes in order and releases them in reverse through Mutter's
org.gnome.Mutter.RemoteDesktop API: the keys enter at the compositor, as a keyboard's would.

    mutter_keys.py 29 56 42 17      Ctrl+Alt+Shift+W
"""
import sys
import time

import dbus

NAME = 'org.gnome.Mutter.RemoteDesktop'
bus = dbus.SessionBus()
desktop = dbus.Interface(bus.get_object(NAME, '/org/gnome/Mutter/RemoteDesktop'), NAME)
session = dbus.Interface(bus.get_object(NAME, desktop.CreateSession()), NAME + '.Session')
session.Start()
try:
    codes = [dbus.UInt32(int(c)) for c in sys.argv[1:]]
    for code in codes:
        session.NotifyKeyboardKeycode(code, True)
        time.sleep(0.05)
    for code in reversed(codes):
        session.NotifyKeyboardKeycode(code, False)
        time.sleep(0.05)
    time.sleep(0.2)
finally:
    session.Stop()
