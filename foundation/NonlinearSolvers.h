// Small systems of nonlinear equations F(x) = 0: a globally convergent
// Newton method (forward-difference Jacobian, LU-solved step, backtracking
// line search on f = ½·|F|²) and Broyden's method (QR factors updated by
// plane rotations), with the dense kernels they use.
//
// Arrays are 1-based: a vector of n unknowns has n + 1 doubles and element
// 0 is not used; a matrix of order n is a table of n + 1 rows of n + 1
// doubles. One solve runs at a time: the user function must not start
// another (a nested solve answers -1 at once). The solvers show no messages.
#pragma once

#include <functional>

// Writes F[1..n] for x[1..n]; must not keep the pointers.
using TNonlinearFunction = std::function<void(int n, const double* x, double* F)>;
// f(x) for the line search.
using TObjectiveFunction = double (*)(const double* x);

// Result flags of the solvers.
enum ENonlinearCheck {
  nlConverged = 0, // max |Fi| below the tolerance
  nlStopped = 1,   // step below the x tolerance, or a local minimum of f
  nlFailed = -1,   // singular Jacobian, iteration limit, or a nested solve
};

// Newton solve from the start values in x[1..n]. `check` gets the result
// flag; x holds the last iterate in every case.
void SolveNewtonGlobal(double* x, int n, int& check, const TNonlinearFunction& function);
// Broyden solve; the same conventions.
void SolveBroyden(double* x, int n, int& check, const TNonlinearFunction& function);

// In-place LU decomposition with implicit partial pivoting (on equal scaled
// candidates the later row wins); a zero pivot becomes 1e-20. 0 when a row
// is all zeros, else 1.
int LUDecompose(double** a, int n, int* pivots, double& parity);
// Solves with the factors of LUDecompose in place of b.
void LUBackSubstitute(double** a, int n, const int* pivots, double* b);

// Backtracking search from xold along p (scaled to at most stpmax) for a
// sufficient decrease of the objective; check = 1 when the step fell below
// the x tolerance (x is then xold). Returns at once when p is not downhill.
void LineSearch(int n, const double* xold, double fold, const double* g, double* p, double* x, double& f,
                double stpmax, int& check, TObjectiveFunction objective);

// J[i][j] = dFi/dxj by forward differences at x, with F the values at x.
void ForwardDifferenceJacobian(int n, double* x, const double* F, double** J,
                               const TNonlinearFunction& function);

// ½·Σ Fi² of the function of the running solve at x; fills the solve's
// value buffer. 0 when no solve runs.
double HalfSumOfSquares(const double* x);

// Householder QR in place: R above the diagonal of a with its diagonal in
// d, the Householder vectors below with c. `singular` is set when a column
// vanishes.
void QRDecompose(double** a, int n, double* c, double* d, int& singular);
// The factors of R + u·vᵀ (Qᵀ updated with them); u is overwritten.
void QRUpdate(double** r, double** qt, int n, double* u, const double* v);
// Plane rotation of rows i and i+1 of R and Qᵀ that zeroes b against a.
void JacobiRotate(double** r, double** qt, int n, int i, double a, double b);
// Solves R·x = b in place, the diagonal of R given in d.
void RSolve(double** r, int n, const double* d, double* b);

// Storage; the Free functions set the pointer to null.
double* AllocVector(int n);
void FreeVector(double*& v);
int* AllocIndexVector(int n);
void FreeIndexVector(int*& v);
double** AllocMatrix(int n);
void FreeMatrix(double**& m);

// The storage of a Newton solve; freed by FreeNewtonWork or its destructor.
struct TNewtonWork {
  int* pivots = nullptr;
  double** jacobian = nullptr;
  double* g = nullptr;
  double* p = nullptr;
  double* xold = nullptr;
  double* F = nullptr;

  explicit TNewtonWork(int n);
  ~TNewtonWork();
  TNewtonWork(const TNewtonWork&) = delete;
  TNewtonWork& operator=(const TNewtonWork&) = delete;
};
void FreeNewtonWork(TNewtonWork& work);

// |a| when b >= 0, else -|a|.
inline double CopySign(double a, double b)
{
  return b >= 0 ? (a < 0 ? -a : a) : (a < 0 ? a : -a);
}
inline double Square(double x)
{
  return x * x;
}
