"""Prints what ezdxf reads of a construction drawing, one fact a line:
audit, the dimension styles with their decimals, the blocks, the text style, the layers used,
the dimensions (layer, style, measurement, the value shown through the
style's length factor, text, and the text drawn in its block), the section titles with their insertion
points and the blocks inserted on each layer."""
import sys

import ezdxf
from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
print("audit errors %d" % len(auditor.errors))
for style in doc.dimstyles:
    d = style.dxf
    print("dimstyle %s scale %g lfac %g asz %g txt %g gap %g dle %g" % (
        d.name, d.get("dimscale", 1), d.get("dimlfac", 1), d.get("dimasz", 0), d.get("dimtxt", 0),
        d.get("dimgap", 0), d.get("dimdle", 0)))
    print("dimstyle %s dimdec %s dimzin %s" % (d.name, d.get("dimdec", "none"), d.get("dimzin", "none")))
for name in ("_TONDINO", "_CIRCLE", "_SEGM"):
    if name not in doc.blocks:
        print("block %s missing" % name)
        continue
    for e in doc.blocks[name]:
        if e.dxftype() == "CIRCLE":
            print("block %s CIRCLE r %g" % (name, e.dxf.radius))
        elif e.dxftype() == "LINE":
            s, t = e.dxf.start, e.dxf.end
            print("block %s LINE (%g,%g)-(%g,%g)" % (name, s.x, s.y, t.x, t.y))
        else:
            print("block %s %s" % (name, e.dxftype()))
print("font STANDARD %s" % doc.styles.get("STANDARD").dxf.font)
for layer in sorted({e.dxf.layer for e in doc.modelspace()}):
    print("layer %s" % layer)
lfac = {style.dxf.name: style.dxf.get("dimlfac", 1) for style in doc.dimstyles}
inserts = set()
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "DIMENSION":
        if e.dimtype == 1:
            # Aligned: the distance of its two points (ezdxf projects on
            # the angle, which an aligned dimension does not need).
            m = e.dxf.defpoint2.distance(e.dxf.defpoint3)
        else:
            m = e.get_measurement()
        style = e.dxf.get("dimstyle", "Standard")
        print("dimension %s %s %.4f shown %.0f %s" % (
            e.dxf.layer, style, m, m * lfac.get(style, 1), e.dxf.get("text", "")))
        # The text drawn in the dimension's block: what the drawing shows.
        block = doc.blocks.get(e.dxf.get("geometry", ""))
        for t in block if block is not None else []:
            if t.dxftype() in ("TEXT", "MTEXT"):
                print("dimension text %s %s" % (style, t.dxf.text))
    elif kind == "TEXT" and e.dxf.text.startswith("SEZ."):
        p = e.dxf.insert
        print("title %s %s at %.3f %.3f" % (e.dxf.layer, e.dxf.text, p.x, p.y))
    elif kind in ("TEXT", "MTEXT") and "\u00f8" in e.dxf.text:
        print("diameter text %s %s" % (e.dxf.layer, e.dxf.text))
    elif kind == "INSERT":
        inserts.add("insert %s %s" % (e.dxf.name, e.dxf.layer))
for line in sorted(inserts):
    print(line)
