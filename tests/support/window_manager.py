"""A window manager on a private X server, for checks that need a desktop's window handling: the
windows framed (reparented), placed and moved by it, focus given to new windows.

    with window_manager(display) as wm:   # wm is None when no window manager is installed
        ...

Debian's openbox, started with its stock configuration in a home of its own, ready once it has
announced itself on the root window (its _NET_SUPPORTING_WM_CHECK property, set after it has taken
the screen's window management), and stopped when the block ends.
"""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

READY_SECONDS = 20


def _announced(display):
    result = subprocess.run(["xprop", "-display", display, "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"],
                            capture_output=True, text=True)
    return result.returncode == 0 and "window id #" in result.stdout


def available():
    return bool(shutil.which("openbox") and shutil.which("xprop"))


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
        deadline = time.monotonic() + READY_SECONDS
        while not _announced(display):
            if proc.poll() is not None:
                raise RuntimeError("openbox ended with status %d before it managed %s" % (proc.returncode, display))
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not take %s within %d s" % (display, READY_SECONDS))
            time.sleep(0.02)
        yield proc
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)
