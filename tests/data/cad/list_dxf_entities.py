#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints the audit's errors, the model
space's entity counts and each line, circle and text with its numbers."""
import sys
from collections import Counter

import ezdxf


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:
        print("refused", type(error).__name__, error)
        return
    print("version", doc.dxfversion)
    auditor = doc.audit()
    for error in auditor.errors:
        print("error", error.code, error.message)
    msp = doc.modelspace()
    for name, count in sorted(Counter(e.dxftype() for e in msp).items()):
        print("count", name, count)
    for e in msp:
        kind = e.dxftype()
        if kind == "LINE":
            print("line", "%.6f %.6f %.6f %.6f %.6f %.6f" % (*e.dxf.start, *e.dxf.end))
        elif kind == "CIRCLE":
            print("circle", "%.6f %.6f %.6f %.6f" % (*e.dxf.center, e.dxf.radius))
        elif kind == "TEXT":
            print("text", "%.6f %.6f %.6f" % tuple(e.dxf.insert), e.dxf.text)


if __name__ == "__main__":
    main(sys.argv[1])
