#!/usr/bin/env python3
"""Writes the toolbox's files as the format tables give them, for byte comparison.

  toolbox_files.py recent OUT [m,INDEX,PATH | p,INDEX,TYPEID]...
  toolbox_files.py tag OUT TAG [m,PATH | p,TYPEID]...
Several files in one run: the commands separated by "--".
"""
import struct
import sys

VERSION = 161


def archive_string(text):
    data = text.encode('cp1252')
    n = len(data)
    if n < 255:
        head = struct.pack('<B', n)
    elif n < 0xFFFE:
        head = struct.pack('<BH', 0xFF, n)
    else:
        head = struct.pack('<BHI', 0xFF, 0xFFFF, n)
    return head + data


def recent(records):
    out = struct.pack('<h', VERSION)
    for record in records:
        kind, index, value = record.split(',', 2)
        out += struct.pack('<i', int(index))
        if kind == 'm':
            out += struct.pack('<i', 0) + archive_string(value)
        else:
            out += struct.pack('<ii', 1, int(value))
    return out + struct.pack('<i', -1)


def tag(text, entries):
    out = struct.pack('<h', VERSION) + struct.pack('<B', 2) + archive_string('tag:' + text)
    for entry in entries:
        kind, value = entry.split(',', 1)
        if kind == 'm':
            out += struct.pack('<B', 2) + archive_string(value)
        else:
            out += struct.pack('<BH', 1, int(value))
    return out + struct.pack('<B', 0)


def write(args):
    command, path = args[0], args[1]
    data = recent(args[2:]) if command == 'recent' else tag(args[2], args[3:])
    with open(path, 'wb') as f:
        f.write(data)


def main():
    group = []
    for arg in sys.argv[1:] + ['--']:
        if arg == '--':
            if group:
                write(group)
            group = []
        else:
            group.append(arg)


if __name__ == '__main__':
    main()
