#!/usr/bin/env python3
"""Writes a YUV4MPEG2 clip: make_y4m.py OUT WIDTH HEIGHT FRAMES. Every frame has a dark left half
(Y 40) and a light right half (Y 200), without colour (U = V = 128), at 25 frames a second."""
import sys

out, width, height, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
row = bytes([40] * (width // 2) + [200] * (width - width // 2))
luma = row * height
chroma = bytes([128]) * ((width // 2) * (height // 2))
with open(out, 'wb') as f:
    f.write(f'YUV4MPEG2 W{width} H{height} F25:1 Ip A1:1 C420jpeg\n'.encode())
    for _ in range(frames):
        f.write(b'FRAME\n')
        f.write(luma)
        f.write(chroma)
        f.write(chroma)
