# Writes skyline_system.txt: an unsymmetric 8x8 system with a ragged
# profile (different heights above and left of the diagonal) and its
# solution by numpy's dense LAPACK solve. Run: /usr/bin/python3 skyline_system.py
import numpy as np

n = 8
upper = [0, 1, 2, 1, 3, 1, 0, 4]  # entries stored above the diagonal, per column
lower = [0, 1, 1, 3, 1, 2, 5, 1]  # entries stored left of the diagonal, per row
rng = np.random.default_rng(20240611)
A = np.zeros((n, n))
for j in range(n):
    for i in range(j - upper[j], j):
        A[i, j] = rng.integers(-9, 10)
for i in range(n):
    for j in range(i - lower[i], i):
        A[i, j] = rng.integers(-9, 10)
    A[i, i] = rng.integers(12, 30)
b = rng.integers(-20, 21, n).astype(float)
x = np.linalg.solve(A, b)
with open("skyline_system.txt", "w") as f:
    f.write("# order, upper heights, lower heights, matrix rows, right-hand side, numpy solution\n")
    f.write(f"{n}\n")
    f.write(" ".join(str(h) for h in upper) + "\n")
    f.write(" ".join(str(g) for g in lower) + "\n")
    for row in A:
        f.write(" ".join(f"{v:.0f}" for v in row) + "\n")
    f.write(" ".join(f"{v:.0f}" for v in b) + "\n")
    f.write(" ".join(f"{v:.17g}" for v in x) + "\n")
