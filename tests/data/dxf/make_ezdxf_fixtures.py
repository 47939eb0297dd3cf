#!/usr/bin/python3
"""Writes the DXF fixtures the reader tests read back: one drawing of every
entity kind the reader keeps, by ezdxf, as R12 and as 2000 (also with CR LF
line ends). The tests hold the counts and coordinates written here."""
import os
import sys

import ezdxf

LONG_TEXT = "Lunga " + "x" * 300 + " fine"


def build(version):
    doc = ezdxf.new(version)
    doc.layers.new("PARETI", dxfattribs={"color": 1})
    msp = doc.modelspace()
    msp.add_line((1, 2, 0), (4, 6, 0), dxfattribs={"layer": "PARETI"})
    msp.add_point((7, 8, 9))
    msp.add_circle((10, 0), 2.5, dxfattribs={"color": 3})
    msp.add_arc((0, 0), 3, 45, 200)
    msp.add_solid([(0, 0), (1, 0), (0, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    msp.add_text("Testo", dxfattribs={"height": 2.0, "insert": (5, 5)})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
    blk = doc.blocks.new("BLK", base_point=(0, 0))
    blk.add_line((0, 0), (1, 0))
    msp.add_blockref("BLK", (20, 20), dxfattribs={"xscale": 2, "rotation": 90})
    if version != "R12":
        msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5)
        msp.add_mtext("Riga uno\\PRiga due", dxfattribs={"insert": (30, 30), "char_height": 1.5})
        msp.add_mtext(LONG_TEXT, dxfattribs={"insert": (0, 40)})
        msp.add_lwpolyline([(0, 0, 0, 0, 0.41421356), (1, 1, 0, 0, 0), (2, 0, 0, 0, 0)], format="xyseb")
        msp.add_spline_control_frame([(0, 0), (1, 2), (3, 2), (4, 0)])
        hatch = msp.add_hatch(color=5)
        hatch.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)], is_closed=True)
        edges = hatch.paths.add_edge_path()
        edges.add_line((10, 0), (12, 0))
        edges.add_arc((11, 0), 1, 0, 180, ccw=True)
        edges.add_ellipse((20, 0), (2, 0), 0.5, 0, 180, ccw=True)
        dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0))
        dim.render()
    return doc


def main(folder):
    for version in ("R12", "R2000"):
        doc = build(version)
        name = os.path.join(folder, "ezdxf_%s.dxf" % version.lower())
        doc.saveas(name)
        if version == "R2000":
            with open(name, "rb") as f:
                data = f.read().replace(b"\r\n", b"\n")
            with open(os.path.join(folder, "ezdxf_r2000_crlf.dxf"), "wb") as f:
                f.write(data.replace(b"\n", b"\r\n"))
    # One text in each of two other code pages.
    for encoding, text in (("cp1251", "Стена портала"), ("cp932", "壁の高さ")):
        doc = ezdxf.new("R2000")
        doc.encoding = encoding
        doc.modelspace().add_text(text)
        doc.saveas(os.path.join(folder, "ezdxf_r2000_%s.dxf" % encoding))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
