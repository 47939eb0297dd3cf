#!/usr/bin/python3
# Writes aci_palette.txt: index and COLORREF (0x00BBGGRR) of the classic
# DXF colour index palette, indices 0-249, as ezdxf (Debian python3-ezdxf)
# gives it in its paper-space table. (Its model-space table is AutoCAD
# 2020's, brightened for dark screens; the grey ramp 250-255 of both
# differs from the classic one and is not taken.)
from ezdxf.colors import DXF_DEFAULT_PAPERSPACE_COLORS as PALETTE

with open("aci_palette.txt", "w") as f:
    for i in range(250):
        rgb = PALETTE[i]
        r, g, b = (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF
        f.write("%d 0x%06X\n" % (i, (b << 16) | (g << 8) | r))
