#!/usr/bin/python3
# Writes sample_reference.png: the drawing the program shows at start, a
# slab with a grid of domes and a load, rasterised from its geometry at
# pixel centres. World units are pixels, y up; the window is 400 x 300.
import os
import struct
import zlib

W, H = 400, 300
WHITE = (255, 255, 255)
SLAB = (192, 192, 192)
DOME = (0, 128, 255)
LOAD = (255, 0, 0)
EDGE = (0, 0, 0)
DOMES = [(60 + 70 * c, 60 + 60 * r) for c in range(5) for r in range(4)]


def colour_at(col, row):
    x, y = col + 0.5, H - (row + 0.5)
    # The edge: a one-pixel line along the slab's outline.
    on_x = int(x) in (20, 380)
    on_y = int(y) in (20, 280)
    if (on_x and 20 <= y <= 280) or (on_y and 20 <= x <= 380):
        return EDGE
    if 185 <= x <= 215 and 140 <= y <= 160:
        return LOAD
    for cx, cy in DOMES:
        if (x - cx) ** 2 + (y - cy) ** 2 <= 15 ** 2:
            return DOME
    if 20 <= x <= 380 and 20 <= y <= 280:
        return SLAB
    return WHITE


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "sample_reference.png"),
              [[colour_at(c, r) for c in range(W)] for r in range(H)])
