"""The solver library's surface booleans and meshes, driven through ctypes
as a script would, checked against Shapely (GEOS) and scipy (Qhull).

Usage: mesh_references.py <path of libTarqSolver.so> [unittest options]
"""

import math
import os
import random
import sys
import unittest
from fractions import Fraction

import numpy
from scipy.spatial import Delaunay
from shapely.geometry import MultiPoint, Point, Polygon
from shapely.geometry.polygon import orient
from shapely.ops import unary_union

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tarq_geometry import Geometry, SolverError  # noqa: E402

LIBRARY = None

REFINE = 1
CONTOURS_CROSS = 2001


def square(x0, y0, size, clockwise=False):
    ring = [(x0, y0), (x0 + size, y0), (x0 + size, y0 + size), (x0, y0 + size)]
    return ring[::-1] if clockwise else ring


def rectangle(x0, y0, x1, y1, clockwise=False):
    ring = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return ring[::-1] if clockwise else ring


def circle(cx, cy, r, n, clockwise=False):
    sign = -1 if clockwise else 1
    return [(cx + r * math.cos(sign * 2 * math.pi * i / n), cy + r * math.sin(sign * 2 * math.pi * i / n))
            for i in range(n)]


def signed_area(ring):
    return sum(ring[i][0] * ring[(i + 1) % len(ring)][1] - ring[(i + 1) % len(ring)][0] * ring[i][1]
               for i in range(len(ring))) / 2


def without_straight_points(ring):
    """The ring's corners: points in the middle of a straight side go."""
    points = list(ring)
    changed = True
    while changed and len(points) > 3:
        changed = False
        for i in range(len(points)):
            a, b, c = points[i - 1], points[i], points[(i + 1) % len(points)]
            cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
            scale = max(math.dist(a, b), math.dist(b, c)) ** 2
            if abs(cross) <= 1e-12 * scale:
                del points[i]
                changed = True
                break
    return points


def rounded(points):
    return [(round(x, 9), round(y, 9)) for x, y in points]


def canonical(ring):
    """Corners from the lowest (x, y), in the ring's own turning order."""
    points = without_straight_points(ring)
    start = min(range(len(points)), key=lambda i: rounded(points[i:i + 1]))
    return points[start:] + points[:start]


def polygons_of(geometry):
    """The polygons of an overlay's answer (which may hold lines and points)."""
    if isinstance(geometry, Polygon):
        return [] if geometry.is_empty else [geometry]
    if hasattr(geometry, "geoms"):
        return [p for g in geometry.geoms for p in polygons_of(g)]
    return []


def area_of(geometry):
    return unary_union(polygons_of(geometry)) if polygons_of(geometry) else Polygon()


def shapely_rings(geometry):
    """Outlines counter-clockwise, holes clockwise, as closed-off point lists;
    slivers of rounding (no area) left out."""
    rings = []
    for polygon in polygons_of(geometry):
        if polygon.area < 1e-12:
            continue
        polygon = orient(polygon, 1.0)
        rings.append(list(polygon.exterior.coords)[:-1])
        rings.extend(list(interior.coords)[:-1] for interior in polygon.interiors)
    return rings


def even_odd(loops):
    """The area inside an odd number of the loops (outlines with their
    holes and islands, whatever order they come in)."""
    area = Polygon()
    for loop in loops:
        area = area.symmetric_difference(Polygon(loop))
    return area


class SurfaceBooleans(unittest.TestCase):
    """Polygons added to a region's surface (counter-clockwise: united,
    clockwise: cut) against the same sequence of Shapely operations."""

    # name, polygons in the order added, the loops they make (counted by
    # hand), whether the result can be meshed (loops that touch cannot).
    CASES = [
        ("overlapping squares", [square(0, 0, 2), square(1, 1, 2)], 1, True),
        ("square less an inner one", [square(0, 0, 3), square(1, 1, 1, True)], 2, True),
        ("squares sharing an edge", [square(0, 0, 1), square(1, 0, 1)], 1, True),
        ("rectangles sharing part of an edge", [rectangle(0, 0, 2, 1), rectangle(1, 1, 3, 2)], 1, True),
        ("disjoint squares", [square(0, 0, 1), square(2, 0, 1)], 2, True),
        ("cut apart from the square", [square(0, 0, 1), square(2, 0, 1, True)], 1, True),
        ("L filled to a square",
         [[(0, 0), (2, 0), (2, 1), (1, 1), (1, 2), (0, 2)], square(1, 1, 1)], 1, True),
        ("two L shapes closing round a hole",
         [[(0, 0), (3, 0), (3, 1), (1, 1), (1, 3), (0, 3)],
          [(2, 0), (3, 0), (3, 3), (0, 3), (0, 2), (2, 2)]], 2, True),
        ("L less a square over its corner",
         [[(0, 0), (2, 0), (2, 1), (1, 1), (1, 2), (0, 2)], square(0.5, 0.5, 1, True)], 1, True),
        ("difference splitting a strip in two", [rectangle(0, 0, 3, 1), rectangle(1, -1, 2, 2, True)], 2, True),
        ("crossing at an existing corner", [square(0, 0, 2), [(2, 0), (3, 1), (2, 2), (1, 1)]], 1, True),
        ("united, then cut over the edge",
         [square(0, 0, 2), square(1, 1, 2), square(2.5, 0.5, 1, True)], 1, True),
        ("island in a hole", [square(0, 0, 4), square(1, 1, 2, True), square(1.5, 1.5, 1)], 3, True),
        ("24-gon over a square's corner", [square(0, 0, 2), circle(2, 2, 0.7, 24)], 1, True),
        ("square less a 24-gon over its edge", [square(0, 0, 2), circle(2, 1, 0.5, 24, True)], 1, True),
        # Shapely: area 10.350694866901431, an outline of 57 corners and two
        # holes of 23 (the bar's ends and the notch cut the rims).
        ("48-gon ring with a bar across, notched",
         [circle(0, 0, 2, 48), circle(0, 0, 1, 48, True), rectangle(-0.2, -2.5, 0.2, 2.5),
          rectangle(1.5, -0.25, 2.5, 0.25, True)], 3, True),
        ("squares touching at a corner", [square(0, 0, 1), square(1, 1, 1)], 2, False),
        ("holes touching at a corner", [square(0, 0, 4), square(1, 1, 1, True), square(2, 2, 1, True)], 3, False),
        ("hole touching the outline at two corners",
         [[(5, 6), (2, 5), (1, 1), (4, 0)], [(4, 0), (2, 5), (3, 4)]], 2, False),
        # Sides through crossings made by an earlier step, whose rounded
        # places lie a hair beside them.
        ("cut through earlier crossings",
         [[(6, 6), (2, 5), (0, 2), (3, 1)], [(3, 5), (1, 6), (1, 0)], [(3, 0), (1, 6), (3, 5), (4, 1)]], 2, True),
        ("united along a side through earlier crossings",
         [[(6, 4), (5, 6), (4, 6), (2, 4), (0, 0)], [(6, 0), (2, 6), (3, 6), (6, 4)], [(5, 6), (0, 3), (0, 1)],
          [(5, 6), (0, 6), (1, 2)]], 1, True),
    ]

    @staticmethod
    def shapely_steps(polygons):
        """Shapely's area after each polygon."""
        expected = [Polygon(polygons[0])]
        for polygon in polygons[1:]:
            if signed_area(polygon) > 0:
                expected.append(area_of(expected[-1].union(Polygon(polygon))))
            else:
                expected.append(area_of(expected[-1].difference(Polygon(polygon))))
        return expected

    @staticmethod
    def surface_steps(geometry, polygons):
        """The region's loops after each polygon is added."""
        points = [p for polygon in polygons for p in polygon]
        geometry.set_vertices(points, 0.25)
        geometry.set_regions(1)
        first = 0
        steps = []
        for polygon in polygons:
            geometry.add_loop(0, list(range(first, first + len(polygon))), 1)
            first += len(polygon)
            geometry.call("GeoAPI_SurfaceToLoop")
            steps.append(geometry.loops(0))
        return steps

    def assert_same_area(self, loops, expected):
        """The loops bound Shapely's area: each a simple ring, counter-clockwise
        where it is an outline and clockwise where a hole."""
        self.assertAlmostEqual(sum(signed_area(loop) for loop in loops), expected.area,
                               delta=1e-9 * max(1.0, expected.area))
        for loop in loops:
            self.assertTrue(Polygon(loop).is_valid, loop)
            depth = sum(1 for other in loops
                        if other is not loop and abs(signed_area(other)) > abs(signed_area(loop))
                        and Polygon(other).covers(Polygon(loop)))
            self.assertEqual(signed_area(loop) > 0, depth % 2 == 0, loop)
        self.assertLess(even_odd(loops).symmetric_difference(expected).area, 1e-9 * max(1.0, expected.area))

    def test_surface_loops_match_shapely(self):
        geometry = Geometry(LIBRARY)
        for name, polygons, loop_count, meshes in self.CASES:
            with self.subTest(name), geometry.session():
                expected = self.shapely_steps(polygons)[-1]
                loops = self.surface_steps(geometry, polygons)[-1]
                self.assertEqual(len(loops), loop_count)
                self.assert_same_area(loops, expected)
                # The same rings, corner for corner, turning the same way.
                ours = sorted((canonical(loop) for loop in loops), key=rounded)
                theirs = sorted((canonical(ring) for ring in shapely_rings(expected)), key=rounded)
                self.assertEqual(len(ours), len(theirs))
                for a, b in zip(ours, theirs):
                    self.assertEqual(len(a), len(b), (a, b))
                    for p, q in zip(a, b):
                        self.assertLess(math.dist(p, q), 1e-9, (a, b))
                # Meshed, the triangles cover exactly that area.
                if meshes:
                    geometry.build(REFINE)
                    nodes, faces = geometry.mesh(0)
                    covered = unary_union([Polygon([nodes[i] for i in face]) for face in faces])
                    self.assertLess(covered.symmetric_difference(expected).area, 1e-12 * expected.area)
                else:
                    with self.assertRaises(SolverError) as refused:
                        geometry.build(REFINE)
                    self.assertEqual(refused.exception.code, CONTOURS_CROSS)

    @staticmethod
    def random_polygon(generator, kind):
        if kind == 0:  # on whole units: shared sides and corners
            x0, y0 = generator.randint(0, 6), generator.randint(0, 6)
            return rectangle(x0, y0, x0 + generator.randint(1, 4), y0 + generator.randint(1, 4))
        if kind == 1:  # convex, corners on whole units: sides through others' corners
            while True:
                hull = MultiPoint([(generator.randint(0, 6), generator.randint(0, 6))
                                   for _ in range(generator.randint(3, 6))]).convex_hull
                if isinstance(hull, Polygon):
                    return [(float(x), float(y)) for x, y in hull.exterior.coords[:-1]]
        # star-shaped about a centre, anywhere
        cx, cy = generator.uniform(1, 6), generator.uniform(1, 6)
        angles = sorted(generator.uniform(0, 2 * math.pi) for _ in range(generator.randint(3, 12)))
        radii = [generator.uniform(0.5, 3) for _ in angles]
        return [(cx + r * math.cos(a), cy + r * math.sin(a)) for r, a in zip(radii, angles)]

    def sequences(self, count):
        """Seeded sequences of polygons, the first counter-clockwise, the rest
        turned either way; each ends where Shapely's area becomes empty (a
        clockwise polygon on an empty surface starts a new one)."""
        for seed in range(count):
            generator = random.Random(seed)
            kind = seed % 3
            polygons = []
            for _ in range(generator.randint(2, 5)):
                polygon = self.random_polygon(generator, kind)
                if (signed_area(polygon) < 0) == (not polygons or generator.random() < 0.6):
                    polygon = polygon[::-1]
                if not Polygon(polygon).is_valid:
                    continue
                polygons.append(polygon)
                if self.shapely_steps(polygons)[-1].is_empty:
                    break
            if len(polygons) >= 2:
                yield seed, polygons

    def test_random_sequences_match_shapely(self):
        """Where Shapely's rounding and ours may settle a near touch apart,
        the loops are checked by the area they bound, step by step."""
        geometry = Geometry(LIBRARY)
        for seed, polygons in self.sequences(300):
            with self.subTest(seed=seed), geometry.session():
                for step, (loops, expected) in enumerate(
                        zip(self.surface_steps(geometry, polygons), self.shapely_steps(polygons))):
                    with self.subTest(step=step):
                        self.assert_same_area(loops, expected)


def exact_in_circle(a, b, c, d):
    """Sign of d against the circle through a, b, c (counter-clockwise):
    positive inside, exact for the doubles given."""
    rows = []
    for p in (a, b, c):
        dx, dy = Fraction(p[0]) - Fraction(d[0]), Fraction(p[1]) - Fraction(d[1])
        rows.append((dx, dy, dx * dx + dy * dy))
    (a0, a1, a2), (b0, b1, b2), (c0, c1, c2) = rows
    return a0 * (b1 * c2 - c1 * b2) - a1 * (b0 * c2 - c0 * b2) + a2 * (b0 * c1 - c0 * b1)


def triangle_set(faces):
    return {frozenset(face) for face in faces}


class UnrefinedDelaunay(unittest.TestCase):
    """Without refinement a convex polygon with inner vertices is meshed as
    the Delaunay triangulation of its nodes, which Qhull settles."""

    PENTAGON = [(0, 0), (3, -0.2), (4.1, 1.7), (2.2, 3.3), (-0.4, 2.1)]

    @staticmethod
    def inner_points(count, seed):
        # Uniform in the pentagon, by rejection: a cloud in general position.
        generator = random.Random(seed)
        outline = Polygon(UnrefinedDelaunay.PENTAGON).buffer(-0.05)
        points = []
        while len(points) < count:
            p = (generator.uniform(-0.4, 4.1), generator.uniform(-0.2, 3.3))
            if outline.contains(Point(p)):
                points.append(p)
        return points

    # name, inner points, vertex spacing (0: no points on the sides; else
    # the sides are divided, their points collinear).
    def cases(self):
        hand = [(1.13, 0.71), (2.41, 0.93), (1.77, 1.89), (0.62, 1.52), (3.05, 1.61), (2.02, 2.51)]
        return [
            ("six inner vertices", hand, 0.0),
            ("six inner vertices, divided sides", hand, 0.7),
            ("sixty scattered vertices", self.inner_points(60, 7), 0.0),
            ("two hundred scattered vertices, divided sides", self.inner_points(200, 11), 0.45),
        ]

    def test_same_triangles_as_qhull(self):
        geometry = Geometry(LIBRARY)
        for name, inner, spacing in self.cases():
            with self.subTest(name), geometry.session():
                points = self.PENTAGON + inner
                geometry.set_vertices(points, spacing)
                geometry.set_regions(1)
                geometry.add_closed_loop(0, list(range(len(self.PENTAGON))))
                for v in range(len(self.PENTAGON), len(points)):
                    geometry.add_inner_vertex(0, v)
                geometry.build(0)
                nodes, faces = geometry.mesh(0)
                self.assertTrue(all(len(face) == 3 for face in faces))
                # Every vertex is a node, and the sides were divided when asked.
                self.assertEqual(set(points) - set(nodes), set())
                if spacing > 0:
                    self.assertGreater(len(nodes), len(points))
                reference = Delaunay(numpy.array(nodes))
                self.assertEqual(len(reference.coplanar), 0)
                # Points dividing a side lie a rounding off its line: those
                # just outside close the hull with slivers of no area, which
                # lie outside the region.
                scale = max(max(abs(x), abs(y)) for x, y in nodes)
                kept = [abs(signed_area([nodes[i] for i in t])) > 1e-12 * scale * scale
                        for t in reference.simplices]
                expected = triangle_set(t for t, keep in zip(reference.simplices.tolist(), kept) if keep)
                # The reference is the only Delaunay triangulation: no four
                # nodes of it on one circle.
                for t, neighbours, keep in zip(reference.simplices, reference.neighbors, kept):
                    for k in range(3):
                        if neighbours[k] < 0 or not keep or not kept[neighbours[k]]:
                            continue
                        a, b, c = (nodes[i] for i in t)
                        if signed_area([a, b, c]) < 0:
                            b, c = c, b
                        far = next(i for i in reference.simplices[neighbours[k]] if i not in t)
                        self.assertLess(exact_in_circle(a, b, c, nodes[far]), 0)
                self.assertEqual(triangle_set(faces), expected)


def edges_of(faces):
    """Each side with the faces that use it, either way round."""
    sides = {}
    for f, face in enumerate(faces):
        for k in range(len(face)):
            key = frozenset((face[k], face[(k + 1) % len(face)]))
            sides.setdefault(key, []).append(f)
    return sides


def quarter_disc():
    return [(0.0, 0.0)] + [(math.cos(math.pi / 2 * i / 32), math.sin(math.pi / 2 * i / 32)) for i in range(33)]


class ReferenceRegions(unittest.TestCase):
    """The refined meshes of the seven reference regions cover their region
    exactly, without overlap, as Shapely measures it."""

    # name, closed loops (outline, then holes), spacing
    REGIONS = [
        ("square", [square(0, 0, 1)], 0.1),
        ("fine square", [square(0, 0, 1)], 0.05),
        ("L", [[(0, 0), (2, 0), (2, 1), (1, 1), (1, 2), (0, 2)]], 0.1),
        ("plate with holes", [rectangle(0, 0, 4, 2), square(0.7, 0.7, 0.6, True), circle(3, 1, 0.4, 24, True)], 0.1),
        ("strip", [rectangle(0, 0, 10, 0.2)], 0.1),
        ("needle", [[(0, 0), (5, 0), (5, 0.25)]], 0.1),
        ("quarter disc", [quarter_disc()], 0.05),
    ]

    def test_triangles_tile_the_region(self):
        geometry = Geometry(LIBRARY)
        for name, loops, spacing in self.REGIONS:
            with self.subTest(name), geometry.session():
                points = [p for loop in loops for p in loop]
                geometry.set_vertices(points, spacing)
                geometry.set_regions(1)
                first = 0
                for loop in loops:
                    geometry.add_closed_loop(0, list(range(first, first + len(loop))))
                    first += len(loop)
                geometry.build(REFINE)
                nodes, faces = geometry.mesh(0)
                region = Polygon(loops[0], loops[1:])
                self.assertTrue(region.is_valid)
                triangles = [Polygon([nodes[i] for i in face]) for face in faces]
                covered = unary_union(triangles)
                # Covered exactly once: the union is the region, and the
                # triangles' areas add up to it (an overlap would add twice).
                self.assertIsInstance(covered, Polygon)
                self.assertEqual(len(covered.interiors), len(loops) - 1)
                self.assertLess(covered.symmetric_difference(region).area, 1e-12 * region.area)
                self.assertAlmostEqual(sum(t.area for t in triangles), region.area, delta=1e-12 * region.area)
                # The sides with one face run along the region's boundary.
                rim = [side for side, users in edges_of(faces).items() if len(users) == 1]
                boundary = region.boundary
                for side in rim:
                    a, b = (nodes[i] for i in side)
                    midpoint = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                    self.assertLess(boundary.distance(Point(midpoint)), 1e-12)
                self.assertAlmostEqual(sum(math.dist(*(nodes[i] for i in side)) for side in rim),
                                       region.boundary.length, delta=1e-9)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    LIBRARY = sys.argv.pop(1)
    unittest.main()
