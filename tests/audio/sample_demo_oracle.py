#!/usr/bin/env python3
"""End to end: a 24-bit WAV written here goes into the sample demo at export; twhost plays the
plug-in past the file's end, and every output sample must equal the file's sample exactly
(v / 2^23 as a float) while the file lasts, and 0 after it.

Cases: a stereo file (left on Out L, right on Out R), a mono file (on both), and a file of four
channels, each with a content of its own (channels 0 and 1 on Out L and Out R, at the file's rate).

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
TAIL = 3001  # frames rendered after the file's end, across block boundaries


def as_float32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def channel(rng, lead):
    # Both extremes, zero and a ramp first, then noise over the whole 24-bit range.
    return lead + [rng.randint(-8388608, 8388607) for _ in range(FRAMES - len(lead))]


def render(mkplugin, host, work, name, channels):
    source = os.path.join(work, name + '.wav')
    plugin = os.path.join(work, name + '.so')
    out = os.path.join(work, name + '-out.wav')
    for path in (plugin, out):
        if os.path.exists(path):
            os.remove(path)
    with wave.open(source, 'wb') as w:
        w.setnchannels(len(channels))
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(b''.join(b''.join(struct.pack('<i', c[k])[:3] for c in channels) for k in range(FRAMES)))
    subprocess.run([mkplugin, plugin, '--demo', 'sample', '--sample', source, '--name', name], check=True)
    # The samples travel in the plug-in: the source is gone before it plays.
    os.remove(source)
    script = os.path.join(work, name + '.twh')
    with open(script, 'w') as f:
        f.write('open %s\nresume\nprocess %d --out %s\nclose\n' % (plugin, FRAMES + TAIL, out))
    subprocess.run([host, script], check=True, stdout=subprocess.DEVNULL)
    return read_wav(out)[:2]


def compare(name, want, have):
    expected = [as_float32(v / 8388608.0) for v in want] + [0.0] * TAIL
    wrong = [k for k in range(len(expected)) if k >= len(have) or have[k] != expected[k]]
    ok = not wrong and len(have) == len(expected)
    print(('ok   ' if ok else 'FAIL ') + '%s: %d frames, %d differ%s' % (
        name, len(have), len(wrong), '' if not wrong else ' (first at %d: %r, want %r)' % (
            wrong[0], have[wrong[0]] if wrong[0] < len(have) else None, expected[wrong[0]])))
    return ok


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    rng = random.Random(7)
    lead = [-8388608, 8388607, 0, -1, 1]
    left = channel(rng, lead)
    right = channel(rng, [-v - 1 for v in lead])
    quad = [channel(rng, [1000 * (c + 1) + k for k in range(5)]) for c in range(4)]
    cases = [
        ('Stereo', [left, right], (left, right)),
        ('Mono', [left], (left, left)),
        ('Quad', quad, (quad[0], quad[1])),
    ]
    failures = 0
    for name, channels, (want_l, want_r) in cases:
        got = render(mkplugin, host, work, name, channels)
        for side, want, have in (('Out L', want_l, got[0]), ('Out R', want_r, got[1])):
            failures += 0 if compare('%s %s' % (name, side), want, have) else 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
