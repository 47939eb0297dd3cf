"""The solver library as a Python script reaches it through ctypes, given
calls it cannot use: each answers a code. Among them the calls that once
crashed the process or ate its memory, and calls made from a second thread
while a solve runs, which wait for the solve."""

import ctypes
import os
import resource
import sys
import tempfile
import threading

INT_MAX = 2**31 - 1
BUSY = 24

lib = ctypes.CDLL(sys.argv[1])
_int_p = ctypes.POINTER(ctypes.c_int)
_double_p = ctypes.POINTER(ctypes.c_double)
_bool_p = ctypes.POINTER(ctypes.c_bool)
StopFunction = ctypes.CFUNCTYPE(ctypes.c_bool)
for name, args in {
    "ModelAPI_Init": [], "ModelAPI_Close": [], "ModelAPI_IsValid": [],
    "ModelAPI_SetNumElement": [ctypes.c_int, ctypes.c_int],
    "ModelAPI_NumElement": [ctypes.c_int, _int_p],
    "ModelAPI_SetNodeCoord": [ctypes.c_int, _double_p],
    "ModelAPI_SetElemConnection": [ctypes.c_int, ctypes.c_int, ctypes.c_int, _int_p],
    "ModelAPI_AddProperty": [ctypes.c_int, _int_p, _int_p],
    "ModelAPI_SetPlateProperty": [ctypes.c_int, _double_p, _double_p],
    "ModelAPI_SetElementProperty": [ctypes.c_int, ctypes.c_int, ctypes.c_int],
    "ModelAPI_SetNumLoadCase": [ctypes.c_int],
    "ModelAPI_AddAttribute": [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                              _double_p, _bool_p, ctypes.c_int, _int_p],
    "ModelAPI_SetProblem": [ctypes.c_int, ctypes.c_int],
    "ModelAPI_SolveProblem": [ctypes.c_char_p],
    "ModelAPI_StopProcess": [StopFunction],
    "ModelAPI_OpenResultFile": [ctypes.c_char_p, ctypes.c_int, _int_p],
    "ModelAPI_CloseResultFile": [],
    "ModelAPI_NodeResult": [ctypes.c_int, ctypes.c_int, ctypes.c_int, _double_p],
    "ModelAPI_PlateResult": [ctypes.c_int] * 7 + [_int_p, _int_p, _int_p, _double_p],
    "ModelAPI_BeamResult": [ctypes.c_int] * 4 + [_int_p, _int_p, _double_p, _double_p],
    "ModelAPI_BrickResult": [ctypes.c_int] * 5 + [_int_p, _int_p, _double_p],
    "ModelAPI_SaveGraph": [ctypes.c_char_p, ctypes.c_int],
    "ModelAPI_PlateVIDLabel": [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_char_p],
    "GeoAPI_Init": [], "GeoAPI_Close": [],
    "GeoAPI_SetNumElement": [ctypes.c_int, ctypes.c_int],
    "GeoAPI_SetVertexCoord": [ctypes.c_int, ctypes.c_void_p],
    "GeoAPI_AddLoop2": [ctypes.c_int, ctypes.c_int, _int_p, ctypes.c_int, _int_p],
    "GeoAPI_AddLoadCase": [_int_p],
    "GeoAPI_AddTable": [ctypes.c_int, ctypes.c_int, _double_p, _double_p, _int_p],
    "GeoAPI_SetTimeTable": [ctypes.c_int, _int_p, _double_p],
    "GeoAPI_AddAttribute": [ctypes.c_int] * 5 + [_double_p, _bool_p, ctypes.c_int],
    "GeoAPI_SetProblem": [ctypes.c_int, ctypes.c_int],
    "MeshAPI_BuildAll": [ctypes.c_int],
    "MeshAPI_GetBoundaryNumNode": [ctypes.c_int, ctypes.c_int, _int_p],
    "MeshAPI_GetBoundaryConnection": [ctypes.c_int, ctypes.c_int, _int_p, _int_p, ctypes.c_int],
    "MeshAPI_Smooth": [ctypes.c_int, _double_p],
    "NeumannAPI_GetData": [ctypes.c_void_p],
}.items():
    function = getattr(lib, name)
    function.argtypes = args
    function.restype = ctypes.c_int

failures = []


def expect(what, answer, wanted):
    if answer != wanted:
        failures.append(f"{what}: {answer}, expected {wanted}")


def ints(*values):
    return (ctypes.c_int * len(values))(*values)


def doubles(count, *values):
    return (ctypes.c_double * count)(*values)


def build_slab(n, h=0.25):
    """n x n plates on Winkler soil under a pressure, as the program sends
    them; the first non-zero code, or 0."""
    at = lambda i, j: j * (n + 1) + i
    codes = [lib.ModelAPI_Init(), lib.ModelAPI_SetNumElement(0, (n + 1) ** 2),
             lib.ModelAPI_SetNumElement(2, n * n), lib.ModelAPI_SetNumLoadCase(1)]
    for j in range(n + 1):
        for i in range(n + 1):
            codes.append(lib.ModelAPI_SetNodeCoord(at(i, j), doubles(3, i * h, j * h, 0.0)))
    pid, prop = ctypes.c_int(), ctypes.c_int()
    codes.append(lib.ModelAPI_AddProperty(2, ctypes.byref(pid), ctypes.byref(prop)))
    codes.append(lib.ModelAPI_SetPlateProperty(prop.value, doubles(20, 0.2, 0.2), doubles(128, 30e9, 0.2)))
    soil, pressure, out = doubles(1, 5e7), doubles(3, 1, -5e3, 0), ctypes.c_int()
    for j in range(n):
        for i in range(n):
            p = j * n + i
            codes += [lib.ModelAPI_SetElemConnection(2, p, 4, ints(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1))),
                      lib.ModelAPI_SetElementProperty(2, p, prop.value),
                      lib.ModelAPI_AddAttribute(2, p, 3, 0, 0, soil, None, 0, ctypes.byref(out)),
                      lib.ModelAPI_AddAttribute(2, p, 5, 0, 0, pressure, None, 0, ctypes.byref(out))]
    flags = (ctypes.c_bool * 12)(True, True, False, False, False, True)
    for node in range((n + 1) ** 2):
        codes.append(lib.ModelAPI_AddAttribute(0, node, 0, 0, 0, doubles(12), flags, 0, ctypes.byref(out)))
    codes.append(lib.ModelAPI_SetProblem(0, 0xFFFF))
    return next((c for c in codes if c != 0), 0)


folder = tempfile.mkdtemp(prefix="tarq_misuse_")
results = os.path.join(folder, "slab.lsr").encode()

# A second call while a solve runs on another thread: it waits for the
# solve, which ends as it would alone, then does its own work.
solving = threading.Event()


@StopFunction
def signal_solving():
    solving.set()
    return False


for name, call, after in [
        ("SolveProblem", lambda: lib.ModelAPI_SolveProblem(os.path.join(folder, "again.lsr").encode()),
         lambda: lib.ModelAPI_IsValid()),
        ("Close", lambda: lib.ModelAPI_Close(), lambda: lib.ModelAPI_IsValid() - 3),
        ("SetProblem", lambda: lib.ModelAPI_SetProblem(0, 0xFFFF), lambda: lib.ModelAPI_IsValid()),
        ("Init", lambda: lib.ModelAPI_Init(), lambda: lib.ModelAPI_IsValid())]:
    expect(f"slab for {name}", build_slab(40), 0)
    solving.clear()
    lib.ModelAPI_StopProcess(signal_solving)
    answers = {}
    solver = threading.Thread(target=lambda: answers.update(solve=lib.ModelAPI_SolveProblem(results)))
    solver.start()
    solving.wait()
    answers["second"] = call()
    solver.join()
    lib.ModelAPI_StopProcess(StopFunction())
    expect(f"solve beside {name}", answers["solve"], 0)
    expect(f"{name} during the solve", answers["second"], 0)
    expect(f"state after {name}", after(), 0)

# The queries of a solved slab, given what they cannot use.
expect("slab", build_slab(4), 0)
expect("solve", lib.ModelAPI_SolveProblem(results), 0)
cases = ctypes.c_int()
expect("open", lib.ModelAPI_OpenResultFile(results, 0, ctypes.byref(cases)), 0)
expect("NodeResult(0, 0, 0, NULL)", lib.ModelAPI_NodeResult(0, 0, 0, None), 15)
points, per, codes, values = ctypes.c_int(), ctypes.c_int(), (ctypes.c_int * 64)(), doubles(512)


def plate(element, component, sub_type, kind, surface):
    return lib.ModelAPI_PlateResult(element, 3, component, sub_type, 0, kind, surface,
                                    ctypes.byref(points), ctypes.byref(per), codes, values)


expect("PlateResult as the program asks", plate(0, -1, 1, 1, 0), 0)
for what, args, code in [("plate 999", (999, -1, 1, 1, 0), 7), ("plate -1", (-1, -1, 1, 1, 0), 7),
                         ("kind 99", (0, -1, 1, 99, 0), 15), ("sub-type 9", (0, -1, 9, 1, 0), 15),
                         ("component 99", (0, 99, 1, 3, 0), 15), ("surface 7", (0, -1, 1, 1, 7), 15)]:
    expect(f"PlateResult {what}", plate(*args), code)
expect("BeamResult without beams", lib.ModelAPI_BeamResult(0, 0, 0, 2, ctypes.byref(points), ctypes.byref(per),
                                                             doubles(600), doubles(3600)), 7)
expect("BrickResult without bricks", lib.ModelAPI_BrickResult(0, 0, 1, 0, 0, ctypes.byref(points),
                                                               ctypes.byref(per), values), 7)
expect("CloseResultFile", lib.ModelAPI_CloseResultFile(), 0)
expect("CloseResultFile again", lib.ModelAPI_CloseResultFile(), 14)
expect("SaveGraph(NULL)", lib.ModelAPI_SaveGraph(None, 0), 5)

# Building calls that refer to what is not there, or to nothing.
out = ctypes.c_int()
pressure = doubles(3, 1, -5e3, 0)
for case in (99, -1):
    expect(f"AddAttribute in load case {case}",
           lib.ModelAPI_AddAttribute(2, 0, 5, 0, case, pressure, None, 0, ctypes.byref(out)), 17)
expect("SetElemConnection NULL", lib.ModelAPI_SetElemConnection(2, 0, 4, None), 7)
for what, nodes in [("node 999", ints(0, 1, 999, 5)), ("node -5", ints(0, 1, -5, 5))]:
    expect(f"SetElemConnection {what}", lib.ModelAPI_SetElemConnection(2, 0, 4, nodes), 7)
expect("SetElemConnection count 1000", lib.ModelAPI_SetElemConnection(2, 0, 1000, ints(*range(1000))), 7)
expect("SetElementProperty 99", lib.ModelAPI_SetElementProperty(2, 0, 99), 16)
expect("SetPlateProperty(p, NULL, NULL)", lib.ModelAPI_SetPlateProperty(0, None, None), 1)

# Counts far past any model answer at once, before anything is allocated.
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
expect("SetNodeCoord(INT_MAX)", lib.ModelAPI_SetNodeCoord(INT_MAX, doubles(3)), 7)
expect("SetNumElement(0, INT_MAX)", lib.ModelAPI_SetNumElement(0, INT_MAX), 7)
grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
if grown > 100 * 1024:
    failures.append(f"refused counts grew the process by {grown} KiB")
nodes = ctypes.c_int()
expect("NumElement", lib.ModelAPI_NumElement(0, ctypes.byref(nodes)), 0)
expect("nodes kept", nodes.value, 25)

# A restraint in a coordinate system the model does not hold.
expect("AddAttribute restraint in system 5",
       lib.ModelAPI_AddAttribute(0, 0, 0, 0, 0, doubles(12), (ctypes.c_bool * 12)(True), 5, ctypes.byref(out)), 7)

# A solve of the model the refusals left still runs.
expect("solve after the refusals", lib.ModelAPI_SolveProblem(results), 0)

# A file that is not this model's results, tried while its results are
# open, leaves them open and readable; labels the lists do not hold are
# refused.
expect("open again", lib.ModelAPI_OpenResultFile(results, 0, ctypes.byref(cases)), 0)
text = os.path.join(folder, "notes.lsr")
with open(text, "w") as notes:
    notes.write("not results\n")
expect("OpenResultFile of a text file", lib.ModelAPI_OpenResultFile(text.encode(), 0, ctypes.byref(cases)), 13)
expect("NodeResult after the refused file", lib.ModelAPI_NodeResult(0, 0, 0, values), 0)
label = ctypes.create_string_buffer(8)
expect("PlateVIDLabel of an empty list", lib.ModelAPI_PlateVIDLabel(6, 3, 0, label), 18)
expect("PlateVIDLabel column 9", lib.ModelAPI_PlateVIDLabel(0, 9, 0, label), 18)
expect("PlateVIDLabel as the program asks", lib.ModelAPI_PlateVIDLabel(3, 0, 2, label), 0)
expect("its label", label.value, b"xy")
lib.ModelAPI_CloseResultFile()

# The geometric side: a mesh asked for beside the model, then a rectangle
# meshed on its own road, given what it cannot use.
expect("BuildAll beside a model", lib.MeshAPI_BuildAll(1), 1000)
lib.ModelAPI_Close()
expect("GeoAPI_Init", lib.GeoAPI_Init(), 0)
expect("GeoAPI_AddTable INT_MAX", lib.GeoAPI_AddTable(0, INT_MAX, doubles(2), doubles(2), None), 7)
expect("GeoAPI_SetTimeTable INT_MAX", lib.GeoAPI_SetTimeTable(INT_MAX, ints(1), doubles(1, 1.0)), 7)
codes = [lib.GeoAPI_SetNumElement(0, 4)]
for i, (x, y) in enumerate([(0, 0), (2, 0), (2, 1), (0, 1)]):
    codes.append(lib.GeoAPI_SetVertexCoord(i, ctypes.cast(doubles(4, x, y, 0, 0.5), ctypes.c_void_p)))
codes += [lib.GeoAPI_SetNumElement(2, 1), lib.GeoAPI_AddLoop2(0, 4, ints(0, 1, 2, 3), 1, None),
          lib.GeoAPI_AddLoadCase(None), lib.MeshAPI_BuildAll(1)]
expect("rectangle", next((c for c in codes if c != 0), 0), 0)
expect("GeoAPI_AddAttribute in load case 99", lib.GeoAPI_AddAttribute(2, 0, 0, 1, 99, doubles(1, 1e3), None, 0), 17)
along = ctypes.c_int()
expect("GetBoundaryNumNode", lib.MeshAPI_GetBoundaryNumNode(0, 1, ctypes.byref(along)), 0)
expect("GetBoundaryConnection(count NULL)",
       lib.MeshAPI_GetBoundaryConnection(0, 1, (ctypes.c_int * 64)(), None, 0), 1)
expect("MeshAPI_Smooth, which does nothing", lib.MeshAPI_Smooth(0, doubles(1)), 1)
expect("ModelAPI_Init while the mesh's model is held", lib.ModelAPI_Init(), 2)
expect("GeoAPI_Close", lib.GeoAPI_Close(), 0)
expect("section problem", lib.GeoAPI_Init() | lib.GeoAPI_SetProblem(1, 0), 0)
expect("NeumannAPI_GetData(NULL)", lib.NeumannAPI_GetData(None), 1)
expect("NeumannAPI_GetData", lib.NeumannAPI_GetData(ctypes.cast(doubles(11), ctypes.c_void_p)), 0)
lib.GeoAPI_Close()
for name in os.listdir(folder):
    os.remove(os.path.join(folder, name))
os.rmdir(folder)

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
