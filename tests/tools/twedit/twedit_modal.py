#!/usr/bin/env python3
"""twedit --schematic's script and what it opens: a dialog takes the script's keys, and the script
ends cleanly whatever is open.

  twedit_modal.py TWEDIT TWSCHEM

An any-type Add made by `twschem edit`. Headless and under a private X server, the same script:
the Add selected, the trigger-limit dialog opened (Ctrl+Shift+Alt+T), Delete typed while it is up
(the dialog's, the Add stays), Escape closing it, and Delete again taking the Add away (one undo
step). Under the X server the script ends with a context menu open, with the dialog open, with the
sync-ids question up (Ctrl+Shift+S), and with the connector popup open: each run ends with status 0
and no abort.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from twedit_kit import Session, ZOOM, centre, check, environment, finish, geometry, xvfb  # noqa: E402

TWEDIT, TWSCHEM = sys.argv[1:3]


def dialog_keys(env, path, body):
    """The undo counts after the dialog's Delete, after Escape and after the window's Delete."""
    s = Session(TWEDIT, [path, "-"], env)
    s.send("mouse down %d %d" % body)
    s.send("mouse up %d %d" % body)
    s.keys("Control_L", "Shift_L", "Alt_L", "t")
    s.keys("Delete")
    undo = [s.state()["undo"]]
    s.keys("Escape")
    undo.append(s.state()["undo"])
    s.keys("Delete")
    undo.append(s.state()["undo"])
    code, err = s.close()
    check(code == 0, "dialog keys: exit %d %r" % (code, err[-300:]))
    return undo


def main():
    work = tempfile.mkdtemp(prefix="twedit-quit-")
    env = environment(work)
    path = os.path.join(work, "add.rec")
    subprocess.run([TWSCHEM, "edit", "--empty", path, "-"], input="add 1042 10 10\n", text=True, check=True,
                   capture_output=True)
    children, _ = geometry(TWSCHEM, path)
    pin = centre(children[0]["pins"][0])
    x, y, w, h = children[0]["rect"]
    body = ((x + w) * ZOOM - 4, (y + h) * ZOOM - 4)
    openers = {
        "menu": ["mouse rdown %d %d" % body, "mouse rup %d %d" % body, "idle", "menu"],
        "dialog": ["key down Control_L", "key down Shift_L", "key down Alt_L", "key down t", "idle"],
        "question": ["key down Control_L", "key down Shift_L", "key down s", "idle"],
        "popup": ["mouse move %d %d" % pin, "mouse rdown %d %d" % pin, "mouse rup %d %d" % pin, "popup"],
    }
    headless = dialog_keys(env, path, body)
    check(headless == ["0", "0", "1"], "headless: keys while the dialog is up: %r" % headless)
    with xvfb(env) as display:
        if not display:
            return finish(work)
        x = dialog_keys(env, path, body)
        check(x == headless, "the same keys under X: %r, headless %r" % (x, headless))
        for what, lines in openers.items():
            s = Session(TWEDIT, [path, "-"], env)
            answers = [s.send(line) for line in lines]
            if what == "menu":
                check(answers[-1] != "none", "a menu is open: %r" % answers)
            if what == "popup":
                check(answers[-1] != "none", "the popup is open: %r" % answers)
            code, err = s.close()
            check(code == 0 and "corruption" not in err, "quit with the %s open: %d %r" % (what, code, err[-300:]))
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
