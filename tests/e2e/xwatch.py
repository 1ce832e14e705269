"""Watching the program's window the way the X server sees it: a picture of a part of the screen,
and whether the window's thread has answered everything sent to it so far.

Standard library only (libxcb through ctypes). A window's owner answers a _NET_WM_PING on the
thread that handles its events (the GUI thread of a Qt program), in turn with the clicks and keys
sent before it: an answer means the window has taken every one of them. A screen that stays the
same across two answers and a few frames' time has drawn what they asked for. Both adapt to the
machine: a loaded one answers later, and the waits last that much longer.
"""
import ctypes
import ctypes.util
import os
import select
import struct
import time

_xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
_libc = ctypes.CDLL(None)


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


class _ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


def _declare(name, result, *arguments):
    function = getattr(_xcb, name)
    function.restype = result
    function.argtypes = list(arguments)
    return function


_P = ctypes.c_void_p
_connect = _declare("xcb_connect", _P, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int))
_has_error = _declare("xcb_connection_has_error", ctypes.c_int, _P)
_disconnect = _declare("xcb_disconnect", None, _P)
_get_setup = _declare("xcb_get_setup", _P, _P)
_roots = _declare("xcb_setup_roots_iterator", _ScreenIterator, _P)
_intern_atom = _declare("xcb_intern_atom", _Cookie, _P, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p)
_intern_atom_reply = _declare("xcb_intern_atom_reply", _P, _P, _Cookie, _P)
_change_attributes = _declare("xcb_change_window_attributes", _Cookie, _P, ctypes.c_uint32, ctypes.c_uint32,
                              ctypes.POINTER(ctypes.c_uint32))
_send_event = _declare("xcb_send_event", _Cookie, _P, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                       ctypes.c_char_p)
_flush = _declare("xcb_flush", ctypes.c_int, _P)
_poll_for_event = _declare("xcb_poll_for_event", _P, _P)
_file_descriptor = _declare("xcb_get_file_descriptor", ctypes.c_int, _P)
_get_image = _declare("xcb_get_image", _Cookie, _P, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                      ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32)
_get_image_reply = _declare("xcb_get_image_reply", _P, _P, _Cookie, _P)
_get_image_data = _declare("xcb_get_image_data", _P, _P)
_get_image_length = _declare("xcb_get_image_data_length", ctypes.c_int, _P)
_translate = _declare("xcb_translate_coordinates", _Cookie, _P, ctypes.c_uint32, ctypes.c_uint32,
                      ctypes.c_int16, ctypes.c_int16)
_translate_reply = _declare("xcb_translate_coordinates_reply", _P, _P, _Cookie, _P)
_get_geometry = _declare("xcb_get_geometry", _Cookie, _P, ctypes.c_uint32)
_get_geometry_reply = _declare("xcb_get_geometry_reply", _P, _P, _Cookie, _P)
_libc.free.argtypes = [_P]
_libc.free.restype = None

_CLIENT_MESSAGE = 33
_Z_PIXMAP = 2
_EVENT_MASK = 1 << 11
_STRUCTURE_NOTIFY = 1 << 17
_SUBSTRUCTURE_NOTIFY = 1 << 19


def _reply_bytes(reply, size):
    """The first size bytes of a reply, which is then freed; None for no reply."""
    if not reply:
        return None
    try:
        return ctypes.string_at(reply, size)
    finally:
        _libc.free(reply)


class Display:
    """One connection to the X server of DISPLAY."""

    def __init__(self):
        self._c = _connect(None, None)
        if not self._c or _has_error(self._c):
            raise OSError("no X server at DISPLAY=%s" % os.environ.get("DISPLAY"))
        screen = _roots(_get_setup(self._c)).data
        # (xcb_screen_t: root, …, width and height in pixels at 20 and 22)
        self.root, = struct.unpack_from("=I", ctypes.string_at(screen, 4))
        self.width, self.height = struct.unpack_from("=HH", ctypes.string_at(screen, 24), 20)
        self._protocols = self._atom(b"WM_PROTOCOLS")
        self._ping = self._atom(b"_NET_WM_PING")
        # the answers go to the root window, for whoever watches its structure or substructure
        mask = ctypes.c_uint32(_STRUCTURE_NOTIFY | _SUBSTRUCTURE_NOTIFY)
        _change_attributes(self._c, self.root, _EVENT_MASK, ctypes.byref(mask))
        _flush(self._c)
        self._sequence = 0
        self._answered = set()

    def _atom(self, name):
        data = _reply_bytes(_intern_atom_reply(self._c, _intern_atom(self._c, 0, len(name), name), None), 12)
        return struct.unpack_from("=I", data, 8)[0] if data else 0

    def close(self):
        if self._c:
            _disconnect(self._c)
            self._c = None

    def picture(self, region=None):
        """The pixels of a part of the screen (x, y, width, height; the whole screen when None),
        as bytes to compare."""
        x, y, w, h = region if region else (0, 0, self.width, self.height)
        x, y = max(0, x), max(0, y)
        w, h = max(1, min(w, self.width - x)), max(1, min(h, self.height - y))
        reply = _get_image_reply(self._c, _get_image(self._c, _Z_PIXMAP, self.root, x, y, w, h, 0xFFFFFFFF), None)
        if not reply:
            return b""
        try:
            return ctypes.string_at(_get_image_data(reply), _get_image_length(reply))
        finally:
            _libc.free(reply)

    def origin(self, window):
        """Where the window's top left corner is on the screen; None when it is gone."""
        data = _reply_bytes(_translate_reply(self._c, _translate(self._c, int(window), self.root, 0, 0), None), 16)
        return struct.unpack_from("=hh", data, 12) if data else None

    def size(self, window):
        """The window's width and height; None when it is gone."""
        data = _reply_bytes(_get_geometry_reply(self._c, _get_geometry(self._c, int(window)), None), 24)
        return struct.unpack_from("=HH", data, 16) if data else None

    def answered(self, window, within=30.0):
        """Pings the window and waits for its owner's answer: True once it has taken every
        event sent to it before; False when no answer came within seconds (or it is gone)."""
        self._sequence += 1
        sequence = self._sequence
        event = struct.pack("=BBHII5I", _CLIENT_MESSAGE, 32, 0, int(window), self._protocols,
                            self._ping, sequence, int(window), 0, 0)
        request = _send_event(self._c, 0, int(window), 0, event).sequence & 0xFFFF
        _flush(self._c)
        began = time.monotonic()
        while True:
            while True:
                pointer = _poll_for_event(self._c)
                if not pointer:
                    break
                data = ctypes.string_at(pointer, 32)
                _libc.free(pointer)
                if data[0] == 0 and struct.unpack_from("=H", data, 2)[0] == request:
                    return False  # (an error: the window is gone)
                if data[0] & 0x7F == _CLIENT_MESSAGE:
                    kind, first, second = struct.unpack_from("=III", data, 8)
                    if kind == self._protocols and first == self._ping:
                        self._answered.add(second)
            if sequence in self._answered:
                self._answered.discard(sequence)
                return True
            if _has_error(self._c):
                return False
            left = within - (time.monotonic() - began)
            if left <= 0:
                return False
            select.select([_file_descriptor(self._c)], [], [], min(left, 0.5))


_display = []


def display():
    """The connection of this script (made at the first call)."""
    if not _display:
        _display.append(Display())
    return _display[0]
