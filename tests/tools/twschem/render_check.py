#!/usr/bin/env python3
"""Checks two pictures of one schematic drawn by twschem render at scales 8 and 16, with the
independent PNG reader of tests/fixtures/images, against the schematic's listing by twschem dump:
prints one line per finding and exits 1 when one fails.

  render_check.py SMALL.png LARGE.png DUMP.txt

Besides the colours (background, standard bodies, titles) and the sizes of the two pictures, the
bodies of the module's inputs, which share one symbol, must stand apart in each picture exactly
as their grid positions in the listing, times the scale; the same for its outputs; and at
scale 16 each of them stands at twice its place at scale 8."""
import collections
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'fixtures', 'images'))
import png_pixels  # noqa: E402

BACKGROUND = (0xD8, 0xD8, 0xD8)   # ColorBackground
BODY = (0x60, 0x60, 0x60)         # ColorPrimitiveBackground, the standard bodies
TITLE = (0xFF, 0xFF, 0xFF)        # ColorPrimitiveTitleBackground
BOUNDARY = (0x80, 0x80, 0x80)     # the bodies of module inputs and outputs
BOUNDARY_TYPES = ('138', '139')   # module inputs and outputs
CHILD = re.compile(r'^\s+\[\d+\] (\d+) \S+ "([^"]*)" at (-?\d+),(-?\d+)')


def picture(path):
    width, height, bpp, rows = png_pixels.read(path)
    pixels = [[tuple(row[x * bpp:x * bpp + 3]) if bpp >= 3 else (row[x],) * 3 for x in range(width)] for row in rows]
    return width, height, pixels


def counts(pixels):
    c = collections.Counter()
    for row in pixels:
        c.update(row)
    return c


def blobs(pixels, colour, least):
    """Top-left corners of the 4-connected areas of the colour with at least `least` pixels."""
    height, width = len(pixels), len(pixels[0])
    seen = [[False] * width for _ in range(height)]
    corners = []
    for y in range(height):
        for x in range(width):
            if seen[y][x] or pixels[y][x] != colour:
                continue
            stack, size, left, top = [(x, y)], 0, x, y
            seen[y][x] = True
            while stack:
                px, py = stack.pop()
                size += 1
                left, top = min(left, px), min(top, py)
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= nx < width and 0 <= ny < height and not seen[ny][nx] and pixels[ny][nx] == colour:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            if size >= least:
                corners.append((left, top))
    return corners


def placed(corners, grid, scale):
    """True when one corner can stand for the first position and every other position has a corner
    at its grid distance from it times the scale (one pixel either way)."""
    first = grid[0]
    for ox, oy in corners:
        if all(any(abs(cx - (ox + (gx - first[0]) * scale)) <= 1 and abs(cy - (oy + (gy - first[1]) * scale)) <= 1
                   for cx, cy in corners) for gx, gy in grid[1:]):
            return True
    return False


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    failed = False

    def check(ok, text):
        nonlocal failed
        print(('ok: ' if ok else 'FAILED: ') + text)
        failed |= not ok

    grids = collections.defaultdict(list)  # type: grid positions
    with open(sys.argv[3]) as f:
        for line in f:
            m = CHILD.match(line)
            if m and m.group(1) in BOUNDARY_TYPES:
                grids[m.group(1)].append((int(m.group(3)), int(m.group(4))))
    for kind in BOUNDARY_TYPES:
        check(len(grids[kind]) >= 2, '%d components of type %s in the listing' % (len(grids[kind]), kind))

    pictures, areas = {}, {}
    for name, path, scale in (('small', sys.argv[1], 8), ('large', sys.argv[2], 16)):
        width, height, pixels = picture(path)
        c = counts(pixels)
        pictures[name] = (width, height, c)
        check(width > 0 and height > 0, '%s picture is %dx%d' % (name, width, height))
        common = c.most_common(1)[0][0]
        check(common == BACKGROUND, '%s: most frequent colour #%02x%02x%02x is the background' % ((name,) + common))
        check(c[BODY] > 0, '%s: %d pixels of standard bodies' % (name, c[BODY]))
        check(c[TITLE] > 0, '%s: %d pixels of titles' % (name, c[TITLE]))
        corners = blobs(pixels, BOUNDARY, scale * scale)
        areas[name] = sorted(corners)
        for kind in BOUNDARY_TYPES:
            check(len(grids[kind]) >= 2 and placed(corners, grids[kind], scale),
                  '%s: the bodies of type %s stand apart as their grid positions x %d (%d grey areas)' % (
                      name, kind, scale, len(corners)))
    small, large = pictures['small'], pictures['large']
    for axis, a, b in (('width', small[0], large[0]), ('height', small[1], large[1])):
        check(abs(b - 2 * a) <= 1, 'large %s %d is twice the small %s %d' % (axis, b, axis, a))
    # Both pictures share their grid origin: every grey area stands at twice its place.
    doubled = len(areas['small']) == len(areas['large']) and all(
        abs(lx - 2 * sx) <= 2 and abs(ly - 2 * sy) <= 2 for (sx, sy), (lx, ly) in zip(areas['small'], areas['large']))
    check(doubled, 'the grey areas of the large picture stand at twice their places in the small one')
    # The bodies cover about four times the pixels at twice the scale.
    ratio = large[2][BODY] / max(1, small[2][BODY])
    check(3.0 < ratio < 5.0, 'body pixels grow by %.2f' % ratio)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
