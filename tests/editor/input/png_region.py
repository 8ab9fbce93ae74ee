#!/usr/bin/env python3
"""Counts the pixels of a PNG (8-bit RGB or RGBA, not interlaced) near given colours in a region.

Usage: png_region.py FILE.png:TOLERANCE:AARRGGBB[,AARRGGBB...] ...
Prints one line per file: for each colour, the number of its pixels whose red, green and blue
each lie within TOLERANCE of the colour's (alpha ignored).
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, 'unsupported PNG'
            channels = 4 if colour == 6 else 3
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def count(path, tol, colours):
    width, height, channels, rows = read_png(path)
    counts = []
    for colour in colours:
        want = ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)
        n = 0
        for line in rows:
            for x in range(width):
                px = line[x * channels:x * channels + 3]
                if all(abs(px[k] - want[k]) <= tol for k in range(3)):
                    n += 1
        counts.append(n)
    return counts


for query in sys.argv[1:]:
    path, tol, colours = query.rsplit(':', 2)
    print(' '.join(str(n) for n in count(path, int(tol), [int(c, 16) for c in colours.split(',')])))
