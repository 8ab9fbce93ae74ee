#!/usr/bin/env python3
"""twedit --schematic: the pointer feedback as a user meets it, headless and under a private X server.

  twedit_feedback.py TWEDIT TWSCHEM TWMKPLUGIN PNG_ORACLE_DIR

The fixture is the demo plug-in resaved by twschem; places come from `twschem dump --geometry`
(grid units, 8 pixels each at zoom 8). The `schematic` line's cursor and the `hint` answer (the
last hint the window sent its main window) are read over empty space, a component's body, one of
its connectors and a link; after a click selects a component, over empty space (the selection's
hint) and over the first action-bar button, whose place python works out from the component's
rectangle; with the left Alt key held; and during a link drag from an output, with Ctrl held over
empty space (the preview of the component a release would make, its pixels beyond the line's own box
shown in the window's picture); a release with Ctrl held makes
that component, linked, in the saved file.
"""
import os
import sys

TWEDIT, TWSCHEM, TWMKPLUGIN = sys.argv[1:4]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, sys.argv[4])
import png_oracle  # noqa: E402
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, centre, check, demo_fixture, environment, finish, geometry, xvfb  # noqa: E402
ARROW, SIZE_NWSE = 32512, 32642
MOVE_HAND, OPEN_HAND, ARROW_LINK_END, ARROW_SQUARE = 5014, 5006, 5008, 5025
LINK_HINT = '"" "Click and drag to bend the link; CTRL + click to delete; SHIFT + click to straighten"'


def inside(rect, point):
    x, y, w, h = rect
    return x * ZOOM <= point[0] < (x + w) * ZOOM and y * ZOOM <= point[1] < (y + h) * ZOOM


class Session(twedit_kit.Session):
    def at(self, x, y):
        """Moves there; the cursor id and the hint line."""
        self.send("mouse move %d %d" % (x, y))
        self.send("idle")
        cursor = int(self.state()["cursor"])
        return cursor, self.send("hint")


def preview_shown(s, tag, work, end):
    """The preview of the Int box a Ctrl release would make lies at the link's end, at half opacity:
    its text row runs right of the end, beyond the line's own repaint, where the window must show it.
    Compared with the same pixels before the drag (empty space)."""
    before, during = os.path.join(work, tag + "-before.png"), os.path.join(work, tag + "-during.png")
    s.send("key up Control_L")
    s.send("mouse up %d %d" % end)
    s.send("idle")
    s.send("snapshot " + before)
    out_pin = s.out_pin
    s.send("mouse move %d %d" % out_pin)
    s.send("mouse down %d %d" % out_pin)
    s.send("key down Control_L")
    for k in range(1, 5):
        s.send("mouse move %d %d" % (out_pin[0] + (end[0] - out_pin[0]) * k // 4, out_pin[1] + (end[1] - out_pin[1]) * k // 4))
    s.send("idle")
    s.send("snapshot " + during)
    width, _, a = png_oracle.read(before)
    _, _, b = png_oracle.read(during)
    area = [(x, y) for x in range(end[0] + 3 * ZOOM, end[0] + 9 * ZOOM) for y in range(end[1] - ZOOM // 2, end[1] + ZOOM // 2)]
    changed = sum(1 for x, y in area if a[y * width + x][:3] != b[y * width + x][:3])
    check(changed > len(area) // 2, "%s: the drop preview shows beyond the line (%d of %d pixels)" % (tag, changed, len(area)))


def scenario(env, tag, fixture, work):
    children, links = geometry(TWSCHEM, fixture)
    latency, presets = children[17], children[6]
    check(latency["label"] == "Latency" and presets["label"] == "Presets", "%s: fixture" % tag)
    empty = (700, 560)
    check(not any(inside(c["rect"], empty) for c in children.values()), "%s: the empty point is empty" % tag)
    # The link from MIDI In's output to MIDI Out's input runs along a row with nothing else on it.
    source, target = children[2]["pins"][0], children[5]["pins"][0]
    check((2, 0, 5, 0) in links, "%s: fixture link" % tag)
    on_link = ((centre(source)[0] + centre(target)[0]) // 2, centre(source)[1])
    check(not any(inside(c["rect"], on_link) for c in children.values()), "%s: the link point is clear" % tag)

    s = Session(TWEDIT, [fixture, "-"], env)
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
    out_pin = s.out_pin = centre(presets["pins"][11 + 1])
    s.send("mouse move %d %d" % out_pin)
    s.send("mouse down %d %d" % out_pin)
    check(s.at(*empty)[0] == ARROW_LINK_END, "%s: a link drag" % tag)
    s.send("key down Control_L")
    check(s.at(empty[0] + 1, empty[1])[0] == ARROW_SQUARE, "%s: a Ctrl link drag" % tag)
    preview_shown(s, tag, work, (empty[0] + 1, empty[1]))
    s.send("key up Control_L")
    check(s.at(*empty)[0] == ARROW_LINK_END, "%s: Ctrl let go" % tag)
    s.send("mouse up %d %d" % empty)
    check(s.at(empty[0] + 1, empty[1])[0] == ARROW, "%s: after the drag" % tag)
    # Released with Ctrl held on empty space: the link ends on a new component of the output's
    # data type (Int: type 29), placed and linked as one step.
    before = len(children)
    s.send("mouse move %d %d" % out_pin)
    s.send("mouse down %d %d" % out_pin)
    s.send("mouse move %d %d" % empty)
    s.send("key down Control_L")
    s.send("mouse up %d %d" % empty)
    s.send("key up Control_L")
    saved = os.path.join(os.path.dirname(fixture), "%s-ctrl-drop.rec" % tag)
    s.send("save %s" % saved)
    after, after_links = geometry(TWSCHEM, saved)
    made = [k for k in after if k >= before]
    check(len(after) == before + 1 and made and after[made[0]]["type"] == 29,
          "%s: a Ctrl release makes an Int component: %r" % (tag, [after[k] for k in made]))
    check(made and any(l[0] == 6 and l[2] == made[0] for l in after_links),
          "%s: the new component is linked: %r" % (tag, after_links))
    check(s.close()[0] == 0, "%s: exit status" % tag)


def main():
    work = twedit_kit.work_folder("twedit-feedback-")
    env = environment(work)
    fixture = demo_fixture(work, TWSCHEM, TWMKPLUGIN)
    scenario(env, "headless", fixture, work)
    with xvfb(env) as display:
        if display:
            scenario(env, "x", fixture, work)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
