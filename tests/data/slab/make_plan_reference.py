#!/usr/bin/python3
# Writes plan_reference.png: the plan window's picture of a 5 x 5 m slab of
# "Orvana H26-1B" domes (module 0.557 m) with only the domes switched on,
# drawn from the geometry at pixel centres. The window is 400 x 300 pixels;
# its world window is the slab with 5 % more on every side (-2.75 .. 2.75),
# the aspect kept, so the height fits and the width is centred. The outline
# is black and 2 pixels wide; the dome symbols are grey dashed lines 1 pixel
# wide (grey here stands for "dash or background").

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rgb import write_png  # noqa: E402

W, H = 400, 300
HALF_SLAB = 2.5
WORLD = 2.75
SCALE = 2 * WORLD / H  # metres per pixel
MODULE = 0.557
COUNT = 9  # 9 x 0.557 = 5.013 m > 5 m: nine domes, centred
WHITE, BLACK, GREY = (255, 255, 255), (0, 0, 0), (128, 128, 128)


def dome_segments():
    centres = [(i - (COUNT - 1) / 2) * MODULE for i in range(COUNT)]
    h = 0.95 * MODULE / 2  # square symbol
    i, o = MODULE / 10, h - MODULE / 10  # diagonals from i to o
    for cx in centres:
        for cy in centres:
            corners = [(-h, -h), (h, -h), (h, h), (-h, h)]
            for k in range(4):
                a, b = corners[k], corners[(k + 1) % 4]
                yield (cx + a[0], cy + a[1]), (cx + b[0], cy + b[1])
            for sx in (1, -1):
                for sy in (1, -1):
                    yield (cx + sx * i, cy + sy * i), (cx + sx * o, cy + sy * o)


def to_pixels(p):
    return (p[0] / SCALE + W / 2, H / 2 - p[1] / SCALE)


def distance(p, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(p[0] - ax - t * dx, p[1] - ay - t * dy)


def main():
    pixels = [[WHITE] * W for _ in range(H)]
    s = HALF_SLAB
    outline = [((-s, -s), (s, -s)), ((s, -s), (s, s)), ((s, s), (-s, s)), ((-s, s), (-s, -s))]
    for colour, segments, reach in ((BLACK, outline, 1.0), (GREY, list(dome_segments()), 0.5)):
        for a, b in segments:
            pa, pb = to_pixels(a), to_pixels(b)
            for row in range(int(min(pa[1], pb[1]) - 2), int(max(pa[1], pb[1]) + 3)):
                for col in range(int(min(pa[0], pb[0]) - 2), int(max(pa[0], pb[0]) + 3)):
                    if 0 <= row < H and 0 <= col < W and distance((col + 0.5, row + 0.5), pa, pb) <= reach:
                        pixels[row][col] = colour
    write_png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "plan_reference.png"), pixels)


if __name__ == "__main__":
    main()
