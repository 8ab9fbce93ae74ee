#!/usr/bin/env python3
"""End to end: the poly demo exported with twmkplugin --demo poly, played through twhost.

  poly_demo_oracle.py TWMKPLUGIN TWHOST WORKDIR

A4 alone, then C4 and G4 together after A4 is released, then silence. Checked here from the
rendered WAV alone: 440 Hz by zero crossings, A4's release tail played to its end, both chord notes by a DFT at 261.63 and 392 Hz
with A4 gone, and output exactly 0.0 from 0.1 s after the last note-off; the same again with
the host's audio on its own thread.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import dft_amplitude, read_wav, zero_crossing_frequency  # noqa: E402

RATE = 44100
BLOCK = 512


def play(host, plugin, work, threaded):
    """Blocks of BLOCK frames; MIDI at block starts. Returns the left channel and the event frames."""
    lines = ['open ' + plugin]
    if threaded:
        lines.append('thread on')
    lines.append('resume')
    out = os.path.join(work, 'poly-%s.wav' % ('thread' if threaded else 'plain'))
    parts = []
    # (blocks, events at the first block)
    script = [(40, ['midi 0 144 69 100']),          # A4 held about 0.46 s
              (4, ['midi 0 128 69 0']),            # A4 released
              (40, ['midi 0 144 60 100', 'midi 0 144 67 100']),
              (20, ['midi 0 128 60 0', 'midi 0 128 67 0'])]
    frame, marks = 0, []
    for blocks, events in script:
        marks.append(frame)
        for b in range(blocks):
            if b == 0:
                lines.extend(events)
            part = os.path.join(work, 'part%d.wav' % len(parts))
            parts.append(part)
            lines.append('process %d --out %s' % (BLOCK, part))
            frame += BLOCK
    lines.append('close')
    script_path = os.path.join(work, 'poly.twh')
    with open(script_path, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    result = subprocess.run([host, script_path], capture_output=True, text=True)
    left = []
    for part in parts:
        left.extend(read_wav(part)[0] if result.returncode == 0 else [])
    return result, left, marks, out


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    plugin = os.path.join(work, 'Poly.so')
    result = subprocess.run([mkplugin, plugin, '--demo', 'poly', '--name', 'Poly'],
                            capture_output=True, text=True)
    failures = 0

    def check(ok, what):
        nonlocal failures
        print(('ok   ' if ok else 'FAIL ') + what)
        failures += 0 if ok else 1

    check(result.returncode == 0, 'the poly demo exports' + ('' if result.returncode == 0 else ': ' + result.stderr))
    if result.returncode != 0:
        return 1
    script = os.path.join(work, 'category.twh')
    with open(script, 'w') as f:
        f.write('open %s\ncategory\nclose\n' % plugin)
    shown = subprocess.run([host, script], capture_output=True, text=True).stdout
    check('category: 2' in shown, 'the poly demo is an instrument (category 2)')
    for threaded in (False, True):
        tag = ' (thread on)' if threaded else ''
        run, y, marks, _ = play(host, plugin, work, threaded)
        check(run.returncode == 0 and len(y) > 0, 'twhost plays the demo' + tag + ('' if run.returncode == 0 else ': ' + run.stdout + run.stderr))
        if run.returncode != 0 or not y:
            continue
        a4 = y[marks[0] + 2048:marks[1]]
        freq = zero_crossing_frequency(a4, RATE)
        check(abs(freq - 440.0) <= 440.0 * 0.005, 'A4 measures %.2f Hz%s' % (freq, tag))
        # The stage keeper holds a released voice until its 20 ms release (882 frames) is done:
        # still sounding past the first block after the note-off, silent once it is collected.
        late = max(abs(v) for v in y[marks[1] + 600:marks[1] + 850])
        check(late > 0.005, 'A4 release still sounds 14-19 ms after the note-off (%.4f)%s' % (late, tag))
        after = y[marks[1] + 1024:marks[2]]
        check(all(v == 0.0 for v in after), 'A4 silent once its release is done%s' % tag)
        chord = y[marks[2] + 4096:marks[2] + 4096 + 8192]
        c4, g4, a = dft_amplitude(chord, 261.63, RATE), dft_amplitude(chord, 392.0, RATE), dft_amplitude(chord, 440.0, RATE)
        check(c4 > 0.02 and g4 > 0.02, 'chord: C4 %.4f and G4 %.4f present%s' % (c4, g4, tag))
        check(a < 0.1 * min(c4, g4), 'chord: A4 gone (%.5f)%s' % (a, tag))
        tail = y[marks[3] + int(0.1 * RATE):]
        check(len(tail) > 0 and all(v == 0.0 for v in tail), 'exactly 0.0 from 0.1 s after the last note-off%s' % tag)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
