#!/usr/bin/env python3
"""Writes icon files for the icon reader's tests (icon_files.py OUTDIR): NAME.ico for each case and,
for the readable ones, NAME.argb with the pixels the reader should give: little-endian u32 width,
u32 height, then width * height u32 values 0xAARRGGBB, rows top-down. Pixels that the AND mask makes
transparent are 0; a 32-bit entry with any alpha byte keeps its own pixels and ignores the mask."""
import os
import struct
import sys
import zlib


def pixel(x, y, salt):
    """A colour that differs per position and case."""
    return ((x * 53 + salt * 7) & 0xFF, (y * 91 + salt * 13) & 0xFF, (x * y * 17 + salt * 29 + 5) & 0xFF)


def mask_bit(x, y):
    return (x + 2 * y) % 3 == 0


def dib(width, height, bits, salt, alpha=None, with_mask=True, palette_size=None, compression=0):
    """A DIB entry and the pixels expected of it."""
    colours = [[pixel(x, y, salt) for x in range(width)] for y in range(height)]
    palette = []
    indexes = None
    if bits <= 8:
        count = palette_size or (1 << bits)
        palette = [pixel(i, i + 1, salt + 3) for i in range(count)]
        indexes = [[(x * 3 + y * 5 + salt) % count for x in range(width)] for y in range(height)]
        colours = [[palette[indexes[y][x]] for x in range(width)] for y in range(height)]
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, compression, 0, 0, 0,
                         palette_size or 0, 0)
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in reversed(range(height)):
        if bits == 32:
            row = b"".join(bytes((b, g, r, alpha(x, y) if alpha else 0)) for x, (r, g, b) in enumerate(colours[y]))
        elif bits == 24:
            row = b"".join(bytes((b, g, r)) for (r, g, b) in colours[y])
        else:
            acc, nbits, out = 0, 0, bytearray()
            for x in range(width):
                acc = (acc << bits) | indexes[y][x]
                nbits += bits
                if nbits == 8:
                    out.append(acc)
                    acc, nbits = 0, 0
            if nbits:
                out.append(acc << (8 - nbits))
            row = bytes(out)
        rows.append(row + b"\0" * (stride - len(row)))
    mstride = (width + 31) // 32 * 4
    mrows = []
    for y in reversed(range(height)):
        out = bytearray(mstride)
        for x in range(width):
            if mask_bit(x, y):
                out[x // 8] |= 0x80 >> (x % 8)
        mrows.append(bytes(out))
    body = header + pal + b"".join(rows) + (b"".join(mrows) if with_mask else b"")
    expected = []
    for y in range(height):
        for x in range(width):
            r, g, b = colours[y][x]
            if alpha:
                expected.append(alpha(x, y) << 24 | r << 16 | g << 8 | b)
            elif with_mask and mask_bit(x, y):
                expected.append(0)
            else:
                expected.append(0xFF000000 | r << 16 | g << 8 | b)
    return body, (width, height, expected), bits


def png(width, height, salt):
    raw = b""
    expected = []
    for y in range(height):
        raw += b"\0"
        for x in range(width):
            r, g, b = pixel(x, y, salt)
            a = (x * 97 + y * 31 + 1) & 0xFF
            raw += bytes((r, g, b, a))
            expected.append(a << 24 | r << 16 | g << 8 | b)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    body = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    return body, (width, height, expected), 32


def icon(entries, count=None):
    """An icon file of (body, size, bits) entries; count overrides the stated number of entries."""
    n = len(entries)
    offset = 6 + 16 * n
    head = struct.pack("<HHH", 0, 1, n if count is None else count)
    dirs, bodies = b"", b""
    for body, (w, h, _), bits in entries:
        dirs += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bits, len(body), offset)
        bodies += body
        offset += len(body)
    return head + dirs + bodies


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    a32 = dib(4, 4, 32, 1, alpha=lambda x, y: (x * 60 + y * 20) & 0xFF)
    m32 = dib(3, 2, 32, 2)
    m24 = dib(5, 3, 24, 3)
    p8 = dib(6, 3, 8, 4, palette_size=20)
    p4 = dib(7, 2, 4, 5)
    p1 = dib(9, 2, 1, 6)
    pn = png(3, 2, 7)
    small32 = dib(16, 16, 32, 8, alpha=lambda x, y: 255)
    large32 = dib(24, 24, 32, 9, alpha=lambda x, y: 200)
    large8 = dib(48, 48, 8, 10)
    broken = dib(32, 32, 32, 11, alpha=lambda x, y: 255, compression=3)
    cases = {
        "bmp32_alpha": ([a32], a32),
        "bmp32_mask": ([m32], m32),
        "bmp24_mask": ([m24], m24),
        "bmp8_palette": ([p8], p8),
        "bmp4_palette": ([p4], p4),
        "bmp1_palette": ([p1], p1),
        "png": ([pn], pn),
        "two_larger_wins": ([small32, large32], large32),
        "thirty_two_bits_win": ([large8, small32], small32),
        "broken_best_skipped": ([broken, m24], m24),
    }
    for name, (entries, chosen) in cases.items():
        with open(os.path.join(out, name + ".ico"), "wb") as f:
            f.write(icon(entries))
        w, h, pixels = chosen[1]
        with open(os.path.join(out, name + ".argb"), "wb") as f:
            f.write(struct.pack("<II", w, h) + struct.pack("<%dI" % len(pixels), *pixels))
    whole = icon([a32])
    refused = {
        "truncated": whole[:len(whole) - 20],
        "huge_count": icon([a32], count=65535),
        "no_entries": struct.pack("<HHH", 0, 1, 0),
        "not_an_icon": b"BM" + whole[2:],
        "huge_width": icon([(struct.pack("<Ii", 40, 100000) + a32[0][8:], a32[1], 32)]),
        "png_bomb": icon([(pn[0][:16] + struct.pack(">II", 60000, 60000) + pn[0][24:], pn[1], 32)]),
        "mask_missing": icon([dib(5, 3, 24, 3, with_mask=False)]),
    }
    for name, data in refused.items():
        with open(os.path.join(out, name + ".ico"), "wb") as f:
            f.write(data)


main()
