#!/usr/bin/env python3
"""twedit --schematic under a private X server: a module file dropped by another X client.

  twedit_drops.py TWEDIT TWSCHEM XDND_DROP

The module file is written by `twschem module` from a record holding one any-type Add. The test's
own XDND source drops it on a new module's window at (400, 400); the drop is one undoable step with
the module selected, the saved file's dump shows it at 50, 50 (zoom 8) holding the Add, and Ctrl+Z
takes it back.
"""
import os
import re
import subprocess
import sys

TWEDIT, TWSCHEM, XDND_DROP = sys.argv[1:4]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import check, environment, finish, xvfb  # noqa: E402


def main():
    work = twedit_kit.work_folder("twedit-drops-")
    env = environment(work)
    record, library = os.path.join(work, "add.rec"), os.path.join(work, "Lib.dav")
    subprocess.run([TWSCHEM, "edit", "--empty", record, "-"], input="add 1042 10 10\n", text=True, check=True,
                   capture_output=True)
    subprocess.run([TWSCHEM, "module", record, library, "--name", "Lib"], check=True, capture_output=True)
    with xvfb(env) as display:
        if display:
            out = os.path.join(work, "dropped.rec")
            s = twedit_kit.Session(TWEDIT, ["--empty", "-", "--out", out], env)
            s.send("wait 50")
            drop = subprocess.run([XDND_DROP, display, "twedit - new module", "400", "400", library], capture_output=True,
                                  text=True, timeout=60)
            check(drop.returncode == 0 and drop.stdout.strip() == "status=1 finished=1",
                  "xdnd drop: %r %r" % (drop.stdout, drop.stderr))
            st = s.state()
            check(st.get("undo") == "1" and st.get("selected") == "0", "the drop is one step, selected: %r" % st)
            check(s.send("save") == "saved " + out, "save")
            s.keys("Control_L", "z")
            st = s.state()
            check(st.get("undo") == "0" and st.get("selected") == "-", "Ctrl+Z takes the drop back: %r" % st)
            code, err = s.close()
            check(code == 0, "twedit ended with %d: %s" % (code, err))
            dump = subprocess.run([TWSCHEM, "dump", out], capture_output=True, text=True).stdout
            lines = dump.splitlines()
            placed = [l for l in lines if re.match(r"\s+\[0\] 1 CInstCustom .* at 50,50$", l)]
            check(len(placed) == 1 and any(re.match(r"\s+\[0\] 1042 CInstAllAdd ", l) for l in lines),
                  "the dropped module in the saved file: %r" % dump)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
