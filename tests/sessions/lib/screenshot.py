#!/usr/bin/python3
"""Takes a screenshot of a test session's whole screen and writes it raw: width and height as
32-bit little-endian numbers, then 3 bytes (R, G, B) a pixel, row by row.

    screenshot.py kwin OUT WxH  KWin's org.kde.KWin.ScreenShot2, the screen's W x H pixels (KWin
                                started with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 and OpenGL
                                compositing)
    screenshot.py gnome OUT     GNOME Shell's org.gnome.Shell.Screenshot, which serves only callers
                                owning one of a few names: this one takes org.gnome.Screenshot
    screenshot.py x11 OUT       the X root window as the screen shows it (a plain X server)
"""
import os
import struct
import sys
import tempfile
import threading

how, out = sys.argv[1], sys.argv[2]


def write(width, height, rgb):
    with open(out + '.part', 'wb') as f:
        f.write(struct.pack('<II', width, height))
        f.write(rgb)
    os.replace(out + '.part', out)


def from_bgra(data, width, height, stride):
    # QImage ARGB32/RGB32 on little endian: B, G, R, A in memory.
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        o = y * width * 3
        rgb[o:o + width * 3:3] = row[2::4]
        rgb[o + 1:o + width * 3:3] = row[1::4]
        rgb[o + 2:o + width * 3:3] = row[0::4]
    return bytes(rgb)


def pixbuf_rgb(pb):
    n, stride, width = pb.get_n_channels(), pb.get_rowstride(), pb.get_width()
    data = pb.get_pixels()
    rgb = bytearray()
    for y in range(pb.get_height()):
        row = data[y * stride:y * stride + width * n]
        if n == 3:
            rgb += row
        else:
            px = bytearray(width * 3)
            px[0::3], px[1::3], px[2::3] = row[0::n], row[1::n], row[2::n]
            rgb += px
    return bytes(rgb)


def kwin(width, height):
    # The whole screen as an area: with plasmashell running, KWin 5.27's CaptureWorkspace never
    # answered here, while CaptureArea of the same pixels answers at once.
    import dbus
    bus = dbus.SessionBus()
    shot = dbus.Interface(bus.get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2'),
                          'org.kde.KWin.ScreenShot2')
    r, w = os.pipe()
    chunks = []

    def drain():
        while True:
            b = os.read(r, 1 << 20)
            if not b:
                break
            chunks.append(b)

    # A daemon: should KWin keep the pipe's other end, the reader must not hold the exit.
    t = threading.Thread(target=drain, daemon=True)
    t.start()
    opts = dbus.Dictionary({'include-cursor': False, 'native-resolution': True}, signature='sv')
    meta = shot.CaptureArea(0, 0, dbus.UInt32(width), dbus.UInt32(height), opts,
                            dbus.types.UnixFd(w), timeout=20)
    os.close(w)
    t.join(12)
    if t.is_alive():
        sys.exit('KWin did not finish writing the screenshot')
    data = b''.join(chunks)
    width, height, stride = int(meta['width']), int(meta['height']), int(meta['stride'])
    if len(data) < stride * height:
        sys.exit('the screenshot is short: %d of %d bytes' % (len(data), stride * height))
    write(width, height, from_bgra(data, width, height, stride))


def gnome():
    import dbus
    bus = dbus.SessionBus()
    bus.request_name('org.gnome.Screenshot')
    shot = dbus.Interface(bus.get_object('org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot'),
                          'org.gnome.Shell.Screenshot')
    fd, png = tempfile.mkstemp(suffix='.png')
    os.close(fd)
    try:
        ok, _ = shot.Screenshot(False, False, png, timeout=20)
        if not ok:
            sys.exit('GNOME Shell took no screenshot')
        import gi
        gi.require_version('GdkPixbuf', '2.0')
        from gi.repository import GdkPixbuf
        pb = GdkPixbuf.Pixbuf.new_from_file(png)
        write(pb.get_width(), pb.get_height(), pixbuf_rgb(pb))
    finally:
        os.unlink(png)


def x11():
    # The root window's pixels as the screen shows them (one GetImage of the root). Not xwd: for a
    # screen whose windows have colormaps of their own (every ARGB window), xwd -root builds the
    # picture window by window from their rectangles and ignores their shapes, so a shaped
    # window's cut-away parts come out black whatever is under them.
    import gi
    gi.require_version('Gdk', '3.0')
    from gi.repository import Gdk
    root = Gdk.get_default_root_window()
    if root is None:
        sys.exit('no X display')
    pb = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    if pb is None:
        sys.exit('the X server gave no image of the root window')
    write(pb.get_width(), pb.get_height(), pixbuf_rgb(pb))


if how == 'kwin':
    kwin(*(int(n) for n in sys.argv[3].split('x')))
else:
    {'gnome': gnome, 'x11': x11}[how]()
