#!/usr/bin/env python3
"""twedit --schematic: clicks on components that carry controls of their own, headless and under a
private X server.

  twedit_controls.py TWEDIT TWSCHEM PNG_ORACLE_DIR

The fixture is made by `twschem edit`: a Float, an Int and a String box, a multi-line text and a
DSP code component, each labelled, and an Add; places come from `twschem dump --geometry`. For each
kind: a click on its label opens the rename (typing renames it, the saved dump shows the label), a
click on its frame outside the control selects it, and its input connector shows the same cursor
as the Add's. The Float and Int boxes' spin arrows dragged up and right change the value (one step)
without moving the box (two saves differ, their dumps do not); the selected code component's label stays untinted by the selection's blue fill (python3 reads
the pixels), and its resize grip dragged makes it larger.
"""
import filecmp
import os
import subprocess
import sys

TWEDIT, TWSCHEM = sys.argv[1:3]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, sys.argv[3])
import png_oracle  # noqa: E402
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, centre, check, environment, finish, geometry, xvfb  # noqa: E402

# Index, type and label of each component with controls; index 5 is the Add.
KINDS = [(0, 11, "Fl"), (1, 29, "In"), (2, 88, "St"), (3, 236, "Ml"), (4, 154, "Code")]
ADD = 5


def make_fixture(work):
    path = os.path.join(work, "controls.rec")
    script = ("add 11 10 10\nadd 29 10 20\nadd 88 10 30\nadd 236 30 10\nadd 154 48 10\nadd 1042 10 40\n" +
              "".join("rename %d %s\n" % (i, label) for i, _, label in KINDS))
    subprocess.run([TWSCHEM, "edit", "--empty", path, "-"], input=script, text=True, check=True, capture_output=True)
    return path


def px(gx, gy):
    return round(gx * ZOOM), round(gy * ZOOM)


class Session(twedit_kit.Session):
    def click(self, x, y):
        self.send("mouse move %d %d" % (x, y))
        self.send("mouse down %d %d" % (x, y))
        self.send("mouse up %d %d" % (x, y))
        self.send("idle")

    def drag(self, start, end):
        """A left drag in four steps; the `schematic` answer while the button is still down."""
        self.send("mouse move %d %d" % start)
        self.send("mouse down %d %d" % start)
        for k in range(1, 5):
            self.send("mouse move %d %d" % (start[0] + (end[0] - start[0]) * k // 4,
                                            start[1] + (end[1] - start[1]) * k // 4))
        self.send("idle")
        during = self.state()
        self.send("mouse up %d %d" % end)
        self.send("idle")
        return during

    def cursor_at(self, point):
        self.send("mouse move %d %d" % point)
        self.send("idle")
        return self.state()["cursor"]


def tinted_label_pixels(s, work, tag, c):
    """The selection's fill is blue and a label grey: the label's pixels (its rectangle less a rim of
    two pixels) that the fill tints, and whether the fill sampled left of the body is blue at all."""
    shot = os.path.join(work, tag + "-selected.png")
    s.send("snapshot " + shot)
    width, _, pixels = png_oracle.read(shot)
    blue = lambda p: p[2] - p[0] > 12  # noqa: E731
    x, y, w, h = c["rect"]
    fx, fy = px(x + 0.5, y + h / 2)
    lx, ly, lw, lh = c["labelrect"]
    (left, top), (right, bottom) = px(lx, ly), px(lx + lw, ly + lh)
    label = [pixels[j * width + i] for j in range(top + 2, bottom - 2) for i in range(left + 2, right - 2)]
    return sum(1 for p in label if blue(p)), len(label), blue(pixels[fy * width + fx])


def scenario(work, env, tag, fixture):
    children, _ = geometry(TWSCHEM, fixture)
    out = os.path.join(work, tag + "-out.rec")
    s = Session(TWEDIT, [fixture, "-", "--out", out], env)
    s.send("wait 50")
    steps = 0
    add_pin = s.cursor_at(centre(children[ADD]["pins"][0]))
    for index, _, label in KINDS:
        c = children[index]
        # The frame: the body's lower left corner, below the input connector and outside the control.
        x, y, w, h = c["rect"]
        s.keys("Escape")
        s.click(*px(x + 0.5, y + h - 0.5))
        state = s.state()
        check(state["selected"] == str(index) and state["mode"] == "0",
              "%s %s: a click on the frame selects it %r" % (tag, label, state))
        # The label: a rename typed over it.
        lx, ly, lw, lh = c["labelrect"]
        s.click(*px(lx + lw / 2, ly + lh / 2))
        s.send("type New" + label)
        s.keys("Return")
        steps += 1
        state = s.state()
        check(state["undo"] == str(steps), "%s %s: the rename is one step %r" % (tag, label, state))
        if c["pins"] and index != 4:
            check(s.cursor_at(centre(c["pins"][0])) == add_pin,
                  "%s %s: its input connector's cursor is the Add's %r" % (tag, label, add_pin))
    # The spin arrows at the right end of the Float and Int boxes' text row.
    for index in (0, 1):
        bx, by = children[index]["at"]
        start = px(bx + 10.1, by + 1)
        before, after = os.path.join(work, "%s-%d-a.rec" % (tag, index)), os.path.join(work, "%s-%d-b.rec" % (tag, index))
        s.send("save " + before)
        during = s.drag(start, (start[0] + 16, start[1] - 40))
        check(during["mode"] == "0", "%s %s: the spin drag moves nothing %r" % (tag, index, during))
        s.send("save " + after)
        # Nothing but the value changes: the same places, other bytes.
        check(geometry(TWSCHEM, before) == geometry(TWSCHEM, after) and not filecmp.cmp(before, after, shallow=False),
              "%s %s: the spin drag changes the value alone" % (tag, index))
    # The selected code component's resize grip: its last grid unit at the lower right.
    x, y, w, h = children[4]["rect"]
    s.keys("Escape")
    s.click(*px(x + 0.5, y + h - 0.5))
    # The label reaches over the top of the component's rectangle: the selection's fill stays under it.
    tinted, count, fill_blue = tinted_label_pixels(s, work, tag, children[4])
    check(fill_blue and count and tinted == 0, "%s: the selection tints %d of the label's %d pixels" % (tag, tinted, count))
    grip = px(x + w - 0.5, y + h - 0.5)
    during = s.drag(grip, (grip[0] + 4 * ZOOM, grip[1] + 2 * ZOOM))
    check(during["mode"] == "6", "%s: the grip resizes %r" % (tag, during))
    check(s.send("save") == "saved " + out, "%s: save" % tag)
    code, err = s.close()
    check(code == 0, "%s: exit %d %r" % (tag, code, err[-400:]))
    after, _ = geometry(TWSCHEM, out)
    for index, _, label in KINDS:
        check(after[index]["label"] == "New" + label, "%s: label %r" % (tag, after[index]["label"]))
        check(after[index]["at"] == children[index]["at"], "%s %s: moved to %r" % (tag, label, after[index]["at"]))
    check(after[4]["rect"][2:] == (w + 4, h + 2), "%s: the code component's size %r" % (tag, after[4]["rect"]))


def main():
    work = twedit_kit.work_folder("twedit-controls-")
    env = environment(work)
    fixture = make_fixture(work)
    scenario(work, env, "headless", fixture)
    with xvfb(env) as display:
        if display:
            scenario(work, env, "x", fixture)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
