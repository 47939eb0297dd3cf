#!/usr/bin/python3
# Writes annotation_reference.png: a dimension and a 2 x 3 table as the
# annotation window test draws them, worked out here from the Hershey
# glyph files (rowmans for romans, futural for arial) and the dimension
# and table geometry, not from the program's font files. 4 pixels per
# world unit; the window shows x from -10 to 110 and y from -45 to 30.

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_rgb import write_png  # noqa: E402

W, H = 480, 300
SCALE = 4.0
X0, Y1 = -10.0, 30.0
HERSHEY = "/usr/share/hershey-fonts"


def read_jhf(name):
    """ASCII glyphs 32..127: (left, right, strokes of (x, y)) in Hershey units."""
    glyphs = {}
    lines = open(os.path.join(HERSHEY, name + ".jhf"), encoding="latin-1").read().split("\n")
    code, i = 32, 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count:
            data += lines[i]
            i += 1
        pts = [(ord(data[2 * k]) - 82, ord(data[2 * k + 1]) - 82) for k in range(count)]
        strokes, cur = [], []
        for k in range(1, count):
            if data[2 * k:2 * k + 2] == " R":
                strokes.append(cur)
                cur = []
            else:
                cur.append(pts[k])
        strokes.append(cur)
        glyphs[chr(code)] = (pts[0][0], pts[0][1], [s for s in strokes if len(s) > 1])
        code += 1
    return glyphs


def glyph_units(g):
    """A glyph in capital heights: advance, strokes, left/right extents, height."""
    left, right, strokes = g
    s = [[((x - left) / 21.0, (9 - y) / 21.0) for x, y in st] for st in strokes]
    xs = [p[0] for st in s for p in st]
    ys = [p[1] for st in s for p in st]
    if not xs:
        return (right - left) / 21.0, s, 0.0, 0.0, 0.0
    return (right - left) / 21.0, s, min(xs), max(xs), max(ys) - min(ys)


def text_strokes(font, text, at, height):
    """Strokes of a text centred both ways at the point."""
    gl = [glyph_units(font[c]) for c in text]
    width = 0.0
    for i, (adv, _, left, right, _) in enumerate(gl):
        if i + 1 < len(gl):
            width += adv - (left if i == 0 else 0.0)
        else:
            width += right if right != 0 else adv
    width *= height
    tall = max(g[4] for g in gl) * height
    x = at[0] - (gl[0][2] * height + width / 2)
    y = at[1] - height / 2
    out = []
    for adv, strokes, _, _, _ in gl:
        for st in strokes:
            out.append([(x + px * height, y + py * height) for px, py in st])
        x += adv * height
    return out, width, tall


def dimension(romans):
    s = 4.0  # overall scale
    gap, h = 0.625 * s, 2.5 * s
    _, w, tall = text_strokes(romans, "100.00", (0, 0), h)
    at = (50.0, 10.0 + tall / 2 + gap)
    text, _, _ = text_strokes(romans, "100.00", at, h)
    hu = w / 2 + gap
    lines = [[(-1 * s, 10), (at[0] - hu, 10)], [(at[0] + hu, 10), (100 + 1 * s, 10)]]
    a = 2.5 * s / 2
    lines += [[(a, 10 + a), (-a, 10 - a)], [(100 - a, 10 - a), (100 + a, 10 + a)]]
    # Extension lines: from 1.25 beyond the line to 0.625 short of the point.
    for x in (0.0, 100.0):
        lines.append([(x, 10 + 1.25 * s), (x, 0 + 0.625 * s)])
    return text + lines


def table(arial):
    edges_x = [0, 20, 50, 100]
    edges_y = [-12, -24, -36]
    texts = [["A1", "B", "C"], ["1.5", "2", "x"]]
    out = []
    for r in range(2):
        for c in range(3):
            x0, x1 = edges_x[c], edges_x[c + 1]
            y1, y0 = edges_y[r], edges_y[r + 1]
            out.append([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)])
            strokes, _, _ = text_strokes(arial, texts[r][c], ((x0 + x1) / 2, (y0 + y1) / 2), 5.0)
            out += strokes
    return out


def raster(polylines):
    dark = set()
    for pl in polylines:
        for (ax, ay), (bx, by) in zip(pl, pl[1:]):
            px0, py0 = (ax - X0) * SCALE, (Y1 - ay) * SCALE
            px1, py1 = (bx - X0) * SCALE, (Y1 - by) * SCALE
            n = int(max(abs(px1 - px0), abs(py1 - py0)) * 4) + 1
            for k in range(n + 1):
                t = k / n
                dark.add((int(math.floor(px0 + t * (px1 - px0))), int(math.floor(py0 + t * (py1 - py0)))))
    return [[(0, 0, 0) if (c, r) in dark else (255, 255, 255) for c in range(W)] for r in range(H)]


if __name__ == "__main__":
    romans, arial = read_jhf("rowmans"), read_jhf("futural")
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "annotation_reference.png"), raster(dimension(romans) + table(arial)))
