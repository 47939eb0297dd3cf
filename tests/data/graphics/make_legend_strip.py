#!/usr/bin/env python3
# Draws the reference picture of a strip of values 0 to 80 coloured in
# 8 bands, from the documented colour table and band rule alone:
# band i of n takes colour entry trunc(float32(31 / (n - 1)) * i + 0.5) + 1.
# Writes tests/data/graphics/legend_strip_reference.png (160 x 80 pixels,
# value (x + 0.5) / 2 at column x).
import os
import struct
import zlib

TABLE = [0x7F0000, 0xBF0000, 0xDF0000, 0xFF0000, 0xFF1F00, 0xFF3F00, 0xFF5F00, 0xFF7F00, 0xFF9F00,
         0xFFBF00, 0xFFDF00, 0xFFFF00, 0xBFFF00, 0x7FFF00, 0x5FFF00, 0x3FFF00, 0x00FF00, 0x00FF1F,
         0x00FF3F, 0x00FF5F, 0x00FF7F, 0x00FF9F, 0x00FFBF, 0x00FFDF, 0x00FFFF, 0x00DFFF, 0x00BFFF,
         0x009FFF, 0x007FFF, 0x005FFF, 0x003FFF, 0x001FFF, 0x0000FF, 0x00007F]  # 0x00BBGGRR


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def band_entry(i, n):
    step = f32(31.0 / (n - 1))
    return int(f32(f32(step * i) + 0.5)) + 1


def rgb(colour):
    return bytes([colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF])


W, H, BANDS, TOP = 160, 80, 8, 80.0
row = b''.join(rgb(TABLE[band_entry(min(BANDS - 1, int((x + 0.5) * TOP / W // (TOP / BANDS))), BANDS)])
               for x in range(W))
raw = b''.join(b'\x00' + row for _ in range(H))


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)) + \
    chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
out = os.path.join(os.path.dirname(__file__), 'legend_strip_reference.png')
with open(out, 'wb') as f:
    f.write(png)
print([band_entry(i, BANDS) for i in range(BANDS)])
