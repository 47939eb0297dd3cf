#!/usr/bin/python3
"""Reads a section window's DXF file with ezdxf and prints one fact a line:
the version, the audit's errors, each polyline's width and height, and the
texts."""
import sys

import ezdxf
from ezdxf import bbox


def main(path):
    doc = ezdxf.readfile(path)  # a file it refuses fails with the reason
    print("version", doc.dxfversion)
    for error in doc.audit().errors:
        print("error", error.code, error.message)
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind in ("LWPOLYLINE", "POLYLINE"):
            box = bbox.extents([e])
            print("poly %.9f %.9f" % (box.size.x, box.size.y))
        elif kind == "TEXT":
            print("text", e.dxf.text)


if __name__ == "__main__":
    main(sys.argv[1])
