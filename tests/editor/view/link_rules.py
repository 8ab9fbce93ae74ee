#!/usr/bin/env python3
"""Which connector data types may feed which, by the editor's type rule (a-j), for ids 0..51.

Prints one line per allowed pair: "c d".
"""
STRING, FLOAT, INT, MIDI, POLY, AREA, TRIGGER, COLOUR, PEN, BOOLEAN = 1, 2, 3, 4, 5, 8, 9, 13, 14, 15
FONT, STRINGFORMAT, TEMPLATE, FLOATARRAY, INTARRAY, PRESET, STRINGARRAY = 17, 18, 20, 23, 24, 27, 33
MEM, MEMSTEREO, MEMMONO, VALUE = 35, 37, 38, 51
STREAMS = {5, 6, 25, 28, 31, 34, 39, 44, 45, 46, 47, 48}
MONO = {6, 28, 31, 34, 47, 48}
POLYS = {5, 25, 46}
GENERIC = {39, 44, 45}
MEMORY = {35, 36, 37, 38}
PLAIN = {STRING, FLOAT, INT, BOOLEAN, TRIGGER}
ARRAYS = {FLOATARRAY, STRINGARRAY, INTARRAY}
MEMS = {MEM, MEMSTEREO, MEMMONO}


def may_link(c, d):
    if c == d or d == TEMPLATE or c == TEMPLATE:
        return True
    if c in PLAIN and d in PLAIN:
        return True
    if c in {FLOAT, INT, BOOLEAN, VALUE} and d in STREAMS:
        return True
    families = [(POLYS, GENERIC), (MONO, GENERIC), (GENERIC, GENERIC), (POLYS, POLYS), (GENERIC, POLYS),
                (MONO, MONO), (GENERIC, MONO)]
    if any(d in dset and c in cset for dset, cset in families):
        return True
    if c in {PRESET, MIDI, POLY} | ARRAYS and d == STRING:
        return True
    if c in ARRAYS and d in {BOOLEAN, FLOAT, INT}:
        return True
    if c == STRING and d in {AREA, PEN, COLOUR, FONT, STRINGFORMAT} | ARRAYS:
        return True
    if c == TRIGGER and d not in STREAMS and d not in MEMORY:
        return True
    if d == TRIGGER and c not in STREAMS and c not in MEMORY:
        return True
    if c in MEMS and (d in MEMS or d == TRIGGER):
        return True
    return False


for c in range(52):
    for d in range(52):
        if may_link(c, d):
            print(c, d)
