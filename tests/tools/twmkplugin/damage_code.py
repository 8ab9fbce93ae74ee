#!/usr/bin/env python3
"""Writes a copy of an exported plug-in whose stored machine code holds an undefined instruction.

  damage_code.py PLUGIN OUT

The opcode of the first mulps (0F 59) in the schematic stream's stored code blocks becomes ud2
(0F 0B): the processor faults there when the code runs. In the
poly demo that is the voice code of the first code component, which runs only once a note plays.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'twschem'))
import plugin_files  # noqa: E402


def main(argv):
    source, target = argv[1], argv[2]
    stream, zip_name = plugin_files.read_schematic_stream(source)
    at = next(i for i in range(len(stream) - 2) if stream[i:i + 2] == b'\x0f\x59')
    stream = stream[:at] + b'\x0f\x0b' + stream[at + 2:]
    plugin_files.write_schematic_stream(source, target, stream, zip_name)


if __name__ == '__main__':
    main(sys.argv)
