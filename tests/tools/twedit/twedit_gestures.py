#!/usr/bin/env python3
"""twedit --schematic: the view gestures as a user makes them.

  twedit_gestures.py TWEDIT TWSCHEM TWMKPLUGIN

On the demo plug-in resaved, headless and then under a private X server: selection bands dragged
rightwards and leftwards, whose selections python works out from `twschem dump --geometry` (a
band drawn rightwards takes the children wholly inside it, leftwards those it touches), and a pan
dragged with Alt held (left Alt through the script's key down and up) at zoom 8 and at zoom 4,
where the window pans from a picture of the whole module; the scroll follows the pointer and stays
where the release leaves it; an Alt double-click ends like a pan. No gesture here is an edit: nothing can be undone afterwards.
"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, check, failures  # noqa: E402

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]


def rects(path):
    """Each child's rectangle (grid units) by child position."""
    out = twedit_kit.dump_geometry(TWSCHEM, path)
    found = {}
    for line in out.splitlines():
        m = re.match(r"\s+\[(\d+)\] .* rect (-?\d+),(-?\d+),(\d+),(\d+) ", line)
        if m:
            found[int(m.group(1))] = tuple(int(v) for v in m.groups()[1:])
    return found


def band_selection(children, start, end):
    """What a band between two client points (scroll 0) selects, as the `schematic` answer shows it."""
    x1, y1 = start[0] / ZOOM, start[1] / ZOOM
    x2, y2 = end[0] / ZOOM, end[1] / ZOOM
    left, right, top, bottom = min(x1, x2), max(x1, x2), min(y1, y2), max(y1, y2)
    chosen = []
    for index, (x, y, w, h) in sorted(children.items()):
        if x2 >= x1:
            hit = x >= left and y >= top and x + w <= right and y + h <= bottom
        else:
            hit = x < right and left < x + w and y < bottom and top < y + h
        if hit:
            chosen.append(index)
    return chosen


class Session:
    """twedit --schematic with its script fed line by line, each answer read as it comes."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen([TWEDIT, "--schematic", "--no-toolbox"] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().rstrip("\n")
        if not answer.startswith(line.split()[0] + ": "):
            failures.append("%r answered %r" % (line, answer))
        return answer.split(": ", 1)[1] if ": " in answer else answer

    def state(self):
        return dict(re.findall(r"(\w+)=(\S+)", self.send("schematic")))

    def close(self):
        self.proc.stdin.close()
        code = self.proc.wait(timeout=60)
        err = self.proc.stderr.read()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code, err


def selected(state):
    return [] if state["selected"] == "-" else sorted(int(v) for v in state["selected"].split(","))


def scroll(state):
    return tuple(int(float(v)) for v in state["scroll"].split(","))


def scenario(env, tag, fixture):
    children = rects(fixture)
    check(children.get(17) == (0, 41, 8, 5), "%s: the latency component's place %r" % (tag, children.get(17)))
    s = Session([fixture, "-"], env)
    s.send("wait 50")
    # A double-click with Alt held on a component presses twice, so it pans twice over, and ends like
    # one pan: the bands below are drawn afterwards.
    x, y, w, h = children[17]
    on = ((x * 2 + w) * ZOOM // 2, (y * 2 + h) * ZOOM // 2)
    s.send("key down Alt_L")
    s.send("mouse move %d %d" % on)
    s.send("mouse dbl %d %d" % on)
    s.send("key up Alt_L")
    s.send("idle")
    check(s.state()["mode"] == "0", "%s: the Alt double-click ends its pan" % tag)
    # Bands between the preset manager and the latency component, both ways over the same
    # rectangle, and rightwards around the latency component alone.
    bands = [("rightwards around Latency", (0, 316), (76, 376)),
             ("rightwards upwards over the edges", (40, 380), (80, 300)),
             ("leftwards upwards over the edges", (80, 380), (40, 300)),
             ("leftwards downwards over an edge", (80, 316), (40, 380))]
    for name, start, end in bands:
        want = band_selection(children, start, end)
        # Escape clears the selection before each band: a selected component's action bar lies
        # below it, where a band would start.
        s.send("key down Escape")
        s.send("key up Escape")
        s.send("mouse move %d %d" % start)
        s.send("mouse down %d %d" % start)
        s.send("mouse move %d %d" % ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2))
        s.send("mouse move %d %d" % end)
        s.send("idle")
        during = s.state()
        check(during["mode"] == "5", "%s %s: a band runs %r" % (tag, name, during))
        check(selected(during) == want, "%s %s: while dragged %r, python %r" % (tag, name, during["selected"], want))
        s.send("mouse up %d %d" % end)
        s.send("idle")
        after = s.state()
        check(after["mode"] == "0", "%s %s: the band ends" % (tag, name))
        check(selected(after) == want, "%s %s: selected %r, python %r" % (tag, name, after["selected"], want))
        s.send("wait 1000")
    check(band_selection(children, (0, 316), (76, 376)) == [17], "%s: the rightwards band's oracle" % tag)
    check(band_selection(children, (40, 380), (80, 300)) == [], "%s: the rightwards upward band's oracle" % tag)
    check(band_selection(children, (80, 380), (40, 300)) == [6, 17], "%s: the leftwards band's oracle" % tag)

    # Alt-drags pan: at zoom 8 live, at zoom 4 from the picture of the whole module.
    for zoom in ("8", "4"):
        before = s.state()
        check(before["zoom"] == zoom, "%s: zoom %r" % (tag, before["zoom"]))
        sx, sy = scroll(before)
        s.send("key down Alt_L")
        s.send("mouse move 400 300")
        s.send("mouse down 400 300")
        s.send("mouse move 370 280")
        s.send("mouse move 300 250")
        s.send("idle")
        during = s.state()
        check(during["mode"] == "1", "%s zoom %s: a pan runs %r" % (tag, zoom, during))
        check(scroll(during) == (sx + 100, sy + 50), "%s zoom %s: scroll %r from %r" % (tag, zoom, during["scroll"],
                                                                                       (sx, sy)))
        s.send("mouse up 300 250")
        s.send("key up Alt_L")
        s.send("idle")
        after = s.state()
        check(after["mode"] == "0" and scroll(after) == (sx + 100, sy + 50), "%s zoom %s: after %r" % (tag, zoom, after))
        check(after["undo"] == "0" and after["modified"] == "0", "%s zoom %s: no edit %r" % (tag, zoom, after))
        s.send("wait 1000")
        if zoom == "8":
            # Ctrl+wheel down three times: 8, 6, 5, 4.
            s.send("key down Control_L")
            for _ in range(3):
                s.send("mouse wheel 400 300 -1")
            s.send("key up Control_L")
            s.send("idle")
    code, err = s.close()
    check(code == 0, "%s: exit %d %r" % (tag, code, err[-400:]))


def main():
    work = tempfile.mkdtemp(prefix="twedit-gestures-")
    atexit.register(shutil.rmtree, work, True)  # however the program ends
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    demo, fixture = os.path.join(work, "demo.so"), os.path.join(work, "fixture.so")
    subprocess.run([TWMKPLUGIN, demo], check=True, capture_output=True)
    subprocess.run([TWSCHEM, "resave", demo, fixture], check=True)
    scenario(env, "headless", fixture)
    xvfb, display = twedit_kit.start_xvfb()
    if not xvfb:
        print("Xvfb is not available: the X checks are skipped")
    else:
        try:
            env["DISPLAY"] = display
            scenario(env, "x", fixture)
        finally:
            xvfb.terminate()
            xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
