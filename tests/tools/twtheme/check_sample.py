#!/usr/bin/env python3
"""Reads a `twtheme sample` PNG with zlib alone and checks where the controls and the tooltip show.

Prints one line per failed check and exits 1 when any failed."""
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
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), 'unexpected pixel format'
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
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def main():
    width, height, pixel = read_png(sys.argv[1])
    failures = []

    def expect(name, ok):
        if not ok:
            failures.append(name)

    expect('size', (width, height) == (480, 320))
    # The tooltip: its border (#767676) at the left edge from (240, 246), its fill (#f0f0f0) inside,
    # dark text on the title and on both body lines.
    left = next((x for x in range(230, 260) if pixel(x, 280) == (0x76, 0x76, 0x76)), None)
    expect('tooltip border at x 240', left == 240)
    expect('tooltip top border at y 246', pixel(250, 246) == (0x76, 0x76, 0x76))
    expect('tooltip fill', pixel(243, 250) == (0xF0, 0xF0, 0xF0))
    for top, bottom in ((251, 265), (270, 285), (290, 305)):
        dark = sum(1 for x in range(247, 340) for y in range(top, bottom) if max(pixel(x, y)) < 0x60)
        expect('tooltip text in rows %d-%d' % (top, bottom), dark > 10)
    # The styled edit: white with dark text; the link: blue text; the header: dark grey text.
    expect('edit background', pixel(210, 290) == (0xFF, 0xFF, 0xFF))
    expect('edit text', sum(1 for x in range(16, 120) for y in range(275, 293) if max(pixel(x, y)) < 0x60) > 30)
    expect('link text', sum(1 for x in range(16, 160) for y in range(298, 316)
                            if pixel(x, y)[2] > 0xC0 and pixel(x, y)[0] < 0x40) > 20)
    expect('header text', sum(1 for x in range(16, 120) for y in range(256, 272)
                              if all(abs(v - 0x40) < 0x18 for v in pixel(x, y))) > 20)
    for name in failures:
        print(name)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
