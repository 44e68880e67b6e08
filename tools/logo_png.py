#!/usr/bin/env python3
"""Draws the Tessellon logo for the loading screen: a row of tiles with the hero's slide over
them, above the name in a blocky pixel face, on a transparent ground. Standard library only.

    tools/logo_png.py assets/Textures/Logo.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 320, 200

# 5 x 7 glyphs of the letters in the name.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
}

TILE_COLOURS = [(0x3C, 0x8D, 0xFF), (0x2E, 0xC4, 0x8F), (0xFF, 0xB3, 0x3C), (0xF2, 0x5C, 0x6B)]


def blank():
    return [[(0, 0, 0, 0)] * WIDTH for _ in range(HEIGHT)]


def fill(pixels, x0, y0, w, h, rgba):
    for y in range(max(y0, 0), min(y0 + h, HEIGHT)):
        row = pixels[y]
        for x in range(max(x0, 0), min(x0 + w, WIDTH)):
            row[x] = rgba


def rounded_tile(pixels, x0, y0, size, rgb):
    radius = size // 5
    for y in range(size):
        for x in range(size):
            dx = max(radius - x, x - (size - 1 - radius), 0)
            dy = max(radius - y, y - (size - 1 - radius), 0)
            if dx * dx + dy * dy <= radius * radius:
                shade = 0.82 if y > size * 0.75 else 1.0  # a darker lip along the bottom
                colour = tuple(int(c * shade) for c in rgb)
                pixels[y0 + y][x0 + x] = colour + (255,)


def draw_text(pixels, text, x0, y0, scale, rgba):
    x = x0
    for letter in text:
        for gy, line in enumerate(GLYPHS[letter]):
            for gx, cell in enumerate(line):
                if cell == "#":
                    fill(pixels, x + gx * scale, y0 + gy * scale, scale, scale, rgba)
        x += 6 * scale


def encode_png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def draw():
    pixels = blank()
    size, gap = 52, 10
    row_width = 4 * size + 3 * gap
    left = (WIDTH - row_width) // 2
    for i, colour in enumerate(TILE_COLOURS):
        rounded_tile(pixels, left + i * (size + gap), 24, size, colour)
    # The hero's slide: a white bar across the tiles ending in a round head.
    fill(pixels, left + 8, 24 + size // 2 - 3, row_width - 30, 6, (255, 255, 255, 230))
    cx, cy, r = left + row_width - 18, 24 + size // 2, 11
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                pixels[y][x] = (255, 255, 255, 255)
    scale = 5
    text = "TESSELLON"
    text_width = len(text) * 6 * scale - scale
    draw_text(pixels, text, (WIDTH - text_width) // 2 + 2, 112 + 2, scale, (0, 0, 0, 110))  # shadow
    draw_text(pixels, text, (WIDTH - text_width) // 2, 112, scale, (255, 255, 255, 255))
    return pixels


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: logo_png.py OUTPUT.png\n")
        return 2
    with open(argv[1], "wb") as out:
        out.write(encode_png(draw()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
