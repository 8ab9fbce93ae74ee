#!/usr/bin/env python3
"""Reads the float WAV files that the test host writes for the Ruby demo, independently of it.

  ruby_demo_oracle.py settle FILE VALUE
      prints, per channel, the first frame from which every sample equals VALUE (as float32),
      or -1 when the channel never settles there, then the frame count: "L R FRAMES"
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from float_wav import read_wav  # noqa: E402


def settle(path, value):
    target = struct.unpack("<f", struct.pack("<f", value))[0]
    chans = read_wav(path)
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
