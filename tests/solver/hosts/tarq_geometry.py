"""The geometric and mesh exports of the solver library, as a Python script
reaches them through ctypes."""

import ctypes
from contextlib import contextmanager


class VertexCoord(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double),
                ("z", ctypes.c_double), ("spacing", ctypes.c_double)]


class MeshCoord(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double),
                ("z", ctypes.c_double), ("number", ctypes.c_int32)]


class MeshConnection(ctypes.Structure):
    _fields_ = [("nodes", ctypes.c_int32 * 4), ("marker", ctypes.c_int32)]


assert ctypes.sizeof(VertexCoord) == 32
assert ctypes.sizeof(MeshCoord) == 32
assert ctypes.sizeof(MeshConnection) == 20

_int_p = ctypes.POINTER(ctypes.c_int)
_SIGNATURES = {
    "GeoAPI_Init": [],
    "GeoAPI_Close": [],
    "GeoAPI_SetNumElement": [ctypes.c_int, ctypes.c_int],
    "GeoAPI_NumElement": [ctypes.c_int, _int_p],
    "GeoAPI_SetVertexCoord": [ctypes.c_int, ctypes.POINTER(VertexCoord)],
    "GeoAPI_VertexCoord": [ctypes.c_int, ctypes.POINTER(VertexCoord)],
    "GeoAPI_AddLoop": [ctypes.c_int, ctypes.c_int, _int_p, ctypes.c_int, _int_p],
    "GeoAPI_AddLoop2": [ctypes.c_int, ctypes.c_int, _int_p, ctypes.c_int, _int_p],
    "GeoAPI_SurfaceToLoop": [],
    "GeoAPI_GetRegionLoop": [ctypes.c_int, _int_p, _int_p, _int_p],
    "GeoAPI_GetLoop": [ctypes.c_int, ctypes.c_int, _int_p, _int_p, _int_p],
    "MeshAPI_BuildAll": [ctypes.c_int],
    "MeshAPI_GetNumCoord": [ctypes.c_int, _int_p],
    "MeshAPI_GetNumElement": [ctypes.c_int, _int_p],
    "MeshAPI_GetCoord": [ctypes.c_int, ctypes.c_int, ctypes.POINTER(MeshCoord)],
    "MeshAPI_GetConnection": [ctypes.c_int, ctypes.c_int, ctypes.POINTER(MeshConnection), ctypes.c_int],
}


class SolverError(RuntimeError):
    def __init__(self, name, code):
        super().__init__(f"{name} answered {code}")
        self.code = code


class Geometry:
    """One region-at-a-time use of the geometric exports."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        for name, args in _SIGNATURES.items():
            function = getattr(self.lib, name)
            function.argtypes = args
            function.restype = ctypes.c_int

    def call(self, name, *args):
        code = getattr(self.lib, name)(*args)
        if code != 0:
            raise SolverError(name, code)

    @contextmanager
    def session(self):
        self.call("GeoAPI_Init")
        try:
            yield self
        finally:
            self.lib.GeoAPI_Close()

    def set_vertices(self, points, spacing):
        self.call("GeoAPI_SetNumElement", 0, len(points))
        for i, (x, y) in enumerate(points):
            self.call("GeoAPI_SetVertexCoord", i, ctypes.byref(VertexCoord(x, y, 0.0, spacing)))

    def set_regions(self, count):
        self.call("GeoAPI_SetNumElement", 2, count)

    def add_loop(self, region, vertices, surface):
        """A surface polygon (surface != 0) or an open line of the region."""
        array = (ctypes.c_int * len(vertices))(*vertices)
        self.call("GeoAPI_AddLoop", region, len(vertices), array, surface, None)

    def add_closed_loop(self, region, vertices):
        array = (ctypes.c_int * len(vertices))(*vertices)
        self.call("GeoAPI_AddLoop2", region, len(vertices), array, 1, None)

    def add_inner_vertex(self, region, vertex):
        array = (ctypes.c_int * 1)(vertex)
        self.call("GeoAPI_AddLoop2", region, 1, array, 1, None)

    def vertex(self, index):
        coord = VertexCoord()
        self.call("GeoAPI_VertexCoord", index, ctypes.byref(coord))
        return coord.x, coord.y

    def loops(self, region):
        """The region's loops, each as its points in loop order."""
        count, largest, flag = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        self.call("GeoAPI_GetRegionLoop", region, ctypes.byref(count), ctypes.byref(largest), ctypes.byref(flag))
        result = []
        for loop in range(count.value):
            # The export writes as many indices as the loop has: the rest of
            # a buffer sized for the largest keeps its -1.
            ids = (ctypes.c_int * (largest.value + 1))(*([-1] * (largest.value + 1)))
            kind = ctypes.c_int(-1)
            self.call("GeoAPI_GetLoop", region, loop, None, ids, ctypes.byref(kind))
            result.append([self.vertex(v) for v in ids if v >= 0])
        return result

    def build(self, flags):
        self.call("MeshAPI_BuildAll", flags)

    def mesh(self, region):
        """Node coordinates and faces (node positions) of the region's mesh."""
        nodes, faces = ctypes.c_int(), ctypes.c_int()
        self.call("MeshAPI_GetNumCoord", region, ctypes.byref(nodes))
        self.call("MeshAPI_GetNumElement", region, ctypes.byref(faces))
        points = []
        for i in range(nodes.value):
            coord = MeshCoord()
            self.call("MeshAPI_GetCoord", region, i, ctypes.byref(coord))
            points.append((coord.x, coord.y))
        connections = []
        for f in range(faces.value):
            # A triangle leaves the fourth corner as it was.
            connection = MeshConnection((ctypes.c_int32 * 4)(-1, -1, -1, -1), 0)
            self.call("MeshAPI_GetConnection", region, f, ctypes.byref(connection), 0)
            corners = list(connection.nodes)
            connections.append(corners[:3] if corners[3] < 0 else corners)
        return points, connections
