#!/usr/bin/env python3
"""twedit --schematic: the pointer feedback as a user meets it, headless and under a private X server.

  twedit_feedback.py TWEDIT TWSCHEM TWMKPLUGIN

The fixture is the demo plug-in resaved by twschem; places come from `twschem dump --geometry`
(grid units, 8 pixels each at zoom 8). The `schematic` line's cursor and the `hint` answer (the
last hint the window sent its main window) are read over empty space, a component's body, one of
its connectors and a link; after a click selects a component, over empty space (the selection's
hint) and over the first action-bar button, whose place python works out from the component's
rectangle; with the left Alt key held; and during a link drag from an output, with Ctrl held over
empty space (the preview of the component a release would make).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
failures = []
ZOOM = 8
ARROW, SIZE_NWSE = 32512, 32642
MOVE_HAND, OPEN_HAND, ARROW_LINK_END, ARROW_SQUARE = 5014, 5006, 5008, 5025
LINK_HINT = '"" "Click and drag to bend the link; CTRL + click to delete; SHIFT + click to straighten"'


def check(condition, what):
    if not condition:
        failures.append(what)


def geometry(path):
    out = subprocess.run([TWSCHEM, "dump", path, "--geometry"], capture_output=True, text=True, check=True).stdout
    children, links = {}, []
    for line in out.splitlines():
        m = re.match(r"\s+\[(\d+)\] (\d+) \S+ \"([^\"]*)\" at (-?\d+),(-?\d+) .* rect (\S+) pins ?(.*?)(?: label \S+)?$", line)
        if m:
            children[int(m.group(1))] = {"label": m.group(3), "rect": tuple(int(v) for v in m.group(6).split(",")),
                                         "pins": [tuple(int(v) for v in r.split(",")) for r in m.group(7).split()]}
        m = re.match(r"\s+link (\d+)\.(\d+) -> (\d+)\.(\d+)$", line)
        if m:
            links.append(tuple(int(v) for v in m.groups()))
    return children, links


def centre(rect):
    x, y, w, h = rect
    return x * ZOOM + w * ZOOM // 2, y * ZOOM + h * ZOOM // 2


def inside(rect, point):
    x, y, w, h = rect
    return x * ZOOM <= point[0] < (x + w) * ZOOM and y * ZOOM <= point[1] < (y + h) * ZOOM


class Session:
    def __init__(self, args, env):
        self.proc = subprocess.Popen([TWEDIT, "--schematic"] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().rstrip("\n")
        if not answer.startswith(line.split()[0] + ": "):
            failures.append("%r answered %r" % (line, answer))
        return answer.split(": ", 1)[1] if ": " in answer else answer

    def at(self, x, y):
        """Moves there; the cursor id and the hint line."""
        self.send("mouse move %d %d" % (x, y))
        self.send("idle")
        cursor = int(dict(re.findall(r"(\w+)=(\S+)", self.send("schematic")))["cursor"])
        return cursor, self.send("hint")

    def close(self):
        self.proc.stdin.close()
        code = self.proc.wait(timeout=60)
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code


def scenario(env, tag, fixture):
    children, links = geometry(fixture)
    latency, presets = children[17], children[6]
    check(latency["label"] == "Latency" and presets["label"] == "Presets", "%s: fixture" % tag)
    empty = (700, 560)
    check(not any(inside(c["rect"], empty) for c in children.values()), "%s: the empty point is empty" % tag)
    # The link from In L's output to Out L's input runs along a row with nothing else on it.
    source, target = children[0]["pins"][0], children[3]["pins"][0]
    check((0, 0, 3, 0) in links, "%s: fixture link" % tag)
    on_link = ((centre(source)[0] + centre(target)[0]) // 2, centre(source)[1])
    check(not any(inside(c["rect"], on_link) for c in children.values()), "%s: the link point is clear" % tag)

    s = Session([fixture, "-"], env)
    s.send("wait 50")
    check(s.at(*empty) == (ARROW, '"" ""'), "%s: empty space %r" % (tag, s.at(empty[0] + 1, empty[1])))
    body = (latency["rect"][0] * ZOOM + 32, latency["rect"][1] * ZOOM + 20)
    cursor, hint = s.at(*body)
    check((cursor, hint) == (MOVE_HAND, '"" ""'), "%s: a component's body %r" % (tag, (cursor, hint)))
    # Its input connector: the body's cursor, or (with the connector hover) the link-end arrows.
    cursor, hint = s.at(*centre(latency["pins"][0]))
    check(cursor in (MOVE_HAND, 5009, 5010), "%s: a connector %r" % (tag, (cursor, hint)))
    # A link: the arrow, or (with the link hover) the cross-hair and the link's hint.
    cursor, hint = s.at(*on_link)
    check((cursor, hint) in ((ARROW, '"" ""'), (5003, LINK_HINT)), "%s: a link %r" % (tag, (cursor, hint)))

    # A click selects the component: over empty space its hint is the selection's.
    s.send("mouse down %d %d" % body)
    s.send("mouse up %d %d" % body)
    cursor, hint = s.at(*empty)
    check(cursor == ARROW and hint.startswith('"Selected Component: '), "%s: selection hint %r" % (tag, hint))
    # The first action-bar button ("Delete") sits half a unit right of the selection's left edge, one
    # pixel below it, two units square.
    x, y, w, h = latency["rect"]
    button = (x * ZOOM + ZOOM // 2 + ZOOM, (y + h) * ZOOM + 1 + ZOOM)
    check(s.at(*button) == (ARROW, '"Delete" "Delete the selected components"'),
          "%s: the Delete button %r" % (tag, s.at(button[0] + 1, button[1])))

    # The left Alt key: the open hand, over a component too.
    s.send("key down Alt_L")
    check(s.at(body[0] + 1, body[1])[0] == OPEN_HAND, "%s: Alt" % tag)
    s.send("key up Alt_L")
    check(s.at(*body)[0] == MOVE_HAND, "%s: Alt let go" % tag)

    # A link dragged from the preset manager's Int output: the link-end arrow over empty space,
    # with Ctrl the arrow with the square of the component a release would make.
    out_pin = centre(presets["pins"][11 + 1])
    s.send("mouse move %d %d" % out_pin)
    s.send("mouse down %d %d" % out_pin)
    check(s.at(*empty)[0] == ARROW_LINK_END, "%s: a link drag" % tag)
    s.send("key down Control_L")
    check(s.at(empty[0] + 1, empty[1])[0] == ARROW_SQUARE, "%s: a Ctrl link drag" % tag)
    s.send("key up Control_L")
    check(s.at(*empty)[0] == ARROW_LINK_END, "%s: Ctrl let go" % tag)
    s.send("mouse up %d %d" % empty)
    check(s.at(empty[0] + 1, empty[1])[0] == ARROW, "%s: after the drag" % tag)
    check(s.close() == 0, "%s: exit status" % tag)


def start_xvfb():
    if not shutil.which("Xvfb"):
        return None, None
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def main():
    work = tempfile.mkdtemp(prefix="twedit-feedback-")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    demo, fixture = os.path.join(work, "demo.so"), os.path.join(work, "fixture.so")
    subprocess.run([TWMKPLUGIN, demo], check=True, capture_output=True)
    subprocess.run([TWSCHEM, "resave", demo, fixture], check=True)
    scenario(env, "headless", fixture)
    xvfb, display = start_xvfb()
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
