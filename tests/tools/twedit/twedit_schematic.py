#!/usr/bin/env python3
"""twedit --schematic: the schematic editing application driven as a user drives it.

  twedit_schematic.py TWEDIT TWSCHEM TWMKPLUGIN PNG_ORACLE_DIR

The fixture is the demo plug-in resaved by twschem (a resave of it is byte for byte the same).
Places come from `twschem dump --geometry` (grid units, 8 pixels each at the stored zoom 8).
Headless, then under a private X server, the in-place rename (a label clicked and typed over,
Tab renaming the component below it), a letter adding its component at the mouse, Escape, Delete
and Ctrl+Z, and the zoom keys of both keyboards with Home, the file saved by both compared; and a
drag from the preset manager's Int output to the
latency input links them, a drag selects and moves the latency component, Ctrl+Z during it does
nothing, two Ctrl+Z then Ctrl+S write the file read (cmp), two Ctrl+Y then Ctrl+S the edited file,
whose dump python checks against the moves it asked for; Ctrl+wheel zooms 8 to 10 and the middle
button resets the zoom. Headless only: the edited file reopened paints what `twschem render --view`
paints (every pixel, read by an independent PNG reader), typing, the virtual clock of `wait`, saves that cannot be made,
files that do not load, a new module, a component record saved back onto itself, and the usage.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import time

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
sys.path.insert(0, sys.argv[4])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_oracle  # noqa: E402
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, Session, centre, check, demo_fixture, environment, finish, geometry, xvfb  # noqa: E402


def edit_scenario(work, env, tag, fixture):
    """The drags, undo, redo and saves of the Checks, on a copy of the fixture."""
    path = os.path.join(work, tag + "-in.so")
    shutil.copyfile(fixture, path)
    out = os.path.join(work, tag + "-out.so")
    edited = os.path.join(work, tag + "-edited.so")
    children, links = geometry(TWSCHEM, path)
    latency, presets = children[17], children[6]
    check(latency["label"] == "Latency" and presets["label"] == "Presets", "%s: fixture children" % tag)
    int_output = presets["pins"][11 + 1]  # 11 inputs, then the outputs: the second is Int

    s = Session(TWEDIT, [path, "-", "--out", out], env)
    check(s.send("wait 50") == "done", "%s: wait" % tag)
    start = s.state()
    check(start == {"origin": "0,0", "size": "800,600", "module": "/", "zoom": "8", "scroll": "0,0", "selected": "-",
                    "mode": "0", "undo": "0", "redo": "0", "modified": "0", "cursor": "32512"},
          "%s: start %r" % (tag, start))
    # A link dragged from the Int output to the latency input.
    ox, oy = centre(int_output)
    ix, iy = centre(latency["pins"][0])
    s.send("mouse down %d %d" % (ox, oy))
    s.send("mouse move %d %d" % (ox - 10, oy + 40))
    s.send("mouse move %d %d" % (ix, iy))
    s.send("idle")
    check(s.state()["mode"] == "3", "%s: a link drag" % tag)
    s.send("mouse up %d %d" % (ix, iy))
    s.send("idle")
    linked = s.state()
    check((linked["undo"], linked["redo"], linked["modified"]) == ("1", "0", "1"), "%s: linked %r" % (tag, linked))
    # A drag on the latency component's body (right of its input pin) moves it 5 right, 2 down;
    # Ctrl+Z while it runs takes nothing back.
    bx, by = latency["rect"][0] * ZOOM + 32, latency["rect"][1] * ZOOM + 20
    s.send("mouse down %d %d" % (bx, by))
    s.send("mouse move %d %d" % (bx + 8, by))
    s.send("mouse move %d %d" % (bx + 40, by + 16))
    s.send("idle")
    during = s.state()
    check(during["mode"] == "2" and during["selected"] == "17", "%s: moving %r" % (tag, during))
    s.keys("Control_L", "z")
    check(s.state() == during, "%s: Ctrl+Z during a drag does nothing" % tag)
    s.send("mouse up %d %d" % (bx + 40, by + 16))
    s.send("idle")
    moved = s.state()
    check((moved["mode"], moved["selected"], moved["undo"], moved["modified"]) == ("0", "17", "2", "1"),
          "%s: moved %r" % (tag, moved))
    check(s.send("save " + edited) == "saved " + edited, "%s: save FILE" % tag)

    s.keys("Control_L", "z")
    s.keys("Control_L", "z")
    s.keys("Control_L", "s")
    back = s.state()
    check((back["undo"], back["redo"], back["modified"]) == ("0", "2", "0"), "%s: undone %r" % (tag, back))
    check(os.path.exists(out) and filecmp.cmp(out, path, shallow=False), "%s: Ctrl+S after undo saves IN's bytes" % tag)
    s.keys("Control_L", "y")
    s.keys("Control_L", "y")
    s.keys("Control_L", "s")
    again = s.state()
    check((again["undo"], again["redo"], again["modified"]) == ("2", "0", "1"), "%s: redone %r" % (tag, again))
    check(filecmp.cmp(out, edited, shallow=False), "%s: Ctrl+S after redo saves the edited bytes" % tag)

    # Ctrl+wheel zooms in to ceil(8 x 1.2); the middle button resets the zoom.
    s.send("key down Control_L")
    s.send("mouse wheel 600 300 1")
    s.send("key up Control_L")
    s.send("idle")
    check(s.state()["zoom"] == "10", "%s: Ctrl+wheel zoom" % tag)
    s.send("mouse mdown 600 300")
    s.send("mouse mup 600 300")
    s.send("idle")
    check(s.state()["zoom"] == "8", "%s: the middle button resets the zoom" % tag)
    code, err = s.close()
    check(code == 0, "%s: exit %d %r" % (tag, code, err[-400:]))
    check(err.count("twedit: saved " + out) == 2, "%s: Ctrl+S reports: %r" % (tag, err))

    after, after_links = geometry(TWSCHEM, out)
    check(after[17]["at"] == (latency["at"][0] + 5, latency["at"][1] + 2), "%s: moved to %r" % (tag, after[17]["at"]))
    check(after_links == links | {(6, 1, 17, 0)}, "%s: links %r" % (tag, after_links ^ links))
    return edited


def free_point(children):
    """Client pixels of a grid point at least three units clear of every child's rectangle."""
    for gy in range(8, 70, 2):
        for gx in range(6, 95, 2):
            if all(not (x - 3 <= gx <= x + w + 3 and y - 3 <= gy <= y + h + 3)
                   for x, y, w, h in (c["rect"] for c in children.values())):
                return gx * ZOOM, gy * ZOOM
    raise AssertionError("no free place in the fixture")


def keys_scenario(work, env, tag, fixture):
    """The in-place rename and the editing keys: a label clicked and typed over, Tab renaming the
    next component, a letter adding its component, Escape, Delete and Ctrl+Z, + - Home."""
    path = os.path.join(work, tag + "-keys-in.so")
    shutil.copyfile(fixture, path)
    out = os.path.join(work, tag + "-keys-out.so")
    children, _ = geometry(TWSCHEM, path)
    count = len(children)
    first, second = 8, 11  # "Gain", then "Cutoff" below it: Tab goes down a column of components
    lx, ly, lw, lh = children[first]["labelrect"]
    check(lw > 0 and lh > 0, "%s: the gain component has a label" % tag)
    s = Session(TWEDIT, [path, "-", "--out", out], env)
    s.send("mouse move %d %d" % ((lx + lw / 2) * ZOOM, (ly + lh / 2) * ZOOM))
    s.send("mouse down %d %d" % ((lx + lw / 2) * ZOOM, (ly + lh / 2) * ZOOM))
    s.send("mouse up %d %d" % ((lx + lw / 2) * ZOOM, (ly + lh / 2) * ZOOM))
    s.send("idle")
    s.send("type Delay")
    s.keys("Tab")  # renames it and opens the next component's label
    s.send("type Second")
    s.keys("Return")
    renamed = s.state()
    check((renamed["undo"], renamed["mode"]) == ("2", "0"), "%s: two renames %r" % (tag, renamed))
    # A letter adds its component at the mouse (F: a Float), as one step.
    fx, fy = free_point(children)
    s.send("mouse move %d %d" % (fx, fy))
    s.keys("f")
    check(s.state()["undo"] == "3", "%s: the letter added a component" % tag)
    # Escape clears a selection; Delete takes one away and Ctrl+Z brings it back.
    bx, by = children[6]["rect"][0] * ZOOM + 20, children[6]["rect"][1] * ZOOM + 12
    s.send("mouse down %d %d" % (bx, by))
    s.send("mouse up %d %d" % (bx, by))
    s.send("idle")
    check(s.state()["selected"] == "6", "%s: a click selects" % tag)
    s.keys("Escape")
    check(s.state()["selected"] == "-", "%s: Escape clears the selection" % tag)
    s.send("mouse down %d %d" % (bx + 8, by + 8))
    s.send("mouse up %d %d" % (bx + 8, by + 8))
    s.send("idle")
    check(s.state()["selected"] == "6", "%s: a click selects again" % tag)
    steps = int(s.state()["undo"])
    s.keys("Delete")
    check(s.state()["undo"] == str(steps + 1), "%s: Delete is a step" % tag)
    s.keys("Control_L", "z")
    check(s.state()["undo"] == str(steps), "%s: Ctrl+Z takes the delete back" % tag)
    # Zoom keys of both keyboards and Home.
    for key, zoom in (("KP_Add", "9"), ("plus", "10"), ("minus", "9"), ("KP_Subtract", "8"), ("KP_Add", "9"),
                      ("Home", "8")):
        s.keys(key)
        check(s.state()["zoom"] == zoom, "%s: %s zooms to %s" % (tag, key, zoom))
    check(s.send("save") == "saved " + out, "%s: save" % tag)
    code, err = s.close()
    check(code == 0, "%s: keys exit %d %r" % (tag, code, err[-400:]))
    after, _ = geometry(TWSCHEM, out)
    check(after[first]["label"] == "Delay", "%s: the clicked label renamed: %r" % (tag, after[first]["label"]))
    check(after[second]["label"] == "Second", "%s: Tab renamed the next: %r" % (tag, after[second]["label"]))
    check(len(after) == count + 1 and after[count]["type"] == 11, "%s: the letter's Float component" % tag)
    check(after[count]["at"] == (fx // ZOOM, fy // ZOOM), "%s: placed at the mouse %r" % (tag, after[count]["at"]))
    return out


def pixels(path):
    width, height, flat = png_oracle.read(path)
    return width, height, [p[:3] for p in flat]


def headless_checks(work, env, fixture, edited):
    # The edited file reopened shows what twschem render --view paints of it; typed letters add
    # their components, each a step.
    shot, render = os.path.join(work, "window.png"), os.path.join(work, "render.png")
    s = Session(TWEDIT, [edited, "-"], env)
    check(s.send("snapshot " + shot) == "800x600", "snapshot")
    state = s.state()
    check(s.send("type abc") == "sent" and s.state()["undo"] == str(int(state["undo"]) + 3), "type")
    s.close()
    subprocess.run([TWSCHEM, "render", edited, render, "--view", "--size", "800x600"], check=True)
    check(pixels(shot) == pixels(render), "the window shows what render --view paints")

    # The virtual clock: a hundred seconds of the UI loop pass at once.
    s = Session(TWEDIT, [fixture, "-"], env)
    began = time.monotonic()
    check(s.send("wait 100000") == "done", "wait")
    check(time.monotonic() - began < 60, "wait runs the virtual clock")
    check(s.state()["mode"] == "0", "state after a wait")
    # A plug-in is not written over: Ctrl+S asks for a file through the save dialog, which without a
    # display says why it cannot open; the save line says where nothing can go.
    s.keys("Control_L", "s")
    check(s.send("save").startswith("not saved: ") and "--out" in s.send("save"), "save without a target")
    folder = os.path.join(work, "a-folder")
    os.mkdir(folder)
    answer = s.send("save " + folder)
    check(answer.startswith("not saved: cannot write " + folder), "save over a folder: %r" % answer)
    answer = s.send("save " + os.path.join(work, "missing", "x.so"))
    check(answer.startswith("not saved: cannot write"), "save into a missing folder: %r" % answer)
    code, err = s.close()
    check(code == 0 and "No X display is named" in err and "zenity" in err, "Ctrl+S without a target: %d %r" % (code, err))
    check(os.path.isdir(folder) and not os.listdir(folder), "a failed save changes nothing")
    check(not [n for n in os.listdir(work) if n.startswith(".tw-save")], "no temporary file is left")

    # Files that do not load.
    junk = os.path.join(work, "junk.bin")
    with open(junk, "wb") as f:
        f.write(b"\x01\x02\x03")
    for path, what in ((os.path.join(work, "absent.so"), "cannot read"), (junk, "")):
        proc = subprocess.run([TWEDIT, "--schematic", path, "-"], input="schematic\n", capture_output=True, text=True,
                              env=env, timeout=60)
        check(proc.returncode == 1 and ("twedit: %s does not load: %s" % (path, what)) in proc.stderr
              and proc.stdout == "", "unreadable %s: %d %r" % (path, proc.returncode, proc.stderr))

    # A new module at the default zoom: saved to a file it becomes a component record, which is then
    # saved back onto itself.
    record = os.path.join(work, "new.rec")
    s = Session(TWEDIT, ["--empty", "-"], env)
    empty = s.state()
    check((empty["module"], empty["zoom"], empty["selected"], empty["undo"]) == ("/", "8", "-", "0"),
          "empty module %r" % empty)
    check(s.send("save").startswith("not saved: a new module"), "a new module without --out")
    check(s.send("save " + record) == "saved " + record, "save the new module")
    s.close()
    dump = subprocess.run([TWSCHEM, "dump", record], capture_output=True, text=True).stdout
    check(dump.startswith("component record\n1 CInstCustom"), "the new module's record: %r" % dump[:200])
    before = open(record, "rb").read()
    os.chmod(record, 0o640)
    s = Session(TWEDIT, [record, "-"], env)
    s.keys("Control_L", "s")
    code, err = s.close()
    check(code == 0 and "twedit: saved " + record in err, "Ctrl+S onto the record: %r" % err)
    check(open(record, "rb").read() == before and (os.stat(record).st_mode & 0o777) == 0o640,
          "the record saved onto itself keeps its bytes and permissions")

    # Usage.
    for args in (["--schematic"], ["--schematic", "--empty", "-", fixture], ["--out", "x", fixture],
                 ["--empty", fixture], ["--schematic", "--view", fixture]):
        proc = subprocess.run([TWEDIT] + args, capture_output=True, text=True, env=env, timeout=60)
        check(proc.returncode == 2 and "usage:" in proc.stderr, "usage %r: %d" % (args, proc.returncode))


def main():
    work = twedit_kit.work_folder("twedit-schematic-")
    env = environment(work)
    fixture = demo_fixture(work, TWSCHEM, TWMKPLUGIN)

    headless_edited = edit_scenario(work, env, "headless", fixture)
    headless_checks(work, env, fixture, headless_edited)
    headless_keys = keys_scenario(work, env, "headless", fixture)

    with xvfb(env) as display:
        if display:
            x_edited = edit_scenario(work, env, "x", fixture)
            check(filecmp.cmp(x_edited, headless_edited, shallow=False), "the same edits under X give the same file")
            x_keys = keys_scenario(work, env, "x", fixture)
            check(filecmp.cmp(x_keys, headless_keys, shallow=False), "the same keys under X give the same file")
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
