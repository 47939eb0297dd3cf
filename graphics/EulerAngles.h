// View orientations by three angles, and Euler angles of any axis order in
// both directions (Shoemake's scheme).
#pragma once

class TTrfMatrix;

// The view matrix of the angles X, Y, Z in degrees: the rotation
// Rx(X) Ry(Y) Rz(Z), written into an identity matrix.
void GetViewMatrixFromAngles(double x, double y, double z, TTrfMatrix* out);
// The three angles in degrees of a view matrix; X is 0 when the view looks
// along an axis.
void GetAnglesFromViewMatrix(const TTrfMatrix& m, double* x, double* y, double* z);

// Order code: bit 0 frame (0 static, 1 rotating), bit 1 repetition, bit 2
// odd parity, bits 3-4 the first axis (0 x, 1 y, 2 z). The matrix is 3 x 4,
// row by row (element (i, j) at 4i + j). Angles in radians.
void EulerToMatrix(unsigned order, double a, double b, double c, double out[12]);
void MatrixToEuler(unsigned order, const double m[12], double* a, double* b, double* c);

// The program's twelve views (X, Y, Z in degrees): six fixed orientations,
// then six user views that can be changed while the program runs.
constexpr int kViewCount = 12;
constexpr int kFixedViewCount = 6;
double (&GetViewAngleTable())[kViewCount][3];
// The first view whose three angles all lie within 0.001 of the given
// ones, or -1.
int FindViewForAngles(double x, double y, double z);
