#!/usr/bin/env python3
"""WAV files for the test host's tests, read and written independently of the host.

  wav_oracle.py make OUT FRAMES VALUE...   16-bit PCM, one constant VALUE per channel, 44100 Hz
  wav_oracle.py stats FILE                 "channels C frames F" then per channel "min max"
                                           (32-bit float WAV, as the host writes)
"""
import struct
import sys
import wave


def make(out, frames, values):
    with wave.open(out, "wb") as w:
        w.setnchannels(len(values))
        w.setsampwidth(2)
        w.setframerate(44100)
        frame = b"".join(struct.pack("<h", int(round(v * 32768))) for v in values)
        w.writeframes(frame * frames)
    return 0


def stats(path):
    data = open(path, "rb").read()
    assert data[0:4] == b"RIFF" and data[8:12] == b"WAVE"
    pos = 12
    channels = fmt = None
    samples = b""
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt, channels = struct.unpack_from("<HH", body)
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    assert fmt == 3, "not a float WAV"
    values = struct.unpack("<%df" % (len(samples) // 4), samples)
    frames = len(values) // channels
    line = "channels %d frames %d" % (channels, frames)
    for c in range(channels):
        chan = values[c::channels]
        line += " %.6f %.6f" % (min(chan), max(chan))
    print(line)
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[1] == "make":
        sys.exit(make(sys.argv[2], int(sys.argv[3]), [float(v) for v in sys.argv[4:]]))
    if len(sys.argv) == 3 and sys.argv[1] == "stats":
        sys.exit(stats(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
