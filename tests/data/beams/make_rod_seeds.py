#!/usr/bin/env python3
"""Writes the seed inputs of the bar fuzz target from the record layouts of
the bar tests: a version byte (0 current, 1 before the group value, 2
before the return leg, 3 before piece extras and bar lists), a reader byte
(0 bar, 1 rod group, 2 rod definition group, 3 poser type, 4 covers), then
the record."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "..", "..", "fuzz", "corpus", "RodArchive")

IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0]


def entity(name=None):
    b = struct.pack("<iiiii", -16777216, 0, 1, -1, -1)
    if name is None:
        return b + b"\0"
    text = name.encode()
    return b + b"\1" + struct.pack("<B", len(text)) + text


def group(version, z=(0.0, 5.0), bars=((-0.112, -0.212, 16, 0x80010000),), hook=False):
    extras = version < 3
    pieces = [(0.0, 0.0, -0.3, 2)] if hook else []
    pieces += [(0.0, 0.0, v, 1) for v in z]
    b = struct.pack("<i", len(pieces))
    for x, y, v, flags in pieces:
        b += struct.pack("<dddi", x, y, v, flags)
        if extras:
            b += struct.pack("<di", 0.0, -1)
    b += struct.pack("<15d", *IDENTITY)
    if extras:
        b += struct.pack("<i", 1)
    b += struct.pack("<i", len(bars))
    for x, y, d, key in bars:
        b += struct.pack("<iIdd", d, key, x, y)
    b += struct.pack("<6d", 0, 0, z[0], 0, 0, z[-1])
    for flags in (1 if hook else 0, 0):
        b += struct.pack("<idd", flags, 0.3 if hook else 0.0, 0.0)
        if version < 2:
            b += struct.pack("<d", 0.0)
    if version < 1:
        b += struct.pack("<d", 0.25)
    return b


def rod(version, owner, links, groups, name=None):
    b = entity(name) + struct.pack("<iii", 4, 0x8001, owner)
    b += struct.pack("<i", len(links)) + b"".join(struct.pack("<i", n) for n in links)
    b += struct.pack("<i", len(groups)) + b"".join(groups)
    return b


def def_group():
    b = struct.pack("<i", 2)
    for x, key in ((-0.04, 0x80010000), (0.04, 0x80010001)):
        b += struct.pack("<ddiI", x, -0.212, 16, key)
    return b + struct.pack("<ii", 0x8001, 0)


seeds = {
    "rod-current": (0, 0, rod(0, 7, [7, 9], [group(0)], "3")),
    "rod-two-groups-hook": (0, 0, rod(0, -1, [], [group(0, hook=True), group(0, (0.0, 4.0, 6.0))])),
    "rod-before-value": (1, 0, rod(1, 7, [7], [group(1)])),
    "rod-before-return-leg": (2, 0, rod(2, 7, [], [group(2, hook=True)])),
    "rod-oldest": (3, 0, rod(3, -1, [], [group(3)])),
    "group-current": (0, 1, group(0)),
    "group-oldest": (3, 1, group(3, hook=True)),
    "definition-group": (0, 2, def_group()),
    "poser-empty": (0, 3, struct.pack("<i", 0)),
    "cover-empty": (0, 4, struct.pack("<ii", 0, 0)),
}

os.makedirs(corpus, exist_ok=True)
for name, (version, reader, record) in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(bytes([version, reader]) + record)
