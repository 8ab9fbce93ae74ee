#!/usr/bin/env python3
# Reads a bitmap pool section (int32 count, then int32 length and PNG bytes per item, little-endian)
# and prints one line per item: "empty" or "WIDTHxHEIGHT" from the PNG's IHDR chunk.
import struct
import sys

data = open(sys.argv[1], "rb").read()
count, = struct.unpack_from("<i", data, 0)
pos = 4
print("count", count)
for _ in range(max(count, 0)):
    length, = struct.unpack_from("<i", data, pos)
    pos += 4
    item = data[pos:pos + length]
    pos += length
    if length == 0:
        print("empty")
        continue
    assert item[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    assert item[12:16] == b"IHDR"
    w, h = struct.unpack_from(">II", item, 16)
    print(f"{w}x{h}")
print("rest", len(data) - pos)
