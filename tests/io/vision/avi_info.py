#!/usr/bin/env python3
"""Prints the facts of an AVI file read with struct: RIFF size and file size, frame count, stream
codec, width and height (one line: riff=N file=N frames=N fourcc=XXXX width=N height=N)."""
import struct
import sys

with open(sys.argv[1], 'rb') as f:
    data = f.read()
riff, size, form = struct.unpack_from('<4sI4s', data, 0)
assert riff == b'RIFF' and form == b'AVI ', 'not an AVI file'
frames = width = height = None
fourcc = None
pos = 12
# Walk the chunks of the header list: avih gives the frame count and size, strf the codec.
def walk(start, end):
    global frames, width, height, fourcc
    p = start
    while p + 8 <= end:
        cid, clen = struct.unpack_from('<4sI', data, p)
        if cid == b'LIST':
            walk(p + 12, p + 8 + clen)
        elif cid == b'avih':
            frames = struct.unpack_from('<I', data, p + 8 + 16)[0]
            width, height = struct.unpack_from('<II', data, p + 8 + 32)
        elif cid == b'strf' and fourcc is None:
            fourcc = data[p + 8 + 16:p + 8 + 20].decode('latin-1')
        p += 8 + clen + (clen & 1)
walk(12, min(len(data), 8 + size))
print(f'riff={size} file={len(data)} frames={frames} fourcc={fourcc} width={width} height={height}')
