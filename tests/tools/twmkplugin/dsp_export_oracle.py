#!/usr/bin/env python3
"""End to end: DSP code exported with twmkplugin --dsp, played through twhost, checked here.

  dsp_export_oracle.py TWMKPLUGIN TWHOST WORKDIR [--no-foreign-loader]

--no-foreign-loader skips the check that loads the plug-in into a third-party scanner (a
sanitizer build of the plug-in needs the sanitizer's runtime in the loading process). The
third-party equaliser and scanner come from scripts/packages: a missing one fails the run.

Every expected sample is computed in this script from the input it wrote (IEEE single rounding
through struct), never by the system under test. Cases: a half-gain program at several block
sizes, accumulating onto a prefilled buffer, MIDI events cutting blocks into stretches, three
channels kept apart, a pass-through against a third-party plug-in at its defaults, a sine
generator's frequency, a code file that does not translate, and what a VST scanner reports.
"""
import math
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from export_run import ExportRun, f32  # noqa: E402
from float_wav import read_wav, write_wav  # noqa: E402

RATE = 44100



class Run(ExportRun):
    def export(self, name, code):
        src = os.path.join(self.work, name + '.dsp')
        with open(src, 'w') as f:
            f.write(code)
        plugin = os.path.join(self.work, name + '.so')
        if os.path.exists(plugin):
            os.remove(plugin)
        result = subprocess.run([self.mkplugin, plugin, '--dsp', src, '--name', name], capture_output=True, text=True)
        return result, plugin, src

    def host_run(self, lines):
        script = os.path.join(self.work, 'script.twh')
        with open(script, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        result = subprocess.run([self.host, script], capture_output=True, text=True)
        if result.returncode != 0:
            print(result.stdout + result.stderr)
        return result


def signal(frames, seed, freq):
    rnd = random.Random(seed)
    return [f32(0.5 * math.sin(2 * math.pi * freq * k / RATE) + rnd.uniform(-0.3, 0.3)) for k in range(frames)]


def main():
    foreign = '--no-foreign-loader' not in sys.argv[4:]
    if len(sys.argv) < 4 or any(a != '--no-foreign-loader' for a in sys.argv[4:]):
        print(__doc__)
        return 2
    run = Run(*sys.argv[1:4])
    os.makedirs(run.work, exist_ok=True)
    frames = 10000
    x = signal(frames, 1, 441.0)
    wav_in = os.path.join(run.work, 'in.wav')
    write_wav(wav_in, [x], RATE)

    result, half, _ = run.export('Half', 'streamin x; streamout y;\ny = x * 0.5;\n')
    run.check(result.returncode == 0, 'half-gain program exports: ' + result.stderr.strip())
    for block in (1, 64, 480, 4096):
        out = os.path.join(run.work, 'half-%d.wav' % block)
        run.host_run(['open ' + half, 'blocksize %d' % block, 'resume',
                      'process %d --in %s --out %s' % (frames, wav_in, out), 'close'])
        y = read_wav(out)[0]
        bad = [k for k in range(frames) if y[k] != f32(0.5 * x[k])]
        run.check(not bad, 'block size %d: every output sample is half the same frame\'s input%s'
                  % (block, '' if not bad else ' (first wrong frame %d)' % bad[0]))

    out = os.path.join(run.work, 'half-acc.wav')
    run.host_run(['open ' + half, 'blocksize 480', 'resume',
                  'process %d --in %s --out %s --accumulate --prefill 0.25' % (frames, wav_in, out), 'close'])
    y = read_wav(out)[0]
    bad = [k for k in range(frames) if y[k] != f32(0.25 + f32(0.5 * x[k]))]
    run.check(not bad, 'accumulating onto 0.25 gives 0.25 + x/2')

    out = os.path.join(run.work, 'half-midi.wav')
    events = ['midi %d 144 60 100' % d for d in (3, 64, 65, 700, 701, 2047, 5000)]
    run.host_run(['open ' + half, 'blocksize 512', 'resume'] + events +
                 ['process %d --in %s --out %s' % (frames, wav_in, out), 'close'])
    y = read_wav(out)[0]
    bad = [k for k in range(frames) if y[k] != f32(0.5 * x[k])]
    run.check(not bad, 'MIDI events inside blocks repeat or skip no sample')

    three = [signal(frames, 10 + c, 200.0 * (c + 1)) for c in range(3)]
    wav3 = os.path.join(run.work, 'in3.wav')
    write_wav(wav3, three, RATE)
    result, trio, _ = run.export('Trio', 'streamin a, b, c; streamout p, q, r;\np = a;\nq = b * 2;\nr = c * 3;\n')
    run.check(result.returncode == 0, 'three-channel program exports')
    out = os.path.join(run.work, 'trio.wav')
    run.host_run(['open ' + trio, 'blocksize 256', 'resume', 'process %d --in %s --out %s' % (frames, wav3, out), 'close'])
    y = read_wav(out)
    ok = len(y) == 3 and all(y[c][k] == f32(three[c][k] * (c + 1)) for c in range(3) for k in range(frames))
    run.check(ok, 'three channels: channel i stays on i')

    result, through, _ = run.export('Through', 'streamin x; streamout y;\ny = x;\n')
    run.check(result.returncode == 0, 'pass-through program exports')
    out = os.path.join(run.work, 'through.wav')
    run.host_run(['open ' + through, 'resume', 'process %d --in %s --out %s' % (frames, wav_in, out), 'close'])
    ours = read_wav(out)[0]
    run.check(ours == x, 'pass-through is bit-exact')
    # The third-party tools are installed by scripts/setup.sh (scripts/packages): a missing one is
    # a failure, never a silent skip.
    eq = '/usr/lib/vst/3BandEQ-vst.so'
    run.check(os.path.exists(eq), 'the third-party equaliser %s is installed (dpf-plugins-vst)' % eq)
    if os.path.exists(eq):
        out = os.path.join(run.work, 'eq.wav')
        run.host_run(['open ' + eq, 'resume', 'process %d --in %s --out %s' % (frames, wav_in, out), 'close'])
        theirs = read_wav(out)[0]
        worst = max(abs(a - b) for a, b in zip(ours, theirs))
        run.check(worst <= 1e-7, 'pass-through matches the third-party equaliser at its defaults (worst %.3g)' % worst)

    code = ('streamout y;\nfloat phase, step;\nstage(0) { step = 1000 / 44100; }\n'
            'phase = phase + step;\nphase = phase >= 1 ? phase - 1 : phase;\ny = sin1(phase);\n')
    result, sine, _ = run.export('Sine', code)
    run.check(result.returncode == 0, 'sine generator exports')
    out = os.path.join(run.work, 'sine.wav')
    run.host_run(['open ' + sine, 'resume', 'process %d --out %s' % (RATE, out), 'close'])
    y = read_wav(out)[0]
    ups = [k for k in range(1, len(y)) if y[k - 1] < 0 <= y[k]]
    freq = (len(ups) - 1) * RATE / (ups[-1] - ups[0]) if len(ups) > 1 else 0
    run.check(abs(freq - 1000) <= 5, 'sine generator at 1000 Hz measures %.2f Hz' % freq)
    peak = max(abs(v) for v in y)
    rms = math.sqrt(sum(v * v for v in y) / len(y))
    run.check(0.99 < peak <= 1.0 and abs(rms - math.sqrt(0.5)) < 0.01, 'sine peak %.4f, RMS %.4f' % (peak, rms))

    result, broken, src = run.export('Broken', 'streamin x; streamout y;\ny = x * ;\n')
    run.check(result.returncode == 1 and src in result.stderr and not os.path.exists(broken),
              'a file that does not translate: exit 1, a message naming it, nothing written')

    scanner = '/usr/lib/ardour7/ardour-vst-scanner'
    if foreign:
        run.check(os.path.exists(scanner), 'the VST scanner %s is installed (ardour)' % scanner)
    if foreign and os.path.exists(scanner):
        # The scanner keeps a cache under HOME: a folder of the test's own.
        env = dict(os.environ, LD_LIBRARY_PATH='/usr/lib/ardour7', HOME=run.work, XDG_CACHE_HOME=run.work)
        result = subprocess.run([scanner, '-f', '-v', trio], capture_output=True, text=True, env=env)
        text = result.stdout + result.stderr
        run.check(result.returncode == 0 and 'n_inputs="3"' in text and 'n_outputs="3"' in text,
                  'the VST scanner reports 3 inputs and 3 outputs')
    return 1 if run.failures else 0


if __name__ == '__main__':
    sys.exit(main())
