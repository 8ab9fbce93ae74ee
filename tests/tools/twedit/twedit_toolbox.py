#!/usr/bin/env python3
"""twedit --schematic: the toolbox left of the schematic window, the navigation and zoom
panels below it, headless and under a private X server.

  twedit_toolbox.py TWEDIT TWSCHEM TWMKPLUGIN PNG_ORACLE_DIR FIXTURES_DIR

A module file made by `twschem module` from the demo plug-in lies in the user's "User" library.
Headless: the window's place, the listed items with the rows' rectangles, a search, an item dropped
by type (placed where python3 says, one undo step, the first recent item after a restart), the
module file dropped by name, "toolbox add" saving the placed module under "User" and the module file
placed by "place". Under Xvfb: the toolbox's picture against the golden PNG (channels
within 24, at most 2% of the pixels off; TW_UPDATE_GOLDEN=1 writes it), a search typed into the
search bar, a listed item dragged onto the schematic window, a placed module dragged back onto
the list, which saves it under "User", and a script whose end comes while the toolbox lays out.
"""
import os
import re
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import twedit_kit  # noqa: E402
from twedit_kit import Session, check, demo_fixture, environment, failures, finish, xvfb  # noqa: E402

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
sys.path.insert(0, sys.argv[4])
import png_oracle  # noqa: E402
GOLDEN = os.path.join(sys.argv[5], "twedit", "toolbox.png")
TOOLBOX_W, NAV_H, ZOOM_H = 220, 70, 40
ZOOM = 8


def parse_toolbox(answer):
    """The `toolbox` answer: (recent items, count, [(item, rect or None)])."""
    m = re.match(r"recent(.*?); (\d+) items;(.*)$", answer)
    if not m:
        failures.append("toolbox answer %r" % answer)
        return [], 0, []
    recent = re.findall(r'([mp]\d*"[^"]*")', m.group(1))
    rows = [(item, tuple(int(v) for v in rect.split(",")) if rect else None)
            for item, rect in re.findall(r'([mp]\d*"[^"]*")(?: (-?\d+,-?\d+,\d+,\d+))?', m.group(3))]
    return recent, int(m.group(2)), rows


def children(path):
    """Child position -> (type, at, rect) from `twschem dump --geometry`."""
    out = twedit_kit.dump_geometry(TWSCHEM, path)
    found = {}
    for line in out.splitlines():  # the shown module's own children: one level of indent
        m = re.match(r"    \[(\d+)\] (\d+) \S+ \"[^\"]*\" at (-?\d+),(-?\d+) .* rect (\S+)", line)
        if m:
            found[int(m.group(1))] = (int(m.group(2)), (int(m.group(3)), int(m.group(4))),
                                      tuple(int(v) for v in m.group(5).split(",")))
    return found


def write_png(path, width, height, rgb):
    raw = b"".join(b"\x00" + bytes(c for p in rgb[y * width:(y + 1) * width] for c in p) for y in range(height))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def crop(path, x0, y0, w, h):
    width, _, flat = png_oracle.read(path)
    return [flat[(y0 + y) * width + x0 + x][:3] for y in range(h) for x in range(w)]


def compare_golden(shot, top_h):
    pixels = crop(shot, 0, 0, TOOLBOX_W, top_h)
    if os.environ.get("TW_UPDATE_GOLDEN"):
        os.makedirs(os.path.dirname(GOLDEN), exist_ok=True)
        write_png(GOLDEN, TOOLBOX_W, top_h, pixels)
        return
    width, height, flat = png_oracle.read(GOLDEN)
    check((width, height) == (TOOLBOX_W, top_h), "golden size %dx%d" % (width, height))
    if (width, height) != (TOOLBOX_W, top_h):
        return
    bad = sum(1 for a, b in zip(pixels, flat) if max(abs(a[i] - b[i]) for i in range(3)) > 24)
    check(bad <= len(pixels) // 50, "the toolbox differs from its golden picture in %d pixels" % bad)


def field_has_text(shot):
    """True when the search field (right of its magnifier) holds dark text, not the grey placeholder."""
    return sum(1 for p in crop(shot, 28, 9, 120, 21) if max(p[:3]) < 0x70) > 10


def setup(work):
    env = environment(work)
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["HOME"] = work
    user = os.path.join(work, "data", "Tarnwick", "Modules", "User")
    os.makedirs(user)
    fixture = demo_fixture(work, TWSCHEM, TWMKPLUGIN)
    subprocess.run([TWSCHEM, "module", fixture, os.path.join(user, "DemoModule.dav"), "--name", "DemoModule"],
                   check=True, capture_output=True)
    return env, user


def headless_checks(work, env):
    s = Session(TWEDIT, ["--empty", "-"], env, toolbox=True)
    state = s.state()
    check(state.get("origin") == "%d,0" % TOOLBOX_W and state.get("size") == "800,600", "place %r" % state)
    recent, count, rows = parse_toolbox(s.send("toolbox"))
    check(recent == [] and count == len(rows) and count > 20, "listed %d items, %d rows" % (count, len(rows)))
    check('m"DemoModule"' in [item for item, _ in rows], "the User module file is listed")
    shown = [(item, rect) for item, rect in rows if rect]
    check(shown and shown[0][1][0] == 0 and shown[0][1][2] <= TOOLBOX_W, "the first row's rectangle %r" % (shown[:1],))
    check(all(r[1] < 600 + NAV_H + ZOOM_H and r[1] + r[3] > 0 for _, r in shown), "rows that show lie in the window")
    primitive = next(item for item, _ in rows if re.match(r'p\d+"[A-Za-z]+"$', item))
    type_id = int(re.match(r"p(\d+)", primitive).group(1))
    name = re.search(r'"([^"]*)"', primitive).group(1)
    # A search for the item's name keeps it and leaves fewer.
    _, found, found_rows = parse_toolbox(s.send("toolbox search " + name.split()[0]))
    check(primitive in [item for item, _ in found_rows] and found < count, "search %r: %d" % (name, found))
    _, none, _ = parse_toolbox(s.send("toolbox search zzqqxx"))
    check(none == 0, "a search that matches nothing")
    s.send("toolbox search")
    # Dropped by type at 100, 52 pixels of the shown module: one step, placed at 13, 7.
    answer = s.send("toolbox drop %d 100 52" % type_id)
    recent, _, _ = parse_toolbox(answer)
    check(recent[:1] == [primitive], "the dropped primitive is recent: %r" % answer)
    state = s.state()
    check(state.get("undo") == "1" and state.get("selected") == "0", "one undo step, the component selected %r" % state)
    check(s.send("toolbox drop DemoModule 240 160").startswith("recent"), "the module dropped by name")
    # "Add to Toolbox" on the placed module (selected by its drop) saves it under "User" by its label;
    # the file goes again once the session ends, for the X part's count.
    user = os.path.join(work, "data", "Tarnwick", "Modules", "User")
    s.send("toolbox add")
    added = os.path.join(user, "Tarnwick Demo.dav")
    check(os.path.isfile(added), "toolbox add saved under User: %r" % sorted(os.listdir(user)))
    # The module file placed at 100, 52 as twschem edit's place puts it: at 13, 7, selected.
    check(s.send("place %s 100 52" % os.path.join(user, "DemoModule.dav")) == "placed", "place")
    check(s.state().get("selected") == "2", "the placed module selected")
    out = os.path.join(work, "headless.twq")
    check(s.send("save " + out) == "saved " + out, "save")
    s.proc.stdin.write("toolbox drop nothing-here 0 0\n")
    code, err = s.close()
    check(code == 1 and "has no item nothing-here" in err, "an unknown item: %d %r" % (code, err[-200:]))
    if os.path.isfile(added):
        os.remove(added)
    placed = children(out)
    # At the drop point, or (as the window places most primitives) two grid units above it.
    x, y = int(100 / ZOOM + 0.5), (int(52 / ZOOM + 0.5), int((52 - 2 * ZOOM) / ZOOM + 0.5))
    check(placed.get(0, (0, None))[0] == type_id and placed[0][1][0] == x and placed[0][1][1] in y,
          "placed where python3 says: %r" % (placed.get(0),))
    check(len(placed) == 3 and placed[2][:2] == (1, (13, 7)), "both drops and the module file placed: %r" % placed)
    # The recent list comes back by type id in a new run.
    s = Session(TWEDIT, ["--empty", "-"], env, toolbox=True)
    recent, _, _ = parse_toolbox(s.send("toolbox"))
    check(recent[:1] == [primitive], "recent after a restart: %r" % recent)
    s.close()
    # With --no-toolbox the command says so.
    s = Session(TWEDIT, ["--empty", "-"], env)
    s.proc.stdin.write("toolbox\n")
    code, err = s.close()
    check(code == 1 and "no toolbox" in err, "toolbox with --no-toolbox: %d %r" % (code, err[-200:]))


def x_checks(work, env, user):
    top_h = 600 + NAV_H + ZOOM_H
    s = Session(TWEDIT, ["--empty", "-"], env, toolbox=True)
    s.send("mouse move 700 300")
    shot = os.path.join(work, "toolbox.png")
    check(s.send("snapshot " + shot) == "%dx%d" % (TOOLBOX_W + 800, top_h), "snapshot size")
    compare_golden(shot, top_h)
    _, count, rows = parse_toolbox(s.send("toolbox"))
    # A search typed into the search bar rebuilds the list.
    s.send("mouse down 130 20")
    s.send("mouse up 130 20")
    s.send("type DemoMod")
    s.send("idle")
    _, found, found_rows = parse_toolbox(s.send("toolbox"))
    check(found == 1 and found_rows[0][0] == 'm"DemoModule"', "typed search: %d %r" % (found, found_rows[:2]))
    # The module's row dragged onto the schematic window: placed there as one step.
    x, y, w, h = found_rows[0][1]
    drop = (TOOLBOX_W + 240, 200)
    for action, (px, py) in (("down", (x + w // 2, y + h // 2)), ("move", (x + w // 2 + 40, y + h // 2)),
                             ("move", drop), ("up", drop)):
        s.send("mouse %s %d %d" % (action, px, py))
    state = s.state()
    check(state.get("undo") == "1" and state.get("selected") == "0", "dragged in: %r" % state)
    out = os.path.join(work, "x.twq")
    s.send("save " + out)
    placed = children(out)
    check(len(placed) == 1, "one module placed: %r" % placed)
    # The placed module (selected by its drop) dragged back onto the list: saved under "User",
    # listed, and left in place.
    _, at, rect = placed[0]
    grab = (TOOLBOX_W + round((rect[0] + rect[2] / 2) * ZOOM), round((rect[1] + rect[3] / 2) * ZOOM))
    for action, (px, py) in (("down", grab), ("move", (grab[0] - 30, grab[1])), ("move", (120, 300)),
                             ("up", (120, 300))):
        s.send("mouse %s %d %d" % (action, px, py))
    s.send("idle")
    files = sorted(n for n in os.listdir(user) if n.endswith(".dav"))
    check(len(files) == 2, "the module saved under User: %r" % files)
    # While the module is selected the toolbox shows the selection's item instead of its catalogue;
    # a click on empty space clears the selection and brings the catalogue back.
    _, selected, selected_rows = parse_toolbox(s.send("toolbox"))
    check(selected == 1 and selected_rows[0][0].startswith('m"'), "the selection's item: %r" % (selected_rows,))
    # A search typed meanwhile searches the catalogue, and the field keeps it.
    s.send("mouse down 130 20")
    s.send("mouse up 130 20")
    s.send("type Sine")
    s.send("idle")
    _, typed, typed_rows = parse_toolbox(s.send("toolbox"))
    check(typed > 1 and typed_rows[0][0].startswith("p") and "Sine" in typed_rows[0][0],
          "a search typed with a selection: %d %r" % (typed, typed_rows[:3]))
    field = os.path.join(work, "field.png")
    s.send("snapshot " + field)
    check(field_has_text(field), "the typed search shows in the field")
    s.send("mouse down 200 20")
    s.send("mouse up 200 20")
    s.send("idle")
    for action in ("down", "up"):
        s.send("mouse %s %d %d" % (action, TOOLBOX_W + 760, 560))
    s.send("idle")
    # Under a loaded X server the click and the list's rebuild on the toolbox's own timer come
    # later than one idle turn: both are waited for against a real-time deadline.
    deadline = time.monotonic() + 20
    while s.state().get("selected") != "-" and time.monotonic() < deadline:
        s.send("wait 50")
    check(s.state().get("selected") == "-", "the selection cleared")
    while True:
        _, after, after_rows = parse_toolbox(s.send("toolbox"))
        if after == count + 1 or time.monotonic() > deadline:
            break
        s.send("wait 50")
    check(after == count + 1, "the list grew by the module: %d -> %d" % (count, after))
    s.send("save " + out)
    check(children(out).get(0, (0, None))[1] == at, "the module stayed where it was")
    s.close()
    # A script that ends right after a drop: the toolbox is still laying out the selection's item,
    # letting waiting work run between its passes, when the script's end closes the window. The
    # window must outlive that layout (the address-checked build reported its use after free).
    script = os.path.join(work, "last-drop.twe")
    with open(script, "w") as f:
        f.write("toolbox search audio\ntoolbox drop 138 40 80\n")
    run = subprocess.run([TWEDIT, "--schematic", "--empty", script], env=env, capture_output=True, text=True,
                         timeout=120)
    check(run.returncode == 0, "a script ending on a drop: exit %d %s" % (run.returncode, run.stderr[-3000:]))


def navigation_checks(work, env):
    """The navigation panel (below the schematic window) of a new module: its one entry "Empty",
    then the placed component as soon as it is dropped, as the saved file shows it reopened."""
    def panel(session, name):
        shot = os.path.join(work, name + ".png")
        session.send("idle")
        check(session.send("snapshot " + shot).startswith("%dx" % (TOOLBOX_W + 800)), "snapshot " + name)
        return crop(shot, TOOLBOX_W, 600, 800, NAV_H)

    saved = os.path.join(work, "nav.twq")
    s = Session(TWEDIT, ["--empty", "-"], env, toolbox=True)
    empty = panel(s, "nav-empty")
    s.send("toolbox drop 20 80 80")
    placed = panel(s, "nav-placed")
    s.send("save " + saved)
    s.close()
    s = Session(TWEDIT, [saved, "-"], env, toolbox=True)
    reopened = panel(s, "nav-reopened")
    s.close()
    check(placed != empty, "the navigation picture changed with the drop")
    check(placed == reopened, "the navigation picture after the drop is the reopened file's")


def main():
    work = twedit_kit.work_folder("twedit_toolbox")
    env, user = setup(work)
    headless_checks(work, env)
    navigation_checks(work, env)
    with xvfb(env) as display:
        if display:
            x_checks(work, env, user)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
