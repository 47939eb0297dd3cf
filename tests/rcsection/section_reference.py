#!/usr/bin/env python3
"""Reference values for the reinforced-concrete section tests, computed
independently of the program: the concrete is integrated in horizontal
slices (Gauss-Legendre in x within each slice, split where the stress law
changes, and in y between the heights where the section's structure
changes), bars are point areas. Working stresses by bisection on the
neutral-axis depth and by closed forms. Plain Python, no packages."""
import math

FCD = 0.85 * 25e6 / 1.5
FYD = 450e6 / 1.15
ES = 200e9
EYD = FYD / ES
GAUSS5 = [(-0.9061798459386640, 0.2369268850561891), (-0.5384693101056831, 0.4786286704993665),
          (0.0, 0.5688888888888889), (0.5384693101056831, 0.4786286704993665),
          (0.9061798459386640, 0.2369268850561891)]


def bar_area(d_mm):
    return math.pi * d_mm * d_mm / 4 / 1e6


def parabola_rectangle(eps):
    if eps >= 0:
        return 0.0
    if eps <= -0.002:
        return -FCD
    eta = eps / -0.002
    return FCD * (eta * eta - 2 * eta)


def steel_epp(eps):
    return max(-FYD, min(FYD, ES * eps))


def piecewise(points):
    def law(eps):
        if eps < points[0][0] - 1e-12 or eps > points[-1][0] + 1e-12:
            return 0.0
        for (e0, s0), (e1, s1) in zip(points, points[1:]):
            if e0 <= eps <= e1:
                return s0 + (s1 - s0) * (eps - e0) / (e1 - e0)
        return 0.0
    return law


def x_range(poly, y):
    xs = []
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 - y) * (y2 - y) <= 0 and y1 != y2:
            xs.append(x1 + (x2 - x1) * (y - y1) / (y2 - y1))
    return min(xs), max(xs)


def integrate_concrete(poly, plane, law, breaks):
    """N, integral sigma*x, integral sigma*y over a convex polygon."""
    kx, ky, e0 = plane
    ys = sorted(set(p[1] for p in poly))
    # heights where an iso-strain line of a law break meets an edge
    n = len(poly)
    for level in breaks:
        for i in range(n):
            (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
            a = e0 + kx * x1 + ky * y1 - level
            b = e0 + kx * x2 + ky * y2 - level
            if a * b < 0:
                t = a / (a - b)
                ys.append(y1 + t * (y2 - y1))
    ys = sorted(set(ys))
    total = [0.0, 0.0, 0.0]
    for ya, yb in zip(ys, ys[1:]):
        for gy, wy in GAUSS5:
            y = (ya + yb) / 2 + gy * (yb - ya) / 2
            xl, xr = x_range(poly, y)
            cuts = [xl, xr]
            if kx != 0:
                for level in breaks:
                    xc = (level - e0 - ky * y) / kx
                    if xl < xc < xr:
                        cuts.append(xc)
            cuts.sort()
            for xa, xb in zip(cuts, cuts[1:]):
                for gx, wx in GAUSS5:
                    x = (xa + xb) / 2 + gx * (xb - xa) / 2
                    w = wy * (yb - ya) / 2 * wx * (xb - xa) / 2
                    s = law(e0 + kx * x + ky * y)
                    total[0] += w * s
                    total[1] += w * s * x
                    total[2] += w * s * y
    return total


def resultant(poly, bars, plane, law=parabola_rectangle, breaks=(0.0, -0.002), steel=steel_epp):
    kx, ky, e0 = plane
    n, sx, sy = integrate_concrete(poly, plane, law, breaks)
    for x, y, a in bars:
        f = steel(e0 + kx * x + ky * y) * a
        n += f
        sx += f * x
        sy += f * y
    return (n, -sx, -sy)


RECT = [(-0.15, -0.25), (0.15, -0.25), (0.15, 0.25), (-0.15, 0.25)]
FIVE_BARS = [(-0.1, -0.2, bar_area(20)), (0, -0.2, bar_area(20)), (0.1, -0.2, bar_area(20)),
             (-0.1, 0.2, bar_area(16)), (0.1, 0.2, bar_area(16))]
CIRCLE = [(0.15 * math.cos(math.pi * i / 12), 0.15 * math.sin(math.pi * i / 12)) for i in range(24)]
CIRCLE_BARS = [(0.11 * math.cos(math.pi * i / 4), 0.11 * math.sin(math.pi * i / 4), bar_area(16))
               for i in range(8)]


def show(name, values):
    print('%-34s' % name, ', '.join('%.6f' % v for v in values))


def ultimate():
    print('-- ultimate resultants, rectangle 0.30 x 0.50 with 3d20 + 2d16')
    for plane in [(0, 0, -0.002), (0, 0, 0.01), (0, -0.0121256039, -4.68599034e-4),
                  (0, -0.0277660654, 4.44678691e-3), (-0.004, -0.010, 0.0005)]:
        show(str(plane), resultant(RECT, FIVE_BARS, plane))
    n, mx, my = resultant(RECT, FIVE_BARS, (0, 0, -0.002))
    show('about (0.05, -0.03)', (n, mx + n * 0.05, my + n * -0.03))
    # the balanced plane from its two strains; pure bending by bisection
    ky = (-0.0035 - EYD) / 0.45
    show('balanced plane', (0, ky, EYD - ky * -0.2))
    lo, hi = 0.0, 0.5
    for _ in range(200):
        c = (lo + hi) / 2  # strain at the top fibre = -c / 100
        top = -c / 100
        ky = (top - 0.01) / 0.45
        e0 = 0.01 - ky * -0.2
        if resultant(RECT, FIVE_BARS, (0, ky, e0))[0] > 0:
            lo = c
        else:
            hi = c
    show('pure bending plane', (0, ky, e0))
    show('pure bending', resultant(RECT, FIVE_BARS, (0, ky, e0)))
    law_c = piecewise([(-0.0035, -FCD), (-0.002, -FCD), (0, 0)])
    law_s = piecewise([(-0.01, -FYD), (-EYD, -FYD), (EYD, FYD), (0.01, FYD)])
    show('law resultant, balanced', resultant(RECT, FIVE_BARS, (0, -0.0121256039, -4.68599034e-4), law_c,
                                              (-0.0035, -0.002, 0.0), law_s))
    print('-- circle D 0.30 (24-gon), 8d16 at r 0.11')
    area = 0.5 * sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(CIRCLE, CIRCLE[1:] + CIRCLE[:1]))
    print('24-gon area %.7f' % area)
    for plane in [(0, 0, -0.002), (0, 0, 0.01), (0, -0.03483196609, 0.001724794913),
                  (0, -0.01479526896, -0.001280709656)]:
        show(str(plane), resultant(CIRCLE, CIRCLE_BARS, plane))


def working():
    print('-- working stresses, n = 15')
    b, h, n = 0.3, 0.5, 15.0
    N, M = -500e3, 50e3
    print('plain: top %.4f bottom %.4f MPa' % ((N / (b * h) - M / (b * h * h / 6)) / 1e6,
                                               (N / (b * h) + M / (b * h * h / 6)) / 1e6))
    A = b * h + n * sum(a for _, _, a in FIVE_BARS)
    yc = n * sum(a * y for _, y, a in FIVE_BARS) / A
    I = b * h ** 3 / 12 + b * h * yc * yc + n * sum(a * (y - yc) ** 2 for _, y, a in FIVE_BARS)
    # moment about the origin; the plane: N/A + k*(y - yc), k = -(M + N*yc)/I
    k = -(M + N * yc) / I
    s = lambda y: N / A + k * (y - yc)
    print('bars: top %.4f bottom %.4f MPa, bars %.3f %.3f MPa' % (s(0.25) / 1e6, s(-0.25) / 1e6,
                                                                 n * s(0.2) / 1e6, n * s(-0.2) / 1e6))
    # cracked, by bisection on the neutral-axis depth x below the top
    def cracked(bars, N, M):
        def state(x):
            # top stress sigma = 1 (scaled later): sigma(y) = (y - (0.25 - x)) / x, negative above the axis
            ya = 0.25 - x
            f = lambda y: -(y - ya) / x
            # concrete compression block between ya and 0.25
            nc = -b * x / 2
            mc = -b * x / 2 * (0.25 - x / 3)
            ns = sum(n * a * -(y - ya) / x for _, y, a in bars)
            ms = sum(n * a * -(y - ya) / x * y for _, y, a in bars)
            return nc + ns, -(mc + ms), f
        def ratio(x):  # eccentricity mismatch: N * Mu - M * Nu with unit top stress
            nu, mu, _ = state(x)
            return N * mu - M * nu
        lo, hi = 1e-6, 0.5 - 1e-9
        flo = ratio(lo)
        for _ in range(200):
            mid = (lo + hi) / 2
            if (ratio(mid) > 0) == (flo > 0):
                lo, flo = mid, ratio(mid)
            else:
                hi = mid
        x = (lo + hi) / 2
        nu, mu, f = state(x)
        scale = M / mu
        return x, scale, [n * f(y) * scale for _, y, _ in bars]
    three = [(-0.1, -0.2, bar_area(16)), (0, -0.2, bar_area(16)), (0.1, -0.2, bar_area(16))]
    x, s, bars = cracked(three, 0.0, 60e3)
    print('3d16, M 60: axis %.6f sc %.4f ss %.2f' % (x, -s / 1e6, bars[0] / 1e6))
    x, s, bars = cracked(FIVE_BARS, -200e3, 80e3)
    print('5 bars, N -200 M 80: axis %.6f sc %.4f bars %.3f %.3f' % (x, -s / 1e6, bars[0] / 1e6, bars[3] / 1e6))
    # resisting moments by allowable stresses fc 8.5 MPa, fs 255 MPa: the
    # cracked stresses grow with M, so M_r = M * min(fc / sc, fs / ss)
    x, s, bars = cracked(FIVE_BARS, 0.0, 1000.0)
    print('resisting, top compressed: %.3f kNm' % (min(8.5e6 / s, 255e6 / max(bars)) * 1000 / 1e3))
    mirrored = [(bx, -by, a) for bx, by, a in FIVE_BARS]
    x, s, bars = cracked(mirrored, 0.0, 1000.0)
    print('resisting, bottom compressed: %.3f kNm' % (min(8.5e6 / s, 255e6 / max(bars)) * 1000 / 1e3))


def pier():
    """Best point of M(N, k) - 0.4 |N| l^2 k for the pier D 0.12 (24-gon),
    one bar 12 at the centre, l 0.30, N -100 kN, 0.85 fck / 1.5 with fck 25,
    up to the ultimate curvature (top fibre at -0.0035). Slow: run with
    the argument "pier"."""
    global FCD
    FCD = 0.85 * 25e6 / 1.5
    poly = [(0.06 * math.cos(math.pi * i / 12), 0.06 * math.sin(math.pi * i / 12)) for i in range(24)]
    bars = [(0, 0, bar_area(12))]
    best = (0, 0)
    for i in range(1, 2001):
        k = 5e-5 * i
        lo, hi = -0.0035, 0.01
        for _ in range(60):
            e0 = (lo + hi) / 2
            if resultant(poly, bars, (0, -k, e0))[0] > -100e3:
                hi = e0
            else:
                lo = e0
        if e0 - k * 0.06 < -0.0035 - 1e-12:
            break
        f = resultant(poly, bars, (0, -k, e0))[2] - 0.4 * 100e3 * 0.09 * k
        if f > best[0]:
            best = (f, k)
    print('pier capacity %.1f N*m at curvature %.4f /m' % best)


if __name__ == '__main__':
    import sys
    if sys.argv[1:] == ['pier']:
        pier()
    else:
        ultimate()
        working()
