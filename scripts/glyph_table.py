#!/usr/bin/env python3
"""Writes extract/UGlyphTable.cpp: the shapes of the characters that lead
names and chart text are printed in, as the lead-name reader compares them.

    scripts/glyph_table.py [OUT.cpp]

Each character of each font below is drawn by ImageMagick's `convert`
(label:, 160 points, black on white) from the Debian font packages
fonts-dejavu-core and fonts-urw-base35, cut to its ink box (grey < 128), and
described by: the box's width over its height, its top and bottom over the
baseline in cap heights (the height of "H"), its holes (white regions that
do not reach the box's border), and the share of ink in each cell of an
8 x 8 grid laid over the box, in sixteenths. Only the standard library and
`convert`; the output is deterministic for the same fonts.
"""
import os
import subprocess
import sys

FONT_DIRS = ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/opentype/urw-base35"]
# Sans as chart generators and carts print (DejaVu: matplotlib's default;
# Nimbus Sans: Helvetica and Arial), a narrow sans, and serifs (Times-like).
FONTS = [
    "DejaVuSans.ttf",
    "DejaVuSans-Bold.ttf",
    "NimbusSans-Regular.otf",
    "NimbusSans-Bold.otf",
    "NimbusSansNarrow-Regular.otf",
    "NimbusRoman-Regular.otf",
    "NimbusRoman-Bold.otf",
    "DejaVuSerif.ttf",
]
# The letters of lead names and everything else a chart's text may show, so
# that text reads as what it is rather than as the nearest lead letter.
CHARS = (
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "0123456789"
    "()/%&#?"
)
GRID = 8
POINTS = 160


def font_path(name):
    for d in FONT_DIRS:
        p = os.path.join(d, name)
        if os.path.exists(p):
            return p
    sys.exit("font not installed: " + name)


def render(font, ch):
    """The character as rows of booleans (ink), on a canvas as tall as the font's line."""
    out = subprocess.run(
        ["convert", "-font", font, "-pointsize", str(POINTS), "-background", "white", "-fill", "black",
         "label:" + ch, "-depth", "8", "pgm:-"],
        check=True, capture_output=True).stdout
    # P5 header: magic, width height, maxval, each separated by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while out[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not out[pos:pos + 1].isspace():
            pos += 1
        fields.append(out[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    px = out[pos:pos + w * h]
    return [[px[y * w + x] < 128 for x in range(w)] for y in range(h)]


def ink_box(img):
    ys = [y for y, row in enumerate(img) if any(row)]
    xs = [x for x in range(len(img[0])) if any(row[x] for row in img)]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def holes(img, box):
    x0, y0, x1, y1 = box
    w, h = x1 - x0 + 2, y1 - y0 + 2
    # The box with a white frame; white reached from the frame is outside.
    cell = [[False] * w for _ in range(h)]
    for y in range(y0, y1):
        for x in range(x0, x1):
            cell[y - y0 + 1][x - x0 + 1] = img[y][x]
    seen = [[False] * w for _ in range(h)]
    count = 0
    minimum = max(4, (x1 - x0) * (y1 - y0) // 400)
    for sy in range(h):
        for sx in range(w):
            if cell[sy][sx] or seen[sy][sx]:
                continue
            stack, size, outside = [(sx, sy)], 0, False
            seen[sy][sx] = True
            while stack:
                x, y = stack.pop()
                size += 1
                if x in (0, w - 1) or y in (0, h - 1):
                    outside = True
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < w and 0 <= ny < h and not cell[ny][nx] and not seen[ny][nx]:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            if not outside and size >= minimum:
                count += 1
    return count


def overlaps(length):
    """For each pixel of a span, the share of it that falls in each of GRID equal cells."""
    rows = []
    for i in range(length):
        a, b = i * GRID / length, (i + 1) * GRID / length
        rows.append([(c, min(b, c + 1) - max(a, c)) for c in range(int(a), min(GRID, int(b) + 1))
                     if min(b, c + 1) > max(a, c)])
    return rows


def grid(img, box):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    across, down = overlaps(w), overlaps(h)
    sums = [[0.0] * GRID for _ in range(GRID)]
    for y in range(y0, y1):
        for x in range(x0, x1):
            if img[y][x]:
                for gy, fy in down[y - y0]:
                    for gx, fx in across[x - x0]:
                        sums[gy][gx] += fy * fx
    # Overlaps are in cell units: a cell full of ink sums to 1.
    cells = [min(15, int(sums[gy][gx] * 15 + 0.5)) for gy in range(GRID) for gx in range(GRID)]
    return "".join("0123456789abcdef"[c] for c in cells)


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "extract", "UGlyphTable.cpp")
    lines = []
    for fi, name in enumerate(FONTS):
        font = font_path(name)
        h_img = render(font, "H")
        hx0, hy0, hx1, hy1 = ink_box(h_img)
        baseline, cap = hy1, hy1 - hy0
        for ch in CHARS:
            img = render(font, ch)
            if len(img) != len(h_img):
                sys.exit("line height differs for %r in %s" % (ch, name))
            box = ink_box(img)
            x0, y0, x1, y1 = box
            aspect = (x1 - x0) / (y1 - y0)
            top = (baseline - y0) / cap
            bottom = (baseline - y1) / cap
            code = "'\\''" if ch == "'" else "'%s'" % ch
            lines.append("        {%s, %d, %d, %.3ff, %.3ff, %.3ff, \"%s\"}," % (
                code, fi, holes(img, box), aspect, top, bottom, grid(img, box)))
    fonts = "\n".join("//   %d %s" % (i, n) for i, n in enumerate(FONTS))
    text = """// Generated by scripts/glyph_table.py from the installed Debian fonts (fonts-dejavu-core,
// fonts-urw-base35): each character drawn by ImageMagick at %d points and measured. Do not edit;
// run the script again. Fonts:
%s

#include "UGlyphTable.h"

#include <array>

std::span<const TGlyphModel> GlyphModels()
{
    static constexpr std::array<TGlyphModel, %d> models{{
%s
    }};
    return models;
}
""" % (POINTS, fonts, len(lines), "\n".join(lines))
    with open(out_path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
