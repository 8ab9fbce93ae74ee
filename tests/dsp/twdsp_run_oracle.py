#!/usr/bin/env python3
"""Runs DSP programs through `twdsp run --raw` and compares every frame with a plain python model.

  twdsp_run_oracle.py TWDSP

The models round every float operation to single precision with struct packing, wrap int
arithmetic to 32 bits and read the sine table as sin(2 pi i / 65536) rounded to float. They are
written from the language's rules, not from the translator. Every frame must match exactly; only
sums of table values may differ by a few float ulps of the table entries.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

FRAMES = 3000


def f32(x):
    """x rounded to single precision."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def wrap32(n):
    n &= 0xFFFFFFFF
    return n - (1 << 32) if n & 0x80000000 else n


SINE = [f32(math.sin(2.0 * math.pi * i / 65536.0)) for i in range(65536)]


def sin1(phase):
    """The table entry for a float phase: phase x 65536 in float, truncated, masked."""
    return SINE[int(f32(phase * 65536.0)) & 0xFFFF]


def run(twdsp, directory, name, code, frames):
    """Runs the program; returns (header fields, list of frames, each a tuple of output values)."""
    source = os.path.join(directory, name + '.dsp')
    raw = os.path.join(directory, name + '.f32')
    with open(source, 'w') as f:
        f.write(code)
    result = subprocess.run([twdsp, 'run', source, '--frames', str(frames), '--raw', raw],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError('%s: twdsp exited %d: %s' % (name, result.returncode, result.stderr))
    match = re.fullmatch(r'frames=(\d+) outputs=(\d+) peak=(\S+) wall_ns_per_frame=(\S+)\n', result.stdout)
    if not match:
        raise AssertionError('%s: unexpected output line %r' % (name, result.stdout))
    outputs = int(match.group(2))
    with open(raw, 'rb') as f:
        data = f.read()
    values = struct.unpack('<%df' % (len(data) // 4), data)
    if len(values) != frames * outputs:
        raise AssertionError('%s: %d values for %d frames of %d outputs' % (name, len(values), frames, outputs))
    rows = [values[i * outputs:(i + 1) * outputs] for i in range(frames)]
    peak = max((abs(v) for row in rows for v in row), default=0.0)
    if abs(float(match.group(3)) - peak) > 1e-6 * max(peak, 1.0):
        raise AssertionError('%s: peak %s, largest |value| %r' % (name, match.group(3), peak))
    return int(match.group(1)), outputs, rows


def compare(name, rows, model, tolerance=0.0):
    failures = []
    for frame, (got, want) in enumerate(zip(rows, model)):
        for column, (g, w) in enumerate(zip(got, want)):
            if not (g == w or abs(g - w) <= tolerance):
                failures.append('%s frame %d output %d: got %r, want %r' % (name, frame, column, g, w))
    if failures:
        raise AssertionError('\n'.join(failures[:10]) + ('\n... %d in all' % len(failures)))


# ----- the programs and their models -----------------------------------------------------------

NOISE_CHAIN = '''streamout noise, low, lowest;
int seed = 22222;
float a, b, c, d;
seed = seed * 1664525 + 1013904223;
noise = float(seed) * 4.656612873e-10;
a = a + 0.125 * (noise - a);
b = b + 0.125 * (a - b);
c = c + 0.03 * (b - c);
d = d + 0.03 * (c - d);
low = b;
lowest = d;
'''


def noise_chain_model(frames):
    # Literals are held at single precision: 1013904223 becomes 1013904192.
    multiplier, increment = int(f32(1664525)), int(f32(1013904223))
    seed = 22222
    a = b = c = d = 0.0
    k1, k2, scale = f32(0.125), f32(0.03), f32(4.656612873e-10)
    rows = []
    for _ in range(frames):
        seed = wrap32(seed * multiplier + increment)
        noise = f32(f32(float(seed)) * scale)
        a = f32(a + f32(k1 * f32(noise - a)))
        b = f32(b + f32(k1 * f32(a - b)))
        c = f32(c + f32(k2 * f32(b - c)))
        d = f32(d + f32(k2 * f32(c - d)))
        rows.append((noise, b, d))
    return rows


# Four oscillators in the four lanes, each wrapped by compare and subtract; the output sums the
# lanes, read one at a time by a single-channel selection.
OSCILLATORS = '''streamout sum, phase2;
float phase, step, s;
stage(0) { step{0} = 0.01; step{1} = 0.0123457; step{2} = 0.1; step{3} = 0.3333333; }
phase = phase + step;
phase = phase >= 1 ? phase - 1 : phase;
s = sin1(phase);
sum = s(0) + s(1) + s(2) + s(3);
phase2 = phase(2);
'''


def oscillators_model(frames):
    steps = [f32(0.01), f32(0.0123457), f32(0.1), f32(0.3333333)]
    phases = [0.0] * 4
    rows = []
    for _ in range(frames):
        values = []
        for lane in range(4):
            p = f32(phases[lane] + steps[lane])
            if p >= 1:
                p = f32(p - 1)
            phases[lane] = p
            values.append(sin1(p))
        total = f32(f32(f32(values[0] + values[1]) + values[2]) + values[3])
        rows.append((total, phases[2]))
    return rows


COUNTERS = '''streamout h4, h16in2, loops, nested, counted;
float a, b, c, d, e;
int n;
hop(4) { a = a + 1; }
hop(2) { hop(16) { b = b + 1; } }
loop(3) { c = c + 1; }
hop(8) { loop(0x10) { loop(2) { d = d + 1; } } }
n = n + 1;
loop(n % 7) { e = e + 1; }
h4 = a; h16in2 = b; loops = c; nested = d; counted = e;
'''


def counters_model(frames):
    a = b = c = d = e = 0.0
    n = 0
    rows = []
    for frame in range(frames):
        if frame % 4 == 0:
            a += 1
        if frame % 2 == 0 and frame % 16 == 0:
            b += 1
        c += 3
        if frame % 8 == 0:
            d += 32
        n += 1
        e += max(n % 7, 1)  # a loop runs at least once
        rows.append((a, b, c, d, e))
    return rows


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    twdsp = argv[1]
    # Table entries may differ from python's by an ulp: a sum of four at most by four of them.
    table_tolerance = 4 * 2.0 ** -24
    checks = [
        ('noise_chain', NOISE_CHAIN, noise_chain_model, 0.0),
        ('oscillators', OSCILLATORS, oscillators_model, table_tolerance),
        ('counters', COUNTERS, counters_model, 0.0),
    ]
    failed = 0
    with tempfile.TemporaryDirectory(prefix='twdsp-oracle-') as directory:
        for name, code, model, tolerance in checks:
            try:
                frames, outputs, rows = run(twdsp, directory, name, code, FRAMES)
                want = model(FRAMES)
                if frames != FRAMES or outputs != len(want[0]):
                    raise AssertionError('%s: frames=%d outputs=%d' % (name, frames, outputs))
                compare(name, rows, want, tolerance)
                print('%s: %d frames agree' % (name, FRAMES))
            except AssertionError as error:
                print('FAIL %s' % error)
                failed += 1
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
