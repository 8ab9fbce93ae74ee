#!/usr/bin/env python3
"""Every tool answers --help with its usage and status 0, a usage error with status 2 and what it
lacks, and docs/tools.md has a section for every tool the build makes.

Two results that once passed for success: twdsp runs scripts/demo.dsp at its rate (its tone is
heard), and twhost refuses to write a WAV file of no channels.

usage: tools_help.py TOOLS_MD DEMO_DSP TOOL_PATH...
"""
import os
import re
import subprocess
import sys
import tempfile


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL, **kw)


def main():
    doc_path, demo_dsp, tools = sys.argv[1], sys.argv[2], sys.argv[3:]
    by_name = {os.path.basename(t): t for t in tools}
    failures = []
    with open(doc_path, encoding="utf-8") as f:
        headings = set(re.findall(r"^## (\w+)\s*$", f.read(), re.M))
    for name, path in sorted(by_name.items()):
        if name not in headings:
            failures.append(f"docs/tools.md has no section '## {name}'")
        r = run([path, "--help"])
        if r.returncode != 0 or not r.stdout.lstrip().startswith("usage:"):
            failures.append(f"{name} --help: status {r.returncode}, output {r.stdout[:80]!r} {r.stderr[:80]!r}")

    # Usage errors: status 2 and a message that names what is missing.
    work = tempfile.mkdtemp(prefix="tools-help-")
    code = os.path.join(work, "a.dsp")
    with open(code, "w") as f:
        f.write("streamout y;\ny = 1;\n")
    cases = [
        ("twio", [], "usage: twio"),
        ("twdsp", ["run", code], "--frames"),
        ("twdsp", ["run", code, "--frames", "4", "--rate", "0"], "--rate"),
        ("twmkplugin", [os.path.join(work, "s.so"), "--demo", "sample"], "--sample"),
        ("twmkplugin", [os.path.join(work, "u.so"), "--demo", "userlib"], "--lib"),
        ("twasm", [], "usage: twasm"),
        ("twtheme", ["get", "ui"], "usage: twtheme"),
    ]
    for name, args, expected in cases:
        if name not in by_name:
            failures.append(f"{name} was not given to the test")
            continue
        r = run([by_name[name]] + args, cwd=work)
        if r.returncode != 2 or expected not in r.stderr:
            failures.append(f"{name} {' '.join(args)}: status {r.returncode}, stderr {r.stderr[:200]!r}")

    r = run([by_name["twdsp"], "run", demo_dsp, "--frames", "4800"])
    peak = re.search(r"peak=([0-9.e+-]+)", r.stdout)
    if r.returncode != 0 or not peak or float(peak.group(1)) <= 0.1:
        failures.append(f"twdsp run {demo_dsp}: status {r.returncode}, {r.stdout.strip()!r} {r.stderr[:200]!r}")

    silent = os.path.join(work, "silent.dsp")
    with open(silent, "w") as f:
        f.write("streamin in;\nfloat x;\nx = in;\n")
    plugin = os.path.join(work, "Silent.so")
    r = run([by_name["twmkplugin"], plugin, "--dsp", silent])
    if r.returncode != 0:
        failures.append(f"twmkplugin --dsp {silent}: status {r.returncode}, {r.stderr[:200]!r}")
    else:
        wav = os.path.join(work, "out.wav")
        script = os.path.join(work, "silent.twh")
        with open(script, "w") as f:
            f.write(f'open "{plugin}"\nsamplerate 44100\nblocksize 64\nresume\nprocess 64 --out {wav}\nclose\n')
        r = run([by_name["twhost"], script])
        if r.returncode != 1 or "no outputs" not in r.stderr or os.path.exists(wav):
            failures.append(f"twhost process --out without outputs: status {r.returncode}, {r.stderr[:200]!r}")
    for line in failures:
        print("FAIL:", line)
    print(f"{len(by_name)} tools checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
