"""Presses a key on the X display in $DISPLAY (through the XTest extension) every quarter
second until FOLDER holds a file, so a window that has only just opened still gets it.
Usage: press_key.py KEYSYM FOLDER; exits 0 once the folder has a file, 1 after 10 s."""
import ctypes
import os
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

key, folder = sys.argv[1], sys.argv[2]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(key.encode()))
for _ in range(40):
    time.sleep(0.25)
    # With no window manager the keyboard follows the pointer: keep it over the window.
    xtst.XTestFakeMotionEvent(display, -1, 20, 20, 0)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    x11.XFlush(display)
    time.sleep(0.05)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)
    if os.path.isdir(folder) and os.listdir(folder):
        sys.exit(0)
sys.exit(1)
