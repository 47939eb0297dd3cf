#!/usr/bin/python3
# Writes clip_areas.txt: pixel polygons that reach beyond the device's
# coordinate range, each with the area of its intersection with the range
# (-8191, -8191)-(8192, 8192) as shapely (Debian python3-shapely) computes
# it. One case a line: name, point count, x y pairs, area.
from shapely.geometry import Polygon, box

limit = box(-8191, -8191, 8192, 8192)
cases = {
    "inside": [(-100, -50), (300, -80), (250, 400), (-20, 350)],
    "crosses right edge": [(0, 0), (20000, 100), (20000, 3000), (100, 2000)],
    "encloses the range": [(-60000, -60000), (90000, -50000), (0, 90000)],
    "cuts the four corners": [(-12000, 0), (0, -12000), (12000, 0), (0, 12000)],
    "concave across": [(-30000, -3000), (30000, -3000), (30000, 3000), (-30000, 3000), (-30000, 1000),
                       (20000, 1000), (20000, -1000), (-30000, -1000)],
    "outside corner region": [(9000, 9000), (40000, 9500), (12000, 50000)],
    "clockwise": [(-10000, 5000), (15000, 4000), (16000, -14000), (-3000, -9000)],
}
with open("clip_areas.txt", "w") as f:
    for name, pts in cases.items():
        area = Polygon(pts).intersection(limit).area
        coords = " ".join("%d %d" % p for p in pts)
        f.write("%s|%d %s %.6f\n" % (name, len(pts), coords, area))
