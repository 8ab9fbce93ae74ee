#!/usr/bin/env python3
"""PNG pictures of the test host's editor snapshots, read independently of the host.

  png_oracle.py info FILE        "WIDTHxHEIGHT colours N opaque 0|1 white 0|1"
  png_oracle.py same FILE FILE   "same" when both hold the same pixels, else "differ"

Reads 8-bit RGB or RGBA PNGs without interlace, with any row filter.
"""
import itertools
import struct
import sys
import zlib


def unfilter(kind, line, previous, channels):
    """Undoes one row's filter in place: none, left, above, their mean, or the Paeth predictor."""
    n = len(line)
    if kind == 1:
        for i in range(channels, n):
            line[i] = (line[i] + line[i - channels]) & 0xFF
    elif kind == 2:
        line[:] = bytes((a + b) & 0xFF for a, b in zip(line, previous))
    elif kind == 3:
        for i in range(channels):
            line[i] = (line[i] + (previous[i] >> 1)) & 0xFF
        for i in range(channels, n):
            line[i] = (line[i] + ((line[i - channels] + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        # The first pixel has no left neighbours: its predictor is the byte above.
        for i in range(channels):
            line[i] = (line[i] + previous[i]) & 0xFF
        for i in range(channels, n):
            a, b, c = line[i - channels], previous[i], previous[i - channels]
            pa, pb = b - c, a - c
            pc = abs(pa + pb)
            pa, pb = abs(pa), abs(pb)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 0xFF
    elif kind != 0:
        raise SystemExit("unknown row filter %d" % kind)


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG: " + path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(data[pos + 4:pos + 8 + length]) & 0xFFFFFFFF != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise SystemExit("bad CRC in " + path)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit("unsupported PNG form")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    pixels, previous = [], bytearray(stride)
    for y in range(height):
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        unfilter(raw[y * (stride + 1)], line, previous, channels)
        alpha = line[3::4] if channels == 4 else itertools.repeat(255, width)
        pixels.extend(zip(line[0::channels], line[1::channels], line[2::channels], alpha))
        previous = line
    return width, height, pixels


def main(argv):
    if len(argv) == 3 and argv[1] == "info":
        width, height, pixels = read(argv[2])
        colours = set(pixels)
        opaque = all(p[3] == 255 for p in pixels)
        white = colours == {(255, 255, 255, 255)}
        print("%dx%d colours %d opaque %d white %d" % (width, height, len(colours), opaque, white))
        return 0
    if len(argv) == 4 and argv[1] == "same":
        print("same" if read(argv[2]) == read(argv[3]) else "differ")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
