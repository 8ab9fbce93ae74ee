#!/usr/bin/env python3
"""End to end: a 24-bit stereo WAV written here goes into the sample demo at export; twhost plays
the plug-in, and every output sample must equal the file's sample exactly (v / 2^23 as a float).

  sample_demo_oracle.py TWMKPLUGIN TWHOST WORKDIR
"""
import os
import random
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import read_wav  # noqa: E402

RATE = 44100
FRAMES = 11025


def as_float32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, 'source.wav')
    plugin = os.path.join(work, 'Sample.so')
    out = os.path.join(work, 'sample.wav')
    for path in (plugin, out):
        if os.path.exists(path):
            os.remove(path)
    rng = random.Random(7)
    # Both extremes, zero and a ramp first, then noise over the whole 24-bit range.
    lead = [-8388608, 8388607, 0, -1, 1]
    left = lead + [rng.randint(-8388608, 8388607) for _ in range(FRAMES - len(lead))]
    right = [-v - 1 for v in lead] + [rng.randint(-8388608, 8388607) for _ in range(FRAMES - len(lead))]
    with wave.open(source, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<i', l)[:3] + struct.pack('<i', r)[:3] for l, r in zip(left, right)))
    subprocess.run([mkplugin, plugin, '--demo', 'sample', '--sample', source, '--name', 'Sample'], check=True)
    # The samples travel in the plug-in: the source is gone before it plays.
    os.remove(source)
    script = os.path.join(work, 'render.twh')
    with open(script, 'w') as f:
        f.write('open %s\nresume\nprocess %d --out %s\nclose\n' % (plugin, FRAMES, out))
    subprocess.run([host, script], check=True)
    got = read_wav(out)[:2]
    failures = 0
    for name, want, have in (('Out L', left, got[0]), ('Out R', right, got[1])):
        expected = [as_float32(v / 8388608.0) for v in want]
        wrong = [k for k in range(FRAMES) if k >= len(have) or have[k] != expected[k]]
        ok = not wrong and len(have) == FRAMES
        print(('ok   ' if ok else 'FAIL ') + '%s: %d frames, %d differ%s' % (
            name, len(have), len(wrong), '' if not wrong else ' (first at %d: %r, want %r)' % (
                wrong[0], have[wrong[0]] if wrong[0] < len(have) else None, expected[wrong[0]])))
        failures += 0 if ok else 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
