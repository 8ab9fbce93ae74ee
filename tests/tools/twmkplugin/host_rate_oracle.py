#!/usr/bin/env python3
"""End to end: exported plug-ins follow the host's sample rate, checked from what twhost renders.

  host_rate_oracle.py TWMKPLUGIN TWHOST DEMO_DSP WORKDIR

- DSP code with a stream input named "samplerate" reads the host's rate there; a double stream
  output reaches the host as its value rounded to a float.
- DEMO_DSP (the demo's DSP code) plays its left tone at 220 Hz at every rate.
- The poly demo plays A4 at 440 Hz, and a released note lasts its 20 ms, at every rate.
Every expectation is worked out here from the rate alone.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from export_run import ExportRun, f32  # noqa: E402
from float_wav import dft_amplitude, read_wav, write_wav, zero_crossing_frequency  # noqa: E402

RATES = (44100, 48000, 96000)
BLOCK = 512



class Run(ExportRun):
    def play(self, plugin, rate, steps, tag):
        """steps: (frames, [script lines before them]); returns the channels of the whole render."""
        lines = ['open ' + plugin, 'samplerate %d' % rate, 'blocksize %d' % BLOCK, 'resume']
        parts = []
        for frames, before in steps:
            lines.extend(before)
            part = os.path.join(self.work, '%s-%d-%d.wav' % (tag, rate, len(parts)))
            parts.append(part)
            lines.append('process %d --out %s' % (frames, part))
        lines.append('close')
        script = os.path.join(self.work, '%s-%d.twh' % (tag, rate))
        with open(script, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        result = subprocess.run([self.host, script], capture_output=True, text=True)
        self.check(result.returncode == 0, 'twhost plays %s at %d Hz %s' % (tag, rate, result.stderr.strip()))
        channels = None
        for part in parts:
            got = read_wav(part) if result.returncode == 0 else [[]]
            channels = got if channels is None else [a + b for a, b in zip(channels, got)]
        return channels


def rate_input_and_double_output(run):
    src = os.path.join(run.work, 'rate.dsp')
    with open(src, 'w') as f:
        f.write('monoin samplerate;\nstreamout r;\nstreamdoubleout half, tenth;\n'
                'r = samplerate;\nhalf = samplerate * 0.5;\ntenth = 0.1;\n')
    plugin = run.export('Rate', '--dsp', src)
    for rate in RATES:
        got = run.play(plugin, rate, [(1000, [])], 'rate')
        want = [float(rate), rate * 0.5, f32(0.1)]
        for name, channel, value in zip(('samplerate', 'double half', 'double tenth'), got, want):
            wrong = [v for v in channel if v != value]
            run.check(len(channel) == 1000 and not wrong,
                      '%s at %d Hz is %r in every frame (%d differ, e.g. %r)' % (name, rate, value, len(wrong), wrong[:1]))


def demo_dsp_tone(run, demo_dsp):
    plugin = run.export('DemoDsp', '--dsp', demo_dsp)
    for rate in RATES:
        silence = os.path.join(run.work, 'silence-%d.wav' % rate)
        write_wav(silence, [[0.0] * (rate // 2)], rate)
        lines_in = os.path.join(run.work, 'demo-dsp-%d.wav' % rate)
        script = os.path.join(run.work, 'demo-dsp-%d.twh' % rate)
        with open(script, 'w') as f:
            f.write('open %s\nsamplerate %d\nresume\nprocess %d --in %s --out %s\nclose\n' % (
                plugin, rate, rate // 2, silence, lines_in))
        result = subprocess.run([run.host, script], capture_output=True, text=True)
        run.check(result.returncode == 0, 'twhost plays the DSP demo at %d Hz %s' % (rate, result.stderr.strip()))
        if result.returncode != 0:
            continue
        left = read_wav(lines_in)[0]
        freq = zero_crossing_frequency(left, rate)
        at_220 = dft_amplitude(left, 220.0, rate)
        run.check(abs(freq - 220.0) < 0.5 and at_220 > 0.08,
                  'the DSP demo plays 220 Hz at %d Hz: %.2f Hz by crossings, %.3f at 220 Hz' % (rate, freq, at_220))


def poly_release(run):
    plugin = run.export('Poly', '--demo', 'poly')
    for rate in RATES:
        held, after = 20, 20  # blocks
        left = run.play(plugin, rate, [(BLOCK * held, ['midi 0 144 69 100']), (BLOCK * after, ['midi 0 128 69 0'])],
                        'poly')[0]
        off = BLOCK * held
        sounding = [k for k in range(off, len(left)) if left[k] != 0.0]
        release = (sounding[-1] - off + 1) / rate if sounding else 0.0
        run.check(0.019 <= release <= 0.021, 'poly A4 at %d Hz: release lasts %.2f ms (20 ms)' % (rate, release * 1000))
        freq = zero_crossing_frequency(left[BLOCK * 4:off], rate)
        run.check(abs(freq - 440.0) < 0.5, 'poly A4 at %d Hz measures %.2f Hz' % (rate, freq))


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    mkplugin, host, demo_dsp, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    run = Run(mkplugin, host, work)
    rate_input_and_double_output(run)
    demo_dsp_tone(run, demo_dsp)
    poly_release(run)
    return 1 if run.failures else 0


if __name__ == '__main__':
    sys.exit(main())
