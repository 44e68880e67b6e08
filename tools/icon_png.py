#!/usr/bin/env python3
"""Draws the Tessellon application icon at the sizes the desktop's icon theme asks for: four
tiles on a dark rounded square with the hero's slide across them, anti-aliased, on a transparent
ground. Standard library only.

    tools/icon_png.py packaging/icons     (writes tessellon-48.png ... tessellon-256.png)
"""
import os
import struct
import sys
import zlib

SIZES = (48, 64, 128, 256)
SUPERSAMPLE = 4

BACKGROUND = (0x1E, 0x24, 0x33)
TILE_COLOURS = [(0x3C, 0x8D, 0xFF), (0x2E, 0xC4, 0x8F), (0xFF, 0xB3, 0x3C), (0xF2, 0x5C, 0x6B)]
WHITE = (0xFF, 0xFF, 0xFF)


def in_rounded_rect(x, y, x0, y0, x1, y1, radius):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    dx = max(x0 + radius - x, x - (x1 - radius), 0.0)
    dy = max(y0 + radius - y, y - (y1 - radius), 0.0)
    return dx * dx + dy * dy <= radius * radius


# The picture in unit coordinates (0..1 across, 0..1 down), back to front.
TILE = 0.30
GAP = 0.06
LEFT = 0.5 - TILE - GAP / 2
TILES = [(LEFT + col * (TILE + GAP), LEFT + row * (TILE + GAP), TILE_COLOURS[row * 2 + col])
         for row in range(2) for col in range(2)]
SLIDE_Y = LEFT + TILE + GAP / 2  # along the gap between the rows
HERO = (LEFT + 2 * TILE + GAP - 0.07, SLIDE_Y, 0.085)


def sample(x, y):
    """The colour and opacity at one point."""
    if not in_rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.2):
        return (0, 0, 0), 0.0
    colour = BACKGROUND
    for tx, ty, rgb in TILES:
        if in_rounded_rect(x, y, tx, ty, tx + TILE, ty + TILE, TILE * 0.2):
            shade = 0.82 if y > ty + TILE * 0.78 else 1.0  # a darker lip along the bottom
            colour = tuple(int(c * shade) for c in rgb)
    hx, hy, hr = HERO
    if LEFT + 0.04 <= x <= hx and abs(y - hy) <= 0.022:
        colour = WHITE
    if (x - hx) ** 2 + (y - hy) ** 2 <= hr * hr:
        colour = WHITE
    return colour, 1.0


def draw(size):
    rows = []
    step = 1.0 / (size * SUPERSAMPLE)
    count = SUPERSAMPLE * SUPERSAMPLE
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SUPERSAMPLE):
                y = (py * SUPERSAMPLE + sy + 0.5) * step
                for sx in range(SUPERSAMPLE):
                    x = (px * SUPERSAMPLE + sx + 0.5) * step
                    (cr, cg, cb), ca = sample(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / count)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def encode_png(size, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        sys.stderr.write("usage: icon_png.py OUTPUT_FOLDER (an existing folder)\n")
        return 2
    for size in SIZES:
        with open(os.path.join(argv[1], f"tessellon-{size}.png"), "wb") as out:
            out.write(encode_png(size, draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
