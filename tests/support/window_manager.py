"""A window manager on a private X server, for checks that need a desktop's window handling: the
windows framed (reparented), placed and moved by it, focus given to new windows.

    with window_manager(display) as wm:   # wm is None when no window manager is installed
        ...

Debian's openbox, started with its stock configuration in a home of its own, ready once it frames
a probe window of ours (read through libX11 with ctypes), and stopped when the block ends.
"""
import contextlib
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import tempfile
import time

READY_SECONDS = 20


class _Probe:
    """A 1x1 window of our own on the display, for seeing whether a window manager frames it."""

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        for name in ("XMapWindow", "XUnmapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
            [ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open %s" % display)
        self.root = x.XDefaultRootWindow(self.d)
        self.w = x.XCreateSimpleWindow(self.d, self.root, 0, 0, 1, 1, 0, 0, 0)

    def map(self):
        self.x.XUnmapWindow(self.d, self.w)
        self.x.XMapWindow(self.d, self.w)

    def framed(self):
        self.x.XSync(self.d, 0)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return False
        if children:
            self.x.XFree(children)
        return parent.value != self.root

    def close(self):
        self.x.XDestroyWindow(self.d, self.w)
        self.x.XSync(self.d, 0)
        self.x.XCloseDisplay(self.d)


def available():
    return bool(shutil.which("openbox"))


@contextlib.contextmanager
def window_manager(display):
    """openbox managing display for the with block; yields its process, or None without openbox."""
    if not available():
        yield None
        return
    home = tempfile.mkdtemp(prefix="tw-wm-")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    proc = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        # Ready once it frames the probe, mapped again every 100 ms: a window manager that is still
        # starting passes over the windows mapped meanwhile.
        probe = _Probe(display)
        try:
            deadline, mapped = time.monotonic() + READY_SECONDS, 0.0
            while not probe.framed():
                if proc.poll() is not None:
                    raise RuntimeError("openbox ended with status %d before it managed %s" % (proc.returncode, display))
                if time.monotonic() > deadline:
                    raise RuntimeError("openbox did not take %s within %d s" % (display, READY_SECONDS))
                if time.monotonic() - mapped >= 0.1:
                    probe.map()
                    mapped = time.monotonic()
                time.sleep(0.01)
        finally:
            probe.close()
        yield proc
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)
