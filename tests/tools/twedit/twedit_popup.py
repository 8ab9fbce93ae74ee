#!/usr/bin/env python3
"""twedit --schematic: the connector-list popup as a user meets it, headless and under a private X
server.

  twedit_popup.py TWEDIT TWSCHEM PNG_ORACLE_DIR

The fixture is one any-type Add made by `twschem edit`; its first input's place comes from `twschem
dump --geometry`. A right click there opens the popup at the press point with the input's allowed
types in display order (the `popup` line). Under Xvfb its pixels, read back from the server, match
the golden picture beside this script, with the border and a separator in their drawn colours; the
hint over a type button names it; Escape, Tab and a click outside close it leaving no step; a click
on the Int button is one undoable step, and the saved file's dump shows the input retyped.
"""
import os
import sys

TWEDIT, TWSCHEM = sys.argv[1:3]
sys.path.insert(0, sys.argv[3])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_oracle  # noqa: E402
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, centre, check, environment, finish, geometry, xvfb  # noqa: E402

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "popup_any_add.png")
# The any-type Add's input allows Template, Float, Int, String and the three arrays: group 1, group
# 2 (in display order Float, Int, then String on a second row), group 3; a separator after each.
SIZE = (75, 89)
BUTTONS = "type=20 edit=0 buttons=20,2,3,1,23,24,33 separators=29,58,87"
INT_BUTTON = (26 + 11, 33 + 11)  # the Int button's centre inside the popup
FLOAT_BUTTON = (4 + 11, 33 + 11)


def make_fixture(work):
    path = os.path.join(work, "add.rec")
    import subprocess
    subprocess.run([TWSCHEM, "edit", "--empty", path, "-"], input="add 1042 10 10\n", text=True, check=True,
                   capture_output=True)
    return path


def open_popup(s, pin):
    s.send("mouse move %d %d" % pin)
    s.send("mouse rdown %d %d" % pin)
    s.send("mouse rup %d %d" % pin)
    return s.send("popup")


def compare_golden(tag, path):
    width, height, pixels = png_oracle.read(path)
    check((width, height) == SIZE, "%s: popup picture %dx%d" % (tag, width, height))
    if (width, height) != SIZE:
        return
    at = lambda x, y: pixels[y * width + x][:3]  # noqa: E731
    border = {at(x, 0) for x in range(width)} | {at(x, height - 1) for x in range(width)} | \
        {at(0, y) for y in range(height)} | {at(width - 1, y) for y in range(height)}
    check(border == {(0x78, 0x78, 0x78)}, "%s: border colours %r" % (tag, border))
    check(at(2, 29) == (0xC8, 0xC8, 0xC8) and at(72, 58) == (0xC8, 0xC8, 0xC8),
          "%s: separators %r %r" % (tag, at(2, 29), at(72, 58)))
    if os.environ.get("TW_UPDATE_GOLDEN"):
        import shutil
        shutil.copy(path, GOLDEN)
        return
    gw, gh, golden = png_oracle.read(GOLDEN)
    off = [(i % gw, i // gw) for i, (a, b) in enumerate(zip(pixels, golden)) if max(abs(p - q) for p, q in zip(a[:3], b[:3])) > 8]
    check((gw, gh) == SIZE and not off, "%s: %d pixels differ from the golden picture, first %r" % (tag, len(off), off[:5]))


def scenario(env, tag, fixture, work, x):
    children, _ = geometry(TWSCHEM, fixture)
    pin = centre(children[0]["pins"][0])
    out = os.path.join(work, "out-%s.rec" % tag)
    s = twedit_kit.Session(TWEDIT, [fixture, "-", "--out", out], env)
    check(s.send("popup") == "none", "%s: no popup at first" % tag)
    line = open_popup(s, pin)
    check(line == "%d,%d,%d,%d %s" % (pin + SIZE + (BUTTONS,)), "%s: popup %r" % (tag, line))
    if x:
        shot = os.path.join(work, "popup.png")
        check(s.send("popup snapshot " + shot) == "%dx%d" % SIZE, "%s: popup snapshot" % tag)
        compare_golden(tag, shot)
    # Hovering a type button: the hint names the type.
    s.send("mouse move %d %d" % (pin[0] + FLOAT_BUTTON[0], pin[1] + FLOAT_BUTTON[1]))
    s.send("idle")
    hint = s.send("hint")
    check(hint == '"" "Change connector to "Float""', "%s: hint %r" % (tag, hint))
    # Keys and a click outside close it, with nothing done.
    for key in ("Escape", "Tab"):
        if s.send("popup") == "none":
            open_popup(s, pin)
        s.keys(key)
        check(s.send("popup") == "none", "%s: %s closes the popup" % (tag, key))
    open_popup(s, pin)
    s.send("mouse down 600 500")
    s.send("mouse up 600 500")
    check(s.send("popup") == "none", "%s: a click outside closes the popup" % tag)
    check(s.state().get("undo") == "0", "%s: closing does nothing" % tag)
    # A type button: one undoable step, the popup closed.
    open_popup(s, pin)
    s.send("mouse down %d %d" % (pin[0] + INT_BUTTON[0], pin[1] + INT_BUTTON[1]))
    s.send("mouse up %d %d" % (pin[0] + INT_BUTTON[0], pin[1] + INT_BUTTON[1]))
    check(s.send("popup") == "none", "%s: a type click closes the popup" % tag)
    st = s.state()
    check(st.get("undo") == "1" and st.get("modified") == "1", "%s: one step %r" % (tag, st))
    check(s.send("save") == "saved " + out, "%s: save" % tag)
    code, err = s.close()
    check(code == 0, "%s: twedit ended with %d: %s" % (tag, code, err))
    import subprocess
    dump = subprocess.run([TWSCHEM, "dump", out], capture_output=True, text=True).stdout
    check("in[Int," in dump, "%s: the saved input is Int: %r" % (tag, dump))


def main():
    work = twedit_kit.work_folder("twedit-popup-")
    env = environment(work)
    fixture = make_fixture(work)
    scenario(env, "headless", fixture, work, False)
    with xvfb(env) as display:
        if display:
            scenario(env, "x", fixture, work, True)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
