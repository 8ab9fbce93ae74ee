#!/usr/bin/env python3
"""Distance from points to a polyline, by the plain point-to-segment rule.

Usage: polyline_oracle.py "x,y;x,y;..." "qx,qy;qx,qy;..."  -> one distance per query point.
"""
import math
import sys


def parse(text):
    return [tuple(float(v) for v in p.split(',')) for p in text.split(';') if p]


def segment_distance(q, a, b):
    sx, sy = b[0] - a[0], b[1] - a[1]
    rx, ry = q[0] - a[0], q[1] - a[1]
    l2 = sx * sx + sy * sy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, (rx * sx + ry * sy) / l2))
    return math.hypot(rx - t * sx, ry - t * sy)


line = parse(sys.argv[1])
for q in parse(sys.argv[2]):
    print('%.6f' % min(segment_distance(q, line[i], line[i + 1]) for i in range(len(line) - 1)))
