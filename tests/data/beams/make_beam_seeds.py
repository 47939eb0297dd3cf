#!/usr/bin/env python3
"""Writes the seed inputs of the concrete beam and stirrup group fuzz
targets from the record layouts: a version byte (0 current, 1 and 2 older
layouts), then the record."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "..", "..", "fuzz", "corpus")


def entity():
    # colour, line type, flags, index, owner, no name
    return struct.pack("<iiiiiB", -16777216, 0, 1, -1, -1, 0)


def group(rel_start, rel_end, end_offset=True, flags=True, spacing=0.2):
    b = entity() + struct.pack("<iih", 1, 7, 8) + struct.pack("<dd", spacing, 0.05)
    if end_offset:
        b += struct.pack("<d", 0.05)
    b += struct.pack("<dd", rel_start, rel_end)
    b += struct.pack("<i", 0x70000) if flags else struct.pack("<ii", 0, 0)
    return b


def face(setback, support_length=True):
    values = [0, 0, 0, setback, 0, 0, -1, 0, 1, 0, 0.03, 0.03, 15]
    b = struct.pack("<13d", *values)
    if support_length:
        b += struct.pack("<d", 0.2)
    return b


def beam(lists, support_length=True):
    b = struct.pack("<ii", 2, 1)
    b += face(0.1, support_length) + face(-0.15, support_length)
    b += struct.pack("<dd", 0.0, 0.01)
    b += struct.pack("<i", len(lists))
    for groups in lists:
        b += struct.pack("<i", len(groups)) + b"".join(groups)
    return b


def write(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("ConcreteBeamArchive", "bare", b"\0" + beam([]))
write("ConcreteBeamArchive", "two_lists", b"\0" + beam([[group(0, 0.3), group(0.3, 1)], [group(0, 1)]]))
write("ConcreteBeamArchive", "no_support_lengths",
      b"\1" + beam([[group(0, 0.5, end_offset=False)]], support_length=False))
write("ConcreteBeamArchive", "absolute_ranges",
      b"\2" + beam([[group(1.0, 2.5, end_offset=False, flags=False)]], support_length=False))
write("HangerGroupArchive", "current", b"\0" + group(0.2, 0.6))
write("HangerGroupArchive", "no_end_offset", b"\1" + group(0.2, 0.6, end_offset=False))
write("HangerGroupArchive", "no_flags", b"\2" + group(0.2, 0.6, end_offset=False, flags=False))
write("HangerGroupArchive", "tiny_spacing", b"\0" + group(0, 1, spacing=1e-12))
sys.exit(0)
