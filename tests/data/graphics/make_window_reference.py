#!/usr/bin/python3
# Writes window_reference.png: the test picture of the graphic window
# tests, rasterised from its geometry at pixel centres. World units are
# pixels with y up; the window is 200 x 100 pixels on white.

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rgb import write_png  # noqa: E402

W, H = 200, 100
WHITE = (255, 255, 255)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
GREEN = (0, 160, 0)


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    s1, s2, s3 = side(a, b, (px, py)), side(b, c, (px, py)), side(c, a, (px, py))
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour_at(col, row):
    x, y = col + 0.5, H - (row + 0.5)  # pixel centre in world units
    if 100 <= x <= 180 and 45 <= y <= 55:
        return GREEN  # band drawn last
    if 20 <= x <= 80 and 20 <= y <= 80:
        return RED
    if inside_triangle(x, y, (100, 10), (180, 10), (140, 90)):
        return BLUE
    return WHITE


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "window_reference.png"),
              [[colour_at(c, r) for c in range(W)] for r in range(H)])
