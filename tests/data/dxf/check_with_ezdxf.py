#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints, one fact a line, what the tests
compare: the version, the audit's errors and fixes, the model space's entity
counts and a few values of the first entities of some kinds, with every line,
circle and text."""
import sys
from collections import Counter

import ezdxf


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # the test prints the reason
        print("refused", type(error).__name__, error)
        return
    print("version", doc.dxfversion)
    auditor = doc.audit()
    for error in auditor.errors:
        print("error", error.code, error.message)
    for fix in auditor.fixes:
        print("fix", fix.code, fix.message)
    msp = doc.modelspace()
    for name, count in sorted(Counter(e.dxftype() for e in msp).items()):
        print("count", name, count)
    for e in msp:
        kind = e.dxftype()
        if kind == "LINE":
            print("line", "%.6f %.6f %.6f %.6f %.6f %.6f" % (*e.dxf.start, *e.dxf.end))
        if kind == "CIRCLE":
            print("circle", "%.6f %.6f %.6f %.6f" % (*e.dxf.center, e.dxf.radius))
        if kind == "TEXT":
            print("text", "%.6f %.6f %.6f" % tuple(e.dxf.insert), e.dxf.text)
        if kind == "LINE" and e.dxf.hasattr("true_color"):
            print("truecolor", *e.rgb)
        if kind == "ARC" and tuple(e.dxf.extrusion) != (0, 0, 1):
            ocs = e.ocs()
            centre = ocs.to_wcs(e.dxf.center)
            print("arc3d", "%g %g %g" % tuple(e.dxf.extrusion), "%g %g %g" % tuple(centre), "%g" % e.dxf.radius,
                  "%g %g" % (e.dxf.start_angle, e.dxf.end_angle))
            for p in (e.start_point, e.end_point):
                print("arc3d-point", "%.9f %.9f %.9f" % tuple(p))
        if kind == "INSERT":
            for v in e.virtual_entities():
                if v.dxftype() == "LINE":
                    print("insert-line", e.dxf.name, "%.9f %.9f %.9f %.9f" % (v.dxf.start.x, v.dxf.start.y, v.dxf.end.x, v.dxf.end.y))
                elif v.dxftype() == "LWPOLYLINE":
                    for x, y in v.get_points("xy"):
                        print("insert-point", e.dxf.name, "%.9f %.9f" % (x, y))
                elif v.dxftype() == "POLYLINE":
                    for vertex in v.vertices:
                        print("insert-point", e.dxf.name, "%.9f %.9f" % (vertex.dxf.location.x, vertex.dxf.location.y))
        if kind == "MTEXT":
            print("mtext", len(e.text), e.text[:20])
        if kind == "LWPOLYLINE":
            print("bulges", " ".join("%.8f" % b for b in e.get_points("b")))
            print("lwpolyline", "closed" if e.closed else "open",
                  " ".join("%.6f,%.6f" % (x, y) for x, y in e.get_points("xy")))
        if kind == "POLYLINE":
            print("polyline", "closed" if e.is_closed else "open",
                  " ".join("%.6f,%.6f,%.8f" % (v.dxf.location.x, v.dxf.location.y, v.dxf.bulge)
                           for v in e.vertices))
        if kind == "HATCH":
            print("hatch-paths", len(e.paths))
        if kind == "SPLINE":
            curve = e.construction_tool()
            print("spline", "rational" if curve.is_rational else "plain",
                  "middle %.9f %.9f %.9f" % tuple(curve.point(curve.max_t / 2)))


if __name__ == "__main__":
    main(sys.argv[1])
