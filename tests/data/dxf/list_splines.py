"""Lists the SPLINE entities of a DXF file as ezdxf reads them (recover
mode), after its audit: one line per spline with degree, knots, weights
and control points, then one line per point ezdxf evaluates at the given
parameters of each spline's domain."""
import sys

from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
print("errors", len(auditor.errors))
for e in doc.modelspace().query("SPLINE"):
    print("degree", e.dxf.degree)
    print("knots", " ".join("%.12g" % k for k in e.knots))
    print("weights", " ".join("%.12g" % w for w in e.weights))
    print("control", " ".join("%.12g,%.12g,%.12g" % tuple(p) for p in e.control_points))
    curve = e.construction_tool()
    lo, hi = e.knots[e.dxf.degree], e.knots[len(e.knots) - e.dxf.degree - 1]
    for t in (0.0, 0.25, 0.5, 1.0):
        p = curve.point(lo + t * (hi - lo))
        print("at %.2f %.12f %.12f %.12f" % (t, p[0], p[1], p[2]))
