#!/usr/bin/env python3
"""The default demo plug-in echoes host MIDI back to the host through its MIDI output.

usage: midi_echo_oracle.py TWMKPLUGIN TWHOST WORKDIR
The shell hands the engine one all-sound-off message of its own at the first block after resume,
which the demo echoes too; the host's two notes must add exactly two events after it.
"""
import os
import re
import subprocess
import sys


def main():
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    plugin = os.path.join(work, 'echo.so')
    subprocess.run([mkplugin, plugin], check=True, stdout=subprocess.DEVNULL)
    script = os.path.join(work, 'echo.txt')
    with open(script, 'w') as f:
        f.write('open %s\nresume\nprocess 512\nhostlog\n'
                'midi 100 144 60 100\nmidi 2000 128 60 0\nprocess 4410\nhostlog\n' % plugin)
    out = subprocess.run([host, script], check=True, capture_output=True, text=True).stdout
    counts = [int(n) for n in re.findall(r'^hostlog: .*?(\d+) MIDI events received', out, re.M)]
    if len(counts) != 2 or counts[1] - counts[0] != 2:
        sys.exit('expected the two notes echoed, got %r\n%s' % (counts, out))
    print('echoed', counts[1] - counts[0], 'host events')


if __name__ == '__main__':
    main()
