#!/usr/bin/python3
# Writes the file form of each stirrup shape as a new shape has it once its
# formulas are built with their start values and before it is placed: class
# id first (class manager 4 in the high byte, the slot below), then the
# shape part (frame index, rotation, text, hook type), the frame part (D, B,
# A1, A2, four covers) and the class's own fields. Little-endian; a string
# is one length byte and its characters.
#
# Sizes: null 17, rectangle 105, Z tie 89, C tie 101, omega 81,
# octagon 89, rhomb 97, generic rectangle 93, generic octagon 113,
# circle 53, multiple 2 x 2 222 (one rectangle over the full width inside).

import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stirrup_shapes")


def i32(v):
    return struct.pack("<i", v)


def f64(*values):
    return b"".join(struct.pack("<d", v) for v in values)


def class_id(slot):
    return i32((4 << 24) | slot)


def shape(slot, hook, zone=0, rotation=0):
    return class_id(slot) + i32(zone) + i32(rotation) + b"\x00" + i32(hook)


def frame(a1, a2, d=0.0, b=0.0, cover=0.025):
    return f64(d, b, a1, a2, cover, cover, cover, cover)


def rectangle(pl=0.0, pr=1.0):
    return shape(5, 2) + frame(0.1, 0.025) + f64(0.02, pl, pr)


FORMS = {
    "null": shape(4, 2),
    "rectangle": rectangle(),
    "hook_z": shape(6, 0) + frame(0.05, 0.05) + f64(0.5),
    "hook_c": shape(48, 0) + frame(0.05, 0.05) + f64(0.5, 0.0) + i32(2),
    "omega": shape(7, 0) + frame(0.1, 0.1),
    "octagon": shape(8, 2) + frame(0.1, 0.0125) + f64(0.02),
    "rhomb": shape(51, 2) + frame(0.1, 0.0125) + f64(0.02, 0.01),
    "generic_rect": shape(49, 2) + frame(0.1, 0.025) + f64(0.3) + i32(2),
    "generic_oct": shape(50, 2) + frame(0.1, 0.01) + f64(0.2, 0.2, 0.2, 0.2),
    # D, A1, A2, C1, then TIPO.
    "circle": shape(56, 2) + f64(0.0, 0.1, 0.01, 0.025) + i32(1),
    # N1, N2, SP, the sub-stirrups by class id, then A1 and A2 again.
    "multiple_2x2": shape(9, 2) + frame(0.1, 0.025) + i32(2) + i32(2) + f64(0.02) + i32(1) + rectangle()
    + f64(0.1, 0.025),
}

SIZES = {"null": 17, "rectangle": 105, "hook_z": 89, "hook_c": 101, "omega": 81, "octagon": 89, "rhomb": 97,
         "generic_rect": 93, "generic_oct": 113, "circle": 53, "multiple_2x2": 222}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FORMS.items():
        assert len(data) == SIZES[name], (name, len(data))
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(data)
