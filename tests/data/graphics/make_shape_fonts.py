#!/usr/bin/env python3
"""Writes the small shape fonts the font tests read, byte by byte from the
published SHX/SHP layouts:

  unifont.shx   unifont 1.0, above 10: the shape cases of the tests
  shapes11.shx  shapes 1.1, above 4: vectors and scale codes
  small.shp     source text of the same shapes as shapes11.shx
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fonts")

# Shape bodies (between the empty name's zero byte and the closing zero).
UNIFONT_SHAPES = {
    # 'A': pen down, vector 0x24 (2 units up), vector 0x1D ((0.5, -1)), pen up
    0x41: [1, 0x24, 0x1D, 2],
    # 'B': half scale, 0x24 moves 1; restored, 0x24 moves 2; drawn 1 + 2 up
    0x42: [1, 3, 2, 0x24, 4, 2, 0x24, 2],
    # 'C': full circle, radius 2, spec 0x00, from (0, 0)
    0x43: [1, 10, 2, 0x00, 2],
    # 'D': octant arc radius 2, spec 0x12: 45 to 135 degrees counter-clockwise
    0x44: [1, 10, 2, 0x12, 2],
    # 'E': ends with the pen down: its segments are not drawn
    0x45: [1, 0x14],
    # 'F': empty glyph (pen up move only): width = advance, extents 0
    0x46: [2, 0x30],
    # 'G': byte 15 in the body: the shape is left out
    0x47: [1, 0x14, 15, 2],
}


def shape_def(body):
    return bytes([0]) + bytes(body) + bytes([0])


def unifont():
    info = b"test\x00" + bytes([10, 2, 0, 0, 0, 0])
    out = bytearray(b"AutoCAD-86 unifont 1.0\r\n\x1a")
    count = len(UNIFONT_SHAPES) + 1
    out += struct.pack("<I", count)
    out += struct.pack("<H", len(info)) + info
    for number, body in UNIFONT_SHAPES.items():
        d = shape_def(body)
        out += struct.pack("<HH", number, len(d)) + d
    return bytes(out)


SHAPES11 = {
    # 'H': up 4, pen up, right 2, pen down, down 4
    0x48: [1, 0x44, 2, 0x20, 1, 0x4C, 2],
    # 'I': scale /2 then up 8 (4 after scaling), scale *2
    0x49: [1, 3, 2, 0x84, 4, 2, 2],
}


def shapes11():
    info = b"small\x00" + bytes([4, 1, 0, 0])
    defs = [(0, info)] + [(n, shape_def(b)) for n, b in SHAPES11.items()]
    out = bytearray(b"AutoCAD-86 shapes 1.1\r\n\x1a")
    numbers = [n for n, _ in defs]
    out += struct.pack("<HHH", min(numbers), max(numbers), len(defs))
    for n, d in defs:
        out += struct.pack("<HH", n, len(d))
    for _, d in defs:
        out += d
    return bytes(out)


def shp():
    lines = ["*0,4,small", "4,1,0,0"]
    for n, body in SHAPES11.items():
        text = ",".join("0%X" % b if b >= 16 else str(b) for b in body + [0])
        lines += ["*%d,%d,%s" % (n, len(body) + 1, chr(n)), text]
    return ("\n".join(lines) + "\n").encode()


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in (("unifont.shx", unifont()), ("shapes11.shx", shapes11()), ("small.shp", shp())):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
