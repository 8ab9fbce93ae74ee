#!/usr/bin/env python3
"""twedit FILE: a component's in-place editor in its schematic window, driven as a user drives it.

  twedit_component.py TWEDIT TWTHEME PNG_ORACLE_DIR

Headless first, then the same under a private X server: click into the code, type a declaration
after a statement, undo it with four Ctrl+Z, rename the input with Ctrl+H, click below to end the
edit; then a line that does not parse; a selection dragged inside the editor (moved, with Ctrl
copied). Texts, connectors and error marks are checked against
python's own edits of the file; pixels at the cells the editor's metrics give, against the plain
palette and the theme colour twtheme reports; the replace dialog's memory in the settings store.
"""
import os
import re
import subprocess
import sys

TWEDIT, TWTHEME = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_oracle  # noqa: E402
import twedit_kit  # noqa: E402
from twedit_kit import check, environment, failures, finish, xvfb  # noqa: E402

MAGENTA, BLUE, OLIVE, GREEN, KHAKI = (255, 0, 255), (0, 0, 255), (128, 128, 0), (0, 128, 0), (180, 180, 140)
PALETTE = [MAGENTA, BLUE, OLIVE, GREEN, KHAKI]
DSP = ["streamin x;", "streamout y;", "float g = 0.5;", "y = x*g;"]


def run(args, script, env, timeout=120):
    proc = subprocess.run([TWEDIT] + args, input=script, capture_output=True, text=True, env=env, timeout=timeout)
    return proc.returncode, proc.stdout, proc.stderr


def answers(out):
    """The script's answers in order: (command, value); "text" carries its list of lines."""
    found, lines, i = [], out.splitlines(), 0
    while i < len(lines):
        m = re.match(r"(\w+): (.*)$", lines[i])
        i += 1
        if not m:
            continue
        if m.group(1) == "text":
            n = int(m.group(2))
            found.append(("text", lines[i:i + n]))
            i += n
        elif m.group(1) in ("state", "pins", "view"):
            found.append((m.group(1), m.group(2)))
    return found


def theme_colour(entry):
    out = subprocess.run([TWTHEME, "get", "schematic", str(entry)], capture_output=True, text=True).stdout
    value = int(out.split("#")[1][:8], 16)
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def pixels(path):
    width, height, flat = png_oracle.read(path)
    return width, height, lambda x, y: flat[y * width + x][:3] if 0 <= x < width and 0 <= y < height else None


def cell_colours(px, metrics, line, first, last):
    """The palette colours drawn in the cells [first, last] of a line."""
    cell, row, margin = metrics["cell"], metrics["row"], metrics["margin"]
    found = set()
    for x in range(margin + first * cell, margin + (last + 1) * cell):
        for y in range(line * row, (line + 1) * row):
            if px(x, y) in PALETTE:
                found.add(px(x, y))
    return found


def key(*names):
    return "".join("key down %s\n" % n for n in names) + "".join("key up %s\n" % n for n in reversed(names))


def dsp_scenario(work, env, tag):
    path = os.path.join(work, "code.dsp")
    with open(path, "wb") as f:
        f.write("\n".join(DSP).encode())
    script = "".join([
        "text\npins\nstate\n",
        "mouse down 700 24\nmouse up 700 24\nidle\n",             # end of "streamout y;"
        "type float h = 2;\nidle\ntext\nstate\n",
        key("Control_L", "z") * 4, "idle\ntext\n",
        key("Control_L", "h"), "idle\ntype x\n", key("Tab"), "type in\n", key("Alt_L", "a"), "idle\n",
        key("Escape"), "idle\n", key("Escape"), "idle\nview\n",  # the count's message box, the dialog
        "mouse down 400 620\nmouse up 400 620\nidle\ntext\npins\nstate\n",
        "mouse down 700 56\nmouse up 700 56\nidle\ntype +2\nidle\nstate\nview\n",  # "y = in*g;+2"
        "snapshot %s/%s-open.png\n" % (work, tag),
        "mouse down 400 620\nmouse up 400 620\nidle\nstate\n",
        "snapshot %s/%s-face.png\n" % (work, tag),
    ])
    code, out, err = run([path, "-"], script, env)
    check(code == 0, "%s run: %d %s" % (tag, code, err))
    a = answers(out)
    kinds = [k for k, _ in a]
    expected = ["text", "pins", "state", "text", "state", "text", "view", "text", "pins", "state", "state", "view",
                "state"]
    if kinds != expected:
        failures.append("%s answers: %r %r" % (tag, out, err))
        return
    (_, text0), (_, pins0), (_, state0), (_, typed), (_, state1), (_, undone), (_, view0), (_, renamed), \
        (_, pins1), (_, state2), (_, state3), (_, view1), (_, state4) = a
    check(text0 == DSP, "%s: the file's text: %r" % (tag, text0))
    check(pins0 == "in=x out=y", "%s: declared connectors: %r" % (tag, pins0))
    check(state0 == "hasError=0 error=- top=0", "%s: first state: %r" % (tag, state0))
    check(typed == [DSP[0], DSP[1] + "float h = 2;"] + DSP[2:], "%s: typed: %r" % (tag, typed))
    check(state1.startswith("hasError=0 error=-"), "%s: a declaration parses: %r" % (tag, state1))
    check(undone == DSP, "%s: four undo steps take the four typed words back: %r" % (tag, undone))
    check(" rows=37 " in view0, "%s: the open editor fills the area: %r" % (tag, view0))
    words = [re.sub(r"\bx\b", "in", line) for line in DSP]
    check(renamed == words, "%s: renamed and applied: %r, python %r" % (tag, renamed, words))
    check(pins1 == "in=in out=y", "%s: the renamed input: %r" % (tag, pins1))
    check(state2 == "hasError=0 error=- top=0", "%s: state after the edit: %r" % (tag, state2))
    check(state3.startswith("hasError=1 error=3 "), "%s: the bad line marked while typing: %r" % (tag, state3))
    check(state4 == "hasError=1 error=3 top=0", "%s: the mark kept on the face: %r" % (tag, state4))

    metrics = dict((k, int(v)) for k, v in re.findall(r"(\w+)=(\d+)(?= |$)", view1))
    error_bk = theme_colour(389)
    for snap in ("open", "face"):
        width, height, px = pixels("%s/%s-%s.png" % (work, tag, snap))
        check((width, height) == (800, 640), "%s %s: window size %dx%d" % (tag, snap, width, height))
        # Line 0 "streamin in;", line 1 "streamout y;", line 2 "float g = 0.5;"; line 3 does not parse.
        for line, first, last, colour in [(0, 0, 7, MAGENTA), (0, 9, 10, BLUE), (1, 0, 8, MAGENTA),
                                          (2, 0, 4, GREEN), (2, 10, 12, OLIVE)]:
            got = cell_colours(px, metrics, line, first, last)
            check(got == {colour}, "%s %s: line %d cells %d-%d: %r" % (tag, snap, line, first, last, got))
        row = metrics["row"]
        check(px(700, 3 * row + row // 2) == error_bk, "%s %s: error line background %r, theme %r" %
              (tag, snap, px(700, 3 * row + row // 2), error_bk))
        check(px(700, 2 * row + row // 2) != error_bk, "%s %s: a good line is not marked" % (tag, snap))
    store = open(os.path.join(env["XDG_CONFIG_HOME"], "Ombrevik", "Tarnwick", "registry")).read()
    start = store.find('"CrystalEdit" "Replace"')
    section = store[start:store.find("key ", start + 1) if store.find("key ", start + 1) > 0 else len(store)]
    check(start >= 0, "%s: the replace section in the store: %r" % (tag, store))
    check('value "FindWhat" sz "x"' in section, "%s: the find text kept: %r" % (tag, section))
    # Alt+A's count box closes before its key's character goes out: the character stays Alt's, a
    # mnemonic, and never reaches the replacement field.
    check('value "ReplaceWith" sz "in"' in section, "%s: the replacement kept: %r" % (tag, section))


def drag_scenario(work, env, tag):
    """Selected text dragged inside the open editor: "float" (line 3) to the end of the last line moves
    it, and with Ctrl held copies it; the edit stays open throughout (the view still has rows)."""
    path = os.path.join(work, "drag.dsp")
    for ctrl in (False, True):
        with open(path, "wb") as f:
            f.write("\n".join(DSP).encode())
        hold, let_go = (key("Control_L").split("key up")[0], "key up Control_L\n") if ctrl else ("", "")
        script = ("mouse down 700 24\nmouse up 700 24\nidle\n"  # the edit opens
                  "mouse move 30 40\nmouse down 30 40\nmouse move 50 40\nmouse move 69 40\nmouse up 69 40\nidle\n"
                  "mouse move 44 40\nmouse down 44 40\n" + hold + "mouse move 60 44\nmouse move 300 56\n"
                  "mouse move 700 56\nidle\nmouse up 700 56\n" + let_go + "idle\nview\ntext\n")
        code, out, err = run([path, "-"], script, env)
        a = dict(answers(out))
        want = DSP[:2] + [DSP[2] if ctrl else DSP[2][len("float"):], DSP[3] + "float"]
        check(code == 0 and a.get("text") == want, "%s drag%s: %r, python %r" % (tag, " with Ctrl" * ctrl, a.get("text"), want))
        check("rows=0 " not in a.get("view", "rows=0 "), "%s drag%s ends the edit: %r" % (tag, " with Ctrl" * ctrl, a.get("view")))


def asm_scenario(work, env, tag):
    path = os.path.join(work, "code.asm")
    lines = ["x86_32;", "mov eax, 1;", "x86_64;", "mov eax, 2;"]
    with open(path, "wb") as f:
        f.write("\n".join(lines).encode())
    code, out, err = run([path, "-"], "mouse down 700 8\nmouse up 700 8\nidle\nview\nsnapshot %s/%s-asm.png\n"
                         "state\n" % (work, tag), env)
    check(code == 0, "%s asm run: %d %s" % (tag, code, err))
    a = answers(out)
    if [k for k, _ in a] != ["view", "state"]:
        failures.append("%s asm answers: %r" % (tag, out))
        return
    metrics = dict((k, int(v)) for k, v in re.findall(r"(\w+)=(\d+)(?= |$)", a[0][1]))
    check(a[1][1] == "hasError=0 error=- top=0", "%s asm state: %r" % (tag, a[1][1]))
    _, _, px = pixels("%s/%s-asm.png" % (work, tag))
    got = cell_colours(px, metrics, 1, 0, 10)
    check(got == {KHAKI}, "%s asm: the x86_32 statement khaki: %r" % (tag, got))
    got = cell_colours(px, metrics, 3, 0, 2)
    check(got == {MAGENTA}, "%s asm: the x86_64 statement coloured: %r" % (tag, got))


def text_scenario(work, env, tag):
    path = os.path.join(work, "notes.txt")
    with open(path, "wb") as f:
        f.write(b"one\ntwo")
    code, out, err = run([path, "-"], "mouse down 700 24\nmouse up 700 24\nidle\ntype  three\nidle\n"
                         "mouse down 10 630\nmouse up 10 630\nidle\ntext\npins\nstate\n", env)
    check(code == 0, "%s text run: %d %s" % (tag, code, err))
    a = answers(out)
    check(a == [("text", ["one", "twothree"]), ("pins", "in= out="), ("state", "hasError=0 error=- top=0")],
          "%s multi-line edit: %r" % (tag, a))


def open_dialog_at_exit(work, env, tag):
    """The script ends while the editor's replace dialog is open: the dialog, editor and engine go
    in order (an address-sanitizer build sees any use after free)."""
    path = os.path.join(work, "exit.dsp")
    with open(path, "wb") as f:
        f.write("\n".join(DSP).encode())
    code, out, err = run([path, "-"], "mouse down 700 24\nmouse up 700 24\nidle\n" + key("Control_L", "h") +
                         "idle\ntype y\n", env)
    check(code == 0 and "ERROR" not in err, "%s: exit with the dialog open: %d %r" % (tag, code, err[-400:]))


def main():
    work = twedit_kit.work_folder("twedit-component-")
    env = environment(work, "headless-config")

    # The component's commands need a component.
    plain = os.path.join(work, "plain.txt")
    with open(plain, "wb") as f:
        f.write(b"text")
    for command in ("state", "text", "pins"):
        code, out, err = run(["--view", plain, "-"], command + "\n", env)
        check(code == 1 and "line 1:" in err, "%s in the text view: %d %r" % (command, code, err))

    dsp_scenario(work, env, "headless")
    drag_scenario(work, env, "headless")
    asm_scenario(work, env, "headless")
    text_scenario(work, env, "headless")
    open_dialog_at_exit(work, env, "headless")

    with xvfb(env) as display:
        if display:
            env["XDG_CONFIG_HOME"] = os.path.join(work, "x-config")
            dsp_scenario(work, env, "x")
            drag_scenario(work, env, "x")
            asm_scenario(work, env, "x")
            open_dialog_at_exit(work, env, "x")
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
