#!/usr/bin/env python3
"""twedit --schematic: steps that undo exactly and a view that stays in the edited module.

  twedit_undo.py TWEDIT TWSCHEM TWMKPLUGIN

On the demo plug-in resaved, headless and under a private X server: a nudge with an arrow key
undone after a zoom change puts the component back (the saved file is the input, `modified` 0);
a wireless component followed with Tab and deleted twice is one step, and undoing every step
gives the input back (the process ends cleanly); Page Up, a double click on empty space, history
key 1 and a click on the navigation panel's first entry leave the edited module shown, and Delete
then takes nothing out.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import twedit_kit  # noqa: E402
from twedit_kit import (ZOOM, Session, centre, check, demo_fixture, environment, finish, geometry,  # noqa: E402
                        schematic_lines, xvfb)

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
TOOLBOX_W = 220


def undo_all_gives_input(s, work, tag, path):
    """Ctrl+Z while there is a step; the saved file's schematic is the input's."""
    for _ in range(20):
        if s.state()["undo"] == "0":
            break
        s.keys("Control_L", "z")
    state = s.state()
    out = os.path.join(work, tag + "-undone.so")
    check(s.send("save " + out) == "saved " + out, "%s: save" % tag)
    check(state["undo"] == "0" and state["modified"] == "0", "%s: all undone %r" % (tag, state))
    check(schematic_lines(TWSCHEM, out) == schematic_lines(TWSCHEM, path), "%s: all undone is not the input" % tag)


def nudge_then_zoom(work, env, tag, path):
    children, _ = geometry(TWSCHEM, path)
    x, y = centre(children[17]["rect"])  # the latency component
    s = Session(TWEDIT, [path, "-"], env)
    s.send("mouse down %d %d" % (x, y))
    s.send("mouse up %d %d" % (x, y))
    s.keys("Right")
    s.keys("Down")
    state = s.state()
    check((state["selected"], state["undo"]) == ("17", "2"), "%s: nudged %r" % (tag, state))
    for key in ("KP_Subtract", "KP_Subtract"):
        s.keys(key)
    check(s.state()["zoom"] != str(ZOOM), "%s: zoomed" % tag)
    undo_all_gives_input(s, work, tag + "-nudge", path)
    code, err = s.close()
    check(code == 0, "%s: nudge exit %d %r" % (tag, code, err[-300:]))


def delete_followed_wireless(work, env, tag, path):
    s = Session(TWEDIT, [path, "-"], env, toolbox=True)
    check(s.send("toolbox drop 402 400 400") != "", "%s: drop" % tag)
    s.send("idle")
    s.keys("Tab")  # follows the selected wireless component
    s.keys("Delete")
    s.keys("Delete")
    state = s.state()
    check((state["undo"], state["selected"]) == ("2", "-"), "%s: deleted twice %r" % (tag, state))
    undo_all_gives_input(s, work, tag + "-wireless", path)
    code, err = s.close()
    check(code == 0 and "ERROR" not in err, "%s: wireless exit %d %r" % (tag, code, err[-600:]))


def stays_in_edited_module(work, env, tag, path):
    s = Session(TWEDIT, [path, "-"], env, toolbox=True)
    origin = int(s.state()["origin"].split(",")[0])
    ways = [("Page Up", lambda: s.keys("Prior")),
            ("a double click on empty space", lambda: (s.send("mouse dbl %d 560" % (origin + 760)), s.send("idle"))),
            ("history key 1", lambda: s.keys("1")),
            ("the navigation panel's first entry",
             lambda: [s.send("mouse %s %d 640" % (a, origin + 40)) for a in ("move", "down", "up")] + [s.send("idle")])]
    for what, way in ways:
        way()
        state = s.state()
        check(state["module"] == "/", "%s: %s shows %r" % (tag, what, state))
        s.keys("Delete")
        check(s.state()["undo"] == "0", "%s: Delete after %s made a step" % (tag, what))
    code, err = s.close()
    check(code == 0, "%s: navigation exit %d %r" % (tag, code, err[-300:]))


def scenarios(work, env, tag, fixture):
    path = os.path.join(work, tag + "-in.so")
    shutil.copyfile(fixture, path)
    env = dict(env, XDG_DATA_HOME=os.path.join(work, tag + "-data"))
    nudge_then_zoom(work, env, tag, path)
    delete_followed_wireless(work, env, tag, path)
    stays_in_edited_module(work, env, tag, path)


def main():
    work = twedit_kit.work_folder("twedit-undo-")
    env = environment(work)
    fixture = demo_fixture(work, TWSCHEM, TWMKPLUGIN)
    scenarios(work, env, "headless", fixture)
    with xvfb(env) as display:
        if display:
            scenarios(work, env, "x", fixture)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
