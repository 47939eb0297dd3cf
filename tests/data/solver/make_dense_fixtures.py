#!/usr/bin/python3
"""Writes dense_fixtures.txt: products, inverses, solutions and eigenvalues
computed with numpy, for the solver's dense-algebra tests.

Each block is a line "name rows cols" followed by its rows.
Run: /usr/bin/python3 make_dense_fixtures.py > dense_fixtures.txt
"""
import numpy as np

blocks = []


def put(name, m):
    m = np.atleast_2d(np.asarray(m, dtype=float))
    blocks.append((name, m))


A = np.array([[4.0, -2.0, 1.5, 0.0, 3.0],
              [1.0, 6.0, -1.0, 2.0, 0.5],
              [0.0, 2.5, 5.0, -3.0, 1.0],
              [2.0, 0.0, 1.0, 7.0, -1.5],
              [-1.0, 1.0, 0.0, 2.0, 8.0]])
B = np.array([[1.0, 2.0, 0.0, -1.0],
              [0.5, -1.0, 3.0, 2.0],
              [2.0, 0.0, 1.0, 1.0],
              [-3.0, 1.5, 0.0, 2.5],
              [1.0, 1.0, -2.0, 0.0]])
C = np.array([[1.0, 0.0, 2.0, -1.0, 0.5],
              [0.0, 3.0, -1.0, 2.0, 1.0],
              [2.5, 1.0, 0.0, 0.0, -2.0]])
x = np.array([1.0, -2.0, 0.5, 3.0, -1.0])
put("A", A)
put("B", B)
put("C", C)
put("x", x)
put("A_B", A @ B)
put("At_B", A.T @ B)
put("A_Ct", A @ C.T)
put("A_x", A @ x)
put("inv_A", np.linalg.inv(A))
put("solve_A_x", np.linalg.solve(A, x))

# Pivoting on this matrix takes row 2 for column 0 and then row 2 again for
# column 1: the row order is a three-cycle.
P = np.array([[1.0, 9.0, 1.0], [2.0, 1.0, 9.0], [8.0, 1.0, 1.0]])
R = np.array([[1.0, 0.0], [2.0, -1.0], [3.0, 4.0]])
put("P", P)
put("R", R)
put("solve_P_R", np.linalg.solve(P, R))
put("inv_P", np.linalg.inv(P))

# An element stiffness-like symmetric matrix and a rotation-like transform.
rng = np.random.default_rng(20240611)
M = rng.uniform(-1.0, 1.0, (6, 6))
K = M @ M.T + 6.0 * np.eye(6)
T = rng.uniform(-1.0, 1.0, (6, 6))
K = np.round(K, 6)
T = np.round(T, 6)
put("K", K)
put("T", T)
put("Tt_K_T", T.T @ K @ T)

# Plane and spatial stress states in pascals.
S = np.array([[2.1e7, 3.3e6, -1.2e6], [3.3e6, -4.5e6, 7.0e5], [-1.2e6, 7.0e5, 1.1e7]])
put("S", S)
put("eig_S", np.linalg.eigvalsh(S))
put("eig_S_small", np.linalg.eigvalsh(S * 1e-12))

for name, m in blocks:
    print(name, m.shape[0], m.shape[1])
    for row in m:
        print(" ".join(repr(float(v)) for v in row))
