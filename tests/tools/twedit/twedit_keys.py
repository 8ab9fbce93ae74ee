#!/usr/bin/env python3
"""The same key script headless and under a private X server (XTest keys) means the same keys.

  twedit_keys.py TWEDIT TWSCHEM TWMKPLUGIN

A DSP component's in-place editor: Delete and Ctrl+Delete remove text and type nothing, Ctrl+Shift+1
sets bookmark 1 and Ctrl+1 returns to it typing no digit, Shift+Tab steps the caret back a tab
stop, and "1.5" typed is "1.5". The schematic window: "1.5" typed over a selection deletes nothing,
and Ctrl+Shift+S asks about the synchronisation ids instead of saving. Both roads give the answers
python expects, and the same ones.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import Session, ZOOM, check, demo_fixture, environment, failures, finish, geometry, xvfb  # noqa: E402

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
DSP = ["streamin x;", "streamout y;", "float g = 0.5;", "y = x*g;"]
ROW = 16  # the open editor's row height (twedit_component.py's clicks)


def key(*names):
    return "".join("key down %s\n" % n for n in names) + "".join("key up %s\n" % n for n in reversed(names))


def click(x, y):
    return "mouse down %d %d\nmouse up %d %d\nidle\n" % (x, y, x, y)


def code_scenario(work, env):
    """The editor's answers: texts (lists of lines), carets and states in order."""
    path = os.path.join(work, "code.dsp")
    with open(path, "wb") as f:
        f.write("\n".join(DSP).encode())
    end3 = click(700, 3 * ROW + 8)
    script = "".join([
        end3, "type \" z\"\nidle\n", key("Left"), key("Left"), key("Delete"), "idle\ntext\n",   # "y = x*g;z"
        key("Control_L", "Delete"), "idle\ntext\nstate\n",                                    # "y = x*g;"
        click(700, 8), key("Control_L", "Shift_L", "1"), end3, key("Control_L", "1"), "idle\nview\ntext\n",
        end3, key("Shift_L", "Tab"), "idle\nview\n",
        end3, "type \" 1.5\"\nidle\ntext\n",
        click(400, 620),
    ])
    proc = subprocess.run([TWEDIT, path, "-"], input=script, capture_output=True, text=True, env=env, timeout=120)
    check(proc.returncode == 0, "code run: %d %s" % (proc.returncode, proc.stderr[-400:]))
    found, lines, i = [], proc.stdout.splitlines(), 0
    while i < len(lines):
        m = re.match(r"(text|view|state): (.*)$", lines[i])
        i += 1
        if m and m.group(1) == "text":
            found.append(lines[i:i + int(m.group(2))])
            i += int(m.group(2))
        elif m:
            found.append(re.search(r"caret=\S+", m.group(2)).group(0) if m.group(1) == "view" else m.group(2))
    return found


def schematic_scenario(work, env, fixture, tag):
    """"1.5" typed over a selection, then Ctrl+Shift+S: the children left, whether a file was saved
    and what the script saw."""
    out = os.path.join(work, tag + "-out.so")
    children, _ = geometry(TWSCHEM, fixture)
    bx, by = children[6]["rect"][0] * ZOOM + 20, children[6]["rect"][1] * ZOOM + 12
    s = Session(TWEDIT, [fixture, "-", "--out", out], env)
    s.send("mouse down %d %d" % (bx, by))
    s.send("mouse up %d %d" % (bx, by))
    s.send("idle")
    before = s.state()
    s.send("type 1.5")
    s.send("idle")
    state = s.state()
    s.keys("Control_L", "Shift_L", "s")
    # The question is a message box under X (No answers it); headless it is written to stderr.
    if "DISPLAY" in env:
        s.keys("n")
    saved_now = os.path.exists(out)
    s.send("save")
    code, err = s.close()
    check(code == 0, "%s: schematic run %d %r" % (tag, code, err[-400:]))
    after, _ = geometry(TWSCHEM, out)
    return (state["undo"] == before["undo"], saved_now, len(after) == len(children), "twedit: saved" in err,
            state["selected"], err)


def main():
    work = twedit_kit.work_folder("twedit-keys-")
    env = environment(work)
    expected = [
        DSP[:3] + ["y = x*g;z"],
        DSP,
        "hasError=0 error=- top=0",
        "caret=0,0", DSP,
        "caret=4,3",
        DSP[:3] + ["y = x*g; 1.5"],
    ]
    headless = code_scenario(work, env)
    check(headless == expected, "headless code keys: %r" % headless)
    fixture = demo_fixture(work, TWSCHEM, TWMKPLUGIN)
    sh = schematic_scenario(work, env, fixture, "headless")
    check(sh[:4] == (True, False, True, False), "headless schematic keys: %r" % (sh,))
    check("synchroni" in sh[5], "headless: Ctrl+Shift+S asks its question: %r" % sh[5][-400:])
    with xvfb(env) as display:
        if display:
            x = code_scenario(work, env)
            check(x == headless, "the same code keys under X: %r, headless %r" % (x, headless))
            sx = schematic_scenario(work, env, fixture, "x")
            check(sx[:5] == sh[:5], "the same schematic keys under X: %r, headless %r" % (sx[:5], sh[:5]))
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
