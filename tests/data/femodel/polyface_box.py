#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints, for each polyface mesh of the
model space, its vertex and face counts and the box of its vertices."""
import sys

import ezdxf


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # the test prints the reason
        print("refused", type(error).__name__, error)
        return
    for error in doc.audit().errors:
        print("error", error.code, error.message)
    for e in doc.modelspace():
        if e.dxftype() != "POLYLINE" or not e.is_poly_face_mesh:
            continue
        vertices, faces = e.indexed_faces()
        faces = list(faces)
        points = [v.dxf.location for v in vertices]
        low = [min(p[i] for p in points) for i in range(3)]
        high = [max(p[i] for p in points) for i in range(3)]
        print("polyface", len(points), len(faces), " ".join("%.6f" % x for x in low + high))


if __name__ == "__main__":
    main(sys.argv[1])
