#!/usr/bin/env python3
"""Links that already exist are never made again, and loops of any shape end.

  twedit_links.py TWEDIT TWSCHEM TWHOST TWHOST_TESTS

Headless and under a private X server: a drag from an output onto an input it already feeds, and
an input's link picked up and dropped onto an input its source already feeds, change nothing (the
undo count stays, the saved links are the input's), while a drag from another output links; the
same drag onto a component linked to itself answers and leaves one self link. Schematics whose
files hold a doubled self link, a link tripled into a loop or around a module, load as stored (python3 writes the
extra links into the file's link records) and, triggered once by a new link into the loop (twedit's
drag, `twschem edit`'s link line) or by an after-load trigger in a plug-in that twhost opens, return.
A module whose loop was cut shows the same error mark with two self links as with one.
`twschem edit` refuses a link line for a link that exists.
"""
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, centre, check, environment, finish, xvfb  # noqa: E402

TWEDIT, TWSCHEM, TWHOST, TWHOST_TESTS = sys.argv[1:5]
sys.path.insert(0, TWHOST_TESTS)
import png_oracle  # noqa: E402
# Far beyond any answer: a loop that is not cut never ends, and the run is killed here.
DEADLINE = 120
FLOAT, STRING, AFTER_LOAD, MODULE, MODULE_IN, MODULE_OUT = 11, 88, 258, 1, 138, 139


def build(work, name, lines):
    """A new module made by `twschem edit` from the lines; its path."""
    path, script = os.path.join(work, name + ".rec"), os.path.join(work, name + ".txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([TWSCHEM, "edit", "--empty", path, script], check=True, capture_output=True, timeout=DEADLINE)
    return path


def record(source, output, target, inp, source_pos, target_pos):
    """A stored link without bend points: count, source child and output, target child and input,
    the positions in the source's and the target's lists."""
    return struct.pack("<BHBHBBB", 0, source, output, target, inp, source_pos, target_pos)


def move_source(path, old, new):
    """Writes the link record new over the one record old of the file (a link the editor refuses
    to make twice, stored as an older file or another program may hold it)."""
    with open(path, "rb") as f:
        data = f.read()
    check(data.count(old) == 1, "%s: the link record to rewrite is not there once" % path)
    with open(path, "wb") as f:
        f.write(data.replace(old, new))


def links_of(path):
    """The saved links sorted, duplicates kept; None without a readable file."""
    r = subprocess.run([TWSCHEM, "dump", path], capture_output=True, text=True)
    if r.returncode != 0:
        return None
    out = r.stdout
    return sorted(line.strip() for line in out.splitlines() if line.strip().startswith("link "))


def drag(a, b):
    """Script lines of a left-button drag in four steps."""
    lines = ["mouse move %d %d" % a, "mouse down %d %d" % a]
    lines += ["mouse move %d %d" % (a[0] + (b[0] - a[0]) * k // 4, a[1] + (b[1] - a[1]) * k // 4) for k in range(1, 5)]
    return lines + ["mouse up %d %d" % b, "idle"]


def run_script(env, path, lines, what):
    """twedit on the file with the script; the `schematic` answers' fields, or None when it did not
    end by itself (then it is killed)."""
    script = path + "-" + what.replace(" ", "-") + ".txt"
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    try:
        r = subprocess.run([TWEDIT, "--schematic", path, script, "--no-toolbox"], capture_output=True, text=True,
                           env=env, timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        check(False, "%s: twedit gave no answer" % what)
        return None
    check(r.returncode == 0, "%s: twedit exit %d %r" % (what, r.returncode, r.stderr[-400:]))
    states = [dict(f.split("=", 1) for f in line.split(": ", 1)[1].split()) for line in r.stdout.splitlines()
              if line.startswith("schematic: ")]
    return states[-1] if states else None


def top_children(path):
    """The pin rectangles of the shown module's own children (grid units) by child position (the
    kit's reading takes nested children too)."""
    out = twedit_kit.dump_geometry(TWSCHEM, path)
    found = re.findall(r"^    \[(\d+)\] .* rect \S+ pins ?(.*?)(?: label \S+)?$", out, re.M)
    return {int(k): {"pins": [tuple(int(v) for v in r.split(",")) for r in pins.split()]} for k, pins in found}


def pin(children, child, k):
    return centre(children[child]["pins"][k])


def duplicates(work, env, tag):
    # A and B feed C and D: A -> C, A -> D.
    path = build(work, tag + "-dup", ["add %d 5 5" % FLOAT, "add %d 5 15" % FLOAT, "add %d 30 5" % FLOAT,
                                      "add %d 30 15" % FLOAT, "link 0 1 2 0", "link 0 1 3 0"])
    children = top_children(path)
    before = links_of(path)
    out = os.path.join(work, tag + "-dup-out.rec")
    roads = [
        ("a drag onto an input it feeds", drag(pin(children, 0, 1), pin(children, 2, 0))),
        # D's link from A, picked up at D's input and dropped on C's, which A feeds already.
        ("a picked link onto an input its source feeds", drag(pin(children, 3, 0), pin(children, 2, 0))),
    ]
    for what, lines in roads:
        state = run_script(env, path, lines + ["schematic", "save " + out], tag + " " + what)
        check(state is not None and state["undo"] == "0", "%s: %s made a step %r" % (tag, what, state))
        check(links_of(out) == before, "%s: %s changed the links %r" % (tag, what, links_of(out)))
    # The same drag from B links.
    state = run_script(env, path, drag(pin(children, 1, 1), pin(children, 2, 0)) + ["schematic", "save " + out],
                       tag + " a new link")
    check(state is not None and state["undo"] == "1", "%s: a new link %r" % (tag, state))
    check(links_of(out) == sorted(before + ["link 1.0 -> 2.0"]), "%s: a new link %r" % (tag, links_of(out)))


def self_link(work, env, tag):
    path = build(work, tag + "-self", ["add %d 10 10" % STRING, "link 0 1 0 0"])
    children = top_children(path)
    out = os.path.join(work, tag + "-self-out.rec")
    state = run_script(env, path, drag(pin(children, 0, 1), pin(children, 0, 0)) + ["schematic", "save " + out],
                       tag + " the self-link drag")
    check(state is not None and state["undo"] == "0", "%s: the self-link drag %r" % (tag, state))
    check(links_of(out) == ["link 0.0 -> 0.0"], "%s: self links %r" % (tag, links_of(out)))


def loop_fixtures(work, tag, first=(), last=lambda entry: []):
    """The doubled loops, each with a free String box (the last child) to link into the loop: the
    name, the file, the child the trigger enters and the links as stored. first: lines that come
    before (their children shift the others); last(entry): lines that come after."""
    n = len(first)
    a, b, c = n, n + 1, n + 2
    doubled_self = build(work, tag + "-self2" + str(n), list(first) + [
        "add %d 20 5" % STRING, "add %d 20 15" % STRING, "link %d 1 %d 0" % (a, a), "link %d 1 %d 0" % (b, a)] + last(a))
    # B's link into A becomes A's second self link (second in A's output list and in A's input list).
    move_source(doubled_self, record(b, 0, a, 0, 0, 1), record(a, 0, a, 0, 1, 1))
    # A -> B three times and B -> A: the links of C and E into B become A's second and third.
    e = n + 3
    tripled_loop = build(work, tag + "-loop3" + str(n), list(first) + [
        "add %d 20 5" % STRING, "add %d 40 5" % STRING, "add %d 20 20" % STRING, "add %d 40 20" % STRING,
        "add %d 20 30" % STRING, "link %d 1 %d 0" % (a, b), "link %d 1 %d 0" % (c, b), "link %d 1 %d 0" % (e, b),
        "link %d 1 %d 0" % (b, a)] + last(a))
    move_source(tripled_loop, record(c, 0, b, 0, 0, 1), record(a, 0, b, 0, 1, 1))
    move_source(tripled_loop, record(e, 0, b, 0, 0, 2), record(a, 0, b, 0, 2, 2))
    # A module passing its input through a String box to its output, its output linked to its input
    # three times: the links of E and F into the module become the second and third.
    m, f = n, n + 3
    around_module = build(work, tag + "-module3" + str(n), list(first) + [
        "add %d 20 5" % MODULE, "show %d" % m, "add %d 2 5" % MODULE_IN, "add %d 30 5" % MODULE_OUT,
        "add %d 12 5" % STRING, "link %d/0 0 %d/2 0" % (m, m), "link %d/2 1 %d/1 0" % (m, m), "show",
        "add %d 5 20" % STRING, "add %d 5 30" % STRING, "add %d 5 40" % STRING, "link %d 1 %d 0" % (m, m),
        "link %d 1 %d 0" % (c, m), "link %d 1 %d 0" % (f, m)] + last(m))
    move_source(around_module, record(c, 0, m, 0, 0, 1), record(m, 0, m, 0, 1, 1))
    move_source(around_module, record(f, 0, m, 0, 0, 2), record(m, 0, m, 0, 2, 2))
    return [("two self links", doubled_self, a, ["link %d.0 -> %d.0" % (a, a)] * 2),
            ("a link tripled around a module", around_module, m, ["link %d.0 -> %d.0" % (m, m)] * 3),
            ("a link tripled into a loop", tripled_loop, a,
             sorted(["link %d.0 -> %d.0" % (a, b)] * 3 + ["link %d.0 -> %d.0" % (b, a)]))]


def loops_in_editor(work, env, tag):
    for what, path, entry, stored in loop_fixtures(work, tag):
        links = links_of(path)
        check([l for l in links if l in stored] == stored, "%s: %s not loaded as stored %r" % (tag, what, links))
        children = top_children(path)
        free = max(children)
        out = os.path.join(work, tag + "-loop-out.rec")
        state = run_script(env, path, drag(pin(children, free, 1), pin(children, entry, 0)) + ["schematic", "save " + out],
                           "%s %s" % (tag, what))
        check(state is not None and state["undo"] == "1", "%s: %s, a link into the loop %r" % (tag, what, state))
        check(links_of(out) == sorted(links + ["link %d.0 -> %d.0" % (free, entry)]),
              "%s: %s, saved links %r" % (tag, what, links_of(out)))


def loops_in_tools(work):
    for what, path, entry, _ in loop_fixtures(work, "tools"):
        children = top_children(path)
        script = os.path.join(work, "link-line.txt")
        with open(script, "w") as f:
            f.write("link %d 1 %d 0\n" % (max(children), entry))
        try:
            r = subprocess.run([TWSCHEM, "edit", path, path + "-linked.rec", script], capture_output=True, text=True,
                               timeout=DEADLINE)
            check(r.returncode == 0, "twschem edit: %s, a link into the loop: %r" % (what, r.stderr))
        except subprocess.TimeoutExpired:
            check(False, "twschem edit: %s, a link into the loop gave no answer" % what)
    # An after-load trigger feeds the loop as a plug-in opens.
    for what, path, _, _ in loop_fixtures(work, "host", first=["add %d 2 5" % AFTER_LOAD],
                                          last=lambda entry: ["link 0 0 %d 0" % entry]):
        folder = path + "-plugin"
        os.makedirs(folder)
        script = os.path.join(work, "export.txt")
        with open(script, "w") as f:
            f.write("export %s\n" % folder)
        r = subprocess.run([TWSCHEM, "edit", path, path + "-exported.rec", script], capture_output=True, text=True,
                           timeout=DEADLINE)
        plugins = [os.path.join(folder, n) for n in os.listdir(folder)] if r.returncode == 0 else []
        check(len(plugins) == 1, "export of %s: %r %r" % (what, r.stdout, r.stderr))
        if len(plugins) != 1:
            continue
        plugin = os.path.join(work, "loop.so")  # the host's open line takes a path without spaces
        os.replace(plugins[0], plugin)
        host = os.path.join(work, "open.twh")
        with open(host, "w") as f:
            f.write("open ${PLUGIN}\nprocess 256\nclose\n")
        try:
            r = subprocess.run([TWHOST, host, "--var", "PLUGIN=" + plugin], capture_output=True, text=True,
                               timeout=DEADLINE)
            check(r.returncode == 0 and "close: closed" in r.stdout, "twhost: %s %r %r" % (what, r.stdout, r.stderr[-300:]))
        except subprocess.TimeoutExpired:
            check(False, "twhost: %s gave no answer" % what)


def error_marks(work, env, tag):
    """A module holding a loop, entered with a double click, a new link dragged into its loop, then
    left with Page Up: its face in the snapshot, without a loop, with one self link and with two.
    Two self links mark the module as one does, and one marks it (the face differs from none)."""
    faces = {}
    for name, extra in (("none", []), ("one", ["link 0 1 0 0"]), ("two", ["link 0 1 0 0", "link 2 1 0 0"])):
        path = build(work, "%s-mark-%s" % (tag, name), ["add %d 20 5" % STRING, "add %d 20 15" % STRING,
                                                          "add %d 20 25" % STRING] + extra)
        if name == "two":
            move_source(path, record(2, 0, 0, 0, 0, 1), record(0, 0, 0, 0, 1, 1))
        script = os.path.join(work, "makemodule.txt")
        with open(script, "w") as f:
            f.write("select 0 1 2\nmakemodule\n")
        subprocess.run([TWSCHEM, "edit", path, path + "-m.rec", script], check=True, capture_output=True)
        # The module's face (child 0 of the root) and, inside it, B's output and A's input.
        check("    [0] 1 CInstCustom \"\" at 22,4 rect 20,4,8,3 " in twedit_kit.dump_geometry(TWSCHEM, path + "-m.rec"),
              "%s: mark %s: the module is not where the face is read" % (tag, name))
        box = (20 * ZOOM, 4 * ZOOM, 8 * ZOOM, 3 * ZOOM)
        picture = path + ".png"
        face = (box[0] + box[2] // 2, box[1] + box[3] // 2)
        lines = ["mouse move %d %d" % face, "mouse dbl %d %d" % face, "idle"]
        lines += drag(centre((32, 14, 2, 2)), centre((20, 4, 2, 2)))
        lines += ["key down Prior", "key up Prior", "mouse move 700 500", "idle", "schematic", "snapshot " + picture]
        state = run_script(env, path + "-m.rec", lines, "%s mark %s" % (tag, name))
        check(state is not None and state["module"] == "/" and state["undo"] == "1",
              "%s: mark %s: %r" % (tag, name, state))
        if state is None:
            return
        width, _, pixels = png_oracle.read(picture)
        faces[name] = [pixels[y * width + x][:3] for x in range(box[0] - 16, box[0] + box[2] + 16)
                       for y in range(box[1] - 16, box[1] + box[3] + 16)]
    check(faces["two"] == faces["one"], "%s: two self links mark their module otherwise than one" % tag)
    check(faces["one"] != faces["none"], "%s: a loop does not mark its module" % tag)


def refused_link_line(work):
    path = build(work, "line", ["add %d 5 5" % FLOAT, "add %d 30 5" % FLOAT, "link 0 1 1 0"])
    script = os.path.join(work, "again.txt")
    with open(script, "w") as f:
        f.write("link 0 1 1 0\n")
    out = os.path.join(work, "again.rec")
    r = subprocess.run([TWSCHEM, "edit", path, out, script], capture_output=True, text=True, timeout=DEADLINE)
    check(r.returncode == 1 and "line 1: that link exists already" in r.stderr, "link line again: %r" % r.stderr)
    check(not os.path.exists(out), "link line again wrote a file")


def scenarios(work, env, tag):
    duplicates(work, env, tag)
    self_link(work, env, tag)
    loops_in_editor(work, env, tag)
    error_marks(work, env, tag)


def main():
    work = twedit_kit.work_folder("twedit-links-")
    env = environment(work)
    refused_link_line(work)
    loops_in_tools(work)
    scenarios(work, env, "headless")
    with xvfb(env) as display:
        if display:
            scenarios(work, env, "x")
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
