#!/usr/bin/env python3
"""twedit --schematic --toolbox with the System module library the build puts beside it.

  twedit_system.py TWEDIT TWSCHEM XDND_DROP PNG_ORACLE_DIR BUILD_DIR

Headless: a Ctrl + link drag from an output released on empty space places the readout of the
output's type, its input linked to that output: a trigger gives a "Trigger Counter" (a Counter
inside), a stream a "Mono Readout" (Mono To Float inside), a poly stream a "Poly Readout" (Poly
To Mono inside), a bitmap a "Display Window" (Draw Bitmap inside). Under a private X server: a PNG picture made here (80 x 24 pixels) dropped by the test's
own XDND source becomes a "Bitmap" module sized to it (80 / 8 + 6 by 24 / 8 + 2 grid units) whose
picture file component holds the picture: the saved file carries a PNG with the same pixels, read
by the test's own PNG reader. An installation (cmake --install into a folder here) puts the
library where the installed twedit finds it: its toolbox lists the readouts.
"""
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import Session, centre, check, environment, finish, geometry, xvfb  # noqa: E402

TWEDIT, TWSCHEM, XDND_DROP = sys.argv[1:4]
sys.path.insert(0, sys.argv[4])
BUILD = sys.argv[5]
import png_oracle  # noqa: E402
LEFT = 220  # the toolbox's width: the schematic's client x is the top-level's less this


def pixel(x, y):
    return (x * 3 % 256, y * 10 % 256, 128)


def png(path, width, height):
    """An RGB picture with a gradient, written as PNG by python."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def dump(path):
    return subprocess.run([TWSCHEM, "dump", path], capture_output=True, text=True).stdout


def top_children(path):
    """The root's own children of the geometry dump: type and rectangle (grid units) by position."""
    found = {}
    for line in twedit_kit.dump_geometry(TWSCHEM, path).splitlines():
        m = re.match(r"    \[(\d+)\] (\d+) \S+ .* rect (\S+) ", line)
        if m:
            found[int(m.group(1))] = (int(m.group(2)), tuple(int(v) for v in m.group(3).split(",")))
    return found


def inner_types(text, position):
    """The types inside the root's child at position, from the dump's indented lines."""
    types, inside = [], False
    for line in text.splitlines():
        if re.match(r"    \[\d+\] ", line):
            inside = line.startswith("    [%d] " % position)
        elif inside:
            m = re.match(r"        \[\d+\] (\d+) ", line)
            if m:
                types.append(int(m.group(1)))
    return types


def readouts(env, work):
    out = os.path.join(work, "readouts.rec")
    s = Session(TWEDIT, ["--empty", "-", "--out", out], env, toolbox=True)
    # Each output's type gives its readout, known by what it holds: (type dropped, its output's pin
    # number, a type inside the readout, the readout's input type).
    cases = [(181, 0, 326, "Trigger"),  # Ticker 40: Trigger Counter (a Counter)
             (33, 3, 227, "Mono"),      # Sine Osc, a stream: Mono Readout (Mono To Float)
             (1167, 1, 8, "Poly"),      # Mono To Poly: Poly Readout (Poly To Mono)
             (105, 4, 106, "Bitmap")]   # Bitmap: Display Window (Draw Bitmap)
    for row, (kind, _, _, _) in enumerate(cases):
        s.send("toolbox drop %d 40 %d" % (kind, 60 + 120 * row))
    s.send("save")
    children, _ = geometry(TWSCHEM, out)
    for child, (_, pin, _, _) in enumerate(cases):
        x, y = centre(children[child]["pins"][pin])
        s.send("key down Control_L")
        s.send("mouse down %d %d" % (x + LEFT, y))
        s.send("mouse move %d %d" % (x + LEFT + 100, y))
        s.send("mouse up %d %d" % (x + LEFT + 300, y))
        s.send("key up Control_L")
        s.send("idle")
    check(s.send("save") == "saved " + out, "save")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err[-300:]))
    text = dump(out)
    top = top_children(out)
    links = set(tuple(int(v) for v in m) for m in re.findall(r"^    link (\d+)\.(\d+) -> (\d+)\.(\d+)$", text, re.M))
    for child, (_, _, inner, kind) in enumerate(cases):
        placed = [i for i, (t, _) in top.items() if t == 1 and inner in inner_types(text, i) and
                  re.search(r"    \[%d\] 1 CInstCustom .* in\[%s\]" % (i, kind), text)]
        check(len(placed) == 1, "a Ctrl link drag from %d places one readout of %s: %r" % (child, kind, text))
        if placed:
            # The dump names a link's source by its output index: each case's first output.
            check((child, 0, placed[0], 0) in links, "the readout is linked from %d: %r" % (child, links))


def picture(display, env, work):
    picture_file = os.path.join(work, "strip.png")
    png(picture_file, 80, 24)
    out = os.path.join(work, "picture.rec")
    s = Session(TWEDIT, ["--empty", "-", "--out", out], env, toolbox=True)
    s.send("wait 50")
    drop = subprocess.run([XDND_DROP, display, "twedit - new module", str(LEFT + 160), "160", picture_file],
                          capture_output=True, text=True, timeout=60)
    check(drop.returncode == 0 and drop.stdout.strip() == "status=1 finished=1", "xdnd drop: %r %r" % (drop.stdout, drop.stderr))
    st = s.state()
    check(st.get("undo") == "1" and st.get("selected") == "0", "the drop is one step, selected: %r" % st)
    check(s.send("save") == "saved " + out, "save")
    code, err = s.close()
    check(code == 0, "twedit ended with %d: %s" % (code, err[-300:]))
    text = dump(out)
    top = top_children(out)
    check(len(top) == 1 and top.get(0, (0,))[0] == 1 and 105 in inner_types(text, 0),
          "the picture became a module with a picture file component: %r" % text)
    if top:
        check(top[0][1][2:] == (80 // 8 + 6, 24 // 8 + 2), "the module is sized to the picture: %r" % (top[0][1],))
    data = open(out, "rb").read()
    start = data.find(b"\x89PNG\r\n\x1a\n")
    end = data.find(b"IEND", start) + 8 if start >= 0 else -1
    check(start >= 0 and end > start, "the saved file carries the picture as PNG")
    if start >= 0 and end > start:
        held = os.path.join(work, "held.png")
        with open(held, "wb") as f:
            f.write(data[start:end])
        width, height, pixels = png_oracle.read(held)
        expected = [pixel(x, y) + (255,) for y in range(24) for x in range(80)]
        check((width, height) == (80, 24) and pixels == expected, "the held picture is the one dropped")


def installed(env, work):
    prefix = os.path.join(work, "prefix")
    r = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
    check(r.returncode == 0, "cmake --install: %r" % r.stderr)
    s = Session(os.path.join(prefix, "bin", "twedit"), ["--empty", "-"], env, toolbox=True)
    listed = s.send("toolbox search readout")
    check('m"Mono Readout"' in listed and 'm"Poly Readout"' in listed, "the installed twedit lists the readouts: %r" % listed)
    code, err = s.close()
    check(code == 0, "the installed twedit ended with %d: %s" % (code, err[-300:]))


def main():
    work = twedit_kit.work_folder("twedit-system-")
    env = environment(work)
    readouts(env, work)
    installed(env, work)
    with xvfb(env) as display:
        if display:
            picture(display, env, work)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
