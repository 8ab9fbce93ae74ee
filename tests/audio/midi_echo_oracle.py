#!/usr/bin/env python3
"""The default demo plug-in echoes host MIDI back to the host through its MIDI output.

usage: midi_echo_oracle.py TWMKPLUGIN TWHOST WORKDIR
The shell hands the engine one all-sound-off message of its own (B0 78 00) at the first block after
resume, which the demo echoes too. Then the host sends a note, a controller, the note's release
with a release velocity and a pitch bend on channel 6, spread over several blocks: the plug-in sends
back exactly those bytes, in that order, and nothing else.
"""
import os
import subprocess
import sys

SENT = [(100, (0x95, 60, 100)), (700, (0xB5, 7, 101)), (2000, (0x85, 60, 64)), (2001, (0xE5, 0x12, 0x34))]


def received(line):
    """The bytes of the events of a 'hostlog midi' answer: '4 MIDI events, 0:95 3C 64, ...'."""
    items = line.split(': ', 1)[1].split(', ')[1:]
    return [tuple(int(b, 16) for b in item.split(':', 1)[1].split()) for item in items]


def main():
    mkplugin, host, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    plugin = os.path.join(work, 'echo.so')
    subprocess.run([mkplugin, plugin], check=True, stdout=subprocess.DEVNULL)
    script = os.path.join(work, 'echo.txt')
    with open(script, 'w') as f:
        f.write('open %s\nresume\nprocess 512\nhostlog midi\nhostlog clear\n' % plugin)
        for offset, data in SENT:
            f.write('midi %d %d %d %d\n' % ((offset,) + data))
        f.write('process 4410\nhostlog midi\nclose\n')
    out = subprocess.run([host, script], check=True, capture_output=True, text=True).stdout
    answers = [line for line in out.splitlines() if line.startswith('hostlog: ') and 'MIDI events' in line]
    if len(answers) != 2:
        sys.exit('expected two MIDI listings from twhost\n' + out)
    first, echoed = received(answers[0]), received(answers[1])
    if first != [(0xB0, 0x78, 0x00)]:
        sys.exit('expected the shell\'s all-sound-off alone at the first block, got %r\n%s' % (first, out))
    wanted = [data for _, data in SENT]
    if echoed != wanted:
        sys.exit('expected the host\'s events echoed byte for byte:\n  %r\ngot\n  %r\n%s' % (wanted, echoed, out))
    print('echoed', len(echoed), 'host events byte for byte')


if __name__ == '__main__':
    main()
