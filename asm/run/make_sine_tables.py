#!/usr/bin/env python3
"""Writes the two sine tables that SineTables.S puts into the library.

usage: make_sine_tables.py OUT.bin

Entry i (0 to 131071, two periods of 65536) is sin(i * 2 * pi / 65536), argument and sine in
double precision, evaluated in the same order as the run time always did. The file holds the
float table (each value rounded to binary32) followed by the double table, both little-endian.
"""
import math
import struct
import sys

SIZE = 131072
PERIOD = 65536


def main():
    values = [math.sin(i * 2.0 * math.pi / PERIOD) for i in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<%df" % SIZE, *values))
        out.write(struct.pack("<%dd" % SIZE, *values))


if __name__ == "__main__":
    main()
