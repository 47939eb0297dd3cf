#!/usr/bin/python3
"""The ezdxf side of the DXF benchmark.

  ezdxf_side.py lines N PATH      writes N LINEs (as 2000: ezdxf writes no R14)
  ezdxf_side.py read PATH         reads a file
  ezdxf_side.py make PATH         writes the seeded 2000 file the readers read:
                                  43,000 LINE, 14,500 LWPOLYLINE of 10 vertices,
                                  14,500 ARC, 7,200 TEXT (about 20 MB)
"""
import random
import sys

import ezdxf


def lines(n, path):
    # ezdxf writes no R14; its nearest, 2000, has the same LINE records.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(n):
        msp.add_line((i, 0, 0), (i, 1, 0))
    doc.saveas(path)


def make(path):
    rng = random.Random(20261214)
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    coordinate = lambda: rng.uniform(-1000, 1000)
    for _ in range(43000):
        msp.add_line((coordinate(), coordinate(), 0), (coordinate(), coordinate(), 0))
    for _ in range(14500):
        msp.add_lwpolyline([(coordinate(), coordinate()) for _ in range(10)])
    for _ in range(14500):
        msp.add_arc((coordinate(), coordinate()), rng.uniform(1, 50), rng.uniform(0, 360), rng.uniform(0, 360))
    for i in range(7200):
        msp.add_text("Testo %d" % i, dxfattribs={"insert": (coordinate(), coordinate()), "height": 2.5})
    doc.saveas(path)


if __name__ == "__main__":
    if sys.argv[1] == "lines":
        lines(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "read":
        ezdxf.readfile(sys.argv[2])
    elif sys.argv[1] == "make":
        make(sys.argv[2])
