"""twedit --schematic's plug-in export. Headless: the `export` line answers the dialog and the
64-bit plug-in is written; a line whose answers leave the export button off writes nothing. Under
a private X server, as a user does it: the module selected by a click, the action bar's Create
VST/VSTi button found by its hint and clicked, the dialog filled by keys in its Tab order with the
export line's answers and its Export button pressed by the space bar, then the message that
confirms the plug-in written taken away by Enter; the plug-in must be the headless line's of the
selected module byte for byte. A second export into the same folder meets the overwrite question,
answered by keys too; the script ends while a third dialog is up. The test's own X client (twedit_xwait) waits for each dialog's window and
reads which window holds the keyboard.
Arguments: twedit twschem template-library twedit_xwait."""
import filecmp
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, Session, check, environment, finish, xvfb  # noqa: E402


def fixture(work, twschem):
    """A bare module record holding one module at 10,10 with a Mono input and output (the shape the
    plug-in export is offered for); its rectangle in grid units."""
    script, path = os.path.join(work, "make.txt"), os.path.join(work, "module.rec")
    with open(script, "w") as f:
        f.write("add 1 10 10\nshow 0\nadd 75 2 2\nadd 76 10 2\nshow\n")
    subprocess.run([twschem, "edit", "--empty", path, script], check=True)
    dump = twedit_kit.dump_geometry(twschem, path)
    m = re.search(r"\[0\] 1 \S+ \"[^\"]*\" at .*? rect (\S+)", dump)
    return path, tuple(int(v) for v in m.group(1).split(","))


def select(s, rect):
    """Selects the module by a click on its body."""
    x, y, w, h = rect
    body = ((x + w // 2) * ZOOM, (y + h // 2) * ZOOM)
    s.send("mouse move %d %d" % body)
    s.send("mouse down %d %d" % body)
    s.send("mouse up %d %d" % body)
    check(s.state().get("selected") == "0", "the click did not select the module")


def headless(twedit, env, path, rect, work):
    """The `export` line on the shown module, then on the selected one: the latter's plug-in."""
    s = Session(twedit, [path, "-"], env)
    folder = os.path.join(work, "headless")
    answer = s.send("export %s 8909=Lined 8918=LnEd" % folder)
    target = os.path.join(folder, "Lined (64).so")
    check(answer == "exported " + target, "headless export answered %r" % answer)
    check(os.path.isfile(target) and os.path.getsize(target) > 100000, "headless export wrote no plug-in")
    answer = s.send("export %s 8909=" % folder)
    check(answer.startswith("not exported: "), "an export without a name answered %r" % answer)
    select(s, rect)
    folder = os.path.join(work, "selected")
    answer = s.send("export %s 8909=Lined 8918=LnEd" % folder)
    target = os.path.join(folder, "Lined (64).so")
    check(answer == "exported " + target, "the selected module's export answered %r" % answer)
    code, err = s.close()
    check(code == 0, "headless session ended %d: %s" % (code, err))
    return target


def installed(twedit, library, work):
    """twedit as the application is installed: the template library beside the program, where the
    export looks for it. The program's path."""
    folder = os.path.join(work, "app")
    os.makedirs(folder)
    program = os.path.join(folder, "twedit")
    try:
        os.link(twedit, program)  # the program's own path, not the link's target, names its folder
    except OSError:
        shutil.copy2(twedit, program)
    os.symlink(os.path.abspath(library), os.path.join(folder, os.path.basename(library)))
    return program


class Keyboard:
    """A twedit session under X and the test's own client looking at the screen."""

    def __init__(self, session, xwait, display):
        self.s, self.xwait, self.display = session, xwait, display

    def press(self, *keys):
        for key in keys:
            self.s.keys(key)

    def shown(self, title):
        """Waits for the window; whether it holds the keyboard focus (a failure noted if it never
        shows)."""
        r = subprocess.run([self.xwait, self.display, title], capture_output=True, text=True)
        m = re.match(r"shown (\S+) focus (\S+)$", r.stdout.strip())
        check(r.returncode == 0 and m, "no %r window came: %r" % (title, r.stdout + r.stderr))
        return bool(m) and m.group(1) == m.group(2)

    def gone(self, title):
        """Waits until the window is no longer shown, then until twedit is idle."""
        r = subprocess.run([self.xwait, self.display, title, "gone"], capture_output=True, text=True)
        check(r.returncode == 0, "the %r window stayed" % title)
        self.s.send("idle")


def action_button(s, rect, caption):
    """The client point of the selection's action-bar button with this hint caption (the buttons
    sit two units apart, from half a unit right of the selection frame, one unit outside the
    module); None when no button has it."""
    x, y, w, h = rect
    for index in range(14):
        point = (x * ZOOM + ZOOM // 2 + ZOOM + index * 2 * ZOOM, (y + h) * ZOOM + 1 + ZOOM)
        s.send("mouse move %d %d" % point)
        s.send("idle")
        if s.send("hint").startswith('"%s" ' % caption):
            return point
    return None


def click_fresh(s, point):
    """Moves in from empty space and clicks at once, before the button's tip can come up over it;
    more than the double-click time after the last click, so that it is a click of its own."""
    s.send("mouse move 600 500")
    s.send("wait 600")
    s.send("mouse move %d %d" % point)
    s.send("mouse down %d %d" % point)
    s.send("mouse up %d %d" % point)


def keyed(program, xwait, env, path, rect, work, expected, name="keyed", again=True):
    """The export as a user gives it under X, the plug-in compared with expected; with again, the
    overwrite question of a second export and the script ending with the dialog up."""
    folder = os.path.join(work, name)
    target = os.path.join(folder, "Lined (64).so")
    with xvfb(env) as display:
        if not display:
            return
        s = Session(program, [path, "-"], env)
        user = Keyboard(s, xwait, display)
        select(s, rect)
        button = action_button(s, rect, "Create VST/VSTi")
        check(button, "no Create VST/VSTi button on the action bar")
        if not button:
            s.close()
            return
        click_fresh(s, button)
        check(user.shown("Export Plug-in"), "the export dialog did not get the keyboard")
        # Fresh settings: the VST2 page with the 64-bit record on, the 32-bit one off. Tab walks
        # the tab control, then the page's controls in id order, skipping those switched off.
        user.press("Tab", "Tab")         # Export 32-bit, Export 64-bit: as they start
        user.press("Tab")                # Name (its text selected)
        s.send("type Lined")
        user.press("Tab", "Tab", "Tab")  # type, vendor, version
        user.press("Tab")                # the 64-bit folder (the 32-bit one is off)
        s.send("type " + folder)
        user.press("Tab", "Tab")         # Browse..., then the plug-in id
        s.send("type LnEd")
        user.press("Tab", "Tab", "Tab", "Tab")  # New id, wave tables, libraries, Export
        user.press("space")
        user.gone("Export Plug-in")
        # A message confirms the plug-in written; Enter takes it away.
        check(user.shown("Tarnwick"), "the written plug-in was not confirmed")
        user.press("Return")
        user.gone("Tarnwick")
        check(os.path.isfile(target), "the keyed export wrote no %s: %r" % (target, os.listdir(work)))
        if os.path.isfile(target):
            check(filecmp.cmp(target, expected, shallow=False), "the keyed plug-in differs from the export line's")
        if not again:
            code, err = s.close()
            check(code == 0, "the X session ended %d: %s" % (code, err))
            return

        # Again into the same folder: the dialog keeps the answers; the overwrite question comes
        # with its box "Don't ask again" focused, Tab goes to Replace.
        if os.path.isfile(target):
            os.utime(target, (0, 0))
        click_fresh(s, button)
        check(user.shown("Export Plug-in"), "the second export dialog did not get the keyboard")
        user.press(*["Tab"] * 13)  # the page's 13 stops with the 32-bit record off: Export
        user.press("space")
        check(user.shown("File exists"), "the overwrite question did not get the keyboard")
        user.press("Tab", "space")
        user.gone("File exists")
        check(user.shown("Tarnwick"), "the replaced plug-in was not confirmed")
        user.press("Return")
        user.gone("Tarnwick")
        check(os.path.isfile(target) and os.stat(target).st_mtime > 0, "the plug-in was not replaced")
        if os.path.isfile(target):
            check(filecmp.cmp(target, expected, shallow=False), "the replaced plug-in differs from the export line's")
        # The script ends while the dialog is up: the dialog goes as Cancel and twedit ends cleanly.
        click_fresh(s, button)
        user.shown("Export Plug-in")
        code, err = s.close()
        check(code == 0, "the X session ended %d with the dialog up: %s" % (code, err))
        check(os.listdir(folder) == ["Lined (64).so"], "closing the dialog wrote %r" % os.listdir(folder))


def main():
    twedit, twschem, library, xwait = sys.argv[1:5]
    work = twedit_kit.work_folder("twedit_export_")
    env = environment(work)
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"], exist_ok=True)
    path, rect = fixture(work, twschem)
    expected = headless(twedit, env, path, rect, work)
    # The X run starts from fresh settings of its own.
    xenv = environment(work, "xconfig")
    xenv["HOME"] = os.path.join(work, "xhome")
    os.makedirs(xenv["HOME"], exist_ok=True)
    keyed(installed(twedit, library, work), xwait, xenv, path, rect, work, expected)
    # twedit as the build leaves it: the template is where the build put it, not beside the program.
    benv = environment(work, "bconfig")
    benv["HOME"] = os.path.join(work, "bhome")
    os.makedirs(benv["HOME"], exist_ok=True)
    keyed(twedit, xwait, benv, path, rect, work, expected, "built", again=False)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
