"""What the twedit test scripts share: the failures list and check(), a private X server, twedit
--schematic fed its script line by line, `twschem dump --geometry` run once for each file content and
read, and the pieces of main()
(the temporary folder, the environment, the demo plug-in resaved, the X part and the verdict).
"""
import atexit
import contextlib
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from x_server import start_xvfb  # noqa: E402

failures = []
ZOOM = 8  # pixels per grid unit at the stored zoom


def check(condition, what):
    """Notes what failed when condition is false."""
    if not condition:
        failures.append(what)


_DUMPS = {}


def dump_geometry(twschem, path):
    """What `twschem dump PATH --geometry` prints. A file with the bytes of one dumped before (a copy
    of a fixture, a save that changed nothing) is answered from that dump: the tool reads nothing but
    the file."""
    digest = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    key = (twschem, digest.hexdigest())
    if key not in _DUMPS:
        _DUMPS[key] = subprocess.run([twschem, "dump", path, "--geometry"], capture_output=True, text=True,
                                     check=True).stdout
    return _DUMPS[key]


def schematic_lines(twschem, path):
    """The schematic's component, link, connector and property lines of the geometry dump."""
    out = dump_geometry(twschem, path)
    return out[out.index("\nschematic:\n"):].splitlines()


def geometry(twschem, path):
    """Each child's type, label, place, rectangle, pin rectangles and label rectangle (grid units) by
    child position, and the links as (from child, pin, to child, pin)."""
    out = dump_geometry(twschem, path)
    children, links = {}, set()
    for line in out.splitlines():
        m = re.match(r"\s+\[(\d+)\] (\d+) \S+ \"([^\"]*)\" at (-?\d+),(-?\d+) .* rect (\S+) pins ?(.*?)(?: label (\S+))?$", line)
        if m:
            rects = [tuple(int(v) for v in r.split(",")) for r in m.group(7).split()]
            children[int(m.group(1))] = {"label": m.group(3), "at": (int(m.group(4)), int(m.group(5))),
                                         "rect": tuple(int(v) for v in m.group(6).split(",")), "pins": rects,
                                         "type": int(m.group(2)),
                                         "labelrect": tuple(float(v) for v in (m.group(8) or "0,0,0,0").split(","))}
        m = re.match(r"\s+link (\d+)\.(\d+) -> (\d+)\.(\d+)$", line)
        if m:
            links.add(tuple(int(v) for v in m.groups()))
    return children, links


def centre(rect, dx=0, dy=0):
    """Client pixels of a rectangle's centre at zoom 8 and scroll 0, moved by (dx, dy) units."""
    x, y, w, h = rect
    return (x + dx) * ZOOM + w * ZOOM // 2, (y + dy) * ZOOM + h * ZOOM // 2


class Session:
    """twedit --schematic with its script fed line by line, each answer read as it comes; without the
    toolbox unless toolbox is true, so that client pixels are the schematic window's own."""

    def __init__(self, twedit, args, env, toolbox=False):
        args = args + ([] if toolbox else ["--no-toolbox"])
        self.proc = subprocess.Popen([twedit, "--schematic"] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)

    def send(self, line):
        """Sends a script line; its answer after "COMMAND: " (a failure noted if it is not there)."""
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            # twedit ended before the line: why it ended is the failure to report.
            code = self.proc.wait(timeout=60)
            raise AssertionError("twedit had ended (status %d) before %r: %s"
                                 % (code, line, self.proc.stderr.read()[-2000:])) from None
        answer = self.proc.stdout.readline().rstrip("\n")
        if not answer.startswith(line.split()[0] + ": "):
            failures.append("%r answered %r" % (line, answer))
        return answer.split(": ", 1)[1] if ": " in answer else answer

    def keys(self, *names):
        """Presses the keys in order, lets them go in reverse, then lets the window idle."""
        for n in names:
            self.send("key down " + n)
        for n in reversed(names):
            self.send("key up " + n)
        self.send("idle")

    def state(self):
        """The `schematic` answer's fields by name."""
        return dict(re.findall(r"(\w+)=(\S+)", self.send("schematic")))

    def close(self):
        """Ends the script; the exit status and everything written to stderr."""
        self.proc.stdin.close()
        code = self.proc.wait(timeout=60)
        err = self.proc.stderr.read()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code, err


# Every program these scripts start, with environment() or without, sees the tests' fixed font set
# and a UTF-8 locale, whatever the machine has.
os.environ["FONTCONFIG_FILE"] = os.path.realpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "fonts", "fonts.conf"))
os.environ["LC_ALL"] = "C.UTF-8"


def environment(work, config="config"):
    """The environment without DISPLAY, with XDG_CONFIG_HOME in the folder work/config and the home,
    data and cache folders in work too (a random click that exports or saves a clipping writes
    there, never into the user's own folders)."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(work, config)
    for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")):
        env[name] = os.path.join(work, sub)
        os.makedirs(env[name], exist_ok=True)
    return env


def demo_fixture(work, twschem, twmkplugin):
    """The demo plug-in made in work and resaved by twschem; the resaved file's path."""
    demo, fixture = os.path.join(work, "demo.so"), os.path.join(work, "fixture.so")
    subprocess.run([twmkplugin, demo], check=True, capture_output=True)
    subprocess.run([twschem, "resave", demo, fixture], check=True)
    return fixture


@contextlib.contextmanager
def xvfb(env):
    """A private X server for the with block, its display set in env: yields the display, or None
    (said on stdout) without Xvfb; the server is stopped when the block ends."""
    proc, display = start_xvfb()
    if not proc:
        print("Xvfb is not available: the X checks are skipped")
        yield None
        return
    try:
        env["DISPLAY"] = display
        yield display
    finally:
        proc.terminate()
        proc.wait()


@contextlib.contextmanager
def openbox(env, xwait):
    """openbox on env's display for the with block, once it says that it runs (twedit_xwait --wm):
    yields True, or False (said on stdout) without openbox."""
    if not shutil.which("openbox"):
        print("openbox is not available: the window-manager checks are skipped")
        yield False
        return
    proc = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ready = subprocess.run([xwait, env["DISPLAY"], "--wm"], capture_output=True, text=True, timeout=60)
        if ready.returncode != 0:
            failures.append("openbox did not start: %r" % ready.stderr)
        yield ready.returncode == 0
    finally:
        proc.terminate()
        proc.wait()


def work_folder(prefix):
    """A temporary folder for one test program, removed when the program exits however it ends (an
    exception or a failed check leaves no plug-in copies behind on a shared disk)."""
    work = os.path.realpath(tempfile.mkdtemp(prefix=prefix))
    atexit.register(shutil.rmtree, work, True)
    return work


def finish(work):
    """Removes the folder work; prints the failures or "ok" and returns the exit status."""
    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    print("ok")
    return 0
