"""Qhull's Delaunay triangulation (scipy) of the points of SolidBuildBench.cpp."""
import math
import time

from scipy.spatial import Delaunay


def noisy_disc(outline, holes):
    points = []
    for i in range(outline):
        a = 2 * math.pi * i / outline
        r = 100 + math.sin(i * 12.9898) * math.cos(i * 78.233)
        points.append((r * math.cos(a), r * math.sin(a)))
    side = math.ceil(math.sqrt(holes))
    spacing = 120.0 / side
    for h in range(holes):
        cx = -60 + spacing * (h % side + 0.5)
        cy = -60 + spacing * (h // side + 0.5)
        for i in range(50):
            a = -2 * math.pi * i / 50
            points.append((cx + 3 * math.cos(a), cy + 3 * math.sin(a)))
    return points


for outline in (1000, 2000, 4000):
    pts = noisy_disc(outline, outline // 50)
    runs = 20
    start = time.perf_counter()
    for _ in range(runs):
        tri = Delaunay(pts)
    ms = (time.perf_counter() - start) / runs * 1000
    print(f"{len(pts)} points: {ms:.2f} ms, {len(tri.simplices)} triangles")
