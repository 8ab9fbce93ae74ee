#!/usr/bin/env python3
"""Independent check of the two built-in theme saves written by `twtheme save`.

usage: check_saves.py SCHEMATIC.setting UI.setting
Checks the line count, the "%-50s = VALUE" form, CR LF between lines and none after the last, the
order by the sort key (the name without its first word), and the first and last lines.
"""
import re
import sys

EXPECT = {
    'schematic': (790, [('FloatActiveSelection', '0.250000'), ('FloatActiveSelectionArea', 'FloatActiveSelection'),
                        ('ColorActiveSelectionAreaBorder', '#64ffffff')],
                  ('ColorWirelessPrimitiveSymbolActive', '#ff96ff96')),
    'ui': (612, [('ColorIOModifierBackground', 'ColorToolboxSplitter')], ('ColorTooltipTitle', 'ColorTooltipText')),
}
VALUE = re.compile(r'^(yes|no|-?\d+\.\d{6}|-?\d+|"[^\r\n]*"|#[0-9a-f]{8}|[A-Za-z][A-Za-z0-9]*)$')


def sort_key(line):
    data = line.encode('latin-1')
    i = 1
    while i < len(data) and (data[i] - 256 if data[i] > 127 else data[i]) > 90:
        i += 1
    return data[i:]


def line_of(name, value):
    return '%-50s = %s' % (name, value)


def check(kind, path):
    errors = []
    data = open(path, 'rb').read()
    if data.endswith(b'\r\n') or data.endswith(b'\n'):
        errors.append('a line end follows the last line')
    lines = data.decode('latin-1').split('\r\n')
    count, first, last = EXPECT[kind]
    if len(lines) != count:
        errors.append('%d lines, expected %d' % (len(lines), count))
    names = set()
    for n, line in enumerate(lines, 1):
        if '\r' in line or '\n' in line:
            errors.append('line %d: a bare CR or LF' % n)
        m = re.match(r'^(\S+)( *) = (.*)$', line)
        if not m:
            errors.append('line %d: not "NAME = VALUE": %r' % (n, line))
            continue
        name, pad, value = m.groups()
        if len(name) < 50 and len(name) + len(pad) != 50:
            errors.append('line %d: name not padded to 50 characters' % n)
        if len(name) >= 50 and pad:
            errors.append('line %d: long name padded' % n)
        if not VALUE.match(value):
            errors.append('line %d: value %r' % (n, value))
        if name in names:
            errors.append('line %d: %s written twice' % (n, name))
        names.add(name)
    keys = [sort_key(line) for line in lines]
    for n in range(1, len(keys)):
        if keys[n - 1] > keys[n]:
            errors.append('lines %d and %d are out of order' % (n, n + 1))
    for n, (name, value) in enumerate(first):
        if n >= len(lines) or lines[n] != line_of(name, value):
            errors.append('line %d is %r, expected %r' % (n + 1, lines[n] if n < len(lines) else None, line_of(name, value)))
    if lines[-1] != line_of(*last):
        errors.append('last line is %r, expected %r' % (lines[-1], line_of(*last)))
    return ['%s: %s' % (kind, e) for e in errors]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    errors = check('schematic', sys.argv[1]) + check('ui', sys.argv[2])
    for e in errors[:40]:
        print(e)
    print('theme saves: %s' % ('ok' if not errors else '%d errors' % len(errors)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
