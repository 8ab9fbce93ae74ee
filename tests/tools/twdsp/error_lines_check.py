#!/usr/bin/env python3
"""A parse error in DSP code is named at its own line by every tool that reads the code.

  error_lines_check.py TWDSP TWEDIT TWMKPLUGIN WORKDIR

Each text of the table holds one statement that does not parse, inside hop, loop and stage
bodies at several depths, or at the top level after a block; the expected line is where that
statement stands, counted here from the text itself. The three readers: twdsp translate
("FILE:LINE:"), the code component's error mark as twedit shows it ("error=" the 0-based line),
and twmkplugin --dsp ("line LINE:", nothing written).
"""
import os
import re
import subprocess
import sys

BAD = 'y = ;'


def nested(openers, body):
    """The body inside one block per opener, each opener on a line of its own."""
    return ''.join(o + ' {\n' for o in openers) + body + '}\n' * len(openers)


def cases():
    head = 'streamout y;\nfloat v;\n'
    good = 'y = 1;\nv = y * 2;\n'
    table = []
    for kind in ('loop(2)', 'hop(4)', 'loop(v + 1)'):
        for depth in (1, 2, 90):
            table.append(('%s x%d' % (kind, depth), head + nested([kind] * depth, good + BAD + '\n' + good)))
    # A stage body holds loops and hops; the error after a comment line, and first in its body.
    table.append(('stage', head + nested(['stage(2)'], good + '// next\n' + BAD + '\n')))
    table.append(('stage, loop, hop', head + nested(['stage(2)', 'loop(3)', 'hop(2)'], BAD + '\n' + good)))
    table.append(('hop inside loop x45', head + nested(['loop(2)', 'hop(8)'] * 45, good + '\n\n' + BAD + '\n')))
    # After a whole block, an error at the top level and one in a second block.
    table.append(('top level after a block', head + nested(['loop(2)'], good) + good + BAD + '\n'))
    table.append(('second block', head + nested(['loop(2)'], good) + nested(['hop(2)'], good + BAD + '\n')))
    # The error on the line of a block's keyword, and two errors: the first one counts.
    table.append(('in the block line', head + 'loop(2) { ' + BAD + '\n}\n'))
    table.append(('two errors', head + nested(['loop(2)'] * 3, BAD + '\n' + good + BAD + '\n')))
    return table


def expected_line(text):
    return text[:text.index(BAD)].count('\n') + 1


def main():
    twdsp, twedit, twmkplugin, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env.pop('DISPLAY', None)  # twedit's headless window
    env['HOME'] = work
    failures = []
    for n, (name, text) in enumerate(cases()):
        line = expected_line(text)
        path = os.path.join(work, 'case%d.dsp' % n)
        with open(path, 'w') as f:
            f.write(text)
        r = subprocess.run([twdsp, 'translate', path], capture_output=True, text=True, timeout=120)
        if r.returncode != 1 or r.stdout or ('%s:%d:' % (path, line)) not in r.stderr:
            failures.append('%s: twdsp (want line %d): exit %d, %r' % (name, line, r.returncode, r.stderr))
        r = subprocess.run([twedit, path, '-'], input='state\n', capture_output=True, text=True, timeout=120, env=env)
        m = re.search(r'state: hasError=(\d) error=(\S+)', r.stdout)
        if r.returncode != 0 or not m or m.group(1) != '1' or m.group(2) != str(line - 1):
            failures.append('%s: twedit (want error=%d): exit %d, %r' % (name, line - 1, r.returncode, r.stdout + r.stderr))
        plugin = os.path.join(work, 'case%d.so' % n)
        r = subprocess.run([twmkplugin, plugin, '--dsp', path], capture_output=True, text=True, timeout=120)
        if r.returncode == 0 or os.path.exists(plugin) or ('line %d:' % line) not in r.stderr:
            failures.append('%s: twmkplugin (want line %d): exit %d, %r' % (name, line, r.returncode, r.stderr))
    for f in failures:
        print('FAIL ' + f)
    print('%d cases, %d failures' % (len(cases()), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
