#!/usr/bin/env python3
"""End to end: the host's play position as a stream, through twhost's transport.

  hosttime_demo_oracle.py TWMKPLUGIN TWHOST WORKDIR

The host-time demo puts the play position in quarter notes on Out L and the bar start on Out R.
At 120 quarter notes per minute and 48000 Hz a playing host moves the position by 1/24000 per
frame, inside blocks as across them; a stopped host leaves it where the block started.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import read_wav  # noqa: E402

RATE = 48000
BLOCK = 480
STEP = 1 / 24000


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    plugin = os.path.join(work, 'HostTime.so')
    playing, stopped = os.path.join(work, 'playing.wav'), os.path.join(work, 'stopped.wav')
    for path in (plugin, playing, stopped):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run([mkplugin, plugin, '--demo', 'hosttime', '--name', 'HostTime'], check=True)
    script = os.path.join(work, 'render.twh')
    with open(script, 'w') as f:
        f.write('open %s\nsamplerate %d\nblocksize %d\nhost tempo 120\nhost playing 1\nresume\n'
                'process %d --out %s\nhost playing 0\nprocess %d --out %s\nclose\n'
                % (plugin, RATE, BLOCK, 10 * BLOCK, playing, 4 * BLOCK, stopped))
    subprocess.run([host, script], check=True)
    failures = 0

    def check(ok, what):
        nonlocal failures
        print(('ok   ' if ok else 'FAIL ') + what)
        failures += 0 if ok else 1

    position, bar = read_wav(playing)[:2]
    steps = [b - a for a, b in zip(position, position[1:])]
    worst = max(abs(s - STEP) for s in steps)
    check(worst < 1e-6, 'playing: every frame moves by 1/24000 (worst difference %.3g)' % worst)
    check(abs(position[0]) < 1e-6, 'playing: the position starts at %.6f' % position[0])
    check(all(v == 0.0 for v in bar), 'playing: the first bar starts at 0')
    still = read_wav(stopped)[0]
    blocks = [still[k:k + BLOCK] for k in range(0, len(still), BLOCK)]
    check(all(len(set(b)) == 1 for b in blocks), 'stopped: the position holds inside every block')
    expected = len(position) * STEP
    check(abs(still[0] - expected) < 1e-5, 'stopped: the first block holds %.6f (host at %.6f)' % (still[0], expected))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
