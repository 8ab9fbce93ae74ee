#!/usr/bin/env python3
"""twedit --schematic under a private X server: Make Module from the component menu stops at the
readers' bound on nested modules.

  twedit_nesting.py TWEDIT TWSCHEM TWEDIT_XWAIT

Two fixtures made by `twschem edit`: a module holding a chain of modules 254 and 255 deep (the file
255 and 256 levels deep). Make Module on the chain's outermost module: on the first it is one step
and the saved file, read by `twschem dump`, is 256 levels deep; on the second it is refused with a
message box and nothing changes (no step, not modified, the saved file as the fixture). Either way
the script ends with status 0.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import Session, centre, check, dump_geometry, environment, finish, work_folder, xvfb  # noqa: E402

TWEDIT, TWSCHEM, XWAIT = sys.argv[1:4]
MAKE_MODULE = 32005


def nested(work, levels):
    """A module whose first child is a chain of modules, the file `levels` deep."""
    path = os.path.join(work, "nested%d.rec" % levels)
    lines, at = ["add 1 10 10"], "0"
    for _ in range(levels - 2):
        lines += ["show " + at, "add 1 10 10"]
        at += "/0"
    subprocess.run([TWSCHEM, "edit", "--empty", path, "-"], input="\n".join(lines) + "\n", text=True, check=True,
                   capture_output=True)
    return path


def levels_of(path):
    """The modules `twschem dump` lists (one per level here), or None when it does not read the file."""
    r = subprocess.run([TWSCHEM, "dump", path], capture_output=True, text=True)
    return r.stdout.count(" CInstCustom ") if r.returncode == 0 else None


def make_module(work, env, display, levels, refused):
    fixture = nested(work, levels)
    check(levels_of(fixture) == levels, "fixture %d: %r levels" % (levels, levels_of(fixture)))
    # The first child's rectangle (grid units); a module without connectors lists no pins.
    m = re.search(r"^    \[0\] 1 CInstCustom .* rect (\S+) pins", dump_geometry(TWSCHEM, fixture), re.M)
    check(m, "%d: no first child in the dump" % levels)
    if not m:
        return
    x, y = centre(tuple(int(v) for v in m.group(1).split(",")))
    out = os.path.join(work, "out%d.rec" % levels)
    s = Session(TWEDIT, [fixture, "-", "--out", out], env)
    s.send("mouse rdown %d %d" % (x, y))
    s.send("mouse rup %d %d" % (x, y))
    s.send("menu click %d" % MAKE_MODULE)
    if refused:
        r = subprocess.run([XWAIT, display, "Tarnwick"], capture_output=True, text=True)
        check(r.returncode == 0, "%d: no message box: %r" % (levels, r.stdout + r.stderr))
    state = s.state()
    steps = "0" if refused else "1"
    check((state.get("undo"), state.get("modified")) == (steps, steps), "%d: after Make Module %r" % (levels, state))
    check(s.send("save") == "saved " + out, "%d: save" % levels)
    code, err = s.close()
    check(code == 0, "%d: exit %d %r" % (levels, code, err[-300:]))
    check(levels_of(out) == (levels if refused else levels + 1), "%d: saved %r levels" % (levels, levels_of(out)))
    if refused:
        check(open(out, "rb").read() == open(fixture, "rb").read(), "%d: the refused edit changed the file" % levels)


def main():
    work = work_folder("twedit-nesting-")
    env = environment(work)
    with xvfb(env) as display:
        if display:
            make_module(work, env, display, 255, refused=False)
            make_module(work, env, display, 256, refused=True)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
