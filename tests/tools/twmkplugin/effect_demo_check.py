#!/usr/bin/env python3
"""End to end: the effect demo, alone and with the panel and views demos added, passes its input
through the effect that its three parameters steer, checked from what twhost renders.

  effect_demo_check.py TWMKPLUGIN TWHOST WORKDIR

The input holds a 5 kHz sine on the left and a 200 Hz sine on the right. The expected output is a
python model of the effect in single precision, one rounding per operation: per channel a one-pole
low-pass with the coefficient Cutoff^2, a gain of (2 Gain)^2, and Mix as the filtered share.
- The "Init" program (Gain 0.5, Cutoff 1, Mix 1) gives the input back bit for bit, as does Mix 0.
- Gain 0.75 makes the sound 2.25 times louder; Cutoff 0.1 takes the 5 kHz tone down far more
  than the 200 Hz one; Mix 0.5 lies between the dry and the filtered sound.
- The "Dark" program is quieter and duller than "Bright".
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from export_run import ExportRun, f32  # noqa: E402
from float_wav import read_wav, write_wav  # noqa: E402

RATE = 44100
FRAMES = 8820
# The programs' values as the demo stores them: Gain, Cutoff, Mix.
PROGRAMS = {0: (0.5, 1.0, 1.0), 1: (0.75, 0.9, 0.5), 2: (0.25, 0.1, 0.75)}



def model(channel, gain, cutoff, mix):
    gain, cutoff, mix = f32(gain), f32(cutoff), f32(mix)
    g = f32(2 * gain)
    g = f32(g * g)
    c = f32(cutoff * cutoff)
    keep = f32(1 - c)
    dry = f32(1 - mix)
    y, out = 0.0, []
    for x in channel:
        y = f32(f32(c * x) + f32(keep * y))
        out.append(f32(f32(dry * x) + f32(mix * f32(g * y))))
    return out


def rms(signal):
    tail = signal[2000:]
    return math.sqrt(sum(v * v for v in tail) / len(tail))


class Run(ExportRun):
    def play(self, plugin, source, tag, lines):
        out = os.path.join(self.work, tag + '.wav')
        script = os.path.join(self.work, tag + '.twh')
        with open(script, 'w') as f:
            f.write('\n'.join(['open ' + plugin, 'samplerate %d' % RATE, 'blocksize 512'] + lines +
                              ['resume', 'process %d --in %s --out %s' % (FRAMES, source, out), 'close']) + '\n')
        result = subprocess.run([self.host, script], capture_output=True, text=True)
        self.check(result.returncode == 0, 'twhost plays %s %s' % (tag, result.stderr.strip()))
        return read_wav(out) if result.returncode == 0 else [[0.0] * FRAMES, [0.0] * FRAMES]


def main():
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    run = Run(mkplugin, host, work)
    source = os.path.join(work, 'in.wav')
    left = [f32(0.25 * math.sin(2 * math.pi * 5000 * n / RATE)) for n in range(FRAMES)]
    right = [f32(0.25 * math.sin(2 * math.pi * 200 * n / RATE)) for n in range(FRAMES)]
    write_wav(source, [left, right], RATE)

    for name, demos in (('Effect', ()), ('EffectPanel', ('panel',)), ('EffectViews', ('views',))):
        plugin = run.export(name, *[a for d in demos for a in ('--demo', d)])
        out = run.play(plugin, source, name + '-init', [])
        run.check(out == [left, right], '%s: the Init program passes the input bit for bit' % name)
    plugin = os.path.join(work, 'Effect.so')

    # One parameter changed from Init at a time, and the other two programs.
    cases = [
        ('gain', ['param set 0 0.75'], (0.75, 1.0, 1.0)),
        ('cutoff', ['param set 1 0.1'], (0.5, 0.1, 1.0)),
        ('dry', ['param set 1 0.1', 'param set 2 0'], (0.5, 0.1, 0.0)),
        ('mix', ['param set 1 0.1', 'param set 2 0.5'], (0.5, 0.1, 0.5)),
        ('bright', ['program set 1'], PROGRAMS[1]),
        ('dark', ['program set 2'], PROGRAMS[2]),
    ]
    rendered = {}
    for tag, lines, values in cases:
        out = run.play(plugin, source, 'effect-' + tag, lines)
        rendered[tag] = out
        expected = [model(left, *values), model(right, *values)]
        worst = max(abs(a - b) for c in range(2) for a, b in zip(out[c], expected[c]))
        run.check(worst <= 1e-6, '%s %s: the output follows the model (largest difference %g)' % (tag, values, worst))

    ratio = lambda tag, c: rms(rendered[tag][c]) / rms([left, right][c])
    run.check(abs(ratio('gain', 0) - 2.25) < 1e-3 and abs(ratio('gain', 1) - 2.25) < 1e-3,
              'Gain 0.75 is 2.25 times louder (%.4f, %.4f)' % (ratio('gain', 0), ratio('gain', 1)))
    run.check(ratio('cutoff', 0) < 0.05 and ratio('cutoff', 1) > 0.25,
              'Cutoff 0.1 keeps the 200 Hz tone (%.3f) and takes the 5 kHz one down (%.3f)'
              % (ratio('cutoff', 1), ratio('cutoff', 0)))
    run.check(rendered['dry'] == [left, right], 'Mix 0 gives the dry input back bit for bit')
    run.check(ratio('cutoff', 0) < ratio('mix', 0) < 1.0,
              'Mix 0.5 lies between the filtered and the dry sound (%.3f)' % ratio('mix', 0))
    run.check(ratio('dark', 0) < ratio('bright', 0),
              'Dark is duller than Bright at 5 kHz (%.3f < %.3f)' % (ratio('dark', 0), ratio('bright', 0)))

    print('%d failed' % run.failures)
    return 1 if run.failures else 0


if __name__ == '__main__':
    sys.exit(main())
