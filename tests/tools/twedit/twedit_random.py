#!/usr/bin/env python3
"""twedit --schematic under random editing: what undo and redo give back is what was there.

  twedit_random.py TWEDIT TWSCHEM TWMKPLUGIN [SCHEMATIC [SEED [headless|x]]]

Three demo plug-ins resaved by twschem (the effect demo, the front-panel demo and the views demo,
which holds a module) are each edited by seeded scripts of random user input: clicks, drags, double
clicks, the wheel with and without Ctrl, editing and navigation keys, shortcut letters, a small
module file dropped by `place`, Delete, Ctrl+Z and Ctrl+Y, renames (a click, letters, Return), and (on a display) the
context menus with one of their items chosen. Then Ctrl+Z until nothing is left to undo must give back the input (the component, link,
connector and property lines of `twschem dump --geometry` of the saved file), and Ctrl+Y as many
times the file saved before the undos. Each schematic and seed runs headless and
under a private X server; a failure names the schematic, the seed and the road, which the optional
arguments run alone.
"""
import concurrent.futures
import filecmp
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import twedit_kit  # noqa: E402
from twedit_kit import Session, check, environment, failures, finish, xvfb  # noqa: E402

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
DEMOS = {"effect": [], "panel": ["--demo", "panel"], "views": ["--demo", "views"]}
SEEDS = (1, 2, 3)
LINES = 500
WORKERS = 3  # runs side by side, each twedit on its own

# Keys a user presses alone: stepping, navigation, zoom, nudging, deleting, history and bookmarks.
PLAIN_KEYS = ["Left", "Right", "Up", "Down", "Delete", "Prior", "Next", "Home", "Escape", "Tab", "KP_Add",
              "KP_Subtract", "minus", "1", "2", "3", "F1", "F2"]
# Shortcut letters (each adds its component at the mouse, or types into an open rename).
LETTERS = list("abdefgimnoprsuvw")
# The module file dropped by `place`: a wireless input and output labelled "k" and a stream maths
# component, made by twschem edit and twschem module.
SMALL_MODULE = ["add 402 2 2", "add 401 12 2", "add 20 2 8", "rename 0 k", "rename 1 k"]


def generate(seed, rects, size, module, display):
    """The script lines of one seeded run: about LINES lines of random input over the schematic
    window of size pixels, aimed at the components' first places half the time; module is the
    module file that drops place."""
    rng = random.Random(seed)
    w, h = size

    def point():
        if rects and rng.random() < 0.5:
            x, y, rw, rh = rng.choice(rects)
            px, py = (x + rng.uniform(0, rw)) * 8, (y + rng.uniform(0, rh)) * 8
        else:
            px, py = rng.uniform(0, w), rng.uniform(0, h)
        return int(min(max(px, 1), w - 2)), int(min(max(py, 1), h - 2))

    lines = []
    while len(lines) < LINES:
        kind = rng.choices(["click", "drag", "dbl", "wheel", "key", "letter", "undo", "drop", "rename", "menu",
                            "wait"], weights=[10, 14, 3, 4, 14, 4, 6, 4, 2, 4 if display else 0, 1])[0]
        x, y = point()
        if kind == "click":
            lines += ["mouse move %d %d" % (x, y), "mouse down %d %d" % (x, y), "mouse up %d %d" % (x, y), "idle"]
        elif kind == "drag":
            ctrl = rng.random() < 0.2
            lines += (["key down Control_L"] if ctrl else []) + ["mouse move %d %d" % (x, y), "mouse down %d %d" % (x, y)]
            tx, ty = point()
            for step in range(1, rng.randint(2, 4) + 1):
                lines.append("mouse move %d %d" % (x + (tx - x) * step // 4, y + (ty - y) * step // 4))
            lines += ["idle", "mouse up %d %d" % (tx, ty), "idle"] + (["key up Control_L"] if ctrl else [])
        elif kind == "dbl":
            lines += ["mouse move %d %d" % (x, y), "mouse dbl %d %d" % (x, y), "idle"]
        elif kind == "wheel":
            ctrl = rng.random() < 0.5
            lines += (["key down Control_L"] if ctrl else []) + ["mouse wheel %d %d %d" % (x, y, rng.choice([-1, 1]))]
            lines += (["key up Control_L"] if ctrl else []) + ["idle"]
        elif kind == "key":
            key = rng.choice(PLAIN_KEYS)
            lines += ["mouse move %d %d" % (x, y), "key down " + key, "key up " + key, "idle"]
        elif kind == "letter":
            key = rng.choice(LETTERS)
            lines += ["mouse move %d %d" % (x, y), "key down " + key, "key up " + key, "idle"]
        elif kind == "undo":
            key = rng.choice("zzy")
            lines += ["key down Control_L", "key down " + key, "key up " + key, "key up Control_L", "idle"]
        elif kind == "drop":
            lines += ["place %s %d %d" % (module, x, y), "idle"]
        elif kind == "rename":
            # A label opened by a click on the selected component's label, typed over, Return.
            lines += ["mouse move %d %d" % (x, y), "mouse down %d %d" % (x, y), "mouse up %d %d" % (x, y), "idle"]
            for key in rng.sample(LETTERS, 3):
                lines += ["key down " + key, "key up " + key]
            lines += ["key down Return", "key up Return", "idle"]
        elif kind == "menu":
            lines += ["mouse move %d %d" % (x, y), "mouse rdown %d %d" % (x, y), "mouse rup %d %d" % (x, y), "idle",
                      "MENU %d" % rng.randrange(1000)]
        else:
            lines.append("wait %d" % rng.randint(5, 60))
    return lines


def dump_lines(path):
    """The schematic's component, link, connector and property lines of `twschem dump --geometry`
    (dumped once for all copies of a fixture)."""
    return twedit_kit.schematic_lines(TWSCHEM, path)


def press_ctrl(session, key, times):
    """Ctrl+key pressed times over while Ctrl is held, then the window idles."""
    session.send("key down Control_L")
    for _ in range(times):
        session.send("key down " + key)
        session.send("key up " + key)
    session.send("key up Control_L")
    session.send("idle")


def undo_all(session, limit):
    """Ctrl+Z as many times as the `schematic` answer has steps to undo, until it has none: the
    presses, or None when steps are left after limit presses."""
    presses = 0
    while presses <= limit:
        steps = int(session.state()["undo"])
        if steps == 0:
            return presses
        press_ctrl(session, "z", steps)
        presses += steps
    return None


def empty_point(dump, state):
    """A pixel of the schematic window, from the `schematic` answer and the dump of the file saved
    at that moment, that lies one grid unit clear of every child of the shown module and its label;
    None when the window has none."""
    zoom = float(state["zoom"])
    sx, sy = (int(v) for v in state["scroll"].split(","))
    w, h = (int(v) for v in state["size"].split(","))
    shown = [] if state["module"] in ("/", "-") else [int(v) for v in state["module"].strip("/").split("/")]
    boxes, path = [], []
    for line in dump:
        m = re.match(r"^( +)\[(\d+)\] .* rect (\S+)(?: pins .*?)?(?: label (\S+))?$", line)
        if not m:
            continue
        depth = len(m.group(1)) // 4
        path = path[:depth - 1] + [int(m.group(2))]
        if path[:-1] != shown:
            continue
        for rect in filter(None, (m.group(3), m.group(4))):
            x, y, rw, rh = (float(v) for v in rect.split(","))
            boxes.append(((x - 1) * zoom - sx, (y - 1) * zoom - sy, (x + rw + 1) * zoom - sx, (y + rh + 1) * zoom - sy))
    for py in range(6, h - 6, 11):
        for px in range(6, w - 6, 11):
            if not any(l <= px <= r and t <= py <= b for l, t, r, b in boxes):
                return px, py
    return None


def end_edit_in_place(session, probe):
    """Ends an editor open in place (a code component's text, a rename), as a user does: a click on
    an empty point of the schematic. The keys of Ctrl+Z would otherwise go to that editor."""
    session.send("save " + probe)
    point = empty_point(dump_lines(probe), session.state())
    if point:
        x, y = point
        for line in ("mouse move %d %d", "mouse down %d %d", "mouse up %d %d"):
            session.send(line % (x, y))
        session.send("idle")


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d: %r, was %r" % (i, x, y)
    return "%d lines, was %d" % (len(a), len(b))


def run(work, env, name, fixture, module, seed, road):
    """One seeded run on a copy of the fixture; notes a failure naming the schematic, seed and road."""
    tag = "%s seed %d %s" % (name, seed, road)
    base = os.path.join(work, "%s-%d-%s" % (name, seed, road))
    path, edited, undone, redone = (base + s for s in ("-in.so", "-edited.so", "-undone.so", "-redone.so"))
    shutil.copyfile(fixture, path)
    s = Session(TWEDIT, [path, "-"], env)
    size = tuple(int(v) for v in s.state()["size"].split(","))
    rects = [tuple(int(v) for v in m.split(",")) for m in
             re.findall(r"^    \[\d+\] .* rect (\S+)", "\n".join(dump_lines(path)), re.M)]
    rng = random.Random(seed * 7919)
    answers, done, back, sent = [], False, False, 0
    try:
        for line in generate(seed, rects, size, module, road == "x"):
            sent += 1
            if line.startswith("MENU"):
                items = [i for i in re.findall(r"(\d+) on(?: checked)? \"", s.send("menu")) if i != "0"]
                if items and rng.random() < 0.8:
                    s.send("menu click " + rng.choice(items))
                if s.send("menu") != "none":
                    s.keys("Escape")
                continue
            s.send(line)
        if s.send("menu") != "none":
            s.keys("Escape")
        s.keys("Escape")
        end_edit_in_place(s, base + "-probe.so")
        answers.append(s.send("save " + edited))
        left = s.state()["redo"]
        presses = undo_all(s, LINES)
        done = presses is not None
        answers.append(s.send("save " + undone))
        press_ctrl(s, "y", presses or 0)
        back = s.state()["redo"] == left
        answers.append(s.send("save " + redone))
    except (BrokenPipeError, KeyError):
        answers.append("twedit ended at script line %d" % sent)
    try:
        s.proc.stdin.close()
    except BrokenPipeError:
        pass
    code = s.proc.wait(timeout=60)
    err = s.proc.stderr.read()
    ok = all(a.startswith("saved ") for a in answers) and code == 0 and done and back
    check(ok, "%s: saves %r, all undone %s, as many redone %s, exit %d %s" % (tag, answers, done, back, code, err[-600:]))
    if not ok:
        return
    # Same bytes need no dump; else the dumps' schematic lines must agree.
    if not filecmp.cmp(undone, path, shallow=False):
        after, before = dump_lines(undone), dump_lines(path)
        check(after == before, "%s: all undone differs from the input, %s" % (tag, first_difference(after, before)))
    if not filecmp.cmp(redone, edited, shallow=False):
        again, made = dump_lines(redone), dump_lines(edited)
        check(again == made, "%s: all redone differs from the edit, %s" % (tag, first_difference(again, made)))
    # A run's five plug-in copies go once it is checked: eighteen runs would hold hundreds of MB.
    for done in (path, edited, undone, redone, base + "-probe.so"):
        if os.path.exists(done):
            os.remove(done)


def main():
    only = sys.argv[4:7]
    work = twedit_kit.work_folder("twedit-random-")
    env = environment(work)
    fixtures = {}
    record, module = os.path.join(work, "small.twq"), os.path.join(work, "small.dav")
    subprocess.run([TWSCHEM, "edit", "--empty", record, "-"], input="\n".join(SMALL_MODULE) + "\n", text=True,
                   check=True, capture_output=True)
    subprocess.run([TWSCHEM, "module", record, module, "--name", "Small"], check=True, capture_output=True)
    for name, args in DEMOS.items():
        if only and name != only[0]:
            continue
        made, fixture = os.path.join(work, name + ".so"), os.path.join(work, name + "-fixture.so")
        subprocess.run([TWMKPLUGIN, made] + args, check=True, capture_output=True)
        subprocess.run([TWSCHEM, "resave", made, fixture], check=True)
        fixtures[name] = fixture
    seeds = [int(only[1])] if len(only) > 1 else SEEDS
    roads = [only[2]] if len(only) > 2 else ["headless", "x"]
    runs = [(road, name, seed) for road in roads for name in fixtures for seed in seeds]

    def worker(share):
        """Runs its share of the runs, those on a display under its own private X server (the
        X input of runs sharing a server would mix)."""
        own = dict(env)
        for road, name, seed in share:
            if road == "headless":
                run(work, own, name, fixtures[name], module, seed, road)
        if any(road == "x" for road, _, _ in share):
            with xvfb(own) as display:
                for road, name, seed in share:
                    if display and road == "x":
                        run(work, own, name, fixtures[name], module, seed, road)

    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        for done in [pool.submit(worker, runs[k::WORKERS]) for k in range(WORKERS)]:
            done.result()
    if failures:
        print("rerun one with: twedit_random.py TWEDIT TWSCHEM TWMKPLUGIN SCHEMATIC SEED headless|x")
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
