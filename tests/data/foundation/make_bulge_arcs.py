#!/usr/bin/python3
# Writes bulge_arcs.csv: the arcs of polyline edges with a bulge, as ezdxf
# (Debian python3-ezdxf) computes them, to check the contour arcs against.
# Run: /usr/bin/python3 tests/data/foundation/make_bulge_arcs.py
import math
import os

from ezdxf.math import bulge_to_arc

# start x, start y, end x, end y, bulge
CASES = [
    (1, 0, -1, 0, 1),            # half circle, counterclockwise
    (1, 0, -1, 0, -1),           # half circle, clockwise
    (2, 0, 0, 2, math.tan(math.pi / 8)),    # quarter arc of radius 2
    (0, 2, 2, 0, -math.tan(math.pi / 8)),   # the same walked back
    (3, 1, 7, 4, 0.25),
    (3, 1, 7, 4, -0.25),
    (-5, 2, 1, -3, 2.5),         # major arc, counterclockwise
    (-5, 2, 1, -3, -2.5),        # major arc, clockwise
    (10, 10, 10.5, 10, 0.01),    # nearly straight
    (0, 0, 0, -4, 0.6),
]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "bulge_arcs.csv"), "w") as f:
    f.write("# sx,sy,ex,ey,bulge,cx,cy,radius,start_angle,end_angle (ezdxf: counterclockwise"
            " from start_angle to end_angle, radians)\n")
    for sx, sy, ex, ey, b in CASES:
        centre, a0, a1, r = bulge_to_arc((sx, sy), (ex, ey), b)
        values = [sx, sy, ex, ey, b, centre.x, centre.y, r, a0, a1]
        f.write(",".join(repr(float(v)) for v in values) + "\n")
