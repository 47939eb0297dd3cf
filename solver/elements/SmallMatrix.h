// Unrolled helpers on 3 x 3 and 2 x 2 blocks of doubles (row-major) and the
// solver's value of pi.
#pragma once

namespace Tarq {

// Pi as the solver has always computed it, 3 acos(0.5): one unit in the
// last place above M_PI. Principal angles and directions use this value.
constexpr double kSolverPi = 3.1415926535897936;

void Multiply3x3(double* out, const double* q, const double* a);           // out = q a
void MultiplyTransposed3x3(double* out, const double* a, const double* q); // out = aᵀ q
void MultiplyMatrix3Vector(double* out, const double* r, const double* p); // out = r p
double Determinant3x3(const double* a);
// out = adjugate(a) / det; det = 0 asks for the determinant to be computed.
void Invert3x3(const double* a, double* out, double det);
// Eigenvalues of a symmetric block in values[0..2]; row k of vectors is the
// eigenvector of value k.
void SymmetricEigen3x3(const double* a, double* vectors, double* values);
// The three roots of the characteristic polynomial in closed form (order of
// the cosine formula); false when the block has complex roots.
bool PrincipalValues3x3(const double* a, double* values);

double Determinant2x2(const double* a);
double* Invert2x2(const double* a, double* out, double det);
// values[0] >= values[1]; angle in [0, pi] in radians.
bool Eigenvalues2x2(const double* a, double* values, double& angle);

} // namespace Tarq
