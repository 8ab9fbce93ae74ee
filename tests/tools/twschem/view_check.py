#!/usr/bin/env python3
"""Checks pictures of the schematic editor's view drawn by twschem render --view, with the
independent PNG reader of tests/fixtures/images; prints what it found and exits 1 on a failure.

  view_check.py grid PNG MINOR MAJOR     lines every MINOR pixels both ways, every MAJOR-th pixel
                                         line darker than the others, on one background colour
  view_check.py same A.png B.png         the two pictures are identical
  view_check.py differ A.png B.png       the two pictures are not identical
  view_check.py shift A.png B.png DX DY  B(x, y) equals A(x + DX, y + DY) wherever both exist
  view_check.py below A.png B.png LOW HIGH
                                         the two pictures differ, and the lowest row that differs
                                         lies within LOW..HIGH
  view_check.py inside A.png B.png X Y W H
                                         the pixels that differ lie within the rectangle (one
                                         pixel of anti-aliasing allowed around it) and spread
                                         over at least half its width"""
import collections
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'fixtures', 'images'))
import png_pixels  # noqa: E402


def picture(path):
    width, height, bpp, rows = png_pixels.read(path)
    return width, height, [[bytes(row[x * bpp:x * bpp + 3]) for x in range(width)] for row in rows]


def luminance(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def line_positions(lines):
    """Given pixel lines (rows or columns), the positions of the lines that cross the others: a
    line whose pixels are mostly not the background. Returns (background, {position: colour})."""
    counts = collections.Counter(c for line in lines for c in line)
    background = counts.most_common(1)[0][0]
    found = {}
    for i, line in enumerate(lines):
        other = collections.Counter(c for c in line if c != background)
        if other and sum(other.values()) > 0.8 * len(line):
            found[i] = other.most_common(1)[0][0]
    return background, found


def check_axis(name, lines, minor, major):
    background, found = line_positions(lines)
    positions = sorted(found)
    if len(positions) < 3:
        return [f'{name}: only {len(positions)} grid lines found']
    errors = []
    gaps = {b - a for a, b in zip(positions, positions[1:])}
    if gaps != {minor}:
        errors.append(f'{name}: line gaps {sorted(gaps)}, expected {minor}')
    dark = [p for p in positions if luminance(found[p]) < min(luminance(found[q]) for q in positions) + 1]
    dark_gaps = {b - a for a, b in zip(dark, dark[1:])}
    if len(dark) < 2 or dark_gaps != {major}:
        errors.append(f'{name}: darker lines at {dark[:6]}..., gaps {sorted(dark_gaps)}, expected {major}')
    if any(luminance(found[p]) >= luminance(background) for p in positions):
        errors.append(f'{name}: a line is not darker than the background')
    print(f'{name}: {len(positions)} lines every {sorted(gaps)}, {len(dark)} darker every {sorted(dark_gaps)}')
    return errors


def main(argv):
    mode = argv[1]
    errors = []
    if mode == 'grid':
        w, h, px = picture(argv[2])
        minor, major = int(argv[3]), int(argv[4])
        columns = [[px[y][x] for y in range(h)] for x in range(w)]
        errors += check_axis('columns', columns, minor, major)
        errors += check_axis('rows', px, minor, major)
    elif mode == 'same':
        a, b = picture(argv[2]), picture(argv[3])
        if a != b:
            errors.append('the pictures differ')
    elif mode == 'differ':
        if picture(argv[2]) == picture(argv[3]):
            errors.append('the pictures are identical')
    elif mode == 'shift':
        (wa, ha, a), (wb, hb, b) = picture(argv[2]), picture(argv[3])
        dx, dy = int(argv[4]), int(argv[5])
        bad = [(x, y) for y in range(hb) for x in range(wb)
               if 0 <= x + dx < wa and 0 <= y + dy < ha and b[y][x] != a[y + dy][x + dx]]
        if bad:
            errors.append(f'{len(bad)} pixels are not shifted by ({dx}, {dy}), first at {bad[0]}')
    elif mode == 'below':
        (wa, ha, a), (wb, hb, b) = picture(argv[2]), picture(argv[3])
        low, high = int(argv[4]), int(argv[5])
        rows = [y for y in range(min(ha, hb)) if a[y] != b[y]]
        if not rows:
            errors.append('the pictures do not differ')
        else:
            print(f'rows {rows[0]}..{rows[-1]} differ')
            if not low <= rows[-1] <= high:
                errors.append(f'the lowest differing row is {rows[-1]}, expected {low}..{high}')
    elif mode == 'inside':
        (wa, ha, a), (wb, hb, b) = picture(argv[2]), picture(argv[3])
        x, y, w, h = (float(v) for v in argv[4:8])
        points = [(px, py) for py in range(min(ha, hb)) for px in range(min(wa, wb)) if a[py][px] != b[py][px]]
        if not points:
            errors.append('the pictures do not differ')
        else:
            left, right = min(p[0] for p in points), max(p[0] for p in points)
            top, bottom = min(p[1] for p in points), max(p[1] for p in points)
            print(f'pixels {left}..{right} x {top}..{bottom} differ; rectangle {x},{y} {w}x{h}')
            if left < x - 1 or right > x + w or top < y - 1 or bottom > y + h:
                errors.append('differing pixels outside the rectangle')
            if right - left + 1 < w / 2:
                errors.append('the differing pixels cover less than half the width')
    else:
        errors.append('unknown mode ' + mode)
    for e in errors:
        print('FAIL', e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
