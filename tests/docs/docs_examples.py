#!/usr/bin/env python3
"""Runs every example of docs/dsp.md and docs/asm.md as the pages show it.

DSP examples (```dsp) translate and run through twdsp; each line `// frame N: NAME = VALUE` is
checked against lane 0 of output NAME in frame N. ```dsp-error examples must be refused at the line
that `// error at line N` names. Assembler examples (```asm) assemble through twasm for 64-bit code;
those that say `// GNU as gives the same bytes` are assembled by GNU as too and must give the same
bytes. ```asm-error examples must be refused with the assembler's error line.

usage: docs_examples.py DOCS_DIR TWDSP TWASM
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(dsp|dsp-error|asm|asm-error)\n(.*?)^```", re.M | re.S)
EXPECT = re.compile(r"^// frame (\d+): (\w+) = (\S+)\s*$", re.M)
ERROR_LINE = re.compile(r"^// error at line (\d+)\s*$", re.M)
# The outputs twdsp captures: float and double outputs, in the order they are declared.
CAPTURED = re.compile(r"\b(streamout|polyout|monoout|streamdoubleout|polydoubleout|monodoubleout)\s+([^;]+);")
RATE = 48000


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL, **kw)


def close(got, want):
    # The sine table and the power sequence are exact to a few units of the fourth decimal.
    return abs(got - want) <= max(2e-4, 1e-4 * abs(want))


def check_dsp(twdsp, work, number, code, failures):
    path = os.path.join(work, f"example{number}.dsp")
    with open(path, "w") as f:
        f.write(code)
    where = f"dsp.md example {number}"
    r = run([twdsp, "translate", path])
    if r.returncode != 0:
        failures.append(f"{where} does not translate: {r.stderr.strip()}")
        return
    outputs = [name.strip() for _, names in CAPTURED.findall(code) for name in names.split(",")]
    expectations = [(int(n), name, float(v)) for n, name, v in EXPECT.findall(code)]
    frames = max([16] + [n for n, _, _ in expectations])
    raw = os.path.join(work, f"example{number}.f32")
    r = run([twdsp, "run", path, "--frames", str(frames), "--rate", str(RATE), "--raw", raw])
    if r.returncode != 0:
        failures.append(f"{where} does not run: {r.stderr.strip()}")
        return
    with open(raw, "rb") as f:
        data = f.read()
    if len(data) != frames * len(outputs) * 4:
        failures.append(f"{where}: {len(data)} bytes for {frames} frames of {outputs}")
        return
    values = struct.unpack(f"<{frames * len(outputs)}f", data)
    for n, name, want in expectations:
        if name not in outputs:
            failures.append(f"{where}: no captured output {name} (outputs {outputs})")
            continue
        got = values[(n - 1) * len(outputs) + outputs.index(name)]
        if not close(got, want):
            failures.append(f"{where}: frame {n}: {name} = {got!r}, the page says {want}")


def check_dsp_error(twdsp, work, number, code, failures):
    path = os.path.join(work, f"error{number}.dsp")
    with open(path, "w") as f:
        f.write(code)
    line = ERROR_LINE.search(code)
    r = run([twdsp, "translate", path])
    if r.returncode != 1 or not line or f":{line.group(1)}:" not in r.stderr:
        failures.append(f"dsp.md error example {number}: status {r.returncode}, {r.stderr.strip()!r}")


def stage2_bytes(listing):
    m = re.search(r"^stage 2 \(buffer 1\) size=\d+:(.*)$", listing, re.M)
    return bytes.fromhex(m.group(1)) if m else None


def gnu_bytes(work, number, code):
    lines = [".intel_syntax noprefix"]
    for line in code.splitlines():
        line = line.split("//")[0].strip().rstrip(";")
        if line:
            lines.append(line)
    source = os.path.join(work, f"gnu{number}.s")
    obj = os.path.join(work, f"gnu{number}.o")
    binary = os.path.join(work, f"gnu{number}.bin")
    with open(source, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run(["as", "--64", "-o", obj, source], check=True, capture_output=True)
    subprocess.run(["objcopy", "-O", "binary", "-j", ".text", obj, binary], check=True)
    with open(binary, "rb") as f:
        return f.read()


def check_asm(twasm, work, number, code, failures, error):
    path = os.path.join(work, f"example{number}.asm")
    with open(path, "w") as f:
        f.write(code)
    where = f"asm.md {'error ' if error else ''}example {number}"
    r = run([twasm, "asm", "--arch", "2", path])
    if error:
        if r.returncode != 1 or "ASM Code Error near" not in r.stderr:
            failures.append(f"{where}: status {r.returncode}, {r.stderr.strip()!r}")
        return
    if r.returncode != 0:
        failures.append(f"{where} does not assemble: {r.stderr.strip()}")
        return
    if "GNU as gives the same bytes" in code:
        ours, theirs = stage2_bytes(r.stdout), gnu_bytes(work, number, code)
        if ours != theirs:
            failures.append(f"{where}: ours {ours.hex(' ') if ours else None}, GNU as {theirs.hex(' ')}")


def main():
    docs, twdsp, twasm = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="docs-examples-")
    failures = []
    counts = {}
    for page in ("dsp.md", "asm.md"):
        with open(os.path.join(docs, page), encoding="utf-8") as f:
            text = f.read()
        for number, (kind, code) in enumerate(FENCE.findall(text), 1):
            counts[kind] = counts.get(kind, 0) + 1
            if kind == "dsp":
                check_dsp(twdsp, work, number, code, failures)
            elif kind == "dsp-error":
                check_dsp_error(twdsp, work, number, code, failures)
            else:
                check_asm(twasm, work, number, code, failures, kind == "asm-error")
    if not counts.get("dsp") or not counts.get("asm"):
        failures.append(f"the pages hold no examples: {counts}")
    for line in failures:
        print("FAIL:", line)
    print(f"examples {counts}, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
