#!/usr/bin/python3
# Writes the reference pictures of the section preview of the bar and
# stirrup pages, 300 x 240 pixels, drawn from the geometry at pixel centres.
# The world window is the section's bounds with 5 % more on every side, the
# aspect kept and the picture centred.
#
# preview_bar_reference.png: the default rectangle (B 0.4 m wide, D 0.3 m
# high, centred on its centroid) in black, 1.5 pixels wide, and its cover
# outline 0.028 m inside in blue, 1 pixel wide (blue stands for "dash or
# background": the cover is drawn dashed).
#
# preview_stirrup_reference.png: the default T (flange 0.5 x 0.2 m, web
# 0.2 m wide, 0.4 m high in all, centred on its centroid) with the frame of
# its second stirrup zone (the web, the full height) filled grey, the two
# stirrups 0.025 m inside their frames (the flange and the web) in yellow,
# and the outline in black over them.

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rgb import write_png  # noqa: E402

W, H = 300, 240
WHITE, BLACK, BLUE = (255, 255, 255), (0, 0, 0), (0, 0, 255)
YELLOW, GREY = (255, 255, 0), (128, 128, 128)


def view(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    x1, x2, y1, y2 = min(xs), max(xs), min(ys), max(ys)
    dx, dy = 0.05 * (x2 - x1), 0.05 * (y2 - y1)
    x1, x2, y1, y2 = x1 - dx, x2 + dx, y1 - dy, y2 + dy
    scale = max((x2 - x1) / W, (y2 - y1) / H)  # metres per pixel
    cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
    return lambda p: (W / 2 + (p[0] - cx) / scale, H / 2 - (p[1] - cy) / scale)


def distance(p, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(p[0] - ax - t * dx, p[1] - ay - t * dy)


def draw_polygon(pixels, to_pixels, polygon, colour, reach):
    for k in range(len(polygon)):
        pa, pb = to_pixels(polygon[k]), to_pixels(polygon[(k + 1) % len(polygon)])
        for row in range(int(min(pa[1], pb[1]) - 2), int(max(pa[1], pb[1]) + 3)):
            for col in range(int(min(pa[0], pb[0]) - 2), int(max(pa[0], pb[0]) + 3)):
                if 0 <= row < H and 0 <= col < W and distance((col + 0.5, row + 0.5), pa, pb) <= reach:
                    pixels[row][col] = colour


def fill_box(pixels, to_pixels, x1, y1, x2, y2, colour):
    a, b = to_pixels((x1, y2)), to_pixels((x2, y1))
    for row in range(H):
        for col in range(W):
            if a[0] <= col + 0.5 <= b[0] and a[1] <= row + 0.5 <= b[1]:
                pixels[row][col] = colour


def box(x1, y1, x2, y2):
    return [(x1, y1), (x2, y1), (x2, y2), (x1, y2)]


def bar_reference():
    b, d, cover = 0.4, 0.3, 0.028
    outline = box(-b / 2, -d / 2, b / 2, d / 2)
    to_pixels = view(outline)
    pixels = [[WHITE] * W for _ in range(H)]
    draw_polygon(pixels, to_pixels, box(-b / 2 + cover, -d / 2 + cover, b / 2 - cover, d / 2 - cover), BLUE, 0.5)
    draw_polygon(pixels, to_pixels, outline, BLACK, 0.75)
    return pixels


def stirrup_reference():
    height, flange, web, flange_t, cover = 0.4, 0.5, 0.2, 0.2, 0.025
    # Centroid above the bottom of the web.
    a_flange, a_web = flange * flange_t, web * (height - flange_t)
    yc = (a_flange * (height - flange_t / 2) + a_web * (height - flange_t) / 2) / (a_flange + a_web)
    bottom, top, under = -yc, height - yc, height - flange_t - yc
    outline = [(-flange / 2, top), (-flange / 2, under), (-web / 2, under), (-web / 2, bottom),
               (web / 2, bottom), (web / 2, under), (flange / 2, under), (flange / 2, top)]
    to_pixels = view(outline)
    pixels = [[WHITE] * W for _ in range(H)]
    fill_box(pixels, to_pixels, -web / 2, bottom, web / 2, top, GREY)
    flange_frame = (-flange / 2, under, flange / 2, top)
    web_frame = (-web / 2, bottom, web / 2, top)
    for x1, y1, x2, y2 in (flange_frame, web_frame):
        draw_polygon(pixels, to_pixels, box(x1 + cover, y1 + cover, x2 - cover, y2 - cover), YELLOW, 0.75)
    draw_polygon(pixels, to_pixels, outline, BLACK, 0.75)
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "preview_bar_reference.png"), bar_reference())
    write_png(os.path.join(here, "preview_stirrup_reference.png"), stirrup_reference())


if __name__ == "__main__":
    main()
