#!/usr/bin/env python3
"""Regenerates the toolbar glyphs and the program icon of Tavellin.

Run from anywhere:  python3 make_icons.py [output-dir]
Writes glyph00.png .. glyph16.png (16 x 16), tavellin.png (256 x 256),
tavellin-<N>.png for the smaller icon sizes (app/CMakeLists.txt lists them
as resources).

Only the Python standard library is used, so the pictures can be rebuilt on
any machine.  Shapes are rasterised on a supersampled grid and box-filtered
down, which gives soft diagonals while edges on whole pixels stay crisp.
The output is byte-for-byte reproducible.
"""

import math
import os
import struct
import sys
import zlib


# ---------------------------------------------------------------- PNG output

def write_png(path, width, height, rgba):
    """Writes 8-bit RGBA rows (bytes, row 0 at the top) as a PNG file."""
    def chunk(tag, data):
        body = tag + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # no per-row filter
        raw.extend(rgba[y * stride:(y + 1) * stride])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


# ---------------------------------------------------------------- drawing

def rgb(hex_text, alpha=1.0):
    value = int(hex_text.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 255) / 255.0,
            (value & 255) / 255.0, alpha)


class Canvas:
    """A premultiplied RGBA surface addressed in output-pixel units.

    Pixel (x, y) covers the square [x, x+1) x [y, y+1); every shape is
    sampled at ss x ss points per output pixel.  Shapes are first turned
    into spans of subsamples, then blended, so a compound shape (a stroke
    with joints) can be blended once per subsample.
    """

    def __init__(self, width, height, ss=4):
        self.width, self.height, self.ss = width, height, ss
        self.sw, self.sh = width * ss, height * ss
        count = self.sw * self.sh
        self.r = [0.0] * count
        self.g = [0.0] * count
        self.b = [0.0] * count
        self.a = [0.0] * count
        self.clip = None  # row -> (first, end) subsample columns, or None

    # -- spans: (row, first column, end column) in subsamples

    def _rows(self, y0, y1):
        """Subsample rows whose centres lie in [y0, y1), with centre y."""
        ss = self.ss
        first = max(0, math.ceil(y0 * ss - 0.5))
        last = min(self.sh, math.ceil(y1 * ss - 0.5))
        for row in range(first, last):
            yield row, (row + 0.5) / ss

    def _span(self, row, x0, x1):
        """Subsample columns whose centres lie in [x0, x1), clipped."""
        ss = self.ss
        c0 = max(0, math.ceil(x0 * ss - 0.5))
        c1 = min(self.sw, math.ceil(x1 * ss - 0.5))
        return (row, c0, c1) if c0 < c1 else None

    def rect_spans(self, x0, y0, x1, y1):
        return [s for s in (self._span(row, x0, x1)
                            for row, _ in self._rows(y0, y1)) if s]

    def polygon_spans(self, *contours):
        """Spans inside one or more closed contours, non-zero winding: a
        contour wound the other way cuts a hole."""
        edges = []
        for points in contours:
            edges += list(zip(points, points[1:] + points[:1]))
        ys = [p[1] for points in contours for p in points]
        spans = []
        for row, cy in self._rows(min(ys), max(ys)):
            crossings = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= cy < by) or (by <= cy < ay):
                    t = (cy - ay) / (by - ay)
                    crossings.append((ax + t * (bx - ax),
                                      1 if by > ay else -1))
            crossings.sort()
            winding = 0
            start = 0.0
            for x, direction in crossings:
                before = winding
                winding += direction
                if before == 0:
                    start = x
                elif winding == 0:
                    span = self._span(row, start, x)
                    if span:
                        spans.append(span)
        return spans

    def ellipse_spans(self, cx, cy, rx, ry):
        spans = []
        for row, y in self._rows(cy - ry, cy + ry):
            dy = (y - cy) / ry
            if abs(dy) < 1.0:
                half = rx * math.sqrt(1.0 - dy * dy)
                span = self._span(row, cx - half, cx + half)
                if span:
                    spans.append(span)
        return spans

    def line_spans(self, x0, y0, x1, y1, width):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        if length == 0:
            return []
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        return self.polygon_spans([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                                   (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])

    def rounded_rect_spans(self, x0, y0, x1, y1, radius):
        spans = []
        for row, y in self._rows(y0, y1):
            if y < y0 + radius:
                dy = y0 + radius - y
            elif y > y1 - radius:
                dy = y - (y1 - radius)
            else:
                dy = 0.0
            inset = radius - math.sqrt(max(0.0, radius * radius - dy * dy))
            span = self._span(row, x0 + inset, x1 - inset)
            if span:
                spans.append(span)
        return spans

    # -- blending

    def _blend_indices(self, indices, colour):
        cr, cg, cb, ca = colour
        pr, pg, pb = cr * ca, cg * ca, cb * ca
        keep = 1.0 - ca
        r, g, b, a = self.r, self.g, self.b, self.a
        for i in indices:
            r[i] = pr + r[i] * keep
            g[i] = pg + g[i] * keep
            b[i] = pb + b[i] * keep
            a[i] = ca + a[i] * keep

    def set_clip(self, spans):
        """Limits later drawing to the given spans (one per row), or lifts
        the limit when spans is None."""
        self.clip = None if spans is None else {
            row: (c0, c1) for row, c0, c1 in spans}

    def _clipped(self, spans):
        if self.clip is None:
            return spans
        kept = []
        for row, c0, c1 in spans:
            limit = self.clip.get(row)
            if limit:
                c0, c1 = max(c0, limit[0]), min(c1, limit[1])
                if c0 < c1:
                    kept.append((row, c0, c1))
        return kept

    def fill(self, spans, colour):
        for row, c0, c1 in self._clipped(spans):
            base = row * self.sw
            self._blend_indices(range(base + c0, base + c1), colour)

    def fill_union(self, span_lists, colour):
        """Blends the union of several shapes, each subsample once."""
        covered = set()
        for spans in span_lists:
            for row, c0, c1 in self._clipped(spans):
                base = row * self.sw
                covered.update(range(base + c0, base + c1))
        self._blend_indices(sorted(covered), colour)

    # -- shapes

    def rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1)."""
        self.fill(self.rect_spans(x0, y0, x1, y1), colour)

    def frame(self, x0, y0, x1, y1, colour, width=1.0):
        """Outlines [x0, x1) x [y0, y1) with a border drawn inside it."""
        a0, b0, a1, b1 = x0 + width, y0 + width, x1 - width, y1 - width
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour,
                     holes=[[(a0, b0), (a1, b0), (a1, b1), (a0, b1)]])

    def pixel(self, x, y, colour):
        self.rect(x, y, x + 1, y + 1, colour)

    def polygon(self, points, colour, holes=()):
        """Fills a polygon, leaving out the given hole contours."""
        outer_sign = _signed_area(points) > 0
        contours = [points]
        for hole in holes:
            same = (_signed_area(hole) > 0) == outer_sign
            contours.append(list(reversed(hole)) if same else list(hole))
        self.fill(self.polygon_spans(*contours), colour)

    def circle(self, cx, cy, radius, colour):
        self.fill(self.ellipse_spans(cx, cy, radius, radius), colour)

    def ring(self, cx, cy, radius, width, colour):
        """A circle outline of the given width, drawn inside radius."""
        outer = self.ellipse_spans(cx, cy, radius, radius)
        inner = {}
        for row, c0, c1 in self.ellipse_spans(cx, cy, radius - width,
                                              radius - width):
            inner[row] = (c0, c1)
        spans = []
        for row, c0, c1 in outer:
            if row in inner:
                i0, i1 = inner[row]
                spans += [(row, c0, i0), (row, i1, c1)]
            else:
                spans.append((row, c0, c1))
        self.fill(spans, colour)

    def line(self, x0, y0, x1, y1, colour, width=1.0):
        """A straight stroke of the given width centred on the segment."""
        self.fill(self.line_spans(x0, y0, x1, y1, width), colour)

    def polyline(self, points, colour, width=1.0):
        """One stroke through the points with round joints."""
        pieces = [self.line_spans(x0, y0, x1, y1, width)
                  for (x0, y0), (x1, y1) in zip(points, points[1:])]
        pieces += [self.ellipse_spans(x, y, width / 2, width / 2)
                   for x, y in points[1:-1]]
        self.fill_union(pieces, colour)

    def rounded_rect(self, x0, y0, x1, y1, radius, colour):
        self.fill(self.rounded_rect_spans(x0, y0, x1, y1, radius), colour)

    # -- output

    def to_rgba(self):
        """Box-filters the subsamples and returns straight-alpha bytes."""
        ss, sw = self.ss, self.sw
        area = float(ss * ss)
        out = bytearray(self.width * self.height * 4)
        r, g, b, a = self.r, self.g, self.b, self.a
        for y in range(self.height):
            for x in range(self.width):
                sr = sg = sb = sa = 0.0
                for sy in range(y * ss, y * ss + ss):
                    base = sy * sw + x * ss
                    for i in range(base, base + ss):
                        sr += r[i]
                        sg += g[i]
                        sb += b[i]
                        sa += a[i]
                o = (y * self.width + x) * 4
                if sa > 0.0:
                    out[o] = _byte(sr / sa)
                    out[o + 1] = _byte(sg / sa)
                    out[o + 2] = _byte(sb / sa)
                    out[o + 3] = _byte(sa / area)
        return bytes(out)

    def save(self, path):
        write_png(path, self.width, self.height, self.to_rgba())


def _signed_area(points):
    return sum(ax * by - bx * ay
               for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]))


def _byte(value):
    return max(0, min(255, int(round(value * 255.0))))


# ---------------------------------------------------------------- palette

INK = rgb("#2b2b2b")          # outlines
PAPER = rgb("#ffffff")
SHADE = rgb("#d8dde4")
TRACE = rgb("#141414")
GRID_RED = rgb("#e0303a")
GRID_PINK = rgb("#fde3e3")
LABEL_BLUE = rgb("#1f56c8")
GREEN = rgb("#2fa83a")
GREEN_DARK = rgb("#1c6e24")
RED = rgb("#d9262c")
RED_DARK = rgb("#8c1216")
FOLDER = rgb("#f0c043")
FOLDER_DARK = rgb("#a87a12")
FOLDER_LIGHT = rgb("#fbdc7e")
DISK = rgb("#2f62b5")
DISK_DARK = rgb("#1a3a72")
GREY = rgb("#8a8f96")


# ---------------------------------------------------------------- glyphs

def ecg_points(x0, x1, baseline, height):
    """One heartbeat (P wave, QRS complex, T wave) between x0 and x1."""
    shape = [(0.00, 0.00), (0.12, 0.00), (0.18, -0.18), (0.24, 0.00),
             (0.34, 0.00), (0.38, 0.12), (0.46, -1.00), (0.54, 0.35),
             (0.59, 0.00), (0.68, 0.00), (0.77, -0.28), (0.86, 0.00),
             (1.00, 0.00)]
    return [(x0 + (x1 - x0) * u, baseline + height * v) for u, v in shape]


def glyph_new(c):
    page = [(3, 1), (10, 1), (14, 5), (14, 15), (3, 15)]
    c.polygon(page, INK)
    c.polygon([(4, 2), (9.6, 2), (13, 5.4), (13, 14), (4, 14)], PAPER)
    c.polygon([(9, 1), (10, 1), (10, 5), (14, 5), (14, 6), (9, 6)], INK)
    c.polygon([(10, 2), (13, 5), (10, 5)], SHADE)


def glyph_open(c):
    # back of the folder with its tab
    c.polygon([(1, 3), (6, 3), (7, 4), (13, 4), (13, 14), (1, 14)],
              FOLDER_DARK)
    c.polygon([(2, 4), (5.6, 4), (6.6, 5), (12, 5), (12, 13), (2, 13)], FOLDER)
    # a sheet sticking out
    c.rect(3, 6, 11, 8, PAPER)
    # front flap, tilted open
    c.polygon([(3.5, 7.5), (15.5, 7.5), (12.5, 14.5), (0.5, 14.5)],
              FOLDER_DARK)
    c.polygon([(4.3, 8.5), (14.1, 8.5), (11.8, 13.5), (2, 13.5)], FOLDER_LIGHT)


def glyph_save(c):
    c.polygon([(1, 1), (13, 1), (15, 3), (15, 15), (1, 15)], DISK_DARK)
    c.polygon([(2, 2), (12.6, 2), (14, 3.4), (14, 14), (2, 14)], DISK)
    # label
    c.rect(4, 2, 12, 8, PAPER)
    c.rect(5, 4, 11, 5, SHADE)
    c.rect(5, 6, 11, 7, SHADE)
    # metal shutter with its slot
    c.rect(4, 10, 12, 15, rgb("#c9ced6"))
    c.rect(4, 10, 12, 11, DISK_DARK)
    c.rect(9, 11, 11, 14, DISK_DARK)


def glyph_animation_run(c):
    c.polygon([(3.5, 1.5), (14.5, 8), (3.5, 14.5)], GREEN_DARK)
    c.polygon([(4.7, 3.6), (12.3, 8), (4.7, 12.4)], GREEN)
    c.polygon([(4.7, 3.6), (8.5, 5.85), (4.7, 8)], rgb("#7fd986"))


def glyph_clustering(c):
    c.circle(4.5, 4.5, 3.4, TRACE)
    c.circle(11.5, 4.5, 3.4, RED_DARK)
    c.circle(11.5, 4.5, 2.5, RED)
    c.circle(4.5, 11.5, 3.4, GREY)
    c.circle(4.5, 11.5, 2.5, PAPER)
    c.circle(11.5, 11.5, 3.4, DISK_DARK)
    c.circle(11.5, 11.5, 2.5, LABEL_BLUE)


def glyph_filtration(c):
    # a thick trace poured in, a thin one running out
    wave = [(0.5 + i * 0.25, 2.6 - 1.1 * math.sin(i * 0.25 * math.pi / 3.5))
            for i in range(61)]
    c.polyline(wave, TRACE, 2.4)
    c.polygon([(0.5, 5.5), (15.5, 5.5), (9.5, 11), (9.5, 14), (6.5, 14),
               (6.5, 11)], INK)
    c.polygon([(2.7, 6.5), (13.3, 6.5), (8.5, 10.8), (8.5, 13), (7.5, 13),
               (7.5, 10.8)], rgb("#9cc6ef"))
    c.polygon([(2.7, 6.5), (13.3, 6.5), (12.2, 7.5), (3.8, 7.5)],
              rgb("#d5e8fa"))
    c.rect(7.5, 14, 8.5, 16, TRACE)


def glyph_digitization(c):
    c.polyline(ecg_points(0.5, 15.5, 6.5, 5.5), TRACE, 1.3)
    # digits "0" and "1" in a 3 x 5 pixel font
    zero = ["###", "#.#", "#.#", "#.#", "###"]
    one = [".#", "##", ".#", ".#", ".#"]
    for glyph, left in ((zero, 5), (one, 10)):
        for row, text in enumerate(glyph):
            for col, mark in enumerate(text):
                if mark == "#":
                    c.pixel(left + col, 10 + row, LABEL_BLUE)


def glyph_animation_stop(c):
    c.rect(3, 3, 13, 13, RED_DARK)
    c.rect(4, 4, 12, 12, RED)
    c.rect(4, 4, 12, 5, rgb("#f07a7d"))


def _corner_arrow(c, flip_x, flip_y, colour):
    """A pixel-art arrow from the centre to one corner of the glyph."""
    head = ["####", "### ", "##  ", "#  #"]
    shaft = [(3, 3), (4, 4)]
    cells = [(x, y) for y, text in enumerate(head)
             for x, mark in enumerate(text) if mark == "#"] + shaft
    for x, y in cells:
        c.pixel(15 - x if flip_x else x, 15 - y if flip_y else y, colour)


def glyph_stretch(c):
    c.frame(5, 5, 11, 11, GREY)
    for flip_x in (False, True):
        for flip_y in (False, True):
            _corner_arrow(c, flip_x, flip_y, INK)


def glyph_proportional(c):
    # a frame and a smaller one of the same shape sharing its corner: the
    # common diagonal says the sides keep their ratio
    c.frame(0, 2, 16, 14, INK)
    c.rect(1, 3, 15, 13, PAPER)
    c.rect(1, 8, 8, 13, rgb("#bcd3f5"))
    c.frame(0, 7, 9, 14, LABEL_BLUE)
    c.line(1.5, 12.5, 13.6, 4.4, LABEL_BLUE, 1.1)
    c.polygon([(15, 3), (14.6, 7.0), (11.0, 3.4)], LABEL_BLUE)


def glyph_cluster_background(c):
    c.rect(2, 2, 14, 14, rgb("#7c8088"))
    c.rect(3, 3, 13, 13, PAPER)


def glyph_cluster_trace(c):
    c.polyline(ecg_points(0.5, 15.5, 10.5, 9.0), TRACE, 1.6)


def glyph_cluster_grid(c):
    c.rect(0, 0, 16, 16, GRID_PINK)
    for v in (2, 3, 7, 8, 12, 13):
        c.rect(v, 0, v + 1, 16, rgb("#f5b3b7"))
        c.rect(0, v, 16, v + 1, rgb("#f5b3b7"))
    for v in (0, 5, 10, 15):
        c.rect(v, 0, v + 1, 16, GRID_RED)
        c.rect(0, v, 16, v + 1, GRID_RED)


def glyph_cluster_labels(c):
    # a bold capital A
    c.polygon([(6.2, 1), (9.8, 1), (15, 15), (11.6, 15), (10.5, 11.6),
               (5.5, 11.6), (4.4, 15), (1, 15)], LABEL_BLUE,
              holes=[[(8, 4.6), (9.6, 9), (6.4, 9)]])


def glyph_leads(c):
    # a patch of chart paper with two rows of traces, each after its
    # calibration pulse: the leads as printed, read off the paper
    c.rect(0, 0, 16, 16, GRID_PINK)
    for v in (0, 5, 10, 15):
        c.rect(v, 0, v + 1, 16, rgb("#f5b3b7"))
        c.rect(0, v, 16, v + 1, rgb("#f5b3b7"))
    for baseline in (6.5, 13.5):
        pulse = [(0.5, baseline), (1.5, baseline), (1.5, baseline - 4),
                 (3.5, baseline - 4), (3.5, baseline), (4.5, baseline)]
        beat = ecg_points(4.5, 15.5, baseline, 5.0)
        c.polyline(pulse + beat[1:], TRACE, 1.2)


def _step(c, forward):
    """A bar and a triangle: one frame back or on."""
    def x(v):
        return 16 - v if forward else v
    c.rect(min(x(2), x(5)), 3, max(x(2), x(5)), 13, DISK_DARK)
    c.polygon([(x(5.5), 8), (x(14), 2.5), (x(14), 13.5)], DISK_DARK)
    c.polygon([(x(7.6), 8), (x(12.8), 4.7), (x(12.8), 11.3)], DISK)


def glyph_step_back(c):
    _step(c, False)


def glyph_step_forward(c):
    _step(c, True)


GLYPHS = [
    glyph_new,                  # 0  "Новый"
    glyph_open,                 # 1  "Открыть"
    glyph_save,                 # 2  "Сохранить"
    glyph_animation_run,        # 3  "Анимация"
    glyph_clustering,           # 4  "Кластеризация"
    glyph_filtration,           # 5  "Фильтрация"
    glyph_digitization,         # 6  "Оцифровка"
    glyph_animation_stop,       # 7  "Остановка анимации"
    glyph_stretch,              # 8  "Растяжка"
    glyph_proportional,         # 9  "Пропорциональность"
    glyph_cluster_background,   # 10 "Кластер Фон"
    glyph_cluster_trace,        # 11 "Кластер График"
    glyph_cluster_grid,         # 12 "Кластер Сетка"
    glyph_cluster_labels,       # 13 "Кластер Надписи"
    glyph_leads,                # 14 "Отведения"
    glyph_step_back,            # 15 "Кадр назад"
    glyph_step_forward,         # 16 "Кадр вперёд"
]


# ---------------------------------------------------------------- icon

def draw_icon(size):
    """ECG paper with one heartbeat and the hexaxial lead star.

    Drawn in a 48-unit design space scaled to size.  Detail that would
    only blur is left out at the small sizes: the minor grid below 32
    pixels, the star below 24."""
    ss = 4 if size <= 64 else 2
    c = Canvas(size, size, ss)
    k = size / 48.0
    px = 1.0 / k  # one output pixel in design units

    def s(v):
        return v * k

    # the frame sits on whole pixels so its edges stay sharp
    margin = round(s(2.0)) * px
    inner = margin + max(1.0, round(s(1.0))) * px
    radius = 6.0
    c.rounded_rect(s(margin), s(margin), s(48 - margin), s(48 - margin),
                   s(radius), RED_DARK)
    paper = c.rounded_rect_spans(s(inner), s(inner), s(48 - inner),
                                 s(48 - inner), s(radius - (inner - margin)))
    c.fill(paper, GRID_PINK)
    c.set_clip(paper)

    # grid: small squares of 4 units, large ones of 12
    major_colour = GRID_RED if size >= 32 else rgb("#f0868d")
    for v in range(4, 48, 4):
        major = v % 12 == 0
        if not major and size < 32:
            continue
        colour = major_colour if major else rgb("#f4aab0")
        width = max(px, 1.0) if major else max(px, 0.8) * 0.8
        c.rect(s(v), 0, s(v + width), s(48), colour)
        c.rect(0, s(v), s(48), s(v + width), colour)

    if size >= 24:
        # hexaxial star on a white disc: the bipolar leads I, II, III bold,
        # the augmented leads between them light (left out at small sizes,
        # where they would only blur the star)
        cx, cy, disc = 36.0, 12.0, 9.5
        c.circle(s(cx), s(cy), s(disc), rgb("#ffffff", 0.92))
        spoke = disc - 1.6
        leads = [(0.0, True), (60.0, True), (120.0, True)]
        if size >= 48:
            leads += [(30.0, False), (90.0, False), (150.0, False)]
        for degrees, bipolar in sorted(leads, key=lambda lead: lead[1]):
            width = max(px, 1.6 if bipolar else 0.9)
            colour = LABEL_BLUE if bipolar else rgb("#8fb0e8")
            angle = math.radians(degrees)
            dx, dy = math.cos(angle) * spoke, math.sin(angle) * spoke
            pieces = [c.line_spans(s(cx - dx), s(cy - dy), s(cx + dx),
                                   s(cy + dy), s(width))]
            pieces += [c.ellipse_spans(s(cx + end * dx), s(cy + end * dy),
                                       s(width / 2), s(width / 2))
                       for end in (1, -1)]
            c.fill_union(pieces, colour)

    # the heartbeat, last so it reads above the grid and the star
    shape = [(0.00, 0.00), (0.12, 0.00), (0.18, -0.20), (0.24, 0.00),
             (0.33, 0.00), (0.37, 0.12), (0.45, -1.00), (0.53, 0.40),
             (0.58, 0.00), (0.66, 0.00), (0.76, -0.32), (0.86, 0.00),
             (1.00, 0.00)]
    x0, x1, baseline, height = 2.0, 46.0, 32.0, 24.0
    beat = [(s(x0 + (x1 - x0) * u), s(baseline + height * v))
            for u, v in shape]
    weight = 0.05 if size <= 64 else 0.04
    c.polyline(beat, TRACE, max(1.4, size * weight))
    c.set_clip(None)
    return c


ICON_SIZES = [16, 32, 48, 64, 128, 256]


# ---------------------------------------------------------------- main

def icon_file(size):
    return "tavellin.png" if size == 256 else "tavellin-%d.png" % size


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else here
    os.makedirs(out_dir, exist_ok=True)
    names = []
    for index, draw in enumerate(GLYPHS):
        canvas = Canvas(16, 16, 4)
        draw(canvas)
        name = "glyph%02d.png" % index
        canvas.save(os.path.join(out_dir, name))
        names.append(name)
    for size in ICON_SIZES:
        name = icon_file(size)
        draw_icon(size).save(os.path.join(out_dir, name))
        names.append(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
