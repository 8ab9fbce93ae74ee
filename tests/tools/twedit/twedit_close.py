#!/usr/bin/env python3
"""twedit --schematic keeps work: the close question, the title's mark and the recovery copy.

  twedit_close.py TWEDIT TWSCHEM XWAIT

Under a private X server, bare first: Alt+F4 reaches twedit, which asks before it closes. Then with
openbox: a module file placed on a new module marks the title "(changed)"; Alt+F4 (openbox's
close) asks first, Escape (Cancel) keeps the window and writes
nothing, Alt+F4 again with Enter (Save) writes --out and closes; without --out, Ctrl+S asks for a
file through the save dialog (zenity), where the path typed is saved. Headless on the virtual
clock with automatic recovery switched on: the change is in a recovery copy beside the settings
after one period; a twedit that was killed leaves it, the next start without a display names it,
and one with a display offers it: Enter opens it, and a save takes the copy away. A copy that cannot
be written is told once, and no more are tried.
"""
import ctypes
import glob
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import Session, check, environment, finish, openbox, xvfb  # noqa: E402

TWEDIT, TWSCHEM, XWAIT = sys.argv[1:4]


def xwait(display, title, gone=False, focused=False):
    """Whether the window is shown (or gone); focused: and holds the keyboard, as keys pressed from
    outside twedit's script need (a window manager hands it over a moment after showing it)."""
    mode = ["gone"] if gone else ["focused"] if focused else []
    r = subprocess.run([XWAIT, display, title] + mode, capture_output=True, text=True, timeout=60)
    return r.returncode == 0


def press(display, *keysyms):
    """Keys pressed in order and let go in reverse through XTest from a connection of the test's
    own, as a user does while twedit's script waits (for a question asked before the script runs,
    or keys the window manager takes, which never reach twedit's window)."""
    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for f in (x11.XKeysymToKeycode, x11.XFlush, x11.XCloseDisplay, xtst.XTestFakeKeyEvent):
        f.argtypes = [ctypes.c_void_p] + ([ctypes.c_ulong] if f is x11.XKeysymToKeycode else [])
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    d = x11.XOpenDisplay(display.encode())
    codes = [x11.XKeysymToKeycode(d, keysym) for keysym in keysyms]
    for code in codes:
        xtst.XTestFakeKeyEvent(d, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(d, code, 0, 0)
    x11.XFlush(d)
    x11.XCloseDisplay(d)


def modules_in(path):
    """The module children of the saved file's root (type 1), from its dump."""
    dump = subprocess.run([TWSCHEM, "dump", path], capture_output=True, text=True).stdout
    return [l for l in dump.splitlines() if l.strip().startswith("[") and " 1 CInstCustom " in l]


def closing(display, env, library, work):
    out = os.path.join(work, "closed.rec")
    s = Session(TWEDIT, ["--empty", "-", "--out", out], env)
    check(xwait(display, "twedit - new module"), "the title of an unchanged schematic")
    s.send("place %s 100 100" % library)
    check(xwait(display, "twedit - new module (changed)", focused=True), "the title marks the change")
    press(display, 0xFFE9, 0xFFC1)  # Alt_L, F4: the window manager's close
    check(xwait(display, "twedit"), "Alt+F4 on a changed schematic asks first")
    s.keys("Escape")
    check(xwait(display, "twedit", gone=True), "Escape answers the question")
    st = s.state()
    check(st.get("undo") == "1", "Cancel keeps the window and the change: %r" % st)
    check(not os.path.exists(out), "Cancel writes nothing")
    check(xwait(display, "twedit - new module (changed)", focused=True), "the keyboard is back with the window")
    press(display, 0xFFE9, 0xFFC1)
    check(xwait(display, "twedit", focused=True), "Alt+F4 again asks again")
    press(display, 0xFF0D)  # Return: Yes, which saves and ends twedit before another script line
    check(xwait(display, "twedit - new module (changed)", gone=True), "Save closes the window")
    check(os.path.exists(out) and len(modules_in(out)) == 1, "Save wrote the change to --out")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err[-300:]))


def bare_alt_f4(display, env, library):
    """Without a window manager Alt+F4 reaches twedit, which closes the same way."""
    s = Session(TWEDIT, ["--empty", "-"], env)
    s.send("place %s 100 100" % library)
    s.keys("Alt_L", "F4")
    check(xwait(display, "twedit"), "on a bare server Alt+F4 asks first")
    s.keys("Escape")
    check(xwait(display, "twedit", gone=True), "Escape answers the question on a bare server")
    check(s.state().get("undo") == "1", "Cancel keeps the window on a bare server")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err[-300:]))


def save_dialog(display, env, library, work):
    if not os.access("/usr/bin/zenity", os.X_OK):
        print("zenity is not available: the save dialog check is skipped")
        return
    chosen = os.path.join(work, "chosen.rec")
    s = Session(TWEDIT, ["--empty", "-"], env)
    s.send("place %s 100 100" % library)
    s.keys("Control_L", "s")
    check(xwait(display, "Save the schematic", focused=True), "Ctrl+S without a file opens the save dialog")
    # The dialog is another program's window: the user types there, not through twedit's script.
    xdo = dict(os.environ, DISPLAY=display)
    for args in (["key", "ctrl+a"], ["type", "--delay", "5", chosen], ["key", "Return"]):  # the proposed name goes
        subprocess.run(["xdotool"] + args, env=xdo, check=True, timeout=30)
    check(xwait(display, "twedit - %s" % chosen), "the title names the file saved, unmarked")
    check(os.path.exists(chosen) and len(modules_in(chosen)) == 1, "the dialog's file holds the change")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err[-300:]))


def recovery_on(env):
    """Automatic recovery switched on in env's settings store, every 5 seconds; the store's folder."""
    store = os.path.join(env["XDG_CONFIG_HOME"], "Ombrevik", "Tarnwick")
    os.makedirs(store, exist_ok=True)
    with open(os.path.join(store, "registry"), "w") as f:
        f.write('Tarnwick registry 1\nkey HKEY_CURRENT_USER "Software" "Ombrevik" "Tarnwick"\n'
                'value "Enable Auto Recovery" dword hex:01000000\nvalue "Recovery Save Frequency" dword hex:05000000\n')
    return store


def failed_copy(work, library):
    """A copy that cannot be written (a file where its folder goes) is told once, and recovery is off."""
    env = environment(work, "failing-config")
    env.pop("DISPLAY", None)
    open(os.path.join(recovery_on(env), "Recovery"), "w").close()
    s = Session(TWEDIT, ["--empty", "-"], env)
    s.send("place %s 100 100" % library)
    s.send("wait 6000")
    s.send("place %s 300 100" % library)
    s.send("wait 6000")
    code, err = s.close()
    check(code == 0 and err.count("could not be written") == 1, "a failed copy is told once: %d %r" % (code, err))


def recovery(env, library, work):
    store = recovery_on(env)
    out = os.path.join(work, "kept.rec")
    headless = dict(env)
    headless.pop("DISPLAY", None)
    s = Session(TWEDIT, ["--empty", "-", "--out", out], headless)
    s.send("place %s 100 100" % library)
    s.send("wait 6000")
    copies = glob.glob(os.path.join(store, "Recovery", "*.rec"))
    check(len(copies) == 1 and len(modules_in(copies[0])) == 1, "one period later the copy holds the change: %r" % copies)
    s.proc.send_signal(signal.SIGKILL)  # as a crash ends it
    s.proc.wait()
    check(not os.path.exists(out), "nothing was saved")

    s = Session(TWEDIT, ["--empty", "-", "--out", out], headless)
    code, err = s.close()
    check(copies and copies[0] in err and os.path.exists(copies[0]), "without a display the copy is named and kept: %r" % err)
    return copies[0] if copies else None


def offered(display, env, work, copy):
    out = os.path.join(work, "kept.rec")
    s = Session(TWEDIT, ["--empty", "-", "--out", out], env)
    check(xwait(display, "twedit", focused=True), "the copy is offered at the start")
    press(display, 0xFF0D)  # Return: Yes
    check(xwait(display, "twedit - new module (changed)"), "the recovered work counts as changed")
    check(s.send("save") == "saved " + out, "save")
    check(len(modules_in(out)) == 1, "the recovered work was saved")
    check(not os.path.exists(copy), "the save took the copy away")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err[-300:]))


def main():
    work = twedit_kit.work_folder("twedit-close-")
    env = environment(work)
    record, library = os.path.join(work, "add.rec"), os.path.join(work, "Lib.dav")
    subprocess.run([TWSCHEM, "edit", "--empty", record, "-"], input="add 1042 10 10\n", text=True, check=True,
                   capture_output=True)
    subprocess.run([TWSCHEM, "module", record, library, "--name", "Lib"], check=True, capture_output=True)
    copy = recovery(env, library, work)
    failed_copy(work, library)
    with xvfb(env) as display:
        if display:
            bare_alt_f4(display, env, library)
            with openbox(env, XWAIT) as wm:
                if wm:
                    closing(display, env, library, work)
                    save_dialog(display, env, library, work)
                    if copy:
                        offered(display, env, work, copy)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
