#!/usr/bin/env python3
"""Writes the seed inputs of the detailing fuzz targets from the record
layouts. Concrete view setting: a selector byte (0 the whole setting, 1 the
setting in an old document, 2 the builder data, 3 the style, 4 the text
style), then the record. Concrete part setting: a date byte (0 current, 1
before the lists), then the record."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "..", "..", "fuzz", "corpus")
FG = 0xFF000000


def text(s):
    return bytes([len(s)]) + s.encode("cp1252")


def ints(*values):
    return b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in values)


def doubles(*values):
    return struct.pack("<%dd" % len(values), *values)


def builder(font="isocp2"):
    return text(font) + doubles(2.5, 4.0, 2.8, 5.0, 2.5, 50, 25, 0.5, 2.0, 0.5, 0.5, 0.5, 0.3, 0.5, 0.5)


def style(dim_colours=True):
    # The member table's numbers 24-27 come after 28-30 in files.
    b = text("_CARPENTERIA") + ints(FG, 0xFFFF)
    b += text("_RETINI") + ints(0xC0C0C0, 0xFF0000)
    b += text("_CONNESSIONI") + ints(0xFFFF00)
    b += text("_INTERRUZIONE") + ints(0xFF0000)
    b += text("_PICCHETTO") + ints(0xFF0000)
    b += text("_ASSI") + ints(0xC0C0C0, 0xFF00FF)
    b += text("_ARMATURA") + text("_ARMATURA_SUP") + text("_ARMATURA_INF")
    b += ints(0xFF0000, 0xFF, FG, 0xFF00) + text("_QUOTE_ARMATURA")
    b += text("_POSIZIONI") + ints(0xFF00, 0xFFFF00)
    b += text("_STAFFE") + text("_QUOTE_STAFFE") + ints(0xFF, 0xFFFF)
    b += text("_CARPENTERIA") + ints(FG) + text("_STAFFE") + ints(0xFF)
    b += text("_POSIZIONI") + ints(0xFF00, 0xFFFF00)
    b += text("_TONDINI") + ints(FG) + text("_QUOTE_CARPENTERIA")
    b += text("_TITOLI") + ints(0xFF00FF) + text("_SEZIONE") + ints(0xFF00FF)
    b += text("_TITOLI") + ints(FG)
    b += text("_PREDIMENSIONAMENTO") + ints(0xFFFF, 0xFF0000, 0xFF, FG)
    if dim_colours:
        for t in (0xFFFF, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF):
            b += ints(FG, t)
    return b


def text_style():
    return text("isocp2") + ints(2, FG) + doubles(0.1) + ints(0x808080) + doubles(0.05)


def setting(base, text_style_too=True, dim_colours=True):
    b = base + ints(0x3EE7, 0) + builder() + doubles(0, 0) + doubles(*([0] * 12))
    b += doubles(0) + ints(0, 0) + style(dim_colours)
    return b + (text_style() if text_style_too else b"")


def main():
    assert len(builder()) == 127 and len(style()) == 413 and len(text_style()) == 35
    assert len(part_setting()) == 69
    with open(os.path.join(corpus, "FemViewSetting", "defaults-no-records"), "rb") as f:
        base = f.read()
    out = os.path.join(corpus, "ConcreteViewSetting")
    seeds = {
        "setting": b"\0" + setting(base),
        "old-document-no-text-style": b"\1\1" + setting(base, text_style_too=False),
        "old-document-no-dim-colours": b"\1\2" + setting(base, False, False),
        "builder-data": b"\2" + builder("romans"),
        "style": b"\3" + style(),
        "text-style": b"\4" + text_style(),
    }
    write(out, seeds)

    seeds_part = {
        "defaults": b"\0" + part_setting(),
        "old-label-seeds-only": b"\1" + part_setting()[:5],
        "no-spacings": b"\0" + part_setting(spacings=()),
        "changed": b"\0" + part_setting("M", "101", "7", 20, (12,), (2, 4), (0.3,)),
    }
    write(os.path.join(corpus, "ConcretePartSetting"), seeds_part)


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def part_setting(letter="A", rod="1", hanger="1", reference=16, diameters=(6, 8, 10), legs=(2,),
                 spacings=(0.05, 0.1, 0.15, 0.2)):
    b = letter.encode() + text(rod) + text(hanger) + ints(reference)
    b += ints(len(diameters), *diameters) + ints(len(legs), *legs)
    return b + ints(len(spacings)) + doubles(*spacings)


if __name__ == "__main__":
    main()
