#!/usr/bin/python3
# Writes view_state.bin: the stored form of a view state, little-endian,
# field by field: origin x, y, scale x, y (doubles); viewport width, height
# (int32); visible and window rectangles (4 doubles each); keep-aspect,
# matrix mode, routing (int32); modelview, projection and model matrices
# (16 doubles each, column-major).
import struct

def identity():
    return [1.0 if i % 5 == 0 else 0.0 for i in range(16)]

modelview = identity()
modelview[12:15] = [1.0, 2.0, 3.0]          # translated by (1, 2, 3)
l, r, b, t, n, f = 0.0, 320.0, 0.0, 240.0, -1.0, 1.0
projection = identity()                      # glOrtho(0, 320, 0, 240, -1, 1)
projection[0] = 2 / (r - l)
projection[12] = -(r + l) / (r - l)
projection[5] = 2 / (t - b)
projection[13] = -(t + b) / (t - b)
projection[10] = -2 / (f - n)
projection[14] = -(f + n) / (f - n) + 0.0     # the product with the identity: +0
model = identity()
model[0] = model[5] = 2.0                    # scaled by (2, 2, 1)

data = struct.pack("<4d", 0.0, 0.0, 0.5, 0.5)
data += struct.pack("<2i", 640, 480)
data += struct.pack("<4d", 0.0, 0.0, 320.0, 240.0)
data += struct.pack("<4d", 0.0, 0.0, 320.0, 120.0)
data += struct.pack("<3i", 1, 0x1701, 0)
for m in (modelview, projection, model):
    data += struct.pack("<16d", *m)
assert len(data) == 500
open("view_state.bin", "wb").write(data)
