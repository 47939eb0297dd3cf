#!/usr/bin/env python3
"""Builds the program's vector fonts (the ".vfn" cache form read from the
program folder's Font/) from the Hershey simplex glyphs of Debian's
hershey-fonts-data.

Conversion: 21 Hershey units (the capital height) make 1; the glyph origin is
the Hershey left bound, the baseline Hershey y = 9 with y up; the advance is
(right - left) / 21; every stroke is a line strip. Glyphs sit at their code
page 1252 codes; the accented and extra characters the program writes are
composed from the base glyphs.

    scripts/hershey_vfn.py [hershey folder] [output folder]
"""
import math
import os
import struct
import sys

UNIT = 21.0
BASELINE = 9.0

# face -> Hershey set
FACES = {"romans": "rowmans", "txt": "rowmans", "arial": "futural", "isocp2": "futural"}


def read_jhf(path):
    """Glyphs of a .jhf file in file order: (left, right, strokes) with the
    strokes as lists of Hershey (x, y) points."""
    text = open(path, encoding="latin-1").read().split("\n")
    glyphs = []
    i = 0
    while i < len(text):
        line = text[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and i < len(text):
            data += text[i]
            i += 1
        pairs = [(ord(data[2 * k]) - ord("R"), ord(data[2 * k + 1]) - ord("R")) for k in range(count)]
        left, right = pairs[0]
        strokes, current = [], []
        for k in range(1, count):
            if data[2 * k:2 * k + 2] == " R":
                if current:
                    strokes.append(current)
                current = []
            else:
                current.append(pairs[k])
        if current:
            strokes.append(current)
        glyphs.append((left, right, strokes))
    return glyphs


def normalise(left, right, strokes):
    """A glyph in font units: (advance, strokes of (x, y))."""
    return ((right - left) / UNIT,
            [[((x - left) / UNIT, (BASELINE - y) / UNIT) for x, y in s] for s in strokes if len(s) > 1])


def transform(strokes, scale=1.0, dx=0.0, dy=0.0):
    return [[(x * scale + dx, y * scale + dy) for x, y in s] for s in strokes]


def bounds(strokes):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    return min(xs), max(xs), min(ys), max(ys)


def compose(glyphs):
    """Adds the code page 1252 characters the program writes."""
    base = dict(glyphs)

    def top(code):
        s = base[code][1]
        return bounds(s)[3] if s else 1.0

    def centre(code):
        adv, s = base[code]
        if not s:
            return adv / 2
        lo, hi, _, _ = bounds(s)
        return (lo + hi) / 2

    w = 0.16  # half width of an accent
    accents = {
        "grave": lambda cx, y: [[(cx - w * 0.6, y + 0.22), (cx + w * 0.4, y + 0.06)]],
        "acute": lambda cx, y: [[(cx + w * 0.6, y + 0.22), (cx - w * 0.4, y + 0.06)]],
        "circ": lambda cx, y: [[(cx - w, y + 0.06), (cx, y + 0.2), (cx + w, y + 0.06)]],
        "tilde": lambda cx, y: [[(cx - w, y + 0.08), (cx - w / 2, y + 0.16), (cx + w / 2, y + 0.08),
                                 (cx + w, y + 0.16)]],
        "uml": lambda cx, y: [[(cx - w * 0.7, y + 0.1), (cx - w * 0.7, y + 0.14)],
                              [(cx + w * 0.7, y + 0.1), (cx + w * 0.7, y + 0.14)]],
        "ring": lambda cx, y: [[(cx + 0.07 * math.cos(a * math.pi / 4), y + 0.16 + 0.07 * math.sin(a * math.pi / 4))
                                for a in range(9)]],
    }
    extra = {}

    def accented(code, letter, accent):
        adv, s = base[ord(letter)]
        extra[code] = (adv, s + accents[accent](centre(ord(letter)), top(ord(letter)) + 0.02))

    capitals = "AAAAAA" "EEEE" "IIII" "OOOOO" "UUUU"
    marks = ["grave", "acute", "circ", "tilde", "uml", "ring", "grave", "acute", "circ", "uml",
             "grave", "acute", "circ", "uml", "grave", "acute", "circ", "tilde", "uml",
             "grave", "acute", "circ", "uml"]
    codes = [0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
             0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD9, 0xDA, 0xDB, 0xDC]
    for code, letter, mark in zip(codes, capitals, marks):
        accented(code, letter, mark)
        accented(code + 0x20, letter.lower(), mark)
    accented(0xD1, "N", "tilde")
    accented(0xF1, "n", "tilde")
    # Dotless i under the accents of the small i.
    for code in (0xEC, 0xED, 0xEE, 0xEF):
        adv, s = extra[code]
        dot_free = [st for st in base[ord("i")][1] if bounds([st])[2] < top(ord("x")) + 0.05]
        extra[code] = (adv, dot_free + s[len(base[ord("i")][1]):])

    def raised(code, digit):
        adv, s = base[ord(digit)]
        extra[code] = (adv * 0.6, transform(s, 0.6, 0.0, 0.45))

    raised(0xB2, "2")
    raised(0xB3, "3")
    raised(0xB9, "1")
    # Degree: a small circle at the top.
    r = 0.14
    extra[0xB0] = (0.5, [[(0.25 + r * math.cos(a * math.pi / 6), 0.85 + r * math.sin(a * math.pi / 6))
                         for a in range(13)]])
    # Plus-minus: the plus over a bar.
    adv, s = base[ord("+")]
    lo, hi, ylo, yhi = bounds(s)
    extra[0xB1] = (adv, transform(s, 0.8, (1 - 0.8) * (lo + hi) / 2, 0.12) + [[(lo, ylo - 0.05), (hi, ylo - 0.05)]])
    # Times: the diagonals of the plus's box.
    mid = ((lo + hi) / 2, (ylo + yhi) / 2)
    h = (hi - lo) * 0.35
    extra[0xD7] = (adv, [[(mid[0] - h, mid[1] - h), (mid[0] + h, mid[1] + h)],
                         [(mid[0] - h, mid[1] + h), (mid[0] + h, mid[1] - h)]])
    # Micro: u with a descender on its left stem.
    adv, s = base[ord("u")]
    lo, _, _, yhi = bounds(s)
    extra[0xB5] = (adv, s + [[(lo, yhi), (lo, -1.0 / 3)]])
    return extra


def cache_bytes(name, glyphs):
    out = bytearray()
    raw = name.encode("cp1252")
    out += bytes([len(raw)]) + raw
    slots = 256
    out += struct.pack("<i", slots)
    for code in range(slots):
        if code not in glyphs:
            out += b"\x00"
            continue
        adv, strokes = glyphs[code]
        codes, points = [], []
        for s in strokes:
            for k in range(0, len(s) - 1, 127):
                piece = s[k:k + 128]
                codes.append(len(piece) - 1)
                points += piece
        out += b"\x01"
        out += struct.pack("<ffhh", adv, 0.0, len(codes), len(points))
        out += bytes(c & 0xFF for c in codes)
        for x, y in points:
            out += struct.pack("<ff", x, y)
        if points:
            lo, hi, ylo, yhi = bounds([points])
            out += struct.pack("<ffff", yhi - ylo, hi - lo, lo, hi)
        else:
            out += struct.pack("<ffff", 0.0, adv, 0.0, 0.0)
    return bytes(out)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hershey-fonts"
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "app", "Font")
    os.makedirs(target, exist_ok=True)
    for face, hershey in FACES.items():
        raw = read_jhf(os.path.join(source, hershey + ".jhf"))
        glyphs = {32 + i: normalise(*g) for i, g in enumerate(raw)}
        glyphs.update(compose(glyphs))
        with open(os.path.join(target, face + ".vfn"), "wb") as f:
            f.write(cache_bytes(face, glyphs))


if __name__ == "__main__":
    main()
