"""The codes of the solver library's exports against what TarqSolver.h says of
them, as a Python script reaches the library through ctypes.

Each row names an export, words of the header's comment on it (or of the
rules at the head of the file) that promise a code, a call and that code:
the words must stand in the header and the call must answer the code. The
header's list of codes is checked against ModelAPI_ErrorString for every
code, listed or not."""

import ctypes
import os
import re
import sys
import tempfile

lib = ctypes.CDLL(sys.argv[1])
header_text = open(sys.argv[2], encoding="utf-8").read()
failures = []

# ---------------------------------------------------------------- the header


def comment_blocks(text):
    """Each export's comment: the block of // lines above the declarations
    it stands over (a block serves every declaration up to the next one)."""
    docs, block, fresh = {}, [], False
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("//"):
            if not fresh:
                block = []
                fresh = True
            block.append(stripped[2:].strip())
            continue
        fresh = False
        match = re.match(r"TARQ_API int (\w+)\(", stripped)
        if match:
            docs[match.group(1)] = " ".join(block)
        elif stripped == "":
            block = []
    return docs


docs = comment_blocks(header_text)
# The rules: every comment of the header, those at the head of the file and
# of its sections among them.
rules = " ".join(l.strip()[2:].strip() for l in header_text.splitlines() if l.strip().startswith("//"))
normal = lambda words: re.sub(r"\s+", " ", words)

# The codes and their texts as the header lists them.
listed = {}
for code, text in re.findall(r"^//\s+(\d+) \"([^\"]*)\"", header_text, re.M):
    listed[int(code)] = text
untexted = [int(c) for c in re.findall(r"^//\s+(\d+) (?:\(no text\) )?[a-z]", header_text, re.M)]
untexted = [c for c in untexted if c not in listed]
for code in [c for c in untexted] + list(listed):
    if not (0 <= code <= 26 or 1000 <= code <= 1017 or 2000 <= code <= 2003):
        failures.append(f"the header lists code {code}")
for code in range(18, 26):
    if code not in untexted:
        failures.append(f"the header does not list code {code} among those without a text")
for code in (1016, 1017):
    if code not in untexted:
        failures.append(f"the header does not list code {code} among those without a text")

undefined = "Indice di errore non definito"
buffer = ctypes.create_string_buffer(128)
for code in list(range(-2, 30)) + list(range(995, 1025)) + list(range(1995, 2010)):
    answer = lib.ModelAPI_ErrorString(code, buffer, 128)
    text = buffer.value.decode("cp1252")
    wanted = (0, listed[code]) if code in listed else (0, undefined) if code == -1 else (-1, undefined)
    if (answer, text) != wanted:
        failures.append(f"ErrorString({code}): {answer} {text!r}, the header says {wanted}")

# ---------------------------------------------------------------- the calls

c_int, c_double, c_bool = ctypes.c_int, ctypes.c_double, ctypes.c_bool
ref = ctypes.byref
ints = lambda *v: (c_int * max(len(v), 64))(*v)
doubles = lambda *v: (c_double * max(len(v), 256))(*v)
flags = lambda *v: (c_bool * 12)(*v)
folder = tempfile.mkdtemp(prefix="tarq_codes_")
results = os.path.join(folder, "run.lsr").encode()
out, out2 = c_int(), c_int()


# The block function of a solve in blocks: one that reads on, one that stops.
BlockFunction = ctypes.CFUNCTYPE(c_int, c_int, c_int)
lib.ModelAPI_SolveProblemInBlocks.argtypes = [ctypes.c_longlong, BlockFunction]
go_on = BlockFunction(lambda first, count: 0)
stop = BlockFunction(lambda first, count: 1)


def blocks(budget, function):
    return lib.ModelAPI_SolveProblemInBlocks(budget, function)


# The case function of a solve for plates: one that reads on, one that stops.
PlateCaseFunction = ctypes.CFUNCTYPE(c_int, c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                     ctypes.c_void_p)
lib.ModelAPI_SolveProblemForPlates.argtypes = [ctypes.c_longlong, PlateCaseFunction, ctypes.c_void_p]
case_on = PlateCaseFunction(lambda kase, nodes, moments, means, context: 0)
case_stop = PlateCaseFunction(lambda kase, nodes, moments, means, context: 1)


def for_plates(budget, function):
    return lib.ModelAPI_SolveProblemForPlates(budget, function, None)


def left_open():
    is_open = c_bool(True)
    return lib.ModelAPI_IsOpenResultFile(ref(is_open)) or int(is_open.value)


def first_failure(*codes):
    return next((c for c in codes if c != 0), 0)


def empty():
    lib.ModelAPI_CloseResultFile()
    lib.GeoAPI_Close()
    return lib.ModelAPI_Init()


def slab(n=2, h=0.5):
    """n x n plates on soil under a pressure, solved, its results open."""
    at = lambda i, j: j * (n + 1) + i
    codes = [empty(), lib.ModelAPI_SetNumElement(0, (n + 1) ** 2), lib.ModelAPI_SetNumElement(2, n * n),
             lib.ModelAPI_SetNumLoadCase(1), lib.ModelAPI_AddProperty(2, ref(out), ref(out2)),
             lib.ModelAPI_SetPlateProperty(0, doubles(0.2, 0.2), doubles(30e9, 0.2))]
    for j in range(n + 1):
        for i in range(n + 1):
            codes.append(lib.ModelAPI_SetNodeCoord(at(i, j), doubles(i * h, j * h, 0.0)))
            codes.append(lib.ModelAPI_AddAttribute(0, at(i, j), 0, 0, 0, doubles(), flags(1, 1, 0, 0, 0, 1), 0,
                                                   None))
    for j in range(n):
        for i in range(n):
            p = j * n + i
            codes += [lib.ModelAPI_SetElemConnection(2, p, 4, ints(at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                                                     at(i, j + 1))),
                      lib.ModelAPI_SetElementProperty(2, p, 0),
                      lib.ModelAPI_AddAttribute(2, p, 3, 0, 0, doubles(5e7), None, 0, None),
                      lib.ModelAPI_AddAttribute(2, p, 5, 0, 0, doubles(1, -5e3, 0), None, 0, None)]
    codes += [lib.ModelAPI_SetProblem(0, 0xFFFF), lib.ModelAPI_SolveProblem(results),
              lib.ModelAPI_OpenResultFile(results, 0, ref(out))]
    return first_failure(*codes)


def tied():
    """A plate 1 x 2 m beside two of 1 x 1 m, clamped at its far side, the
    smaller plates' shared corner (node 6) tied to its side from node 1 to
    node 2; under a pressure, not solved."""
    points = [(0, 0), (1, 0), (1, 2), (0, 2), (2, 0), (2, 1), (1, 1), (2, 2)]
    codes = [empty(), lib.ModelAPI_SetNumElement(0, 8), lib.ModelAPI_SetNumElement(2, 3),
             lib.ModelAPI_SetNumLoadCase(1), lib.ModelAPI_AddProperty(2, ref(out), ref(out2)),
             lib.ModelAPI_SetPlateProperty(0, doubles(0.2, 0.2), doubles(30e9, 0.2))]
    for node, (x, y) in enumerate(points):
        held = (1, 1, 1, 1, 1, 1) if x == 0 else (1, 1, 0, 0, 0, 1)
        codes += [lib.ModelAPI_SetNodeCoord(node, doubles(x, y, 0.0)),
                  lib.ModelAPI_AddAttribute(0, node, 0, 0, 0, doubles(), flags(*held), 0, None)]
    for plate, corners in enumerate([(0, 1, 2, 3), (1, 4, 5, 6), (6, 5, 7, 2)]):
        codes += [lib.ModelAPI_SetElemConnection(2, plate, 4, ints(*corners)),
                  lib.ModelAPI_SetElementProperty(2, plate, 0),
                  lib.ModelAPI_AddAttribute(2, plate, 5, 0, 0, doubles(1, -5e3, 0), None, 0, None)]
    codes += [lib.ModelAPI_AddTie(6, 1, 2, None), lib.ModelAPI_SetProblem(0, 0xFFFF)]
    return first_failure(*codes)


def tie_count():
    count = c_int(-1)
    return lib.ModelAPI_NumTie(ref(count)) or count.value


def closed():
    return first_failure(slab(), lib.ModelAPI_CloseResultFile())


def beams():
    """A cantilever of two beams under an end force, solved and open."""
    section = doubles(*([0.01, 1e-4, 1e-4, 2e-4] + [0] * 7 + [0.2, 0.1, 0.01, 0.01, 0, 0]))
    material = doubles(2e11, 0.3, 7850, 0, 1)
    codes = [empty(), lib.ModelAPI_SetNumLoadCase(1), lib.ModelAPI_AddProperty(1, ref(out), ref(out2)),
             lib.ModelAPI_SetBeamProperty(0, 0, 1, section, material)]
    for node in range(3):
        codes.append(lib.ModelAPI_SetNodeCoord(node, doubles(node * 1.0, 0, 0)))
    for beam in range(2):
        codes += [lib.ModelAPI_SetElemConnection(1, beam, 2, ints(beam, beam + 1)),
                  lib.ModelAPI_SetElementProperty(1, beam, 0)]
    codes += [lib.ModelAPI_AddAttribute(0, 0, 0, 0, 0, doubles(), flags(*[1] * 6), 0, None),
              lib.ModelAPI_AddAttribute(0, 2, 5, 0, 0, doubles(4, 1, -1e3), None, 0, None),
              lib.ModelAPI_SetProblem(0, 0xFFFF), lib.ModelAPI_SolveProblem(results),
              lib.ModelAPI_OpenResultFile(results, 0, ref(out))]
    return first_failure(*codes)


def geometric():
    lib.ModelAPI_CloseResultFile()
    lib.ModelAPI_Close()
    return lib.GeoAPI_Init()


def nothing():
    lib.ModelAPI_CloseResultFile()
    lib.GeoAPI_Close()
    return lib.ModelAPI_Close()


def rectangle():
    """A meshed rectangle of the geometric side."""
    codes = [geometric(), lib.GeoAPI_SetNumElement(0, 4)]
    for i, (x, y) in enumerate([(0, 0), (2, 0), (2, 1), (0, 1)]):
        codes.append(lib.GeoAPI_SetVertexCoord(i, doubles(x, y, 0, 0.5)))
    codes += [lib.GeoAPI_SetNumElement(2, 1), lib.GeoAPI_AddLoop2(0, 4, ints(0, 1, 2, 3), 1, None)]
    return first_failure(*codes)


def meshed():
    return first_failure(rectangle(), lib.MeshAPI_BuildAll(1))


def section():
    return first_failure(rectangle(), lib.GeoAPI_SetProblem(1, 0))


def nine_node_shell():
    """One nine-node plate of a shell property under a pressure, held at a
    corner: no element of the static analysis serves it."""
    codes = [empty(), lib.ModelAPI_SetNumElement(0, 9), lib.ModelAPI_SetNumElement(2, 1),
             lib.ModelAPI_SetNumLoadCase(1), lib.ModelAPI_AddProperty(2, ref(out), ref(out2)),
             lib.ModelAPI_SetPlateProperty(0, doubles(0.2, 0.2), doubles(30e9, 0.2))]
    for n in range(9):
        codes.append(lib.ModelAPI_SetNodeCoord(n, doubles(0.5 * (n % 3), 0.5 * (n // 3), 0.0)))
    codes += [lib.ModelAPI_SetElemConnection(2, 0, 9, ints(0, 1, 2, 5, 8, 7, 6, 3, 4)),
              lib.ModelAPI_SetElementProperty(2, 0, 0),
              lib.ModelAPI_AddAttribute(2, 0, 5, 0, 0, doubles(1, -5e3, 0), None, 0, None),
              lib.ModelAPI_AddAttribute(0, 0, 0, 0, 0, doubles(), flags(*[1] * 6), 0, None),
              lib.ModelAPI_SetProblem(0, 0xFFFF)]
    return first_failure(*codes)


stop_type = ctypes.CFUNCTYPE(ctypes.c_bool)
always_stop = stop_type(lambda: True)


def stopped_mesh():
    """BuildAll's code with a stop function that always stops."""
    lib.ModelAPI_StopProcess(always_stop)
    code = lib.MeshAPI_BuildAll(1)
    lib.ModelAPI_StopProcess(None)
    return code if lib.MeshAPI_GetNumCoord(0, ref(out)) == 1007 else 98


def special(path, kind):
    """A symbolic link, or a named pipe, where a file would go."""
    if os.path.lexists(path):
        os.remove(path)
    if kind == "link":
        os.symlink(os.path.join(folder, "elsewhere.txt"), path)
    else:
        os.mkfifo(path)
    return path.encode()


def save_over_link():
    """Save's code over a symbolic link; 99 when it wrote where the link
    points."""
    code = lib.ModelAPI_Save(special(os.path.join(folder, "link.txt"), "link"), 0)
    return 99 if os.path.lexists(os.path.join(folder, "elsewhere.txt")) else code


text_file = os.path.join(folder, "notes.txt")
with open(text_file, "w") as notes:
    notes.write("not an exchange file\n")
empty_file = os.path.join(folder, "empty.txt")
open(empty_file, "w").close()
saved = os.path.join(folder, "model.txt").encode()
points, per, codes_out, values = c_int(), c_int(), ints(*[0] * 256), doubles(*[0] * 4096)
plate_result = lambda plate, selector=3: lib.ModelAPI_PlateResult(plate, selector, -1, 1, 0, 1, 0, ref(points),
                                                                     ref(per), codes_out, values)
beam_result = lambda beam, kase=0: lib.ModelAPI_BeamResult(beam, 0, kase, 2, ref(points), ref(per), values,
                                                             doubles(*[0] * 4096))

# (export, words of its comment or of the rules, state, call, code)
def restraint_read_back():
    """Node 0's restraints, the one added last read by its position: its
    flags and values as they were given, DZ held at -1e-3."""
    values, held, table = doubles(*[7] * 14), (c_bool * 12)(*[True] * 12), c_int(-5)
    sub, kase = c_int(), c_int()
    for position in range(64):
        if lib.ModelAPI_AttributeFromID(0, 0, 0, position, ref(sub), ref(kase), values, held, ref(table)) != 0:
            continue
        if held[2] and values[2] == -1e-3:
            return int(any(held[f] != (f == 2) for f in range(12)) or any(values[f] != 0 for f in range(12) if f != 2))
    return 9


def soil_table():
    """0 when the table a soil names is none (-1)."""
    table = c_int(-5)
    code = lib.ModelAPI_Attribute(2, 0, 3, 0, 0, doubles(), None, ref(table))
    return code or table.value + 1


ModelAPI_FailureNoPath = 29


class STarqFailure(ctypes.Structure):
    _fields_ = [("reason", ctypes.c_int32), ("code", ctypes.c_int32), ("entityType", ctypes.c_int32),
                ("entity", ctypes.c_int32), ("ends", ctypes.c_int32 * 2), ("freedom", ctypes.c_int32),
                ("loadCase", ctypes.c_int32), ("systemError", ctypes.c_int32), ("count", ctypes.c_int32),
                ("numbers", ctypes.c_int64 * 2), ("time", ctypes.c_double)]


def failure_count():
    count = c_int(-1)
    return lib.ModelAPI_Failure(0, ref(count), None, None, 0) or count.value


def kept_failure(reason, code):
    """0 when the last call kept one failure, of the reason and the code."""
    record = STarqFailure()
    if failure_count() != 1 or lib.ModelAPI_Failure(0, None, ref(record), None, 0) != 0:
        return 1
    return int(record.reason != reason or record.code != code)


rows = [
    # The lifecycle and the frame's rules.
    ("ModelAPI_Version", "1 with none", nothing, lambda: lib.ModelAPI_Version(None, None, None), 1),
    ("ModelAPI_Version", "each may be null", nothing, lambda: lib.ModelAPI_Version(ref(out), None, None), 0),
    ("ModelAPI_ErrorString", "Nothing is written when length is 0 or less or buffer is null", nothing,
     lambda: lib.ModelAPI_ErrorString(3, None, 8), 0),
    ("ModelAPI_IsValid", "3 without", nothing, lambda: lib.ModelAPI_IsValid(), 3),
    ("ModelAPI_Close", "0 also when there was none", nothing, lambda: lib.ModelAPI_Close(), 0),
    ("ModelAPI_ProcessProgress", "answers 1", nothing, lambda: lib.ModelAPI_ProcessProgress(None), 1),
    ("ModelAPI_StdOut", "The registrations answer 0", nothing, lambda: lib.ModelAPI_StdOut(None), 0),
    ("rules", "the model (3)", nothing, lambda: lib.ModelAPI_NumElement(0, ref(out)), 3),
    ("rules", "one given no output at all answers 1", slab, lambda: lib.ModelAPI_NodeCoord(0, None), 1),
    # Building.
    ("ModelAPI_SetNumElement", "6 for a type other than 0-4", empty, lambda: lib.ModelAPI_SetNumElement(5, 3), 6),
    ("ModelAPI_SetNumElement", "7 for a count below 0", empty, lambda: lib.ModelAPI_SetNumElement(0, -1), 7),
    ("ModelAPI_SetNumElement", "above 10,000,000", empty, lambda: lib.ModelAPI_SetNumElement(2, 10000001), 7),
    ("ModelAPI_SetNodeCoord", "at 10,000,000 and past", empty,
     lambda: lib.ModelAPI_SetNodeCoord(10000000, doubles(0, 0, 0)), 7),
    ("ModelAPI_SetNodeCoord", "1 for null xyz", empty, lambda: lib.ModelAPI_SetNodeCoord(0, None), 1),
    ("ModelAPI_SetElemConnection", "6 for a type other than 1-3", slab,
     lambda: lib.ModelAPI_SetElemConnection(0, 0, 2, ints(0, 1)), 6),
    ("ModelAPI_SetElemConnection", "holds a count that no element of the type takes", slab,
     lambda: lib.ModelAPI_SetElemConnection(2, 0, 5, ints(0, 1, 2, 3, 4)), 7),
    ("ModelAPI_SetElemConnection", "names a node the model does not hold yet", slab,
     lambda: lib.ModelAPI_SetElemConnection(2, 0, 4, ints(0, 1, 2, 99)), 7),
    ("ModelAPI_AddProperty", "6 for a type other than 1-3", empty, lambda: lib.ModelAPI_AddProperty(4, None, None), 6),
    ("ModelAPI_SetBeamProperty", "16 for a property the model does not hold", empty,
     lambda: lib.ModelAPI_SetBeamProperty(0, 0, 1, doubles(), doubles()), 16),
    ("ModelAPI_SetBeamProperty", "not both (1)", beams, lambda: lib.ModelAPI_SetBeamProperty(0, 0, 1, None, None), 1),
    ("ModelAPI_SetBeamProperty", "[8] the hardening -1 to 2", beams,
     lambda: lib.ModelAPI_SetBeamProperty(0, 0, 1, None, doubles(2e11, 0.3, 0, 0, 1, 0, 0, 0, 3)), 16),
    ("ModelAPI_SetBeamProperty", "[10] the yield criterion 0-3", beams,
     lambda: lib.ModelAPI_SetBeamProperty(0, 0, 1, None, doubles(*([2e11, 0.3] + [0] * 8 + [1e300]))), 16),
    ("ModelAPI_SetBeamProperty", "plates [13] the analysis -1 to 3", slab,
     lambda: lib.ModelAPI_SetPlateProperty(0, None, doubles(*([30e9, 0.2] + [0] * 11 + [7]))), 16),
    ("ModelAPI_SetBeamProperty", "material[9] the non-linear type 0-1", slab,
     lambda: lib.ModelAPI_SetPlateProperty(0, None, doubles(*([30e9, 0.2] + [0] * 7 + [0.5]))), 16),
    ("ModelAPI_SetBeamProperty", "ModelAPI_SetBrickProperty takes the same record", empty,
     lambda: lib.ModelAPI_AddProperty(3, None, None) or lib.ModelAPI_SetBrickProperty(
         0, doubles(*([1e9, 0.2] + [0] * 7 + [float("nan")]))), 16),
    ("ModelAPI_SetElementProperty", "16 for a property of the type", slab,
     lambda: lib.ModelAPI_SetElementProperty(2, 0, 1), 16),
    ("ModelAPI_SetElementProperty", "7 for an element the model does not hold", slab,
     lambda: lib.ModelAPI_SetElementProperty(2, 4, 0), 7),
    ("ModelAPI_SetPropertyTable", "23 for a table the model does not hold", slab,
     lambda: lib.ModelAPI_SetPropertyTable(2, 0, 0, 0), 23),
    ("ModelAPI_SetPropertyTable", "16 for another slot", slab,
     lambda: lib.ModelAPI_AddTable(0, 2, doubles(0, 1), doubles(0, 1), None)
     or lib.ModelAPI_SetPropertyTable(2, 0, 3, 0), 16),
    ("ModelAPI_SetNumLoadCase", "17 for a negative count", empty, lambda: lib.ModelAPI_SetNumLoadCase(-1), 17),
    ("ModelAPI_SetLoadCaseName", "17 for a case below 0", empty, lambda: lib.ModelAPI_SetLoadCaseName(-1, b"x"), 17),
    ("ModelAPI_SetLoadCaseName", "at 100,000 and past", empty,
     lambda: lib.ModelAPI_SetLoadCaseName(100000, b"x"), 17),
    ("ModelAPI_SetLoadCaseData", "17 for a case the model does not hold", empty,
     lambda: lib.ModelAPI_SetLoadCaseData(0, doubles()), 17),
    ("ModelAPI_SetLoadCaseData", "23 for a table index (data[4])", slab,
     lambda: lib.ModelAPI_SetLoadCaseData(0, doubles(0, 0, 0, 0, 1e300)), 23),
    ("ModelAPI_SetLoadCaseData", "a whole number from -1 (none)", slab,
     lambda: lib.ModelAPI_SetLoadCaseData(0, doubles(0, 0, -9.81, 20, -1)), 0),
    ("ModelAPI_SetNumFreedomCase", "17 for a count below 0", empty, lambda: lib.ModelAPI_SetNumFreedomCase(-1), 17),
    ("ModelAPI_SetFreedomName", "17 for a case the model does not hold", empty,
     lambda: lib.ModelAPI_SetFreedomName(1, b"x"), 17),
    ("ModelAPI_SetActiveCoordSys", "7 for an index the model does not hold", empty,
     lambda: lib.ModelAPI_SetActiveCoordSys(ref(c_int(1))), 7),
    ("rules", "A null pointer answers 1", empty, lambda: lib.ModelAPI_SetActiveCoordSys(None), 1),
    ("ModelAPI_SetActiveFreedomCase", "7 for an index the model does not hold", empty,
     lambda: lib.ModelAPI_SetActiveFreedomCase(ref(c_int(-1))), 7),
    ("ModelAPI_AddUCS", "(0-10, else 20)", empty, lambda: lib.ModelAPI_AddUCS(11, doubles(), None), 20),
    ("ModelAPI_AddUCS", "19 when they define no axes", empty, lambda: lib.ModelAPI_AddUCS(4, doubles(), None), 19),
    ("rules", "A null pointer answers 1", empty, lambda: lib.ModelAPI_AddUCS(1, None, None), 1),
    ("ModelAPI_SetUnits", "", empty, lambda: lib.ModelAPI_SetUnits(None), 1),
    ("ModelAPI_SetLink", "6 for another kind", slab, lambda: lib.ModelAPI_SetLink(0, 2, ints(0, 1), 63), 6),
    ("ModelAPI_SetLink", "(7 past it)", slab, lambda: lib.ModelAPI_SetLink(1, 1, ints(0, 1), 63), 7),
    ("ModelAPI_SetLink", "7 for a node the model does not hold", slab,
     lambda: lib.ModelAPI_SetLink(0, 1, ints(0, 99), 63), 7),
    ("ModelAPI_AddTie", "7 for a node the model does not hold", slab, lambda: lib.ModelAPI_AddTie(99, 0, 2, None), 7),
    ("ModelAPI_AddTie", "a side no plate has", slab, lambda: lib.ModelAPI_AddTie(1, 0, 2, None), 25),
    ("ModelAPI_AddTie", "a node tied already", tied, lambda: lib.ModelAPI_AddTie(6, 1, 2, None), 25),
    ("ModelAPI_AddTie", "a node a link names", slab,
     lambda: lib.ModelAPI_SetLink(0, 1, ints(3, 4), 63) or lib.ModelAPI_AddTie(4, 1, 7, None), 25),
    ("ModelAPI_AddTie", "the node and its side stand still together", tied,
     lambda: lib.ModelAPI_AddAttribute(0, 6, 0, 0, 0, doubles(), flags(0, 0, 1), 0, None)
     or lib.ModelAPI_SolveProblem(results), 0),
    ("ModelAPI_AddTie", "never one that a link or an enforced value names", tied,
     lambda: lib.ModelAPI_AddAttribute(0, 6, 0, 0, 0, doubles(), flags(0, 0, 1), 0, None)
     or lib.ModelAPI_AddAttribute(0, 1, 0, 0, 0, doubles(0, 0, -1e-3), flags(0, 0, 1), 0, None)
     or lib.ModelAPI_SolveProblem(results), 0),
    ("ModelAPI_AddTie", "every free freedom of the side's value at the node is named by one", tied,
     lambda: lib.ModelAPI_AddAttribute(0, 6, 0, 0, 0, doubles(), flags(0, 0, 1), 0, None)
     or first_failure(*[lib.ModelAPI_AddAttribute(0, end, 0, 0, 0, doubles(0, 0, -1e-3, 1e-4, 1e-4),
                                                  flags(0, 0, 1, 1, 1), 0, None) for end in (1, 2)])
     or lib.ModelAPI_SolveProblem(results), 12),
    ("ModelAPI_AddTie", "holds where the side holds still too", tied,
     lambda: lib.ModelAPI_SolveProblem(results), 0),
    ("ModelAPI_AddTie", "ModelAPI_Save writes them", tied,
     lambda: lib.ModelAPI_Save(saved, 0) or empty() or lib.ModelAPI_Load(saved, 0) or tie_count() - 1, 0),
    ("ModelAPI_AddAttribute", "25 for an enforced value or a restraint in a coordinate system of its own", tied,
     lambda: lib.ModelAPI_AddAttribute(0, 6, 0, 0, 0, doubles(0, 0, -1e-3), flags(0, 0, 1), 0, None), 25),
    ("ModelAPI_SetLink", "25 for a tied node", tied, lambda: lib.ModelAPI_SetLink(0, 1, ints(0, 6), 63), 25),
    ("ModelAPI_SetNumElement", "new nodes take the node ties and the links with them", tied,
     lambda: lib.ModelAPI_SetNumElement(0, 3) or tie_count(), 0),
    ("ModelAPI_NumTie", "7 for a tie the model does not hold", tied, lambda: lib.ModelAPI_Tie(1, ints()), 7),
    ("rules", "A null pointer answers 1", tied, lambda: lib.ModelAPI_NumTie(None), 1),
    ("ModelAPI_AddAttribute", "a value it keeps that is not a finite number", slab,
     lambda: lib.ModelAPI_AddAttribute(2, 0, 5, 0, 0, doubles(1, float("nan"), 0), None, 0, None), 1),
    ("ModelAPI_AddAttribute", "a value it keeps that is not a finite number", slab,
     lambda: lib.ModelAPI_AddAttribute(0, 0, 5, 0, 0, doubles(4, 1, float("inf")), None, 0, None), 1),
    ("ModelAPI_AddUCS", "or one is not a finite number, for every type", empty,
     lambda: max(lib.ModelAPI_AddUCS(t, doubles(0, 0, 0, 1, 0, float("nan"), 0, 1, 0), None) for t in range(11)), 19),
    ("ModelAPI_SolveProblem", "a solution that is not a finite number", slab,
     lambda: first_failure(*[lib.ModelAPI_AddAttribute(0, 4, 5, 0, 0, doubles(4, 1, -sys.float_info.max), None, 0,
                                                       None) for twice in range(2)])
     or lib.ModelAPI_SolveProblem(results), 12),
    ("ModelAPI_SetNodeCoord", "a coordinate that is not a finite number (nothing is appended then)", slab,
     lambda: lib.ModelAPI_SetNodeCoord(9, doubles(0, float("nan"), 0))
     or lib.ModelAPI_NumElement(0, ref(out)) or out.value - 9, 1),
    ("ModelAPI_SetBeamProperty", "1 when a value the property keeps of either record is not a finite number", slab,
     lambda: lib.ModelAPI_SetPlateProperty(0, doubles(0.2, float("inf")), doubles(30e9, 0.2)), 1),
    ("ModelAPI_SetBeamProperty", "(a modulus, a Poisson's ratio, a density", slab,
     lambda: lib.ModelAPI_SetPlateProperty(0, None, doubles(float("nan"), 0.2)), 1),
    ("ModelAPI_SetLoadCaseData", "1 for an acceleration or reference temperature that is not a finite number", slab,
     lambda: lib.ModelAPI_SetLoadCaseData(0, doubles(0, 0, -9.81, float("-inf"), -1)), 1),
    ("ModelAPI_AddTable", "1 for a point whose x or y is not a finite number", empty,
     lambda: lib.ModelAPI_AddTable(0, 2, doubles(0, 1), doubles(0, float("nan")), None), 1),
    ("GeoAPI_SetVertexCoord", "1 for a coordinate that is not a finite number", geometric,
     lambda: lib.GeoAPI_SetNumElement(0, 1) or lib.GeoAPI_SetVertexCoord(0, doubles(0, float("inf"), 0, 1)), 1),
    ("ModelAPI_Attribute", "a restraint: the 12 values it holds its freedoms at", slab,
     lambda: lib.ModelAPI_AddAttribute(0, 0, 0, 0, 0, doubles(0, 0, -1e-3), flags(0, 0, 1), 0, None)
     or restraint_read_back(), 0),
    ("ModelAPI_Attribute", "-1 for a kind that names none", slab, soil_table, 0),
    ("ModelAPI_Failure", "Each may be null, not all (1)", slab, lambda: lib.ModelAPI_Failure(0, None, None, None, 0), 1),
    ("ModelAPI_Failure", "7 for an n it did not keep", slab,
     lambda: lib.ModelAPI_Failure(0, None, ctypes.create_string_buffer(64), None, 0), 7),
    ("failures", "that answers 12 or 26 keeps one at least", slab,
     lambda: lib.ModelAPI_SolveProblem(None) - 12 or kept_failure(ModelAPI_FailureNoPath, 12), 0),
    ("failures", "and keeps none when it answers 0", slab,
     lambda: lib.ModelAPI_NumElement(0, ref(out)) or failure_count(), 0),
    ("ModelAPI_SaveGraph", "A file there gets the graph whole or keeps what it held", slab,
     lambda: lib.ModelAPI_SaveGraph(os.path.join(folder, "none", "g.txt").encode(), 0), 5),
    ("ModelAPI_AddTable", "22 for a kind other than 0-6", empty,
     lambda: lib.ModelAPI_AddTable(7, 2, doubles(), doubles(), None), 22),
    ("ModelAPI_AddTable", "7 for a negative count", empty,
     lambda: lib.ModelAPI_AddTable(0, -1, doubles(), doubles(), None), 7),
    ("ModelAPI_SetTimeTable", "Codes as GeoAPI_SetTimeTable's", empty,
     lambda: lib.ModelAPI_SetTimeTable(1, ints(1), doubles(0)), 7),
    ("GeoAPI_SetTimeTable", "an increment not positive and finite", empty,
     lambda: lib.ModelAPI_SetTimeTable(1, ints(1), doubles(float("inf"))), 7),
    ("ModelAPI_AddAttribute", "6 for an entity type other than 0-3", slab,
     lambda: lib.ModelAPI_AddAttribute(4, 0, 0, 0, 0, doubles(), None, 0, None), 6),
    ("ModelAPI_AddAttribute", "7 for an index the model does not hold", slab,
     lambda: lib.ModelAPI_AddAttribute(2, 4, 5, 0, 0, doubles(1, -1, 0), None, 0, None), 7),
    ("ModelAPI_AddAttribute", "16 for a kind with no attribute class", beams,
     lambda: lib.ModelAPI_AddAttribute(1, 0, 9, 0, 0, doubles(), None, 0, None), 16),
    ("ModelAPI_AddAttribute", "17 for a load in a load case the model does not hold", slab,
     lambda: lib.ModelAPI_AddAttribute(2, 0, 5, 0, 1, doubles(1, -1, 0), None, 0, None), 17),
    ("ModelAPI_AddAttribute", "1 for a kind that keeps values given none", slab,
     lambda: lib.ModelAPI_AddAttribute(2, 0, 5, 0, 0, None, None, 0, None), 1),
    ("ModelAPI_AddAttribute", "whose count values[1] is not the number of freedoms of its mask", slab,
     lambda: lib.ModelAPI_AddAttribute(0, 0, 5, 0, 0, doubles(7, 1e6, 1, 2, 3), None, 0, None), 1),
    ("ModelAPI_AddAttribute", "its mask values[0] (1 to 4095)", slab,
     lambda: lib.ModelAPI_AddAttribute(0, 0, 5, 0, 0, doubles(4096, 1, 1), None, 0, None), 1),
    ("ModelAPI_AddAttribute", "a node temperature kind values[0] not 0-4", slab,
     lambda: lib.ModelAPI_AddAttribute(0, 0, 6, 0, 0, doubles(1e10, 20, -1), None, 0, None), 1),
    ("ModelAPI_AddAttribute", "a beam distributed load direction values[0] not 0-2 or 128-130", beams,
     lambda: lib.ModelAPI_AddAttribute(1, 0, 6, 0, 0, doubles(3, -1, -1, 0, 0), None, 0, None), 1),
    ("ModelAPI_AddAttribute", "a plate face load type values[0] not 1 or 2", slab,
     lambda: lib.ModelAPI_AddAttribute(2, 0, 5, 0, 0, doubles(2.5, -1, 0), None, 0, None), 1),
    ("ModelAPI_AddAttribute", "a plate point load code values[0] not a whole number an int holds", slab,
     lambda: lib.ModelAPI_AddAttribute(2, 0, 6, 0, 0, doubles(float("-inf"), 0, 0, -1, 0, 0), None, 0, None), 1),
    ("ModelAPI_SetAttribute", "a refused change leaves the attribute as it was", slab,
     lambda: lib.ModelAPI_SetAttribute(2, 0, 5, 0, 0, doubles(float("nan"), -1, 0), None, 0, 0), 1),
    ("ModelAPI_SetAttribute", "9 when none matches", slab,
     lambda: lib.ModelAPI_SetAttribute(2, 0, 5, 0, 1, doubles(1, -1, 0), None, 0, 0), 9),
    ("ModelAPI_SetAttribute", "an element the model does not hold among them", slab,
     lambda: lib.ModelAPI_SetAttribute(2, 999, 0, 0, 0, doubles(0.5), None, 0, 0), 9),
    ("ModelAPI_RemoveAttribute", "21 when there is none", slab,
     lambda: lib.ModelAPI_RemoveAttribute(2, 0, 5, 0, 1), 21),
    ("ModelAPI_RemoveAttribute", "for the angles and offsets of beams and plates", slab,
     lambda: lib.ModelAPI_RemoveAttribute(2, 0, 0, 0, 0), 21),
    # Queries.
    ("ModelAPI_NumElement", "6 for a type other than 0-4", empty, lambda: lib.ModelAPI_NumElement(5, ref(out)), 6),
    ("ModelAPI_NodeCoord", "7 for a node the model does not hold", empty,
     lambda: lib.ModelAPI_NodeCoord(0, doubles()), 7),
    ("ModelAPI_ElemConnection", "6 for a type other than 1-3", slab,
     lambda: lib.ModelAPI_ElemConnection(0, 0, ref(out), None), 6),
    ("ModelAPI_ElemConnection", "7 for an element the model does not hold", slab,
     lambda: lib.ModelAPI_ElemConnection(2, 4, ref(out), None), 7),
    ("ModelAPI_AttributeID", "9 when there is none", slab,
     lambda: lib.ModelAPI_AttributeID(2, 0, 5, 0, 1, ref(out)), 9),
    ("ModelAPI_AttributeID", "their id is the element's index", slab,
     lambda: lib.ModelAPI_AttributeID(2, 3, 0, 0, 0, ref(out)) or out.value - 3, 0),
    ("ModelAPI_AttributeID", "an element the model does not hold answers 9", slab,
     lambda: lib.ModelAPI_AttributeID(2, -1, 1, 0, 0, ref(out)), 9),
    ("ModelAPI_AttributeID", "an element the model does not hold answers 9", slab,
     lambda: lib.ModelAPI_AttributeFromID(2, -1, 0, 999, ref(out), ref(out2), doubles(), flags(), ref(out)), 9),
    ("ModelAPI_AttributeFromID", "it belongs to another entity", slab,
     lambda: lib.ModelAPI_AttributeFromID(2, 3, 0, 0, ref(out), ref(out2), doubles(), flags(), ref(out)), 9),
    ("ModelAPI_AttributeFromID", "or to any entity when index is -1", slab,
     lambda: lib.ModelAPI_AttributeFromID(2, -1, 0, 3, ref(out), ref(out2), doubles(), flags(), ref(out))
     or out.value + 1, 0),
    ("ModelAPI_AttributeFromID", "the element is one the model does not hold", slab,
     lambda: lib.ModelAPI_AttributeFromID(2, 99, 1, 0, ref(out), ref(out2), doubles(), flags(), ref(out)), 9),
    ("ModelAPI_AttrTable", "answers 1", empty, lambda: lib.ModelAPI_AttrTable(0, 0, None, None, 0), 1),
    ("ModelAPI_SaveGraph", "5 when the file cannot be written", slab,
     lambda: lib.ModelAPI_SaveGraph(os.path.join(folder, "none", "graph.txt").encode(), 0), 5),
    ("ModelAPI_Load", "that holds no record of the format (an empty file", slab,
     lambda: lib.ModelAPI_Load(empty_file.encode(), 0), 4),
    ("ModelAPI_Load", "text of another kind", slab, lambda: lib.ModelAPI_Load(text_file.encode(), 0), 4),
    ("ModelAPI_Save", "16 for a plate property of no known analysis", empty,
     lambda: lib.ModelAPI_SetNumElement(2, 1) or lib.ModelAPI_AddProperty(2, None, None)
     or lib.ModelAPI_SetElementProperty(2, 0, 0) or lib.ModelAPI_Save(saved, 0), 16),
    ("ModelAPI_Save", "a symbolic link", slab, lambda: save_over_link(), 5),
    ("ModelAPI_Save", "or a pipe there answers 5", slab,
     lambda: lib.ModelAPI_Save(special(os.path.join(folder, "pipe.txt"), "pipe"), 0), 5),
    ("ModelAPI_Save", "a folder", slab, lambda: lib.ModelAPI_Save(folder.encode(), 0), 5),
    # Analyses and results.
    ("ModelAPI_SetProblem", "10 for a kind with no problem", empty, lambda: lib.ModelAPI_SetProblem(99, 0), 10),
    ("ModelAPI_SolveProblem", "11 without a problem", empty, lambda: lib.ModelAPI_SolveProblem(results), 11),
    ("ModelAPI_SolveProblem", "12 for a null path", slab, lambda: lib.ModelAPI_SolveProblem(None), 12),
    ("ModelAPI_SolveProblem", "or a solve that fails", nine_node_shell, lambda: lib.ModelAPI_SolveProblem(results), 12),
    ("ModelAPI_SolveProblemInBlocks", "11 without a problem", empty, lambda: blocks(0, go_on), 11),
    ("ModelAPI_SolveProblemInBlocks", "10 for another kind of problem", slab,
     lambda: lib.ModelAPI_SetProblem(2, 0xFFFF) or blocks(0, go_on), 10),
    ("ModelAPI_SolveProblemInBlocks", "1 for a null function", slab, lambda: blocks(0, BlockFunction()), 1),
    ("ModelAPI_SolveProblemInBlocks", "or a budget below 0", slab, lambda: blocks(-1, go_on), 1),
    ("ModelAPI_SolveProblemInBlocks", "12 for a solve that fails", nine_node_shell, lambda: blocks(0, go_on), 12),
    ("ModelAPI_SolveProblemInBlocks", "or by the block function's answer", slab, lambda: blocks(0, stop), 12),
    ("ModelAPI_SolveProblemInBlocks", "none is open once it has solved or failed to", slab,
     lambda: blocks(1, go_on) or left_open(), 0),
    ("ModelAPI_SolveProblemForPlates", "11 without a problem", empty, lambda: for_plates(0, case_on), 11),
    ("ModelAPI_SolveProblemForPlates", "10 for another kind of problem", slab,
     lambda: lib.ModelAPI_SetProblem(2, 0xFFFF) or for_plates(0, case_on), 10),
    ("ModelAPI_SolveProblemForPlates", "1 for a null function", slab, lambda: for_plates(0, PlateCaseFunction()), 1),
    ("ModelAPI_SolveProblemForPlates", "or a budget below 0", slab, lambda: for_plates(-1, case_on), 1),
    ("ModelAPI_SolveProblemForPlates", "12 for a solve that fails", nine_node_shell,
     lambda: for_plates(0, case_on), 12),
    ("ModelAPI_SolveProblemForPlates", "or by the function's answer", slab, lambda: for_plates(0, case_stop), 12),
    ("ModelAPI_SolveProblemForPlates", "none is open once it has solved or failed to", slab,
     lambda: for_plates(1, case_on) or left_open(), 0),
    ("ModelAPI_SolveProblemForPlates", "a refused call leaves an open result file as it was", slab,
     lambda: (for_plates(0, PlateCaseFunction()), for_plates(-1, case_on), left_open())[-1], 1),
    ("ModelAPI_CloseResultFile", "14 when no result file is open", closed, lambda: lib.ModelAPI_CloseResultFile(), 14),
    ("ModelAPI_NodeResult", "10 with no problem attached", empty,
     lambda: lib.ModelAPI_NodeResult(0, 0, 0, values), 10),
    ("ModelAPI_NodeResult", "(after ModelAPI_CloseResultFile too)", closed,
     lambda: lib.ModelAPI_NodeResult(0, 0, 0, values), 13),
    ("ModelAPI_NodeResult", "13 when no result file is open", closed, lambda: plate_result(0), 13),
    ("ModelAPI_NodeResult", "13 when no result file is open", closed, lambda: beam_result(0), 13),
    ("ModelAPI_NodeResult", "13 when no result file is open", closed,
     lambda: lib.ModelAPI_NumResultCase(ref(out)), 13),
    ("ModelAPI_NodeResult", "17 for a case the results do not hold", slab,
     lambda: lib.ModelAPI_NodeResult(0, 0, 1, values), 17),
    ("ModelAPI_NodeResult", "7 for an element or node that the model or the results do not hold", slab,
     lambda: lib.ModelAPI_NodeResult(9, 0, 0, values), 7),
    ("ModelAPI_NodeResult", "a beam of a model without beams among them", slab, lambda: beam_result(0), 7),
    ("ModelAPI_NodeResult", "15 for a block", slab, lambda: lib.ModelAPI_NodeResult(0, 2, 0, values), 15),
    ("rules", "the result functions 15", slab, lambda: lib.ModelAPI_NodeResult(0, 0, 0, None), 15),
    ("ModelAPI_PlateResult", "values and codes hold 27 points of 8 values", slab, lambda: plate_result(3), 0),
    ("ModelAPI_BeamResult", "", beams, lambda: beam_result(1), 0),
    ("ModelAPI_BeamPosResult", "(0 to ModelAPI_MaxBeamStations, else 15)", beams,
     lambda: lib.ModelAPI_BeamPosResult(0, 0, 0, 513, values, values), 15),
    ("ModelAPI_BeamPosResult", "values holds 6 × count doubles", beams,
     lambda: lib.ModelAPI_BeamPosResult(0, 0, 0, 3, doubles(0, 0.5, 1), values), 0),
    ("ModelAPI_BeamDispl", "(1 to ModelAPI_MaxBeamStations, else 15", beams,
     lambda: lib.ModelAPI_BeamDispl(0, 0, 0, None, values, values), 15),
    ("ModelAPI_BeamDispl", "(1 to ModelAPI_MaxBeamStations, else 15", beams,
     lambda: lib.ModelAPI_BeamDispl(0, 0, 513, None, values, values), 15),
    ("ModelAPI_BeamDispl", "local and global each hold 6 × count doubles", beams,
     lambda: lib.ModelAPI_BeamDispl(0, 0, 512, None, values, doubles(*[0] * 3072)), 0),
    ("ModelAPI_BeamPosDispl", "local and global hold 6 doubles each", beams,
     lambda: lib.ModelAPI_BeamPosDispl(1, 0, c_double(0.5), values, values), 0),
    ("ModelAPI_BeamEndRelResult", "(12 each)", beams,
     lambda: lib.ModelAPI_BeamEndRelResult(0, 0, (c_bool * 12)(), values), 0),
    ("ModelAPI_PlateVIDLabel", "18 for a column or label the list does not hold", slab,
     lambda: lib.ModelAPI_PlateVIDLabel(0, 9, 0, ctypes.create_string_buffer(8)), 18),
    # The geometric side.
    ("GeoAPI_Init", "1000 when a finite-element model of ModelAPI_Init is set", empty, lambda: lib.GeoAPI_Init(), 1000),
    ("GeoAPI_SetNumElement", "", empty, lambda: geometric() or lib.ModelAPI_SetNumElement(0, 1), 2),
    ("GeoAPI_SetNumElement", "1002 for a negative count", geometric,
     lambda: lib.GeoAPI_SetNumElement(0, -1), 1002),
    ("rules", "which change the generated model (3 before there is one)", geometric,
     lambda: lib.ModelAPI_SetUnits(ints(*range(6))), 3),
    ("rules", "ModelAPI_SetActiveCoordSys, ModelAPI_SetActiveFreedomCase", geometric,
     lambda: lib.ModelAPI_SetActiveCoordSys(ref(c_int(0))), 3),
    ("GeoAPI_GetLoop", "", rectangle,
     lambda: lib.GeoAPI_GetLoop(0, 5, None, ints(*[0] * 16), ref(out)), 1016),
    ("GeoAPI_AddLoop2", "1003 for a count below 1", rectangle,
     lambda: lib.GeoAPI_AddLoop2(0, 0, ints(0), 1, None), 1003),
    ("GeoAPI_SetRegionProperty", "1010 for a property not added", geometric,
     lambda: lib.GeoAPI_SetRegionProperty(0, doubles(0.2, 0.2), None), 1010),
    ("GeoAPI_SetRegionProperty", "16 for a material refused as", geometric,
     lambda: lib.GeoAPI_AddProperty(2, None, None) or lib.GeoAPI_SetRegionProperty(
         0, None, doubles(*([30e9, 0.2] + [0] * 11 + [1e300]))), 16),
    ("GeoAPI_AddAttribute", "1017 kind", rectangle,
     lambda: lib.GeoAPI_AddAttribute(0, 0, 9, 0, 0, doubles(1), flags(1), 0), 1017),
    ("GeoAPI_AddAttribute", "1 for a load given no values", rectangle,
     lambda: lib.GeoAPI_AddLoadCase(None) or lib.GeoAPI_AddAttribute(0, 0, 1, 0, 0, None, None, 0), 1),
    ("GeoAPI_AddLoadCase", "23 for a table index", geometric,
     lambda: lib.GeoAPI_AddLoadCase(None) or lib.GeoAPI_SetLoadCaseData(0, doubles(0, 0, 0, 0, 2**31)), 23),
    ("GeoAPI_SetProblem", "10 for a code with no analysis", geometric, lambda: lib.GeoAPI_SetProblem(3, 0), 10),
    ("GeoAPI_SetProblem", "code 0 the mesh spacing", geometric, lambda: lib.GeoAPI_SetProblem(0, 0), 0),
    ("GeoAPI_SetProblem", "4 quasi-static over that list", geometric, lambda: lib.GeoAPI_SetProblem(4, 0), 0),
    ("GeoAPI_SolveProblem", "11 without a problem", geometric, lambda: lib.GeoAPI_SolveProblem(results), 11),
    ("GeoAPI_SolveProblem", "a time-stepping analysis whose time list holds no step", rectangle,
     lambda: lib.GeoAPI_SetTimeTable(0, ints(1), doubles(1)) or lib.GeoAPI_SetProblem(4, 0)
     or lib.GeoAPI_SolveProblem(os.path.join(folder, "none", "qs.lsr").encode()), 12),
    ("GeoAPI_ExportFemModel", "1006 without a generated model", geometric,
     lambda: lib.GeoAPI_ExportFemModel(saved, 0), 1006),
    ("MeshAPI_BuildAll", "1 for any other bit", rectangle, lambda: lib.MeshAPI_BuildAll(64), 1),
    ("MeshAPI_BuildAll", "1005 without a region", geometric, lambda: lib.MeshAPI_BuildAll(1), 1005),
    ("NeumannAPI_GetData", "1 when the attached problem is another", geometric,
     lambda: lib.NeumannAPI_GetData(doubles()), 1),
    ("rules", "NeumannAPI_GetData's record null answer 1", section, lambda: lib.NeumannAPI_GetData(None), 1),
    ("NeumannAPI_GetData", "(zeros before a solve)", section, lambda: lib.NeumannAPI_GetData(doubles()), 0),
    ("rules", "MeshAPI_GetBoundaryConnection's count", meshed,
     lambda: lib.MeshAPI_GetBoundaryConnection(0, 1, ints(), None, 0), 1),
    ("MeshAPI_GetBoundaryConnection", "(1012 for another)", meshed,
     lambda: lib.MeshAPI_GetBoundaryConnection(0, 1, ints(), ref(c_int(99)), 0), 1012),
    ("MeshAPI_GetBoundaryConnection", "count holds the number of nodes MeshAPI_GetBoundaryNumNode gave", meshed,
     lambda: lib.MeshAPI_GetBoundaryNumNode(0, 1, ref(out))
     or lib.MeshAPI_GetBoundaryConnection(0, 1, ints(), ref(out), 0), 0),
    ("MeshAPI_BuildAll", "a stop answers 1007 and leaves no mesh", rectangle, stopped_mesh, 1007),
    ("GeoAPI_SetLink", "they change nothing and answer 1", geometric, lambda: lib.GeoAPI_SetLink(0, 0, None, 0), 1),
]

for export, words, state, call, code in rows:
    where = rules if export in ("rules", "failures") else docs.get(export)
    if where is None:
        failures.append(f"{export}: not in the header")
        continue
    if words and normal(words) not in normal(where):
        failures.append(f"{export}: the header does not say {words!r}")
    if export not in ("rules", "failures") and not re.search(rf"\b{code}\b", where) and not re.search(rf"\b{code}\b", rules):
        failures.append(f"{export}: the header names no code {code}")
    ready = state()
    if ready != 0:
        failures.append(f"{export} ({words}): its model was not made ({ready})")
        continue
    answer = call()
    if answer != code:
        failures.append(f"{export} ({words}): {answer}, the header says {code}")

nothing()
for name in os.listdir(folder):
    os.remove(os.path.join(folder, name))
os.rmdir(folder)
for failure in failures:
    print(failure, file=sys.stderr)
print(f"{len(rows)} calls against the header: {len(failures)} differences")
sys.exit(1 if failures else 0)
