#!/usr/bin/env python3
"""The README's "Your first plug-in" commands, run as they stand under a private X server.

  first_plugin_check.py README BUILD_DIR WORKDIR

Every ```sh block of the section runs with bash twice, on a bare X server and under a window
manager (openbox, as a desktop has), each time in a folder of WORKDIR where `build` names BUILD_DIR,
with HOME and the XDG folders inside it. The tremolo they make must reach the host's output both
times: the input sine under a sine of about 8.33 Hz (pitch 0), measured here from the WAV file.
"""
import contextlib
import math
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import read_wav  # noqa: E402
import window_manager  # noqa: E402
from x_server import start_xvfb  # noqa: E402


def section_blocks(readme):
    text = open(readme, encoding='utf-8').read()
    start = text.index('## Your first plug-in\n')
    end = text.find('\n## ', start + 1)
    section = text[start:end if end >= 0 else len(text)]
    return re.findall(r'```sh\n(.*?)```', section, re.S)


def run_blocks(blocks, build, work, desktop):
    """Runs the blocks in work on a private X server, under openbox when desktop is true; the
    number of failures."""
    os.makedirs(os.path.join(work, 'home'))
    os.symlink(os.path.abspath(build), os.path.join(work, 'build'))
    server, display = start_xvfb('1280x1024x24')
    if not server:
        raise RuntimeError('Xvfb is not installed')
    home = os.path.join(work, 'home')
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + '/data', XDG_CONFIG_HOME=home + '/config',
               DISPLAY=display, LANG='C.UTF-8')
    road = 'under openbox' if desktop else 'on a bare X server'
    failures = 0
    try:
        with (window_manager.window_manager(display) if desktop else contextlib.nullcontext(True)) as wm:
            if not wm:
                print('FAIL openbox is not installed (scripts/packages/drawing.txt)')
                return 1
            for n, block in enumerate(blocks):
                result = subprocess.run(['bash', '-euo', 'pipefail', '-c', block], cwd=work, env=env,
                                        capture_output=True, text=True, timeout=300)
                ok = result.returncode == 0
                print(('ok   ' if ok else 'FAIL ') + 'block %d runs %s' % (n + 1, road))
                if not ok:
                    print(result.stdout[-3000:] + result.stderr[-3000:])
                    failures += 1
    finally:
        server.terminate()
        server.wait()
    out = os.path.join(work, 'first', 'first.wav')
    if failures or not os.path.exists(out):
        print('FAIL no first.wav %s' % road if not os.path.exists(out) else '%d failed' % failures)
        return failures or 1
    channels = read_wav(out)
    if not channels:
        print('FAIL first.wav %s has no channels' % road)
        return 1
    rate = 44100
    source = [0.5 * math.sin(2 * math.pi * 440 * n / rate) for n in range(len(channels[0]))]
    for c, channel in enumerate(channels):
        # The tremolo's envelope: the output over the known input, where the input is not near
        # zero. It swings between -1 and 1 about 8 times a second (Pitch To Freq's 8.33 Hz for an
        # input of 0: its series reads 2% above 440 * 2^(-69/12) so far from the middle).
        envelope = [(n, channel[n] / s) for n, s in enumerate(source) if abs(s) > 0.3]
        peak = max(abs(e) for _, e in envelope)
        ups = [n for (m, a), (n, b) in zip(envelope, envelope[1:]) if a < 0 <= b]
        rate_hz = (len(ups) - 1) * rate / (ups[-1] - ups[0]) if len(ups) > 1 else 0.0
        ok = 0.97 < peak < 1.03 and 7.9 < rate_hz < 8.6
        print(('ok   ' if ok else 'FAIL ') + 'channel %d %s: the input under a tremolo of %.2f Hz reaching %.3f' %
              (c, road, rate_hz, peak))
        failures += 0 if ok else 1
    return failures


def main():
    readme, build, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    blocks = section_blocks(readme)
    if not blocks:
        print('FAIL the README has no commands under "Your first plug-in"')
        return 1
    failures = 0
    for folder, desktop in (('bare', False), ('desktop', True)):
        failures += run_blocks(blocks, build, os.path.join(work, folder), desktop)
    print('%d failed' % failures)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
