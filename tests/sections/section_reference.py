#!/usr/bin/python3
"""Reference values of the section tests, from the vertex tables by Green's
theorem (and, when shapely is installed, area and centroid checked by it)."""
import math

def props(contours):
    a = sx = sy = 0.0
    for c in contours:
        n = len(c)
        for i in range(n):
            (x0, y0), (x1, y1) = c[i], c[(i + 1) % n]
            k = x0 * y1 - x1 * y0
            a += k / 2; sx += (x0 + x1) * k / 6; sy += (y0 + y1) * k / 6
    cx, cy = sx / a, sy / a
    ixx = iyy = ixy = 0.0
    for c in contours:
        n = len(c)
        for i in range(n):
            (x0, y0), (x1, y1) = c[i], c[(i + 1) % n]
            x0 -= cx; x1 -= cx; y0 -= cy; y1 -= cy
            k = x0 * y1 - x1 * y0
            ixx += (y0 * y0 + y0 * y1 + y1 * y1) * k / 12
            iyy += (x0 * x0 + x0 * x1 + x1 * x1) * k / 12
            ixy += (x0 * y1 + 2 * x0 * y0 + 2 * x1 * y1 + x1 * y0) * k / 24
    m = (ixx + iyy) / 2; h = 0.5 * math.sqrt(4 * ixy * ixy + (ixx - iyy) ** 2)
    th = 0.5 * math.atan2(-2 * ixy, ixx - iyy) if abs(ixy / m) >= 1e-6 else 0.0
    if abs(ixy / m) < 1e-6 and ixx < iyy: h = -h
    return dict(A=a, cx=cx, cy=cy, Ix=ixx, Iy=iyy, I11=m + h, I22=m - h, th=th)

def shapes():
    D, B1, T1, T2, T3, B2 = 0.6, 0.3, 0.03, 0.02, 0.012, 0.2
    yield 'I', [[(-B1/2,0),(B1/2,0),(B1/2,T1),(T3/2,T1),(T3/2,D-T2),(B2/2,D-T2),(B2/2,D),(-B2/2,D),(-B2/2,D-T2),(-T3/2,D-T2),(-T3/2,T1),(-B1/2,T1)]]
    D, B, T1, T2 = 0.2, 0.1, 0.01, 0.01
    yield 'angle', [[(0,0),(B,0),(B,T1),(T2,T1),(T2,D),(0,D)]]
    D, B1, T1, T2, T3, B2 = 0.3, 0.1, 0.01, 0.01, 0.008, 0.1
    yield 'Z', [[(0,0),(B1,0),(B1,T1),(T3,T1),(T3,D),(T3-B2,D),(T3-B2,D-T2),(0,D-T2)]]
    D, B, T1, T2 = 0.3, 0.1, 0.01, 0.006
    yield 'C', [[(0,0),(B,0),(B,T1),(T2,T1),(T2,D-T1),(B,D-T1),(B,D),(0,D)]]
    D, B, T1, T2, T3, L = 0.4, 0.3, 0.02, 0.01, 0.01, 0.05
    yield 'lip', [[(0,0),(B,0),(B,T1+L),(B-T3,T1+L),(B-T3,T1),(T2,T1),(T2,D-T1),(B-T3,D-T1),(B-T3,D-T1-L),(B,D-T1-L),(B,D),(0,D)]]
    yield 'tophat', [[(0,0),(B-T3,0),(B-T3,-L),(B,-L),(B,T1),(T2,T1),(T2,D-T1),(B,D-T1),(B,D+L),(B-T3,D+L),(B-T3,D),(0,D)]]
    yield 'lippedT', [[(0,D),(0,D-T1-L),(T3,D-T1-L),(T3,D-T1),((B-T2)/2,D-T1),((B-T2)/2,0),((B+T2)/2,0),((B+T2)/2,D-T1),(B-T3,D-T1),(B-T3,D-T1-L),(B,D-T1-L),(B,D)]]
    D, B, T1, T2 = 0.8, 0.6, 0.05, 0.04
    L = math.hypot(D, B / 2); ay = 2 * T2 * L / B; xc = (B * (D - T1) / 2 - T2 * L) / D
    yield 'hollow triangle', [[(0,0),(B/2,D),(-B/2,D)], [(0,ay),(-xc,D-T1),(xc,D-T1)]]
    D, B1, T1, T2, B2 = 0.5, 0.4, 0.05, 0.04, 0.6
    L = math.hypot(D, (B2 - B1) / 2)
    xb = B1/2 + (B2-B1)*T1/(2*D) - T2*L/D; xt = B2/2 - (B2-B1)*T1/(2*D) - T2*L/D
    out = [(B1/2,0),(B2/2,D),(-B2/2,D),(-B1/2,0)]
    yield 'hollow trapezoid', [out, [(xb,T1),(-xb,T1),(-xt,D-T1),(xt,D-T1)]]
    yield 'solid trapezoid', [out]
    a = [(0,0),(0.1,0),(0.1,0.01),(0.01,0.01),(0.01,0.1),(0,0.1)]
    # composition 9: half turn about c = (left - d2/2, top + d1/2)
    cx, cy = -0.01, 0.11
    yield 'angle type 9', [a, [(2*cx-x, 2*cy-y) for x, y in a]]
    yield 'flat bar', [[(-0.03,-0.003),(0.03,-0.003),(0.03,0.003),(-0.03,0.003)]]

if __name__ == '__main__':
    try:
        from shapely.geometry import Polygon
    except ImportError:
        Polygon = None
    for name, contours in shapes():
        p = props(contours)
        print(f"{name:18s} " + " ".join(f"{k}={v:.6g}" for k, v in p.items()))
        if Polygon:
            poly = Polygon(contours[0], contours[1:]) if name.startswith('hollow') else None
            if poly is not None or len(contours) == 1:
                poly = poly or Polygon(contours[0])
                print(f"{'':18s} shapely A={poly.area:.6g} centroid=({poly.centroid.x:.6g}, {poly.centroid.y:.6g})")
