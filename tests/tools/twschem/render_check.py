#!/usr/bin/env python3
"""Checks two pictures of one schematic drawn by twschem render at scales 8 and 16, with the
independent PNG reader of tests/fixtures/images: prints one line per finding and exits 1 when one
fails. render_check.py SMALL.png LARGE.png"""
import collections
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'fixtures', 'images'))
import png_pixels  # noqa: E402

BACKGROUND = (0xD8, 0xD8, 0xD8)   # ColorBackground
BODY = (0x60, 0x60, 0x60)         # ColorPrimitiveBackground, the standard bodies
TITLE = (0xFF, 0xFF, 0xFF)        # ColorPrimitiveTitleBackground


def colours(path):
    width, height, bpp, rows = png_pixels.read(path)
    counts = collections.Counter()
    for row in rows:
        for x in range(width):
            px = row[x * bpp:x * bpp + 3] if bpp >= 3 else bytes([row[x]] * 3)
            counts[tuple(px)] += 1
    return width, height, counts


def main():
    failed = False

    def check(ok, text):
        nonlocal failed
        print(('ok: ' if ok else 'FAILED: ') + text)
        failed |= not ok

    small, large = colours(sys.argv[1]), colours(sys.argv[2])
    for name, (width, height, counts) in (('small', small), ('large', large)):
        check(width > 0 and height > 0, '%s picture is %dx%d' % (name, width, height))
        common = counts.most_common(1)[0][0]
        check(common == BACKGROUND, '%s: most frequent colour #%02x%02x%02x is the background' % ((name,) + common))
        check(counts[BODY] > 0, '%s: %d pixels of standard bodies' % (name, counts[BODY]))
        check(counts[TITLE] > 0, '%s: %d pixels of titles' % (name, counts[TITLE]))
    for axis, a, b in (('width', small[0], large[0]), ('height', small[1], large[1])):
        check(abs(b - 2 * a) <= 1, 'large %s %d is twice the small %s %d' % (axis, b, axis, a))
    # The bodies cover about four times the pixels at twice the scale.
    ratio = large[2][BODY] / max(1, small[2][BODY])
    check(3.0 < ratio < 5.0, 'body pixels grow by %.2f' % ratio)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
