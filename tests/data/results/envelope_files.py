#!/usr/bin/env python3
"""Writes the expected combination and envelope files of the small frame
models that the envelope tests build, from the file layout alone, and the
EN 1990 (6.10) maxima and minima found by trying every admissible
combination.

Model "m": beams of length 5 and 4, load cases A = 2, 5, -1 (case 1
inactive). Envelope 0 factored: case 0 permanent (1.35, 1.0), the others
variable without group (1.5, 0). Envelope 1 plain (envelope number 1).
Model "g": the same beams, load cases A = 2, 5, -1, 3, all active, one
factored envelope: case 0 permanent (1.35, 1.0), cases 1 and 2 in one
group (1.5, 0), case 3 without group (1.5, 0).

Value of column c at x of beam b under case m: A_m (c + 1)(x + 1) + b.
Run: python3 envelope_files.py <folder>
"""
import itertools
import os
import struct
import sys

LENGTHS = [5.0, 4.0]


def stations(beam, case):
    if beam == 1:
        return [0.0, 2.0, 4.0]
    return [0.0, 1.0, 5.0] if case == 1 else [0.0, 2.5, 5.0]


def value(a, beam, column, x):
    return a * (column + 1) * (x + 1) + beam


# item: (permanent, f1, f2, group, envelope number)
MODELS = {
    "m": {
        "A": [2.0, 5.0, -1.0],
        "active": [True, False, True],
        "envelopes": [
            (0, [(1, 1.35, 1.0, -1, 0), (0, 1.5, 0.0, -1, 0), (0, 1.5, 0.0, -1, 0)]),
            (1, [(0, 1.0, 0.0, -1, 1)] * 3),
        ],
    },
    "g": {
        "A": [2.0, 5.0, -1.0, 3.0],
        "active": [True] * 4,
        "envelopes": [
            (0, [(1, 1.35, 1.0, -1, 0), (0, 1.5, 0.0, 0, 0), (0, 1.5, 0.0, 0, 0), (0, 1.5, 0.0, -1, 0)]),
        ],
    },
}


def common_stations(beam, cases):
    found = set()
    for m in range(cases):
        found.update(stations(beam, m))
    return sorted(found)


def contributing(model, n):
    mode, items = model["envelopes"][n]
    return [m for m, item in enumerate(items)
            if model["active"][m] and item[4] == n and (mode == 1 or item[1] != 0.0)]


def file_extremes(model, n, beam, x, column):
    """Maximum and minimum the way the files accumulate them."""
    mode, items = model["envelopes"][n]
    hi_sum = lo_sum = 0.0
    groups = {}
    for m in contributing(model, n):
        v = value(model["A"][m], beam, column, x)
        if mode == 1:
            hi_sum = max(max(v, 0.0), hi_sum)
            lo_sum = min(min(v, 0.0), lo_sum)
            continue
        permanent, f1, f2, group, _ = items[m]
        hi, lo = max(f1 * v, f2 * v), min(f1 * v, f2 * v)
        if permanent:
            hi_sum += hi
            lo_sum += lo
        elif group < 0:
            if hi_sum + hi > hi_sum:
                hi_sum += hi
            if lo_sum + lo < lo_sum:
                lo_sum += lo
        else:
            gh, gl = groups.get(group, (-1.7976931348623157e308, 1.7976931348623157e308))
            groups[group] = (max(gh, hi), min(gl, lo))
    for gh, gl in groups.values():
        if hi_sum + gh > hi_sum:
            hi_sum += gh
        if lo_sum + gl < lo_sum:
            lo_sum += gl
    return hi_sum, lo_sum


def oracle(model, n, beam, x, column):
    """Every admissible combination: each permanent item at f1 or f2, each
    variable item without group at f1 or absent, at most one item of a
    group; a plain envelope takes the cases and 0."""
    mode, items = model["envelopes"][n]
    cases = contributing(model, n)
    vals = {m: value(model["A"][m], beam, column, x) for m in cases}
    if mode == 1:
        return max([0.0] + list(vals.values())), min([0.0] + list(vals.values()))
    choices = []
    groups = {}
    for m in cases:
        permanent, f1, f2, group, _ = items[m]
        if permanent:
            choices.append([f1 * vals[m], f2 * vals[m]])
        elif group < 0:
            choices.append([f1 * vals[m], 0.0])
        else:
            groups.setdefault(group, [0.0]).append(f1 * vals[m])
    choices.extend(groups.values())
    totals = [sum(pick) for pick in itertools.product(*choices)]
    return max(totals), min(totals)


def data_file(model, n):
    cases = len(model["A"])
    index = contributing(model, n)
    out = bytearray(struct.pack("<i", len(index) + 2))
    offsets = []
    for beam in range(len(LENGTHS)):
        offsets.append(len(out))
        s = common_stations(beam, cases)
        out += struct.pack("<i", len(s)) + struct.pack("<%dd" % len(s), *s)
        for m in index:
            out += struct.pack("<i", m)
            for x in s:
                out += struct.pack("<6f", *[value(model["A"][m], beam, c, x) for c in range(6)])
        for side in range(2):
            out += struct.pack("<i", cases + side)
            for x in s:
                out += struct.pack("<6f", *[file_extremes(model, n, beam, x, c)[side] for c in range(6)])
    return bytes(out), struct.pack("<%di" % len(offsets), *offsets)


def envelope_file(model):
    files = [data_file(model, n) for n in range(len(model["envelopes"]))]
    e, b = len(files), len(LENGTHS)
    base = 4 + 4 * e + 4 * e * b
    bases, tables = [], b""
    for data, index in files:
        bases.append(base)
        tables += struct.pack("<%di" % b, *[o + base for o in struct.unpack("<%di" % b, index)])
        base += len(data)
    return struct.pack("<i", e) + struct.pack("<%di" % e, *bases) + tables + b"".join(d for d, _ in files)


def main(folder):
    m = MODELS["m"]
    data, index = data_file(m, 0)
    open(os.path.join(folder, "m..c00"), "wb").write(data)
    open(os.path.join(folder, "m..b00"), "wb").write(index)
    open(os.path.join(folder, "m..env"), "wb").write(envelope_file(m))
    with open(os.path.join(folder, "en1990_oracle.txt"), "w") as out:
        out.write("# model envelope beam x column max min\n")
        for name, model in MODELS.items():
            for n in range(len(model["envelopes"])):
                for beam in range(len(LENGTHS)):
                    for x in common_stations(beam, len(model["A"])):
                        for c in range(6):
                            hi, lo = oracle(model, n, beam, x, c)
                            fh, fl = file_extremes(model, n, beam, x, c)
                            assert abs(hi - fh) < 1e-9 and abs(lo - fl) < 1e-9, (name, n, beam, x, c)
                            out.write("%s %d %d %.17g %d %.17g %.17g\n" % (name, n, beam, x, c, hi, lo))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
