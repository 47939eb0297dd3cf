#!/usr/bin/python3
# Writes aci_palette.txt: index and COLORREF (0x00BBGGRR) of the DXF colour
# index palette as ezdxf (Debian python3-ezdxf) gives it, for indices 0-248.
from ezdxf.colors import DXF_DEFAULT_COLORS

with open("aci_palette.txt", "w") as f:
    for i in range(249):
        rgb = DXF_DEFAULT_COLORS[i]
        r, g, b = (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF
        f.write("%d 0x%06X\n" % (i, (b << 16) | (g << 8) | r))
