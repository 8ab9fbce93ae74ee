#!/usr/bin/env python3
"""Writes a copy of an exported plug-in whose first Ruby component carries other stored state.

  nested PLUGIN OUT DEPTH     the state is arrays nested DEPTH deep around nil (Marshal 4.8)
  flip PLUGIN OUT AT          byte AT of the component's record, counted from the state's length
                              field (0 is its lowest byte, 4 the first Marshal byte), inverted
  frame PLUGIN OUT COUNT      the state is [a Frame whose text claims COUNT samples and holds one]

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


def main(argv):
    command, source, target, value = argv[1], argv[2], argv[3], int(argv[4])
    stream, zip_name = plugin_files.read_schematic_stream(source)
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
