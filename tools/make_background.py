#!/usr/bin/python3
"""Paint the player's background art, app/images/im1.png (960 x 640).

A warm devotional ground: saffron at the top edge fading to cream, cream
through the middle where the verse lines stand (x 80..880, y 150..400) so
black text reads well, and a deeper warm tone at the foot. Over it: a very
faint mandala behind the verse lines, a lotus rising from the bottom edge,
quarter mandalas in the top corners and a thin double border.

Only the standard library: shapes are distance fields with one pixel of
anti-aliasing, the PNG is written with zlib. A fixed ordered dither keeps
the gradient free of bands; nothing is random, so the output is the same
on every run.

Usage: tools/make_background.py [--out FILE]
"""

import argparse
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, os.pardir, "app", "images", "im1.png")

W, H = 960, 640
TEXT_AREA = (80, 150, 880, 400)  # x0, y0, x1, y1 of the verse lines

# Vertical gradient stops: (y, (r, g, b)).
STOPS = [
    (0, (234, 142, 54)),
    (70, (244, 184, 112)),
    (165, (255, 240, 214)),
    (270, (255, 247, 231)),
    (400, (255, 242, 220)),
    (520, (250, 222, 176)),
    (640, (238, 176, 104)),
]

MAROON = (128, 40, 22)
SAFFRON = (226, 112, 34)


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


def ground(y):
    for (y0, c0), (y1, c1) in zip(STOPS, STOPS[1:]):
        if y <= y1:
            t = smooth((y - y0) / (y1 - y0))
            return [a + (b - a) * t for a, b in zip(c0, c1)]
    return list(STOPS[-1][1])


def line(d, width):
    """Coverage of a line `width` pixels wide at signed distance d."""
    return min(1.0, max(0.0, width / 2 + 0.5 - abs(d)))


def inside(d):
    """Coverage of a filled shape at signed distance d (negative inside)."""
    return min(1.0, max(0.0, 0.5 - d))


def petal_edge(theta, count, r0, r1, sharp):
    """Radius of the outline of a ring of `count` petals between r0 and r1."""
    c = abs(math.cos(count * theta / 2))
    return r0 + (r1 - r0) * c ** sharp


def petal_dist(r, theta, count, r0, r1, sharp):
    """Signed distance in pixels from the outline of a petal ring (negative
    inside): the radial gap divided by the slope of the outline, so the
    steep flanks of the petals are as thick as their tips."""
    e = petal_edge(theta, count, r0, r1, sharp)
    h = 1e-3
    slope = (petal_edge(theta + h, count, r0, r1, sharp)
             - petal_edge(theta - h, count, r0, r1, sharp)) / (2 * h)
    return (r - e) / math.sqrt(1 + (slope / max(r, 1.0)) ** 2)


def mandala(r, theta):
    """(fill, outline) coverage of the mandala; r in pixels from its centre."""
    cov = 0.0
    fill = 0.0
    for rad in (34, 37, 118, 200, 262, 267):
        cov = max(cov, line(r - rad, 1.2))
    if r < 130:
        d = petal_dist(r, theta, 8, 37, 112, 0.7)
        cov = max(cov, line(d, 1.4))
        fill = max(fill, inside(d))
    if 100 < r < 210:
        d = petal_dist(r, theta + math.pi / 16, 16, 118, 194, 0.9)
        cov = max(cov, line(d, 1.2))
        fill = max(fill, inside(d) * 0.6)
    if 190 < r < 270:
        cov = max(cov, line(petal_dist(r, theta, 32, 200, 258, 1.4), 1.0))
    if r < 32:
        d = petal_dist(r, theta, 6, 0, 28, 0.5)
        cov = max(cov, line(d, 1.2))
        fill = max(fill, inside(d))
    return fill, cov


LOTUS_LAYERS = (  # petals, height, half width (radians), offset, fill
    (7, 250, 0.40, 0.0, (236, 150, 110)),
    (9, 200, 0.32, 0.5, (232, 128, 96)),
    (11, 150, 0.26, 0.0, (226, 110, 84)),
)


def lotus_top(off, r1, width):
    """Height of a petal at angle `off` from its axis: a pointed tip, a full
    belly, narrowing into the base."""
    t = min(1.0, abs(off) / width)
    return r1 * (1 - t ** 1.1) ** 0.55


def lotus(x, y, c):
    """Paint a lotus whose base sits under the bottom edge over colour c,
    back petals first so the front ones hide their outlines."""
    cx, cy = W / 2, H + 40
    dx, dy = x - cx, cy - y
    r = math.hypot(dx, dy)
    if dy <= 0 or r > 260:
        return c
    theta = math.atan2(dx, dy)  # 0 straight up
    for count, r1, width, shift, colour in LOTUS_LAYERS:
        step = math.pi / (count - 1) * 0.9
        k = round(theta / step - shift) + shift
        if abs(k * step) > math.pi / 2 * 0.95:
            continue
        off = theta - k * step
        if abs(off) >= width:
            continue
        top = lotus_top(off, r1, width)
        h = 1e-3
        slope = (lotus_top(off + h, r1, width) - lotus_top(off - h, r1, width)) / (2 * h)
        d = (r - top) / math.sqrt(1 + (slope / max(r, 1.0)) ** 2)
        c = blend(c, colour, 0.30 * inside(d))
        c = blend(c, MAROON, 0.28 * line(d, 1.3))
        if r < top * 0.75:  # the middle vein
            c = blend(c, MAROON, 0.10 * line(off * r, 0.8))
    return c


def corner(x, y, cx, cy):
    """Line coverage of a quarter mandala centred on a corner."""
    r = math.hypot(x - cx, y - cy)
    if r > 170:
        return 0.0
    theta = math.atan2(y - cy, x - cx)
    cov = max(line(r - 150, 1.4), line(r - 60, 1.2))
    if r < 150:
        cov = max(cov, line(petal_dist(r, theta, 24, 60, 146, 0.9), 1.2))
    if r < 60:
        cov = max(cov, line(petal_dist(r, theta, 12, 20, 56, 0.7), 1.2))
    return cov


def border(x, y):
    d = min(x, y, W - 1 - x, H - 1 - y)
    cov = max(line(d - 12, 2.2), line(d - 19, 1.0) * 0.7)
    return cov


def blend(c, col, a):
    return [v + (t - v) * a for v, t in zip(c, col)]


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def paint():
    rows = []
    mcx, mcy = W / 2, (TEXT_AREA[1] + TEXT_AREA[3]) / 2
    for y in range(H):
        g = ground(y)
        row = bytearray()
        for x in range(W):
            c = g
            # a slight warm vignette towards the sides
            side = abs(x - W / 2) / (W / 2)
            c = blend(c, (236, 160, 80), 0.10 * smooth((side - 0.55) / 0.45))
            dx, dy = x - mcx, y - mcy
            r = math.hypot(dx, dy)
            if r < 272:
                fill, edge = mandala(r, math.atan2(dy, dx))
                if fill:
                    c = blend(c, SAFFRON, 0.035 * fill)
                if edge:
                    c = blend(c, SAFFRON, 0.16 * edge)
            if y > 380:
                c = lotus(x, y, c)
            if y < 172:
                k = corner(x, y, 0, 0) if x < 480 else corner(x, y, W - 1, 0)
                if k:
                    c = blend(c, MAROON, 0.22 * k)
            b = border(x, y)
            if b:
                c = blend(c, MAROON, 0.45 * b)
            dither = (BAYER[y & 3][x & 3] + 0.5) / 16 - 0.5
            row.extend(max(0, min(255, int(v + 0.5 + dither))) for v in c)
        rows.append(bytes(row))
    return rows


def png(rows, path):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    prev = bytes(W * 3)
    for row in rows:
        # "Up" filter: a smooth vertical gradient turns into near zeros
        raw.append(2)
        raw.extend((a - b) & 0xFF for a, b in zip(row, prev))
        prev = row
    data = (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def text_area_luminance(rows):
    """Darkest relative luminance inside the verse area: black text needs a
    light ground there."""
    x0, y0, x1, y1 = TEXT_AREA

    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    darkest = 1.0
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1, 2):
            r, g, b = row[3 * x:3 * x + 3]
            darkest = min(darkest, 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b))
    return darkest


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=DEFAULT_OUT)
    args = ap.parse_args()
    rows = paint()
    lum = text_area_luminance(rows)
    # contrast of black text: (L + 0.05) / 0.05; keep it above 14:1
    contrast = (lum + 0.05) / 0.05
    out = os.path.normpath(args.out)
    png(rows, out)
    print("%s: %d x %d, %d bytes, black text contrast in the verse area >= %.1f:1"
          % (out, W, H, os.path.getsize(out), contrast))
    if contrast < 14:
        sys.stderr.write("make_background: the verse area is too dark (%.1f:1)\n" % contrast)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
