#!/usr/bin/env python3
"""twedit --view driven as a user drives it, checked independently of the text view's code.

  twedit_view.py TWEDIT PNG_ORACLE_DIR

Expected positions come from python's own search of the generated text and from the view's
reported metrics (cell, row, margin, top); pixels from the PNG read by the PNG oracle.
"""
import os
import re
import subprocess
import sys

TWEDIT = sys.argv[1]
sys.path.insert(0, sys.argv[2])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_oracle  # noqa: E402
import twedit_kit  # noqa: E402
from twedit_kit import check, environment, failures, finish, xvfb  # noqa: E402

SELECTION = (50, 105, 195)
STRIP = (248, 248, 248)


def text_lines():
    lines = []
    for i in range(300):
        if i % 50 == 25:
            lines.append("\tint value%d = %d; // find me" % (i, i * 7))
        else:
            lines.append("line %d: the quick brown fox" % i)
    return lines


def run(args, script, env, timeout=120):
    proc = subprocess.run([TWEDIT] + args, input=script, capture_output=True, text=True, env=env, timeout=timeout)
    return proc.returncode, proc.stdout, proc.stderr


def views(out):
    found = []
    for line in out.splitlines():
        m = re.match(r"view: caret=(\d+),(\d+) sel=(\d+),(\d+),(\d+),(\d+) top=(\d+) first=(\d+) rows=(\d+) "
                     r"cell=(\d+) row=(\d+) margin=(\d+) lines=(\d+)$", line)
        if m:
            v = list(map(int, m.groups()))
            found.append(dict(caret=(v[0], v[1]), sel=(v[2], v[3], v[4], v[5]), top=v[6], first=v[7], rows=v[8],
                              cell=v[9], row=v[10], margin=v[11], lines=v[12]))
    return found


def matches(lines, what):
    """Every (char, line) where what starts, in text order."""
    return [(m.start(), y) for y, line in enumerate(lines) for m in re.finditer(re.escape(what), line)]


def pixels(path):
    """(width, height, pixel function) of a PNG: the pixel's (R, G, B) at x, y."""
    width, height, flat = png_oracle.read(path)
    return width, height, lambda x, y: flat[y * width + x][:3] if 0 <= x < width and 0 <= y < height else None


def main():
    work = twedit_kit.work_folder("twedit-")
    lines = text_lines()
    path = os.path.join(work, "text.txt")
    with open(path, "wb") as f:
        f.write("\n".join(lines).encode("cp1252") + b"\n")  # lone LFs: twedit gives each a CR
    env = environment(work)

    # Refusals: status 1 and a message naming what failed.
    for args, script, expect in [
        (["--view", os.path.join(work, "missing.txt"), "-"], "view\n", "cannot read"),
        (["--view", path, os.path.join(work, "missing.twe")], "", "cannot read"),
        (["--view", path, "-"], "view\nmouse sideways 1 2\n", "line 2:"),
        (["--view", path, "-"], "key down NoSuchKey\n", "line 1:"),
        (["--view", path, "-"], "jump\n", "line 1: unknown command"),
    ]:
        code, out, err = run(args, script, env)
        check(code == 1 and expect in err, "refusal %r %r: status %d, %r" % (args[1:], script, code, err))

    # Headless: metrics by the layout rules, keys through the view's own keys.
    code, out, err = run(["--view", path, "-"],
                         "view\nkey down Control_L\nkey down End\nkey up End\nkey up Control_L\nidle\nview\n"
                         "mouse wheel 300 300 3\nidle\nview\nsnapshot %s/headless.png\n" % work, env)
    check(code == 0, "headless run: %d %s" % (code, err))
    v = views(out)
    if len(v) == 3:
        first, end, wheel = v
        check(first["lines"] == 301, "a trailing line break makes line 301: %r" % first)
        check(first["rows"] == 600 // first["row"], "visible rows: %r" % first)
        check(first["margin"] == first["cell"] * 4 + 4, "three digits of line numbers: %r" % first)
        check(end["caret"] == (0, 300), "Ctrl+End: %r" % end)
        check(wheel["top"] == end["top"] - 9, "three notches up scroll nine lines: %r -> %r" % (end, wheel))
        width, height, rows = pixels(work + "/headless.png")
        check((width, height) == (800, 600), "headless snapshot size")
        check(rows(1, 1) == STRIP, "margin strip: %r" % (rows(1, 1),))
    else:
        failures.append("headless view lines: %r" % out)

    with xvfb(env) as display:
        if display:
            key = lambda *names: "".join("key down %s\n" % n for n in names) + "".join(
                "key up %s\n" % n for n in reversed(names))
            script = "".join([
                "view\n",
                key("Next"), "idle\nview\n",                              # 1: page down
                "mouse wheel 400 300 -2\nidle\nview\n",                   # 2: two notches down
                "mouse down 4 40\nmouse up 4 40\nidle\nview\n",           # 3: margin click, third row
                key("Shift_L", "Down"), "idle\nview\n",                   # 4: extends by a line
                key("Control_L", "Home"), "idle\n",
                key("Control_L", "f"), "idle\ntype brown\n", key("Escape"), "idle\nview\n",   # 5: cancelled
                key("Control_L", "f"), "idle\ntype find me\n", key("Return"), "idle\nview\n",  # 6: found
                key("F3"), "idle\nview\n",                                 # 7: next
                "snapshot %s/found.png\n" % work,
                key("Shift_L", "F3"), "idle\nview\n",                      # 8: previous
                key("Control_L", "g"), "idle\ntype 250\n", key("Return"), "idle\nview\n",     # 9: go to 250
                key("Control_L", "g"), "idle\ntype 3x\n", key("Return"), "idle\n",
                key("Return"), "idle\n", key("Escape"), "idle\nview\n",   # 10: not a number, cancelled
            ])
            code, out, err = run(["--view", path, "-"], script, env)
            check(code == 0, "X run: %d %s" % (code, err))
            v = views(out)
            if len(v) != 11:
                failures.append("X view lines: %r %r" % (out, err))
            else:
                start, page, wheel, margin, ext, cancel, found, nxt, prev, goto, bad = v
                rows = start["rows"]
                check(page["caret"] == (0, rows - 1) and page["top"] == rows - 1, "page down: %r" % page)
                check(wheel["top"] == page["top"] + 6, "wheel: %r" % wheel)
                line = wheel["top"] + 40 // wheel["row"]
                check(margin["sel"] == (0, line, 0, line + 1), "margin click selects its line: %r" % margin)
                check(ext["sel"][2:] == (0, line + 2), "Shift+Down: %r" % ext)
                check(cancel["caret"] == (0, 0), "a cancelled find moves nothing: %r" % cancel)
                hits = matches(lines, "find me")
                x, y = hits[0]
                check(found["sel"] == (x, y, x + 7, y), "find: %r, python %r" % (found, hits[0]))
                x, y = hits[1]
                check(nxt["sel"] == (x, y, x + 7, y), "F3: %r, python %r" % (nxt, hits[1]))
                x, y = hits[0]
                check(prev["sel"] == (x, y, x + 7, y), "Shift+F3 steps back: %r" % prev)
                check(goto["caret"] == (0, 249), "go to 250: %r" % goto)
                check(bad["caret"] == (0, 249), "a line number with a letter goes nowhere: %r" % bad)
                # The found text is drawn on the selection colour at the cells the metrics give;
                # tabs take the columns to the next multiple of four.
                width, height, px = pixels(work + "/found.png")
                x, y = hits[1]
                column = len(lines[y][:x].expandtabs(4)) - nxt["first"]
                left = nxt["margin"] + column * nxt["cell"]
                top = (y - nxt["top"]) * nxt["row"]
                box = [px(i, j) for i in range(left, left + 7 * nxt["cell"]) for j in range(top, top + nxt["row"])]
                check(box.count(SELECTION) > len(box) // 2, "selected cells: %r" % (box[:4],))
                after = [px(i, top + 1) for i in range(left + 7 * nxt["cell"], left + 8 * nxt["cell"])]
                check(SELECTION not in after, "the cell after the match is not selected")
            store = open(os.path.join(env["XDG_CONFIG_HOME"], "Ombrevik", "Tarnwick", "registry")).read()
            section = store[store.find('"CrystalEdit" "Find"'):]
            check('"CrystalEdit" "Find"' in store, "the find section in the store: %r" % store)
            check('value "FindWhat" sz "find me"' in section, "the find text in the store: %r" % section)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
