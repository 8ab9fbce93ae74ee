"""A private Xvfb for the checks that draw or take input under X.

    proc, display = start_xvfb("800x600x24")   # (None, None) when Xvfb is not installed

The server picks a free display itself (-displayfd) and is started with -noreset: when its last
client leaves it goes on, where it would start over and refuse the next program's connection
meanwhile. Its keys never repeat (-ardelay of 100 s): a script's key down and key up are separate
lines, and a loaded machine may hold a key long enough for the server to repeat it. A server that
is installed but does not start raises RuntimeError. The caller stops it (terminate, wait).
"""
import os
import shutil
import subprocess


def start_xvfb(screen="1024x768x24"):
    """Xvfb with one screen of the given size and depth: the process and ":N", or (None, None)
    without Xvfb."""
    if not shutil.which("Xvfb"):
        return None, None
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-noreset", "-ardelay", "100000",
                             "-screen", "0", screen], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        proc.kill()
        proc.wait()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()
