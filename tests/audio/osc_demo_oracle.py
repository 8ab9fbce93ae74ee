#!/usr/bin/env python3
"""End to end: the oscillator demo exported with twmkplugin, rendered by twhost, measured here.

  osc_demo_oracle.py TWMKPLUGIN TWHOST WORKDIR

Out L is a sine at pitch 69 times 0.5: 440 Hz by its zero crossings, RMS 0.5/sqrt(2), no second
harmonic to speak of. Out R is a band-limited sawtooth at 440 Hz through a resonant low-pass at
1102.5 Hz: its tenth harmonic (an unfiltered sawtooth has it at a tenth of the fundamental) must
be damped below 3% of the fundamental. Amplitudes are read with a plain DFT over one second.
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import dft_amplitude, read_wav, zero_crossing_frequency  # noqa: E402

RATE = 44100


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    plugin = os.path.join(work, 'Osc.so')
    out = os.path.join(work, 'osc.wav')
    for path in (plugin, out):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run([mkplugin, plugin, '--demo', 'osc', '--name', 'Osc'], check=True)
    script = os.path.join(work, 'render.twh')
    with open(script, 'w') as f:
        f.write('open %s\nsamplerate %d\nresume\nprocess %d --out %s\nclose\n' % (plugin, RATE, RATE, out))
    subprocess.run([host, script], check=True)
    left, right = read_wav(out)[:2]
    failures = 0

    def check(ok, what):
        nonlocal failures
        print(('ok   ' if ok else 'FAIL ') + what)
        failures += 0 if ok else 1

    check(len(left) == RATE, 'one second rendered: %d frames' % len(left))
    freq = zero_crossing_frequency(left, RATE)
    check(abs(freq - 440) <= 440 * 0.005, 'Out L at %.3f Hz by its zero crossings' % freq)
    rms = math.sqrt(sum(v * v for v in left) / len(left))
    check(abs(rms - 0.354) <= 0.01, 'Out L RMS %.4f' % rms)
    base = dft_amplitude(left, 440, RATE)
    second = dft_amplitude(left, 880, RATE)
    check(second < 0.01 * base, 'Out L second harmonic at %.5f of the fundamental' % (second / base))
    top = dft_amplitude(right, 440, RATE)
    tenth = dft_amplitude(right, 4400, RATE)
    check(top > 0.05, 'Out R fundamental at 440 Hz: %.4f' % (2 * top))
    check(tenth < 0.03 * top, 'Out R tenth harmonic at %.5f of the fundamental' % (tenth / top))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
