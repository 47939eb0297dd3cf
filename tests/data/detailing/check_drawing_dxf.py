"""Prints what ezdxf reads of a construction drawing, one fact a line:
audit, the dimension styles, the blocks, the text style and the layers used."""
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
