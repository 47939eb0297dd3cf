#!/usr/bin/python3
# Writes sample_reference.png: the drawing the program shows at start, a
# slab with a grid of domes and a load, rasterised from its geometry at
# pixel centres. World units are pixels, y up; the window is 400 x 300.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rgb import write_png  # noqa: E402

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


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "sample_reference.png"),
              [[colour_at(c, r) for c in range(W)] for r in range(H)])
