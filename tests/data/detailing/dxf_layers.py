#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints, sorted, one line per model-space
entity: its type and layer, with the vertex count of a polyline and the
measured value and text of a dimension."""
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
    lines = []
    for e in doc.modelspace():
        kind = e.dxftype()
        text = "%s %s" % (kind, e.dxf.layer)
        if kind == "LWPOLYLINE":
            text += " %d" % len(e)
        elif kind == "POLYLINE":
            text += " %d" % len(e.vertices)
        elif kind == "DIMENSION":
            text += " %.4f" % e.get_measurement()
            if e.dxf.get("text", ""):
                text += " " + e.dxf.text
        lines.append(text)
    for text in sorted(lines):
        print(text)


if __name__ == "__main__":
    main(sys.argv[1])
