#!/usr/bin/env python3
"""Reference values of the tests that rate concrete beams with every force
they carry (tests/beams/SolvedBothForcesTest.cpp), computed apart from the
program: plain Python, no packages.

Bending: the allowable-stress check of the program's code (Rck30 9.75 MPa,
B450C 255 MPa, n 15) on the cracked section: concrete elastic in
compression and carrying no tension, integrated over square fibres of
`CELL` metres; bars as points counted n times where they are, in tension
and in compression. The strain plane comes from Newton's method on the
three resultants (N = 0 and both moments); the rating is the larger of the
most compressed corner's stress over 9.75 MPa and the most stretched bar's
over 255 MPa. Both moments act together: the record is not split.

Shear: EN 1992-1-1 6.2.2 (6.2.a, 6.2.b) without stirrups, fck 0.83 x 30 =
24.9 MPa, gamma_c 1.6, in each plane its own depth to the tension bars,
width and bars farther than half the depth from the compressed face; the
two shears together by the root of the sum of their squared ratings.

Stresses: the elastic "Sigma p.f." of the whole rectangle at its corners.

Run it to print every value the tests hold."""
import math

CELL = 0.001
N_MOD = 15.0
FC = 9.75e6
FS = 255e6
FCK = 0.83 * 30
GAMMA_C = 1.6


def bar(x, y, d_mm):
    return (x, y, math.pi * d_mm * d_mm / 4e6)


def fibres_of(rects, cell=CELL):
    """Cells of the union of rectangles (x0, x1, y0, y1) that do not overlap."""
    out = []
    for x0, x1, y0, y1 in rects:
        nx = max(1, round((x1 - x0) / cell))
        ny = max(1, round((y1 - y0) / cell))
        dx, dy = (x1 - x0) / nx, (y1 - y0) / ny
        for i in range(nx):
            for j in range(ny):
                out.append((x0 + (i + 0.5) * dx, y0 + (j + 0.5) * dy, dx * dy))
    return out


def solve_plane(fibres, bars, m1, m2):
    """e(x, y) = e0 + kx x + ky y, compression negative, with sum s dA = 0,
    -sum s x dA = m1 (compressing +x), -sum s y dA = m2 (compressing +y)."""
    e0, kx, ky = 0.0, -m1 * 1e-9, -m2 * 1e-9
    for _ in range(200):
        f = [0.0, 0.0, 0.0]
        jac = [[0.0] * 3 for _ in range(3)]

        def add(x, y, a, stiff, stress):
            f[0] += stress * a
            f[1] -= stress * x * a
            f[2] -= stress * y * a
            rows = (1.0, -x, -y)
            cols = (1.0, x, y)
            for r in range(3):
                for c in range(3):
                    jac[r][c] += stiff * a * rows[r] * cols[c]

        for x, y, a in fibres:
            e = e0 + kx * x + ky * y
            if e < 0:
                add(x, y, a, 1.0, e)
        for x, y, a in bars:
            e = e0 + kx * x + ky * y
            add(x, y, a, N_MOD, N_MOD * e)
        rhs = [-(f[0]), -(f[1] - m1), -(f[2] - m2)]
        m = [jac[i][:] + [rhs[i]] for i in range(3)]
        for i in range(3):
            p = max(range(i, 3), key=lambda r: abs(m[r][i]))
            m[i], m[p] = m[p], m[i]
            for r in range(3):
                if r != i:
                    g = m[r][i] / m[i][i]
                    for c in range(4):
                        m[r][c] -= g * m[i][c]
        d = [m[i][3] / m[i][i] for i in range(3)]
        e0, kx, ky = e0 + d[0], kx + d[1], ky + d[2]
        scale = abs(kx) + abs(ky) + 1e-30
        if abs(d[0]) <= 1e-13 * (abs(e0) + scale) and abs(d[1]) + abs(d[2]) <= 1e-13 * scale:
            break
    return e0, kx, ky


def rating(corners, fibres, bars, m1, m2):
    e0, kx, ky = solve_plane(fibres, bars, m1, m2)
    concrete = -min(0.0, min(e0 + kx * x + ky * y for x, y in corners))
    steel = max(N_MOD * (e0 + kx * x + ky * y) for x, y, _ in bars)
    return max(concrete / FC, steel / FS)


def rectangle(b, d):
    corners = [(-b / 2, -d / 2), (b / 2, -d / 2), (b / 2, d / 2), (-b / 2, d / 2)]
    return corners, fibres_of([(-b / 2, b / 2, -d / 2, d / 2)])


def unequal_bars(up, h, b):
    """3 of 16 mm at the bottom, 2 of 12 mm at the top of a section h deep
    and b wide whose top lies the way `up` points: 38 and 36 mm from the
    faces (the tests' UnequalBars)."""
    across = (up[1], -up[0])

    def at(along, side, d):
        return bar(along * up[0] + side * across[0], along * up[1] + side * across[1], d)

    bottom, top = -(h / 2 - 0.038), h / 2 - 0.036
    outer, top_outer = b / 2 - 0.038, b / 2 - 0.036
    return [at(bottom, -outer, 16), at(bottom, 0, 16), at(bottom, outer, 16),
            at(top, -top_outer, 12), at(top, top_outer, 12)]


def local_moments(vertical, horizontal, turn):
    """The solver's local moments of a beam along X turned `turn` about its
    axis (axis 2 along (0, cos t, sin t), axis 1 along (0, sin t, -cos t)):
    the vertical moment sagging positive, the horizontal one compressing
    the +Y side."""
    return (horizontal * math.sin(turn) - vertical * math.cos(turn),
            vertical * math.sin(turn) + horizontal * math.cos(turn))


def rate_rect(turn, up, h, b, vertical, horizontal, either_sense=False):
    corners, fibres = rectangle(0.3, 0.5)
    bars = unequal_bars(up, h, b)
    m1, m2 = local_moments(vertical, horizontal, turn)
    r = rating(corners, fibres, bars, m1, m2)
    if either_sense:
        r = max(r, rating(corners, fibres, bars, -m1, -m2))
    return r


def ec2_vrdc(bw, d, asl):
    k = min(1 + math.sqrt(0.2 / d), 2.0)
    rho = min(asl / (bw * d), 0.02)
    v = max(0.18 / GAMMA_C * k * (100 * rho * FCK) ** (1 / 3), 0.035 * k ** 1.5 * math.sqrt(FCK))
    return v * 1e6 * bw * d


def shear_plane(bars, u, depth, width):
    """V_Rd,c in the plane of the unit direction u towards the compressed
    face of a rectangle `depth` deep along u and `width` wide."""
    top = depth / 2
    dist = [(top - (x * u[0] + y * u[1]), a) for x, y, a in bars]
    d = max(t for t, _ in dist)
    asl = sum(a for t, a in dist if t > depth / 2)
    return ec2_vrdc(width, d, asl)


# The L-shaped beam: leg 0.3 wide and 0.5 deep at the left, flange 0.15
# thick to 0.5 wide on top (TRectLRegion, side 0, D 0.5, B 0.5, T1 0.15,
# T2 0.3), in construction coordinates (the leg's foot at the origin).
L_D, L_B, L_T1, L_T2 = 0.5, 0.5, 0.15, 0.3


def l_bars():
    """3 of 16 mm under the leg, 38 mm from its faces; 2 of 12 mm in the
    flange's top corners, 36 mm from the faces."""
    return [bar(0.038, 0.038, 16), bar(0.15, 0.038, 16), bar(0.262, 0.038, 16),
            bar(0.036, 0.464, 12), bar(0.464, 0.464, 12)]


def l_section():
    corners = [(0, 0), (L_T2, 0), (L_T2, L_D - L_T1), (L_B, L_D - L_T1), (L_B, L_D), (0, L_D)]
    fibres = fibres_of([(0, L_T2, 0, L_D - L_T1), (0, L_B, L_D - L_T1, L_D)])
    return corners, fibres


def rate_l(turn, vertical, sign=1):
    """The free L on its own outline, the beam turned `turn` (90 degrees
    upright); sign -1 the moments the other way round."""
    corners, fibres = l_section()
    m1, m2 = local_moments(vertical, 0.0, turn)
    return rating(corners, fibres, l_bars(), sign * m1, sign * m2)


def rate_l_restrained(vertical, sign=1):
    """The upright L in its plane alone, as the program solves it
    restrained: the T of the same size (web on the leg, flange centred on
    it) with the bars on the plane's line."""
    web = (0, L_T2, 0, L_D - L_T1)
    flange = (L_T2 / 2 - L_B / 2, L_T2 / 2 + L_B / 2, L_D - L_T1, L_D)
    fibres = fibres_of([web, flange])
    corners = [(web[0], 0), (web[1], 0), (flange[1], L_D), (flange[0], L_D)]
    bars = [(L_T2 / 2, y, a) for _, y, a in l_bars()]
    return rating(corners, fibres, bars, 0.0, sign * vertical)


def main():
    deg = math.radians
    print("Bending, allowable stresses, cracked, both moments together (fibres %g m):" % CELL)
    rows = [
        ("sideways 30 kN/m alone, case G, lying", 0.0, (-1, 0), 0.3, 0.5, 0.0, 135e3),
        ("sideways 30 kN/m alone, case G, standing", deg(90), (0, 1), 0.5, 0.3, 0.0, 135e3),
        ("8.48 down x 1.35 + 3 sideways, standing", deg(90), (0, 1), 0.5, 0.3, 1.35 * 8.48 * 4.5e3, 13.5e3),
        ("rolled 135, case G", deg(135), (1, 0), 0.3, 0.5, 45e3, 0.0),
        ("rolled 135, 1.35 G + 1.5 Q", deg(135), (1, 0), 0.3, 0.5, 162e3, 0.0),
        ("rolled 15, case G", deg(15), (-1, 0), 0.3, 0.5, 45e3, 0.0),
        ("standing, case G, plane alone", deg(90), (0, 1), 0.5, 0.3, 45e3, 0.0),
    ]
    for what, turn, up, h, b, vertical, horizontal in rows:
        print("  %-45s %.4f  (either sense %.4f)" % (
            what, rate_rect(turn, up, h, b, vertical, horizontal),
            rate_rect(turn, up, h, b, vertical, horizontal, True)))

    print("L-shaped beam, free on its own outline, case G 45 kN m sagging:")
    for turn in (60, 120):
        print("  turned %d: %.4f  (either sense %.4f)" % (
            turn, rate_l(deg(turn), 45e3), max(rate_l(deg(turn), 45e3), rate_l(deg(turn), 45e3, -1))))
    print("  upright, restrained as the T: %.4f  (either sense %.4f)" % (
        rate_l_restrained(45e3), max(rate_l_restrained(45e3), rate_l_restrained(45e3, -1))))

    print("Shear without stirrups, one span of 3 m, case G 60 kN/m, x 0.25 m (V 75 kN, sagging):")
    bars = unequal_bars((0, 1), 0.5, 0.3)
    in_plane = shear_plane(bars, (0, 1), 0.5, 0.3)
    hogging = shear_plane(bars, (0, -1), 0.5, 0.3)
    across = [shear_plane(bars, (s, 0), 0.3, 0.5) for s in (1, -1)]
    v = 75e3 / math.sqrt(2)
    print("  V_Rd,c in the plane %.2f N (the bars above in tension %.2f N), across %.2f / %.2f N" % (
        in_plane, hogging, across[0], across[1]))
    print("  rolled 45: ratings %.4f and %.4f, together %.4f" % (
        v / in_plane, v / min(across), math.hypot(v / in_plane, v / min(across))))
    print("  bending there, rolled 45: %.4f" % rate_rect(deg(45), (0, 1), 0.5, 0.3, 60e3 * 0.25 * 2.75 / 2, 0))
    print("  standing, V 75 kN alone: %.4f" % (75e3 / in_plane))

    print("Stresses of the standing 0.3 x 0.5 rectangle, 108 kN m: %.1f Pa" % (108e3 / (0.3 * 0.25 / 6)))
    i11, i22 = 0.3 * 0.5 ** 3 / 12, 0.5 * 0.3 ** 3 / 12
    m = 108e3 / math.sqrt(2)
    print("  rolled 45: %.1f Pa" % (m * 0.15 / i22 + m * 0.25 / i11))


if __name__ == "__main__":
    main()
