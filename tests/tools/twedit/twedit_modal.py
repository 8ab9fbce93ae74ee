#!/usr/bin/env python3
"""twedit --schematic's script and what it opens: a dialog takes the script's keys, and the script
ends cleanly whatever is open.

  twedit_modal.py TWEDIT TWSCHEM PNG_ORACLE_DIR XWAIT

An any-type Add made by `twschem edit`. Headless and under a private X server, the same script:
the Add selected, the trigger-limit dialog opened (Ctrl+Shift+Alt+T), Delete typed while it is up
(the dialog's, the Add stays), Escape closing it, and Delete again taking the Add away (one undo
step). Under the X server the script ends with a context menu open, with the dialog open, with the
sync-ids question up (Ctrl+Shift+S), and with the connector popup open: each run ends with status 0
and no abort; the window's snapshot shows the open menu's face and the popup's border over it.
The keys and buttons a script leaves down are let go when it ends: the X server keeps them held
after their sender has gone, and the next program on the display would get them (twedit_xwait
--held reads the server's key map and pointer buttons).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import Session, ZOOM, centre, check, environment, finish, geometry, xvfb  # noqa: E402

TWEDIT, TWSCHEM = sys.argv[1:3]
XWAIT = sys.argv[4]
sys.path.insert(0, sys.argv[3])
import png_oracle  # noqa: E402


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
    work = twedit_kit.work_folder("twedit-quit-")
    env = environment(work)
    path = os.path.join(work, "add.rec")
    subprocess.run([TWSCHEM, "edit", "--empty", path, "-"], input="add 1042 10 10\n", text=True, check=True,
                   capture_output=True)
    children, _ = geometry(TWSCHEM, path)
    pin = centre(children[0]["pins"][0])
    x, y, w, h = children[0]["rect"]
    body = ((x + w) * ZOOM - 4, (y + h) * ZOOM - 4)
    openers = {
        "menu": ["mouse rdown %d %d" % body, "mouse rup %d %d" % body, "idle", "menu",
                 "snapshot %s/menu.png" % work],
        "dialog": ["key down Control_L", "key down Shift_L", "key down Alt_L", "key down t", "idle"],
        "question": ["key down Control_L", "key down Shift_L", "key down s", "idle"],
        "popup": ["mouse move %d %d" % pin, "mouse rdown %d %d" % pin, "mouse rup %d %d" % pin, "popup",
                  "snapshot %s/popup.png" % work],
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
                check(answers[-2] != "none", "a menu is open: %r" % answers)
                # The menu opens at the press point with its light face (248, 248, 248).
                width, _, pixels = png_oracle.read(os.path.join(work, "menu.png"))
                face = sum(pixels[(body[1] + dy) * width + body[0] + dx][:3] == (248, 248, 248)
                           for dx in range(2, 60) for dy in range(2, 40))
                check(face > 58 * 38 // 2, "the snapshot shows the menu's face: %d pixels" % face)
            if what == "popup":
                check(answers[-2] != "none", "the popup is open: %r" % answers)
                px, py, pw, ph = (int(v) for v in answers[-2].split()[0].split(","))
                width, _, pixels = png_oracle.read(os.path.join(work, "popup.png"))
                border = {pixels[py * width + x][:3] for x in range(px, px + pw)}
                check(border == {(0x78, 0x78, 0x78)}, "the snapshot shows the popup's border: %r" % border)
            code, err = s.close()
            check(code == 0 and "corruption" not in err, "quit with the %s open: %d %r" % (what, code, err[-300:]))
            held = subprocess.run([XWAIT, display, "--held"], capture_output=True, text=True).stdout.strip()
            check(held == "none", "held down after the script with the %s open: %s" % (what, held))
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
