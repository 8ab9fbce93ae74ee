#!/usr/bin/env python3
"""Checks a picture drawn by twschem render (scale 8) of a module holding one standard symbol, one
inline symbol and one round symbol, against the layout rule for standard symbols applied to text
widths measured here from the font file itself (advance widths of its glyphs), not by the drawing
code under test. Prints one line per finding and exits 1 when one fails.

  symbol_texts_check.py PICTURE.png FIXTURE.txt FONT.ttf

FIXTURE.txt lines:  std X Y TITLE  |  in PIN-Y LABEL  |  out PIN-Y LABEL  |  inline X Y  |  round X Y
(a pin of row Y stands at 2Y + 1 with its label 0.8 units above and below it; every symbol's left edge is one unit left of its position and its top at it,
so the picture's grid origin is the smallest X - 1 and Y, less the two units of margin)."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'fixtures', 'images'))
import png_pixels  # noqa: E402

SCALE = 8
FONT_PIXELS = 1.1 * SCALE        # titles and pin labels are drawn at 1.1 grid units
BODY = (0x60, 0x60, 0x60)        # standard body fill
INLINE_GREY = (0x80, 0x80, 0x80)
ROUND_STREAM = (0x00, 0x00, 0x80)
WHITE = (0xFF, 0xFF, 0xFF)       # inline and round glyphs
PILL = (0xF0, 0xF0, 0xF0)        # the background of a pin label


class Font:
    """Horizontal advances of a TrueType font, read from its cmap (format 4) and hmtx tables."""

    def __init__(self, path):
        data = open(path, 'rb').read()
        count = struct.unpack('>H', data[4:6])[0]
        tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode('latin-1')] = (offset, length)
        self.units = struct.unpack('>H', data[tables['head'][0] + 18:tables['head'][0] + 20])[0]
        metrics = struct.unpack('>H', data[tables['hhea'][0] + 34:tables['hhea'][0] + 36])[0]
        hmtx = tables['hmtx'][0]
        self.advances = [struct.unpack('>H', data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        self.glyphs = {}
        cmap = tables['cmap'][0]
        for i in range(struct.unpack('>H', data[cmap + 2:cmap + 4])[0]):
            platform, encoding, offset = struct.unpack('>HHI', data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
            sub = cmap + offset
            if struct.unpack('>H', data[sub:sub + 2])[0] == 4 and platform in (0, 3):
                self._format4(data, sub)
                break

    def _format4(self, data, sub):
        segs = struct.unpack('>H', data[sub + 6:sub + 8])[0] // 2
        ends = struct.unpack('>%dH' % segs, data[sub + 14:sub + 14 + 2 * segs])
        base = sub + 16 + 2 * segs
        starts = struct.unpack('>%dH' % segs, data[base:base + 2 * segs])
        deltas = struct.unpack('>%dh' % segs, data[base + 2 * segs:base + 4 * segs])
        ranges_at = base + 4 * segs
        ranges = struct.unpack('>%dH' % segs, data[ranges_at:ranges_at + 2 * segs])
        for s in range(segs):
            for c in range(starts[s], min(ends[s], 0xFFFE) + 1):
                if c > 0x7E:
                    break
                if ranges[s] == 0:
                    glyph = (c + deltas[s]) & 0xFFFF
                else:
                    at = ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                    glyph = struct.unpack('>H', data[at:at + 2])[0]
                    glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                self.glyphs[chr(c)] = glyph

    def width(self, text, pixels):
        units = sum(self.advances[min(self.glyphs.get(ch, 0), len(self.advances) - 1)] for ch in text)
        return units * pixels / self.units


def std_width(font, title, ins, outs):
    """The standard symbol's body width in grid units by the layout rule: at least the title's
    width plus one unit, rounded up; a row whose labels need more (each label's width plus 1.75,
    both sides plus 2) widens it to that, cut to whole units."""
    w = math.ceil(font.width(title, FONT_PIXELS) / SCALE + 1)
    for row in set(ins) | set(outs):  # rows by the y of their pins
        need = sum(font.width(t, FONT_PIXELS) / SCALE + 1.75 for t in (ins.get(row), outs.get(row)) if t) + 2
        if need > w:
            w = math.trunc(need)
    return w


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    width, height, bpp, rows = png_pixels.read(sys.argv[1])

    def px(x, y):
        row = rows[y]
        return tuple(row[x * bpp:x * bpp + 3])

    def dark(x, y):
        return sum(px(x, y)) < 200

    font = Font(sys.argv[3])
    std, ins, outs, shapes = None, {}, {}, {}
    for line in open(sys.argv[2]):
        f = line.rstrip('\n').split(' ', 3)
        if f[0] == 'std':
            std = (int(f[1]), int(f[2]), f[3])
        elif f[0] in ('in', 'out'):
            (ins if f[0] == 'in' else outs)[int(f[1])] = line.rstrip('\n').split(' ', 2)[2]
        else:
            shapes[f[0]] = (int(f[1]), int(f[2]))
    positions = [std[:2]] + list(shapes.values())
    ox, oy = min(x - 1 for x, _ in positions) - 2, min(y for _, y in positions) - 2
    failed = False

    def check(ok, text):
        nonlocal failed
        print(('ok: ' if ok else 'FAILED: ') + text)
        failed |= not ok

    left, top = (std[0] - ox) * SCALE, (std[1] - oy) * SCALE
    expected = std_width(font, std[2], ins, outs)
    # Below the title band (1.5 units) and above the first pin (3 units, reaching 0.8 up) nothing
    # but the body stands: the run of body fill there is the body.
    y = top + int(1.75 * SCALE)
    run, best = 0, 0
    for x in range(max(0, left - SCALE), min(width, left + (expected + 4) * SCALE)):
        run = run + 1 if px(x, y) == BODY else 0
        best = max(best, run)
    check(abs(best - expected * SCALE) <= SCALE,
          'standard body is %d px wide; the rule gives %d units for title "%s"' % (best, expected, std[2]))
    title_ink = sum(dark(x, yy) for yy in range(top + 1, top + int(1.5 * SCALE))
                    for x in range(left + 1, left + expected * SCALE - 1))
    check(title_ink > 10, 'title band holds %d pixels of dark ink' % title_ink)
    for side, labels in (('input', ins), ('output', outs)):
        for row, text in sorted(labels.items()):
            y0, y1 = top + int((2 * row + 0.2) * SCALE), top + int((2 * row + 1.8) * SCALE)
            # Clear of the pin icons, which reach about one unit into the body.
            xs = range(left + int(1.2 * SCALE), left + expected * SCALE // 2) if side == 'input' else \
                range(left + expected * SCALE // 2, left + expected * SCALE - int(1.2 * SCALE))
            # Text strokes inside the label: darker pixels with the label's background on both sides.
            ink = sum(sum(px(x, yy)) < 480 and any(px(x - d, yy) == PILL for d in range(1, 8)) and
                      any(px(x + d, yy) == PILL for d in range(1, 8)) for yy in range(y0, y1) for x in xs)
            check(ink > 3, '%s label "%s" at y %d: %d pixels of dark ink' % (side, text, row, ink))
    for kind, fill in (('inline', INLINE_GREY), ('round', ROUND_STREAM)):
        x, y = shapes[kind]
        bx, by = (x - ox) * SCALE, (y - oy) * SCALE
        box = [(xx, yy) for yy in range(by, by + 2 * SCALE) for xx in range(bx, bx + 6 * SCALE)]
        fills = sum(px(*p) == fill for p in box)
        glyph = sum(px(*p) == WHITE for p in box)
        check(fills > 20 and glyph > 3, '%s symbol: %d pixels of its fill, %d of its white glyph' % (kind, fills, glyph))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
