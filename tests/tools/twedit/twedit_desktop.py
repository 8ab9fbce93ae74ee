#!/usr/bin/env python3
"""twedit --schematic on a desktop: a private X server under a window manager (openbox), the
editor's window moved away from the screen's origin as a user would (xdotool), then real input
through the script (XTest). Read back with the X tools (xwininfo, xdotool), not with twedit: a
right click opens its menu as an override-redirect window within 5 px of the pointer, wherever the
window is; the export dialog opens transient for the window, centred on it and on the screen, and
takes the button's tip away; a module dragged out of the schematic window onto the toolbox shows its picture
following the pointer, at one offset from it and under it; a script line whose input no window of
twedit's receives (the title bar, off the screen) fails the script with its line number.

  twedit_desktop.py TWEDIT TWSCHEM
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import twedit_kit  # noqa: E402
from twedit_kit import Session, check, environment, finish, xvfb  # noqa: E402
import window_manager  # noqa: E402

TWEDIT, TWSCHEM = sys.argv[1:3]
ZOOM = 8
TOOLBOX_W = 220


def x_tool(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=30).stdout


def window_facts(env, wid):
    """Absolute place, size, override-redirect and map state of an X window, by xwininfo."""
    out = x_tool(env, "xwininfo", "-id", str(wid))
    facts = dict(re.findall(r"^\s+(Absolute upper-left [XY]|Width|Height|Override Redirect State|Map State):\s+(\S+)",
                            out, re.M))
    return {"x": int(facts.get("Absolute upper-left X", -1)), "y": int(facts.get("Absolute upper-left Y", -1)),
            "w": int(facts.get("Width", 0)), "h": int(facts.get("Height", 0)),
            "override": facts.get("Override Redirect State") == "yes", "shown": facts.get("Map State") == "IsViewable"}


def popups(env):
    """The shown override-redirect children of the root window: X id -> (name, facts)."""
    found = {}
    for m in re.finditer(r"^\s+(0x[0-9a-f]+) (\(has no name\)|\"[^\"]*\")", x_tool(env, "xwininfo", "-root", "-children"),
                         re.M):
        facts = window_facts(env, m.group(1))
        if facts["override"] and facts["shown"]:
            found[m.group(1)] = (m.group(2).strip('"'), facts)
    return found


def pointer(env):
    m = re.search(r"x:(\d+) y:(\d+)", x_tool(env, "xdotool", "getmouselocation"))
    return (int(m.group(1)), int(m.group(2))) if m else (-1, -1)


def until(done, seconds=20):
    """Checks done until it holds or the real-time deadline passes; its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        answer = done()
        if answer or time.monotonic() > deadline:
            return answer
        time.sleep(0.02)


def main():
    work = twedit_kit.work_folder("twedit-desktop-")
    env = environment(work)
    # A bare module record holding one module at 10,10 with a Mono input and output (the shape the
    # plug-in export is offered for), made by twschem.
    record = os.path.join(work, "module.rec")
    subprocess.run([TWSCHEM, "edit", "--empty", record, "-"], input="add 1 10 10\nshow 0\nadd 75 2 2\nadd 76 10 2\nshow\n",
                   text=True, check=True, capture_output=True)
    rects = re.findall(r"^    \[0\] 1 .* rect (\S+)", twedit_kit.dump_geometry(TWSCHEM, record), re.M)
    check(len(rects) == 1, "one module in the fixture: %r" % rects)
    x, y, w, h = (int(v) for v in (rects[0] if rects else "0,0,0,0").split(","))
    body = (TOOLBOX_W + round((x + w / 2) * ZOOM), round((y + h / 2) * ZOOM))
    with xvfb(env) as display:
        if not display:
            return finish(work)
        with window_manager.window_manager(display) as wm:
            check(wm is not None, "openbox is installed (scripts/packages/drawing.txt)")
            if wm is None:
                return finish(work)
            s = Session(TWEDIT, [record, "-"], env, toolbox=True)
            s.send("idle")
            wid = x_tool(env, "xdotool", "search", "--name", "^twedit - ").split()
            check(len(wid) == 1, "one editor window: %r" % wid)
            wid = wid[0] if wid else "0"
            framed = window_facts(env, wid)
            # Moved by another client as a user's drag of the title bar would: the window manager
            # moves its frame and tells the window where it is now.
            x_tool(env, "xdotool", "windowmove", wid, "173", "121")
            moved = until(lambda: (lambda f: f if (f["x"], f["y"]) != (framed["x"], framed["y"]) else None)(
                window_facts(env, wid)))
            check(moved and moved["x"] > 100 and moved["y"] > 100, "the window moved away: %r -> %r" % (framed, moved))
            origin = (moved["x"], moved["y"]) if moved else (0, 0)

            # The context menu of empty space, at two places of the window.
            for client in ((TOOLBOX_W + 300, 260), (TOOLBOX_W + 520, 430)):
                s.send("mouse rdown %d %d" % client)
                s.send("mouse rup %d %d" % client)
                check(s.send("menu") != "none", "a menu opened at %r" % (client,))
                menus = until(lambda: [f for name, f in popups(env).values() if name == "menu"])
                at = pointer(env)
                check(at == (origin[0] + client[0], origin[1] + client[1]), "the pointer at the click: %r" % (at,))
                check(len(menus or []) == 1, "one menu window, override-redirect: %r" % (popups(env),))
                if menus:
                    # A corner at the pointer (the right ones where the menu would leave the screen)
                    # and the whole menu on the screen.
                    m = menus[0]
                    near = min(max(abs(cx - at[0]), abs(cy - at[1])) for cx in (m["x"], m["x"] + m["w"])
                               for cy in (m["y"], m["y"] + m["h"]))
                    check(near <= 5, "the menu at %r for the pointer at %r" % (m, at))
                    check(m["x"] >= 0 and m["y"] >= 0 and m["x"] + m["w"] <= 1024 and m["y"] + m["h"] <= 768,
                          "the menu on the screen: %r" % m)
                s.keys("Escape")
                check(s.send("menu") == "none", "Escape closed the menu")

            # The module selected, the pointer resting on its action bar's Create VST/VSTi button
            # until its tip shows, then a click: the export dialog opens transient for the editor's
            # window, centred on it and on the screen, and the tip has gone.
            for action in ("move", "down", "up"):
                s.send("mouse %s %d %d" % ((action,) + body))
            check(s.state().get("selected") == "0", "the click selected the module")
            button = None
            for index in range(14):
                point = (TOOLBOX_W + x * ZOOM + ZOOM // 2 + ZOOM + index * 2 * ZOOM, (y + h) * ZOOM + 1 + ZOOM)
                s.send("mouse move %d %d" % point)
                s.send("idle")
                if s.send("hint").startswith('"Create VST/VSTi" '):
                    button = point
                    break
            check(button, "a Create VST/VSTi button on the action bar")
            if button:
                shown = set(popups(env))
                s.send("mouse move %d %d" % (button[0] + 1, button[1]))
                tips = until(lambda: [k for k in popups(env) if k not in shown])
                check(bool(tips), "the button's tip showed")
                s.send("mouse down %d %d" % button)
                s.send("mouse up %d %d" % button)
                dialog = until(lambda: x_tool(env, "xdotool", "search", "--name", "^Export Plug-in$").split())
                check(len(dialog or []) == 1, "one export dialog: %r" % dialog)
                if dialog:
                    d = until(lambda: (lambda f: f if f["shown"] else None)(window_facts(env, dialog[0])))
                    owner = window_facts(env, wid)
                    transient = x_tool(env, "xprop", "-id", dialog[0], "WM_TRANSIENT_FOR")
                    check(re.search(r"window id # (0x[0-9a-f]+)", transient) and
                          int(re.search(r"# (0x[0-9a-f]+)", transient).group(1), 16) == int(wid),
                          "the dialog is transient for the editor's window: %r" % transient)
                    if d:
                        # Centred: the frame's title bar may push it down by its height.
                        dx = (d["x"] + d["w"] // 2) - (owner["x"] + owner["w"] // 2)
                        dy = (d["y"] + d["h"] // 2) - (owner["y"] + owner["h"] // 2)
                        check(abs(dx) <= 2 and 0 <= dy <= 40, "the dialog %r centred on %r" % (d, owner))
                        check(d["x"] >= 0 and d["y"] >= 0 and d["x"] + d["w"] <= 1024 and d["y"] + d["h"] <= 768,
                              "the dialog on the screen: %r" % d)
                    left = [k for k in tips or [] if k in popups(env)]
                    check(not left, "the tip went as the dialog opened: %r" % left)
                    s.keys("Escape")
                    check(until(lambda: not x_tool(env, "xdotool", "search", "--name", "^Export Plug-in$").split()),
                          "Escape closed the dialog")

            # The module dragged out onto the toolbox: its picture goes along with the pointer.
            grab = body
            before = set(popups(env))
            s.send("mouse down %d %d" % grab)
            s.send("mouse move %d %d" % (grab[0] - 30, grab[1]))
            offsets = []
            for client in ((120, 300), (140, 360), (90, 250)):
                s.send("mouse move %d %d" % client)
                want = (origin[0] + client[0], origin[1] + client[1])
                picture = until(lambda: [f for k, (_, f) in popups(env).items() if k not in before and
                                         f["x"] <= want[0] < f["x"] + f["w"] and f["y"] <= want[1] < f["y"] + f["h"]])
                at = pointer(env)
                check(at == want, "the pointer at %r: %r" % (want, at))
                check(bool(picture), "the drag picture under the pointer at %r: %r" % (at, popups(env)))
                if picture:
                    offsets.append((picture[0]["x"] - at[0], picture[0]["y"] - at[1]))
            check(len(set(offsets)) == 1, "the picture keeps its offset from the pointer: %r" % offsets)
            s.send("mouse up 90 250")
            s.send("idle")
            saved = os.path.join(work, "saved.rec")
            code, err = s.close()
            check(code == 0, "twedit ended with %d: %s" % (code, err[-500:]))

            # Input that no window of twedit's receives fails its line, by number: a point on the
            # window manager's title bar above the client area, one off the screen. A line that
            # reaches the window answers.
            for bad, why in (("mouse down 40 -8", "did not reach"), ("mouse move 4000 40", "off the screen")):
                script = os.path.join(work, "bad.twe")
                with open(script, "w") as f:
                    f.write("mouse move 40 40\n# the line below fails\n%s\nsave %s\n" % (bad, saved))
                result = subprocess.run([TWEDIT, "--schematic", "--empty", script], env=env, capture_output=True,
                                        text=True, timeout=120)
                check(result.returncode == 1 and "line 3: " in result.stderr and why in result.stderr and
                      result.stdout.startswith("mouse: sent") and "save:" not in result.stdout,
                      "%r: status %d, %r %r" % (bad, result.returncode, result.stdout, result.stderr[-300:]))
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
