#!/usr/bin/env python3
"""Writes a copy of an exported plug-in whose first Ruby component carries other stored state.

  nested PLUGIN OUT DEPTH     the state is arrays nested DEPTH deep around nil (Marshal 4.8)
  flip PLUGIN OUT AT          byte AT of the component's record, counted from the state's length
                              field (0 is its lowest byte, 4 the first Marshal byte), inverted
  frame PLUGIN OUT COUNT      the state is [a Frame whose text claims COUNT samples and holds one]
  sums PLUGIN OUT COUNT       the first component's code ends in one expression of COUNT sums
  calls PLUGIN OUT COUNT      ... of COUNT chained method calls

The Ruby component's record stores the state as an int32 length and the Marshal bytes; the demo's
state starts with the Marshal header and an array of three ([@ins, @outs, state]).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'twschem'))
import plugin_files  # noqa: E402


def marshal_long(n):
    if n == 0:
        return b'\x00'
    if 0 < n < 123:
        return bytes([n + 5])
    raw = struct.pack('<i', n).rstrip(b'\x00') or b'\x00'
    return bytes([len(raw)]) + raw


# The demo's code as its record stores it (a length-prefixed text).
DEMO_CODE = b"def event(i, v, t)\n  output 'frame', Frame.new(Array.new(8192, v))\nend\n"


def archive_text(text):
    if len(text) < 0xFF:
        return bytes([len(text)]) + text
    if len(text) < 0xFFFF:
        return b'\xff' + struct.pack('<H', len(text)) + text
    return b'\xff\xff\xff' + struct.pack('<I', len(text)) + text


def main(argv):
    command, source, target, value = argv[1], argv[2], argv[3], int(argv[4])
    stream, zip_name = plugin_files.read_schematic_stream(source)
    if command in ('sums', 'calls'):
        code = b'def event(i, v, t)\nend\n$x = 1' + (b' + 1' if command == 'sums' else b'.to_i') * value
        at = stream.index(archive_text(DEMO_CODE))
        stream = stream[:at] + archive_text(code) + stream[at + 1 + len(DEMO_CODE):]
        plugin_files.write_schematic_stream(source, target, stream, zip_name)
        return
    at = stream.index(b'\x04\x08[\x08')
    (length,) = struct.unpack('<i', stream[at - 4:at])
    if command == 'nested':
        state = b'\x04\x08' + b'[\x06' * value + b'0'
    elif command == 'frame':
        text = b'%d:1' % value
        state = b'\x04\x08[\x06u:\x0aFrame' + marshal_long(len(text)) + text
    elif command == 'flip':
        record = bytearray(stream[at - 4:])
        record[value] ^= 0xFF
        state = None
        stream = stream[:at - 4] + bytes(record)
    else:
        raise SystemExit('unknown command ' + command)
    if state is not None:
        stream = stream[:at - 4] + struct.pack('<i', len(state)) + state + stream[at + length:]
    plugin_files.write_schematic_stream(source, target, stream, zip_name)


if __name__ == '__main__':
    main(sys.argv)
