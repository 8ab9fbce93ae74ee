#!/usr/bin/env python3
"""twedit --schematic under a private X server: the right button's menus, the selection picture and
a file dropped from another X client.

  twedit_rbutton.py TWEDIT TWSCHEM XDND_DROP PNG_ORACLE_DIR

The fixture is made by `twschem edit`: two Add components and a link between them; places come
from `twschem dump --geometry`. Checked: menu 104 on a component (its items as the application
registers them), menu 105 over the link with the states of a link without bend points, the
opening right release choosing nothing, 17015 chosen through the menu, Shift+D writing a clipping
that python3 reads (a size in whole grid units, the clipboard's picture of the same size, also as
image/png on the X CLIPBOARD, read through xclip), Delete
from menu 104 with its undo, and a ".txt" file dropped by the test's own XDND source becoming a
text component in the saved file. Headless: no menu opens ("menu: none").
"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

TWEDIT, TWSCHEM, XDND_DROP = sys.argv[1:4]
sys.path.insert(0, sys.argv[4])
import png_oracle  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, check, failures  # noqa: E402


def geometry(path):
    """Each child's type, rectangle and pin rectangles (grid units) by child position, and the links."""
    out = twedit_kit.dump_geometry(TWSCHEM, path)
    children, links = {}, set()
    for line in out.splitlines():
        m = re.match(r"\s+\[(\d+)\] (\d+) \S+ \"([^\"]*)\" at (-?\d+),(-?\d+) .* rect (\S+) pins ?(.*?)(?: label \S+)?$", line)
        if m:
            rects = [tuple(int(v) for v in r.split(",")) for r in m.group(7).split()]
            children[int(m.group(1))] = {"type": int(m.group(2)), "rect": tuple(int(v) for v in m.group(6).split(",")),
                                         "pins": rects}
        m = re.match(r"\s+link (\d+)\.(\d+) -> (\d+)\.(\d+)$", line)
        if m:
            links.add(tuple(int(v) for v in m.groups()))
    return children, links


def centre_px(rect):
    x, y, w, h = rect
    return round((x + w / 2) * ZOOM), round((y + h / 2) * ZOOM)


class Session:
    def __init__(self, args, env):
        self.proc = subprocess.Popen([TWEDIT, "--schematic", "--no-toolbox"] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)

    def send(self, line):
        if self.proc.poll() is not None:
            raise BrokenPipeError("twedit ended with %d: %s" % (self.proc.returncode, self.proc.stderr.read()))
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


def make_fixture(work):
    path = os.path.join(work, "pair.rec")
    script = "add 1042 10 10\nadd 1042 40 22\nlink 0 2 1 0\n"
    subprocess.run([TWSCHEM, "edit", "--empty", path, "-"], input=script, text=True, check=True, capture_output=True)
    return path


LINK_MENU = ('17013 on "Insert Bend Point"; 17016 off "Remove Bend Point"; 17017 off "Remove All Bend Points"; '
             '17014 off checked "Curved Segments"; 17015 on "Delete Link"')
COMPONENT_MENU = ('32003 on "Delete"; 32004 on "Set Name"; 32005 on "Make Module"; 32001 on "Undo"; '
                  '32002 on "Redo"')


def x_scenario(work, env, display, fixture):
    children, links = geometry(fixture)
    check(len(children) == 2 and links == {(0, 0, 1, 0)}, "fixture: %r %r" % (children, links))
    out = os.path.join(work, "x-out.rec")
    s = Session([fixture, "-", "--out", out], env)
    a, b = children[0], children[1]
    # The link's curve runs through the middle of its ends (the output pin of a, the input of b).
    (ox, oy, ow, oh), (ix, iy, iw, ih) = a["pins"][-1], b["pins"][0]
    mid = (round((ox + ow / 2 + ix + iw / 2) / 2 * ZOOM), round((oy + oh / 2 + iy + ih / 2) / 2 * ZOOM))
    check(s.send("menu") == "none", "no menu at the start")
    s.send("mouse move %d %d" % mid)
    s.send("mouse rdown %d %d" % mid)
    check(s.send("menu") == LINK_MENU, "menu 105: %r" % s.send("menu"))
    s.send("mouse rup %d %d" % mid)
    check(s.send("menu") == LINK_MENU, "the opening release leaves menu 105 open")
    s.send("menu click 17015")
    check(s.send("menu") == "none", "17015 closes menu 105")
    check(s.state().get("undo") == "1", "17015 deletes the link as one step")
    # The pointer rests where the menu item was: the deleted link's cursor and hint are gone at once.
    hint = s.send("hint")
    check(s.state().get("cursor") != "5003" and "bend the link" not in hint,
          "after 17015 the link's feedback stays: %r %r" % (s.state().get("cursor"), hint))

    # Menu 104 on a component selects it; Delete removes it (one step), Undo brings it back.
    ca = centre_px(a["rect"])
    s.send("mouse rdown %d %d" % ca)
    check(s.send("menu") == COMPONENT_MENU, "menu 104: %r" % s.send("menu"))
    s.send("mouse rup %d %d" % ca)
    s.send("menu click 32003")
    st = s.state()
    check(st.get("undo") == "2" and st.get("selected") == "-", "Delete from menu 104: %r" % st)
    s.send("key down Control_L")
    s.send("key down z")
    s.send("key up z")
    s.send("key up Control_L")
    check(s.state().get("undo") == "1", "undo after Delete")

    # Shift+D: the selected component's picture, saved among the clippings and on the clipboard.
    s.send("mouse down %d %d" % ca)
    s.send("mouse up %d %d" % ca)
    check(s.state().get("selected") == "0", "a selected by a click")
    s.send("key down Shift_L")
    s.send("key down d")
    s.send("key up d")
    s.send("key up Shift_L")
    clip = s.send("clipboard")
    clippings = os.path.join(env["HOME"], "Documents", "Tarnwick", "Clippings")
    if not os.path.isdir(clippings):
        clippings = os.path.join(env["HOME"], "Tarnwick", "Clippings")
    files = sorted(os.listdir(clippings)) if os.path.isdir(clippings) else []
    check(files == ["pair clip.png"], "clippings: %r in %s" % (files, clippings))
    if files:
        width, height, _ = png_oracle.read(os.path.join(clippings, files[0]))
        check(width % ZOOM == 0 and height % ZOOM == 0, "clipping of whole grid units: %dx%d" % (width, height))
        # The component's box and a margin of four units on each side, at least.
        check(width >= (a["rect"][2] + 8) * ZOOM and height >= (a["rect"][3] + 8) * ZOOM,
              "clipping %dx%d for a box of %r" % (width, height, a["rect"]))
        check(clip == "bitmap %dx%d" % (width, height), "clipboard %r" % clip)
        # Another X client reads the same picture from the CLIPBOARD selection as image/png.
        xenv = dict(env, DISPLAY=display)
        targets = subprocess.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"], capture_output=True,
                                 text=True, env=xenv, timeout=30).stdout.split()
        check("image/png" in targets, "CLIPBOARD targets %r" % targets)
        png = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], capture_output=True,
                             env=xenv, timeout=30).stdout
        pasted = os.path.join(work, "pasted.png")
        with open(pasted, "wb") as f:
            f.write(png)
        pw, ph, pixels = png_oracle.read(pasted) if png.startswith(b"\x89PNG") else (0, 0, None)
        check((pw, ph) == (width, height), "CLIPBOARD image/png %dx%d" % (pw, ph))
    check(s.state().get("selected") == "0", "Shift+D keeps the selection")

    # A text file dropped on empty space by another X client.
    dropped = os.path.join(work, "Notes.TXT")
    with open(dropped, "w") as f:
        f.write("dropped text")
    title = "twedit - " + fixture + " (changed)"  # the title marks the edits made above
    drop = subprocess.run([XDND_DROP, display, title, "400", "400", dropped], capture_output=True, text=True, timeout=60)
    check(drop.returncode == 0 and drop.stdout.strip() == "status=1 finished=1", "xdnd drop: %r %r" % (drop.stdout, drop.stderr))
    st = s.state()
    check(st.get("undo") == "2" and st.get("selected") == "2", "the drop is one step, selected: %r" % st)
    check(s.send("save") == "saved " + out, "save")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err))
    after, _ = geometry(out)
    check(len(after) == 3 and after[2]["type"] == 236, "saved children: %r" % after)
    if 2 in after:
        check(abs(after[2]["rect"][0] - 400 / ZOOM) <= 2 and after[2]["rect"][2] == 70 and after[2]["rect"][3] == 30,
              "the text component's box: %r" % (after[2]["rect"],))
    with open(out, "rb") as f:
        check(b"dropped text" in f.read(), "the dropped file's text is in the saved record")


def main():
    work = tempfile.mkdtemp(prefix="twedit-rbutton-")
    atexit.register(shutil.rmtree, work, True)  # however the program ends
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"])
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"):
        env.pop(name, None)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    fixture = make_fixture(work)

    # Headless no menu opens.
    s = Session([fixture, "-"], env)
    children, _ = geometry(fixture)
    ca = centre_px(children[0]["rect"])
    s.send("mouse rdown %d %d" % ca)
    s.send("mouse rup %d %d" % ca)
    check(s.send("menu") == "none", "headless: no menu")
    check(s.send("clipboard") == "empty", "headless: empty clipboard")
    check(s.state().get("selected") == "0", "headless: the right press selects")
    s.close()

    xvfb, display = twedit_kit.start_xvfb()
    if not xvfb:
        print("Xvfb is not available: the X checks are skipped")
    else:
        try:
            env["DISPLAY"] = display
            x_scenario(work, env, display, fixture)
        except (BrokenPipeError, subprocess.TimeoutExpired) as e:
            failures.append("twedit stopped answering: %r" % e)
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
