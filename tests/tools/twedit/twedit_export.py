"""twedit --schematic's plug-in export, headless: the `export` line answers the dialog and the
64-bit plug-in is written; a line whose answers leave the export button off writes nothing.
Arguments: twedit twschem."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from twedit_kit import Session, check, environment, finish  # noqa: E402


def fixture(work, twschem):
    """A bare module record holding one module at 10,10 with a Mono input and output (the shape the
    plug-in export is offered for); its rectangle in grid units."""
    script, path = os.path.join(work, "make.txt"), os.path.join(work, "module.rec")
    with open(script, "w") as f:
        f.write("add 1 10 10\nshow 0\nadd 75 2 2\nadd 76 10 2\nshow\n")
    subprocess.run([twschem, "edit", "--empty", path, script], check=True)
    dump = subprocess.run([twschem, "dump", path, "--geometry"], capture_output=True, text=True, check=True).stdout
    m = re.search(r"\[0\] 1 \S+ \"[^\"]*\" at .*? rect (\S+)", dump)
    return path, tuple(int(v) for v in m.group(1).split(","))


def headless(twedit, env, path, work):
    s = Session(twedit, [path, "-"], env)
    folder = os.path.join(work, "headless")
    answer = s.send("export %s 8909=Lined 8918=LnEd" % folder)
    target = os.path.join(folder, "Lined (64).so")
    check(answer == "exported " + target, "headless export answered %r" % answer)
    check(os.path.isfile(target) and os.path.getsize(target) > 100000, "headless export wrote no plug-in")
    answer = s.send("export %s 8909=" % folder)
    check(answer.startswith("not exported: "), "an export without a name answered %r" % answer)
    code, err = s.close()
    check(code == 0, "headless session ended %d: %s" % (code, err))


def main():
    twedit, twschem = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="twedit_export_")
    env = environment(work)
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"])
    path, _ = fixture(work, twschem)
    headless(twedit, env, path, work)
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
