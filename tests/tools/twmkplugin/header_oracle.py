#!/usr/bin/env python3
"""Reads the plug-in header of an unpacked schematic stream (plain or one-entry zip) and prints
its fields, one 'name=value' per line, with the two index paths read from the stream's end."""
import io
import struct
import sys
import zipfile


def text(f):
    n = f.read(1)[0]
    if n == 255:
        n = struct.unpack('<H', f.read(2))[0]
        if n == 0xFFFF:
            n = struct.unpack('<I', f.read(4))[0]
    return f.read(n).decode('cp1252')


def main(path):
    data = open(path, 'rb').read()
    if data[:2] == b'PK':
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            data = z.read('schematic.clv')
    f = io.BytesIO(data)
    programs, params = struct.unpack('<HH', f.read(4))
    fields = [('programs', programs), ('params', params), ('id', text(f)), ('type', f.read(1)[0])]
    zoom, reserved = struct.unpack('<ff', f.read(8))
    fields += [('zoom', zoom), ('reserved', reserved), ('name', text(f)), ('vendor', text(f))]
    version, day, month, year, fileversion = struct.unpack('<iHHHH', f.read(12))
    fields += [('version', version), ('date', '%04d-%02d-%02d' % (year, month, day)), ('fileversion', fileversion)]
    fields += [('wavetables', f.read(1)[0])]
    maxcode, ruby, trigger = struct.unpack('<iii', f.read(12))
    fields += [('maxcode', maxcode), ('ruby', ruby), ('trigger', trigger)]
    pool = struct.unpack('<i', f.read(4))[0]
    fields += [('pool', pool)]
    for name, value in fields:
        print('%s=%s' % (name, value))
    # The two index paths close the stream: n, then n indices, each.
    tail = data[-16:]
    print('tail=%s' % ','.join(str(v) for v in struct.unpack('<4i', tail)))


if __name__ == '__main__':
    main(sys.argv[1])
