#!/usr/bin/env python3
"""Reads the float WAV files that the test host writes for the Ruby demo, independently of it.

  ruby_demo_oracle.py settle FILE VALUE
      prints, per channel, the first frame from which every sample equals VALUE (as float32),
      or -1 when the channel never settles there, then the frame count: "L R FRAMES"
"""
import struct
import sys


def samples(path):
    data = open(path, "rb").read()
    assert data[0:4] == b"RIFF" and data[8:12] == b"WAVE"
    pos, channels, fmt, body = 12, None, None, b""
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        chunk = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt, channels = struct.unpack_from("<HH", chunk)
        elif tag == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    assert fmt == 3, "not a float WAV"
    values = struct.unpack("<%df" % (len(body) // 4), body)
    return [values[c::channels] for c in range(channels)]


def settle(path, value):
    target = struct.unpack("<f", struct.pack("<f", value))[0]
    chans = samples(path)
    firsts = []
    for chan in chans:
        first = len(chan)
        while first > 0 and chan[first - 1] == target:
            first -= 1
        firsts.append(first if first < len(chan) else -1)
    print(" ".join(str(f) for f in firsts), len(chans[0]))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "settle":
        sys.exit(settle(sys.argv[2], float(sys.argv[3])))
    sys.stderr.write(__doc__)
    sys.exit(2)
