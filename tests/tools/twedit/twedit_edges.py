#!/usr/bin/env python3
"""What the editor shows is what it keeps, at the edges of the schematic and of the zoom.

  twedit_edges.py TWEDIT TWSCHEM TWHOST_TESTS

Headless and under a private X server: a code component resized with its grip, saved and
reopened, has its output pin at the new right edge (`twschem dump --geometry`); on a component
reaching above the top edge, pointer roads with their expected moves (a click moves nothing and
records nothing, a move up stays, a move right moves right only), also after a toolbox drop at
0,0; a module dragged over the toolbox shows its drag picture in the snapshot, the same pixels
headless and under the server (no black block around the picture); at zoom 200 over a component
with a hatched outline and selected components moved there, the drawing library is never handed a
clip it cannot rasterise (its warning on stderr) and the run ends cleanly.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, Session, centre, check, environment, finish, geometry, xvfb  # noqa: E402

TWEDIT, TWSCHEM, TWHOST_TESTS = sys.argv[1:4]
sys.path.insert(0, TWHOST_TESTS)
import png_oracle  # noqa: E402

CODE, FLOAT, MODULE, HATCHED = 154, 11, 1, 167  # HATCHED: a component drawn with a striped outline
RASTER_WARNING = "Path conversion requested"


def build(work, name, lines):
    path, script = os.path.join(work, name + ".rec"), os.path.join(work, name + ".txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([TWSCHEM, "edit", "--empty", path, script], check=True, capture_output=True)
    return path


def rects(path):
    """Each child's rectangle (grid units) by child position, modules included."""
    out = twedit_kit.dump_geometry(TWSCHEM, path)
    found = re.findall(r"^\s+\[(\d+)\] .* rect (-?\d+),(-?\d+),(\d+),(\d+) ", out, re.M)
    return {int(m[0]): tuple(int(v) for v in m[1:]) for m in found}


def drag(s, a, b, steps=4):
    s.send("mouse move %d %d" % a)
    s.send("mouse down %d %d" % a)
    for k in range(1, steps + 1):
        s.send("mouse move %d %d" % (a[0] + (b[0] - a[0]) * k // steps, a[1] + (b[1] - a[1]) * k // steps))
    s.send("mouse up %d %d" % b)
    s.send("idle")


def resized_code(work, env, tag):
    path = build(work, tag + "-code", ["add %d 5 40" % CODE])
    children, _ = geometry(TWSCHEM, path)
    x, y, w, h = children[0]["rect"]
    s = Session(TWEDIT, [path, "-"], env)
    body = centre(children[0]["rect"])
    s.send("mouse down %d %d" % body)
    s.send("mouse up %d %d" % body)
    s.send("wait 700")  # a second click later is no double click
    grip = ((x + w) * ZOOM - ZOOM, (y + h) * ZOOM - ZOOM)
    drag(s, grip, (grip[0] + 10 * ZOOM, grip[1] + 5 * ZOOM))
    out = os.path.join(work, tag + "-code-out.rec")
    check(s.send("save " + out) == "saved " + out, "%s: code save" % tag)
    code, err = s.close()
    check(code == 0, "%s: code exit %d %r" % (tag, code, err[-300:]))
    children, _ = geometry(TWSCHEM, out)
    rx, ry, rw, rh = children[0]["rect"]
    check(rw == w + 10, "%s: the code component was not resized %r" % (tag, children[0]["rect"]))
    px, py, pw, ph = children[0]["pins"][-1]
    check(px + pw == rx + rw, "%s: output pin %r off the right edge of %r" % (tag, children[0]["pins"], children[0]["rect"]))


def edge_roads(work, env, tag):
    path = build(work, tag + "-edge", ["add %d 0 0" % FLOAT])
    children, _ = geometry(TWSCHEM, path)
    start = children[0]["at"]
    check(children[0]["rect"][1] < 0, "%s: the fixture does not reach above the top %r" % (tag, children[0]))
    grab = (children[0]["rect"][0] * ZOOM + 100, 20)  # right of the value, inside the window
    # Pointer offset in grid units and the move it must give.
    roads = [((0, 0), (0, 0)), ((0, -3), (0, 0)), ((2, -3), (2, 0)), ((2, 1), (2, 1))]
    for (dx, dy), (mx, my) in roads:
        s = Session(TWEDIT, [path, "-"], env)
        target = (grab[0] + dx * ZOOM, grab[1] + dy * ZOOM)
        if tag == "x":
            # On the bare server the window lies at the screen's top, which a real pointer does not
            # pass: it stops at the edge (the move it must give is the same).
            target = (target[0], max(target[1], 0))
        drag(s, grab, target, steps=1 if (dx, dy) == (0, 0) else 4)
        undo = s.state()["undo"]
        out = os.path.join(work, "%s-edge-%d-%d.rec" % (tag, dx, dy))
        s.send("save " + out)
        s.close()
        at = geometry(TWSCHEM, out)[0][0]["at"]
        moved = (mx, my) != (0, 0)
        check((at, undo) == ((start[0] + mx, start[1] + my), "1" if moved else "0"),
              "%s: pointer by %r: at %r undo %s, expected %r" % (tag, (dx, dy), at, undo, (start[0] + mx, start[1] + my)))
    # A toolbox drop at 0,0 puts the component there too: a click leaves it.
    s = Session(TWEDIT, ["--empty", "-"], env, toolbox=True)
    origin = int(s.state()["origin"].split(",")[0])
    s.send("toolbox drop %d 0 0" % FLOAT)
    s.send("idle")
    dropped, clicked = os.path.join(work, tag + "-dropped.rec"), os.path.join(work, tag + "-clicked.rec")
    s.send("save " + dropped)
    rect = geometry(TWSCHEM, dropped)[0][0]["rect"]
    point = (origin + rect[0] * ZOOM + 100, 20)
    for line in ("move", "down", "up"):
        s.send("mouse %s %d %d" % ((line,) + point))
    s.send("idle")
    undo = s.state()["undo"]
    s.send("save " + clicked)
    s.close()
    check(geometry(TWSCHEM, clicked)[0] == geometry(TWSCHEM, dropped)[0] and undo == "1",
          "%s: a click after the drop moved it %r, undo %s" % (tag, geometry(TWSCHEM, clicked)[0], undo))


def drag_picture(work, env, tag):
    """The drag picture of a module over the toolbox: the pixels that change in the toolbox's part
    of the snapshot, and how many of them are black."""
    path = build(work, tag + "-module", ["add %d 20 20" % MODULE])
    s = Session(TWEDIT, [path, "-"], env, toolbox=True)
    origin = int(s.state()["origin"].split(",")[0])
    x, y = centre(rects(path)[0])
    body = (origin + x, y)
    for line in ("move", "down", "up"):
        s.send("mouse %s %d %d" % ((line,) + body))
    s.send("wait 700")
    before, during = os.path.join(work, tag + "-before.png"), os.path.join(work, tag + "-during.png")
    s.send("snapshot " + before)
    s.send("mouse down %d %d" % body)
    for p in ((body[0] - 20, body[1]), (300, 200), (200, 250), (110, 300)):
        s.send("mouse move %d %d" % p)
    s.send("idle")
    check(s.state()["mode"] == "2", "%s: not moving over the toolbox" % tag)
    s.send("snapshot " + during)
    s.send("mouse up 110 300")
    s.close()
    width, _, a = png_oracle.read(before)
    _, height, b = png_oracle.read(during)
    changed = {(i % width, i // width) for i in range(width * height) if i % width < origin and a[i][:3] != b[i][:3]}
    black = sum(1 for (px, py) in changed if b[py * width + px][:3] == (0, 0, 0))
    return changed, black


def high_zoom(work, env, tag):
    """Zoom 200 on a striped component and a module; both selected, dragged over it."""
    path = build(work, tag + "-zoom", ["add %d 2 2" % HATCHED, "add %d 3 6" % MODULE])
    s = Session(TWEDIT, [path, "-"], env)
    # A band from the empty corner selects both.
    s.send("mouse move 790 590")
    s.send("mouse down 790 590")
    for p in ((400, 300), (4, 4), (2, 2)):
        s.send("mouse move %d %d" % p)
    s.send("mouse up 2 2")
    s.send("idle")
    check(s.state()["selected"] == "0,1", "%s: the band selected %r" % (tag, s.state()["selected"]))
    s.send("key down Control_L")
    for _ in range(40):
        s.send("mouse wheel 4 4 120")
    s.send("key up Control_L")
    s.send("idle")
    check(s.state()["zoom"] == "200", "%s: zoom %r" % (tag, s.state()["zoom"]))
    drag(s, (700, 500), (100, 100), steps=6)
    s.send("snapshot " + os.path.join(work, tag + "-zoom.png"))
    code, err = s.close()
    check(code == 0 and RASTER_WARNING not in err, "%s: zoom 200 exit %d %r" % (tag, code, err[-500:]))


def scenarios(work, env, tag):
    resized_code(work, env, tag)
    edge_roads(work, env, tag)
    high_zoom(work, env, tag)
    return drag_picture(work, env, tag)


def main():
    work = twedit_kit.work_folder("twedit-edges-")
    env = environment(work)
    headless, _ = scenarios(work, env, "headless")
    check(len(headless) > 200, "headless: the drag picture is not in the snapshot (%d pixels)" % len(headless))
    with xvfb(env) as display:
        if display:
            shown, black = scenarios(work, env, "x")
            check(black == 0 and shown == headless,
                  "x: the drag picture differs from the headless one (%d pixels, %d of them black, %d headless)" %
                  (len(shown), black, len(headless)))
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
