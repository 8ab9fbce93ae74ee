#!/usr/bin/env python3
"""End to end: the wave-table demo exported with twmkplugin, rendered by twhost, measured here.

  wavetable_demo_oracle.py TWMKPLUGIN TWHOST WORKDIR

The demo's cycle holds harmonics 1..8 at amplitude 1/k. Out L plays it at 441 Hz, where every
harmonic fits below half the sample rate; Out R at 6615 Hz, where only three do: a fourth
harmonic (26460 Hz) would fold back to 17640 Hz. Amplitudes are read with a plain DFT at the
chosen frequencies over one second.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import dft_amplitude, read_wav  # noqa: E402

RATE = 44100


def amplitude(signal, freq):
    return 2 * dft_amplitude(signal, freq, RATE)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    plugin = os.path.join(work, 'Wavetable.so')
    out = os.path.join(work, 'wavetable.wav')
    for path in (plugin, out):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run([mkplugin, plugin, '--demo', 'wavetable', '--name', 'Wavetable'], check=True)
    script = os.path.join(work, 'render.twh')
    with open(script, 'w') as f:
        f.write('open %s\nresume\nprocess %d --out %s\nclose\n' % (plugin, RATE, out))
    subprocess.run([host, script], check=True)
    left, right = read_wav(out)[:2]
    failures = 0

    def check(ok, what):
        nonlocal failures
        print(('ok   ' if ok else 'FAIL ') + what)
        failures += 0 if ok else 1

    base = amplitude(left, 441)
    check(base > 0.5, 'Out L fundamental at 441 Hz: %.4f' % base)
    for k in (2, 3):
        ratio = amplitude(left, 441 * k) / base
        check(abs(ratio - 1 / k) <= 0.1 / k, 'Out L harmonic %d at %.4f of the fundamental' % (k, ratio))
    top = amplitude(right, 6615)
    folded = amplitude(right, 17640)
    check(top > 0.5, 'Out R fundamental at 6615 Hz: %.4f' % top)
    check(folded < 0.01 * top, 'Out R at 17640 Hz: %.5f of the fundamental' % (folded / top))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
