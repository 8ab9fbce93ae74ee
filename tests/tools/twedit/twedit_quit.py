#!/usr/bin/env python3
"""twedit --schematic ends cleanly whatever is open when its script ends, under a private X server.

  twedit_quit.py TWEDIT TWSCHEM

An any-type Add made by `twschem edit`; the script ends with a context menu open, with the
trigger-limit dialog open (Ctrl+Shift+Alt+T), with the sync-ids question up (Ctrl+Shift+S), and with
the connector popup open. Each run ends with status 0 and no abort.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from twedit_kit import Session, ZOOM, centre, check, environment, finish, geometry, xvfb  # noqa: E402

TWEDIT, TWSCHEM = sys.argv[1:3]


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
    with xvfb(env) as display:
        if not display:
            return finish(work)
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
