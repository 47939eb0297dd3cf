/*
 * Solves F(x) = 0 by descending on f = ½·|F|², either with a new Jacobian in each pass (Newton) or
 * with QR factors that are updated between restarts (Broyden). Both solvers check that they may
 * start, register function and value buffer in g_held, test the start point, then loop over linear
 * step, LineSearch and stop tests. The line search takes a plain function pointer, so
 * HalfSumOfSquares finds the running solve through g_held. Each such evaluation also refills the
 * solver's F, which the convergence test and the next pass read.
 */
#include "foundation/NonlinearSolvers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxIterations = 200;
constexpr double kFunctionTolerance = 1e-4; // max |Fi| at convergence
// Stricter than the test inside the loops: a start with max |Fi| = 5e-5 still gets an iteration,
// although an iterate with that value is accepted.
constexpr double kStartTolerance = 0.01 * kFunctionTolerance;
constexpr double kStepTolerance = 1e-7; // relative step in x
constexpr double kBroydenGradientTolerance = 1e-6;
constexpr double kMaxStepScale = 100;
constexpr double kSlopeFactor = 1e-4; // sufficient decrease
constexpr double kTinyPivot = 1e-20;
constexpr double kRelativeStep = 1e-7; // forward differences
// Replaces the relative step when |x| is below about 2.2e-9, where 1e-7·|x| would be zero or too
// small to difference with.
constexpr double kMinimumStep = 1.1920928955078125e-7;
constexpr double kDoubleEpsilon = 2.220446049250313e-16;
constexpr double kBroydenSkip = 1e-7;

// The function, order and value buffer of the running solve.
struct THeldSolve {
  const TNonlinearFunction* function = nullptr;
  int n = 0;
  double* F = nullptr;
};
// A non-null function marks a running solve; CanStart refuses on that and HalfSumOfSquares answers
// 0 without it.
THeldSolve g_held;

// Holds the solve's values program-wide for its lifetime.
class THold {
public:
  // Keeps the address of the caller's function and the solver's buffer, not copies. The solvers
  // declare the hold after the buffers, so that it is destroyed first and g_held does not point at
  // freed storage.
  THold(const TNonlinearFunction& function, int n, double* F) { g_held = {&function, n, F}; }
  // Runs on each return and also when the user function throws; without it later solves would be
  // refused as nested.
  ~THold() { g_held = {}; }
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;
};

// Owning 1-based vectors and matrices for the solvers' own work.
struct TWorkVector {
  // Kept as a raw pointer because the kernels take double*. The destructor frees it, hence no
  // copying.
  double* v;
  explicit TWorkVector(int n) : v(AllocVector(n)) {}
  ~TWorkVector() { FreeVector(v); }
  TWorkVector(const TWorkVector&) = delete;
  TWorkVector& operator=(const TWorkVector&) = delete;
  double& operator[](int i) { return v[i]; }
};
struct TWorkMatrix {
  double** m;
  explicit TWorkMatrix(int n) : m(AllocMatrix(n)) {}
  ~TWorkMatrix() { FreeMatrix(m); }
  TWorkMatrix(const TWorkMatrix&) = delete;
  TWorkMatrix& operator=(const TWorkMatrix&) = delete;
  double* operator[](int i) { return m[i]; }
};

double MaxAbs(const double* v, int n)
{
  double m = 0;
  for (int i = 1; i <= n; ++i)
    m = std::max(m, std::fabs(v[i]));
  return m;
}

// Step limit for LineSearch, taken once from the start values: x = (3, 4) gives 100·max(5, 2) =
// 500, and x = (0, 0) gives 200, so a start at the origin can still move.
double MaxStep(const double* x, int n)
{
  double sum = 0;
  for (int i = 1; i <= n; ++i)
    sum += Square(x[i]);
  return kMaxStepScale * std::max(std::sqrt(sum), static_cast<double>(n));
}

// max |xi - xoldi| / max(|xi|, 1)
double RelativeStep(const double* x, const double* xold, int n)
{
  double test = 0;
  for (int i = 1; i <= n; ++i)
    test = std::max(test, std::fabs(x[i] - xold[i]) / std::max(std::fabs(x[i]), 1.0));
  return test;
}

// max |gi| · max(|xi|, 1) / max(f, n/2): a vanishing gradient of f.
double GradientTest(const double* g, const double* x, double f, int n)
{
  const double den = std::max(f, 0.5 * n);
  double test = 0;
  for (int i = 1; i <= n; ++i)
    test = std::max(test, std::fabs(g[i]) * std::max(std::fabs(x[i]), 1.0) / den);
  return test;
}

// One solve at a time, with something to solve.
bool CanStart(const double* x, int n, int& check)
{
  // Tested before the solver creates its THold, so a refused nested call leaves the outer solve's
  // g_held as it is.
  if (g_held.function || n < 1 || !x) {
    check = nlFailed;
    return false;
  }
  return true;
}

// f at the start values; true (converged) when they are a root already.
bool StartsAtRoot(const double* x, const double* F, int n, double& f, int& check)
{
  // Needs the THold in place, with F as its buffer: this evaluation fills F, which the first
  // Jacobian then uses as its base values.
  f = HalfSumOfSquares(x);
  if (MaxAbs(F, n) < kStartTolerance) {
    check = nlConverged;
    return true;
  }
  return false;
}

} // namespace

// Storage ---------------------------------------------------------------------

double* AllocVector(int n)
{
  // One element more than n for the unused element 0; a negative n counts as 0. The elements start
  // as zeros.
  return new double[static_cast<size_t>(std::max(n, 0)) + 1]();
}

void FreeVector(double*& v)
{
  delete[] v;
  v = nullptr;
}

int* AllocIndexVector(int n)
{
  return new int[static_cast<size_t>(std::max(n, 0)) + 1]();
}

void FreeIndexVector(int*& v)
{
  delete[] v;
  v = nullptr;
}

double** AllocMatrix(int n)
{
  const size_t size = static_cast<size_t>(std::max(n, 0)) + 1;
  double** m = new double*[size];
  // All rows lie in one block that row 0 points to; the other row pointers are offsets into it.
  m[0] = new double[size * size]();
  for (size_t i = 1; i < size; ++i)
    m[i] = m[0] + i * size;
  return m;
}

void FreeMatrix(double**& m)
{
  if (m) {
    // Frees the whole block. This relies on m[0] still being its start, so a kernel may exchange
    // the pointers of rows 1..n but never that of row 0.
    delete[] m[0];
    delete[] m;
  }
  m = nullptr;
}

TNewtonWork::TNewtonWork(int n)
    : pivots(AllocIndexVector(n)), jacobian(AllocMatrix(n)), g(AllocVector(n)), p(AllocVector(n)),
      xold(AllocVector(n)), F(AllocVector(n))
{
}

TNewtonWork::~TNewtonWork()
{
  // Also works after an explicit FreeNewtonWork, since the Free functions leave null pointers and
  // deleting null does nothing.
  FreeNewtonWork(*this);
}

void FreeNewtonWork(TNewtonWork& work)
{
  FreeIndexVector(work.pivots);
  FreeMatrix(work.jacobian);
  FreeVector(work.g);
  FreeVector(work.p);
  FreeVector(work.xold);
  FreeVector(work.F);
}

// Kernels ---------------------------------------------------------------------

int LUDecompose(double** a, int n, int* pivots, double& parity)
{
  // Holds 1 / largest entry of each row, so pivots are compared relative to their row. With rows
  // (2, 1000) and (1, 1) the candidates for column 1 are 0.002 and 1, and row 2 is taken although
  // 2 > 1.
  TWorkVector scale(n);
  for (int i = 1; i <= n; ++i) {
    double big = 0;
    for (int j = 1; j <= n; ++j)
      big = std::max(big, std::fabs(a[i][j]));
    // Leaves before a has been changed, with parity and pivots not set.
    if (big == 0)
      return 0;
    scale[i] = 1 / big;
  }
  parity = 1;
  // Works column by column: first the entries above the diagonal, then those on and below it, each
  // from entries that are already final. The unit diagonal of L is not stored.
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0;
    int pivot = j;
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double candidate = scale[i] * std::fabs(sum);
      if (candidate >= big) {
        big = candidate;
        pivot = i;
      }
    }
    if (pivot != j) {
      // Exchanges the row pointers only; the numbers stay where they are in the block. The
      // caller's table keeps this new row order.
      std::swap(a[pivot], a[j]); // whole rows
      parity = -parity;
      // The former row j now sits at pivot and needs its scale there. scale[j] itself is not read
      // again, because later columns search only below row j.
      scale[pivot] = scale[j];
    }
    pivots[j] = pivot;
    // Keeps the divisions below and in LUBackSubstitute from dividing by zero. The step may then
    // become huge, which LineSearch cuts to stpmax.
    if (a[j][j] == 0)
      a[j][j] = kTinyPivot;
    if (j != n)
      for (int i = j + 1; i <= n; ++i)
        a[i][j] /= a[j][j];
  }
  return 1;
}

void LUBackSubstitute(double** a, int n, const int* pivots, double* b)
{
  // Skips the sums over leading zeros: for b = (0, 0, 5) after the exchanges, first stays 0 until
  // row 3.
  int first = 0; // first non-zero entry of b seen so far
  for (int i = 1; i <= n; ++i) {
    // Replays the row exchanges in the order in which LUDecompose made them, while solving with L
    // from the top.
    const int ip = pivots[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (first) {
      for (int j = first; j < i; ++j)
        sum -= a[i][j] * b[j];
    } else if (sum != 0) {
      first = i;
    }
    b[i] = sum;
  }
  // Solves with U from the bottom; its diagonal is in a[i][i].
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j)
      sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

void LineSearch(int n, const double* xold, double fold, const double* g, double* p, double* x, double& f,
                double stpmax, int& check, TObjectiveFunction objective)
{
  check = 0;
  double length = 0;
  for (int i = 1; i <= n; ++i)
    length += p[i] * p[i];
  length = std::sqrt(length);
  // Must come before the slope is formed, since slope, lambda and all trials refer to the
  // shortened p.
  if (length > stpmax)
    for (int i = 1; i <= n; ++i)
      p[i] *= stpmax / length;
  double slope = 0;
  for (int i = 1; i <= n; ++i)
    slope += g[i] * p[i];
  // x is not written here, and check stays 0. In the solvers x still equals xold, so their
  // relative step is 0 and they answer nlStopped unless F has converged.
  if (slope >= 0)
    return; // not downhill: no move
  double test = 0;
  for (int i = 1; i <= n; ++i)
    test = std::max(test, std::fabs(p[i]) / std::max(std::fabs(xold[i]), 1.0));
  // The lambda at which the largest relative change in x equals the tolerance: test = 0.5 gives
  // 2e-7. A negative slope implies a non-zero p, so test is not 0.
  const double lambdaMin = kStepTolerance / test;
  double lambda = 1, lambda2 = 0, f2 = 0;
  bool first = true;
  for (;;) {
    for (int i = 1; i <= n; ++i)
      x[i] = xold[i] + lambda * p[i];
    f = objective(x);
    // For a tiny p even the full step is given up: test = 1e-8 gives lambdaMin = 10, above the
    // first lambda of 1.
    if (lambda < lambdaMin) {
      for (int i = 1; i <= n; ++i)
        x[i] = xold[i];
      check = 1;
      return;
    }
    // Asks for a small part of the decrease the slope promises. With fold = 10, slope = -20 and
    // lambda = 1, f must be at most 9.998.
    if (f <= fold + kSlopeFactor * lambda * slope)
      return;
    double next;
    if (first) {
      // Minimum of the parabola through fold, slope and f at lambda = 1. With fold = 10, slope =
      // -20 and f = 30 it is 20 / 80 = 0.25.
      next = -slope / (2 * (f - fold - slope));
      first = false;
    } else {
      // Cubic through the last two trials.
      const double r1 = f - fold - lambda * slope;
      // r1 and r2 are what the two trials leave over the straight line fold + lambda·slope; a and
      // b are the cubic and quadratic coefficients that fit both.
      const double r2 = f2 - fold - lambda2 * slope;
      const double a = (r1 / (lambda * lambda) - r2 / (lambda2 * lambda2)) / (lambda - lambda2);
      const double b =
          (-lambda2 * r1 / (lambda * lambda) + lambda * r2 / (lambda2 * lambda2)) / (lambda - lambda2);
      if (a == 0) {
        next = -slope / (2 * b);
      } else {
        // A negative value means the cubic has no stationary point, so lambda is halved. The two
        // root formulas give the same point; the sign of b picks the one whose terms do not
        // cancel.
        const double disc = b * b - 3 * a * slope;
        if (disc < 0)
          next = 0.5 * lambda;
        else if (b <= 0)
          next = (-b + std::sqrt(disc)) / (3 * a);
        else
          next = -slope / (b + std::sqrt(disc));
      }
      next = std::min(next, 0.5 * lambda);
    }
    // Keeps this trial for the next cubic, so it must precede the change of lambda.
    lambda2 = lambda;
    f2 = f;
    // The lower bound of a tenth stops a poor fit from shrinking the step almost to nothing at
    // once.
    lambda = std::max(next, 0.1 * lambda);
  }
}

void ForwardDifferenceJacobian(int n, double* x, const double* F, double** J,
                               const TNonlinearFunction& function)
{
  TWorkVector work(n);
  for (int j = 1; j <= n; ++j) {
    const double t = x[j];
    double h = kRelativeStep * std::fabs(t);
    if (h <= kDoubleEpsilon)
      h = kMinimumStep;
    x[j] = t + h;
    // t + h is rounded, so the quotient must use the difference that x really made. For t = 5 the
    // step is about 5e-7, for t = 0 it is kMinimumStep.
    h = x[j] - t; // the step actually taken
    function(n, x, work.v);
    for (int i = 1; i <= n; ++i)
      J[i][j] = (work[i] - F[i]) / h;
    // Restored from the saved value, not by subtracting h, so that rounding leaves no trace in x
    // and the next column starts from the same point.
    x[j] = t;
  }
}

double HalfSumOfSquares(const double* x)
{
  // Outside a solve there is neither a function nor a buffer to use.
  if (!g_held.function)
    return 0;
  (*g_held.function)(g_held.n, x, g_held.F);
  double sum = 0;
  for (int i = 1; i <= g_held.n; ++i)
    sum += Square(g_held.F[i]);
  return 0.5 * sum;
}

void QRDecompose(double** a, int n, double* c, double* d, int& singular)
{
  singular = 0;
  for (int k = 1; k < n; ++k) {
    double scale = 0;
    // Dividing the column by its largest entry keeps the squares below from overflowing or
    // vanishing.
    for (int i = k; i <= n; ++i)
      scale = std::max(scale, std::fabs(a[i][k]));
    // Records the singular column and goes on with the rest; the caller has to look at the flag
    // before using the factors.
    if (scale == 0) {
      singular = 1;
      c[k] = d[k] = 0;
      continue;
    }
    for (int i = k; i <= n; ++i)
      a[i][k] /= scale;
    double sum = 0;
    for (int i = k; i <= n; ++i)
      sum += Square(a[i][k]);
    // Takes the sign of the diagonal entry so that the addition below cannot cancel.
    const double sigma = CopySign(std::sqrt(sum), a[k][k]);
    a[k][k] += sigma;
    c[k] = sigma * a[k][k];
    // For the column (3, 4) scale is 4, sigma 1.25, the new diagonal entry 2, c = 2.5 and d = -5:
    // the column's length with its sign reversed.
    d[k] = -scale * sigma;
    for (int j = k + 1; j <= n; ++j) {
      double s = 0;
      for (int i = k; i <= n; ++i)
        s += a[i][k] * a[i][j];
      const double tau = s / c[k];
      for (int i = k; i <= n; ++i)
        a[i][j] -= tau * a[i][k];
    }
  }
  // The last column has nothing below its diagonal to remove, so it gets no Householder vector and
  // c[n] is not written.
  d[n] = a[n][n];
  if (d[n] == 0)
    singular = 1;
}

void JacobiRotate(double** r, double** qt, int n, int i, double a, double b)
{
  double c, s;
  // Dividing the smaller of a and b by the larger keeps the square from overflowing; a = 0 is
  // handled apart, so that a = b = 0 divides nothing.
  if (a == 0) {
    c = 0;
    s = b >= 0 ? 1 : -1;
  } else if (std::fabs(a) > std::fabs(b)) {
    const double f = b / a;
    c = CopySign(1 / std::sqrt(1 + f * f), a);
    s = f * c;
  } else {
    const double f = a / b;
    s = CopySign(1 / std::sqrt(1 + f * f), b);
    c = f * s;
  }
  // Starts at column i, so both rows must be zero to its left. Callers pass the lower entry
  // negated: for entries 3 and 4, a = 3 and b = -4 give c = 0.6, s = -0.8, and the rows become 5
  // and 0.
  for (int j = i; j <= n; ++j) {
    const double y = r[i][j], w = r[i + 1][j];
    r[i][j] = c * y - s * w;
    r[i + 1][j] = s * y + c * w;
  }
  for (int j = 1; j <= n; ++j) {
    const double y = qt[i][j], w = qt[i + 1][j];
    qt[i][j] = c * y - s * w;
    qt[i + 1][j] = s * y + c * w;
  }
}

void QRUpdate(double** r, double** qt, int n, double* u, const double* v)
{
  // Zeros at the end of u need no rotation; k stops at 1 even when u is all zeros.
  int k = n;
  while (k > 1 && u[k] == 0)
    --k;
  // Rotates u from the bottom up until only u[1] is left. This puts entries just below the
  // diagonal of R, which the last loop removes again.
  for (int i = k - 1; i >= 1; --i) {
    JacobiRotate(r, qt, n, i, u[i], -u[i + 1]);
    // The length of (ui, ui+1) without overflow.
    const double a = std::fabs(u[i]), b = std::fabs(u[i + 1]);
    if (u[i] == 0)
      u[i] = b;
    else if (a > b)
      u[i] = a * std::sqrt(1 + Square(b / a));
    else
      u[i] = b * std::sqrt(1 + Square(a / b));
  }
  // With u reduced to its first element, u·vᵀ changes row 1 alone.
  for (int j = 1; j <= n; ++j)
    r[1][j] += u[1] * v[j];
  for (int i = 1; i < k; ++i)
    JacobiRotate(r, qt, n, i, r[i][i], -r[i + 1][i]);
}

void RSolve(double** r, int n, const double* d, double* b)
{
  // Divides by each d[i], so none may be zero; SolveBroyden checks this after a new decomposition
  // and after an update.
  b[n] /= d[n];
  for (int i = n - 1; i >= 1; --i) {
    double sum = 0;
    for (int j = i + 1; j <= n; ++j)
      sum += r[i][j] * b[j];
    b[i] = (b[i] - sum) / d[i];
  }
}

// Solvers ---------------------------------------------------------------------

void SolveNewtonGlobal(double* x, int n, int& check, const TNonlinearFunction& function)
{
  if (!CanStart(x, n, check))
    return;
  TNewtonWork w(n);
  THold hold(function, n, w.F);
  double f;
  if (StartsAtRoot(x, w.F, n, f, check))
    return;
  const double stpmax = MaxStep(x, n);
  for (int its = 0; its < kMaxIterations; ++its) {
    ForwardDifferenceJacobian(n, x, w.F, w.jacobian, function);
    // g = Jᵀ·F is the gradient of f. It must be formed here, because LUDecompose overwrites the
    // Jacobian.
    for (int i = 1; i <= n; ++i) {
      double sum = 0;
      for (int j = 1; j <= n; ++j)
        sum += w.jacobian[j][i] * w.F[j];
      w.g[i] = sum;
    }
    // The search writes its trials into x and needs the start point apart; p is the right side of
    // J·p = -F and becomes the step.
    for (int i = 1; i <= n; ++i) {
      w.xold[i] = x[i];
      w.p[i] = -w.F[i];
    }
    const double fold = f;
    double parity;
    if (!LUDecompose(w.jacobian, n, w.pivots, parity)) {
      check = nlFailed;
      return;
    }
    LUBackSubstitute(w.jacobian, n, w.pivots, w.p);
    LineSearch(n, w.xold, fold, w.g, w.p, x, f, stpmax, check, HalfSumOfSquares);
    if (MaxAbs(w.F, n) < kFunctionTolerance) {
      check = nlConverged;
      return;
    }
    if (check) {
      // The search could not go downhill any more: a local minimum of f (its
      // gradient vanishes) or a step below the x tolerance. Neither is a
      // root, whatever the gradient says.
      check = nlStopped;
      return;
    }
    if (RelativeStep(x, w.xold, n) < kStepTolerance) {
      check = nlStopped;
      return;
    }
  }
  check = nlFailed;
}

void SolveBroyden(double* x, int n, int& check, const TNonlinearFunction& function)
{
  if (!CanStart(x, n, check))
    return;
  TWorkVector c(n), d(n), Fold(n), g(n), p(n), s(n), t(n), w(n), xold(n), F(n);
  TWorkMatrix qt(n), r(n);
  THold hold(function, n, F.v);
  double f;
  if (StartsAtRoot(x, F.v, n, f, check))
    return;
  const double stpmax = MaxStep(x, n);
  // The first pass has no factors to update and must build them.
  bool restart = true;
  for (int its = 0; its < kMaxIterations; ++its) {
    if (restart) {
      ForwardDifferenceJacobian(n, x, F.v, r.m, function);
      int singular;
      QRDecompose(r.m, n, c.v, d.v, singular);
      if (singular) {
        check = nlFailed;
        return;
      }
      // Qᵀ from the Householder vectors; R with d on its diagonal.
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          qt[i][j] = i == j ? 1 : 0;
      // Applies the reflections in the order of the decomposition, which turns the identity into
      // Qᵀ. It reads the Householder vectors from r, so it must run before the next loop puts d on
      // the diagonal and clears the part below.
      for (int k = 1; k < n; ++k) {
        if (c[k] == 0)
          continue;
        for (int j = 1; j <= n; ++j) {
          double sum = 0;
          for (int i = k; i <= n; ++i)
            sum += r[i][k] * qt[i][j];
          sum /= c[k];
          for (int i = k; i <= n; ++i)
            qt[i][j] -= sum * r[i][k];
        }
      }
      for (int i = 1; i <= n; ++i) {
        r[i][i] = d[i];
        for (int j = 1; j < i; ++j)
          r[i][j] = 0;
      }
    } else {
      // Broyden's update of the factors.
      for (int i = 1; i <= n; ++i)
        s[i] = x[i] - xold[i];
      for (int i = 1; i <= n; ++i) {
        double sum = 0;
        for (int j = i; j <= n; ++j)
          sum += r[i][j] * s[j];
        t[i] = sum;
      }
      bool skip = true;
      // w = δF - Q·(R·s) is the part of the change in F that the present factors do not explain.
      // Components within rounding noise become 0, and when all do, the factors stay as they are.
      for (int i = 1; i <= n; ++i) {
        double sum = 0;
        for (int j = 1; j <= n; ++j)
          sum += qt[j][i] * t[j];
        w[i] = F[i] - Fold[i] - sum;
        if (std::fabs(w[i]) >= kBroydenSkip * (std::fabs(F[i]) + std::fabs(Fold[i])))
          skip = false;
        else
          w[i] = 0;
      }
      if (!skip) {
        for (int i = 1; i <= n; ++i) {
          double sum = 0;
          for (int j = 1; j <= n; ++j)
            sum += qt[i][j] * w[j];
          t[i] = sum;
        }
        // Not zero: an update follows only a pass whose relative step reached the tolerance, so x
        // differs from xold.
        double den = 0;
        for (int i = 1; i <= n; ++i)
          den += Square(s[i]);
        for (int i = 1; i <= n; ++i)
          s[i] /= den;
        QRUpdate(r.m, qt.m, n, t.v, s.v);
        // RSolve takes the diagonal from d, which has to follow the updated R.
        for (int i = 1; i <= n; ++i) {
          if (r[i][i] == 0) {
            check = nlFailed;
            return;
          }
          d[i] = r[i][i];
        }
      }
    }
    for (int i = 1; i <= n; ++i) {
      double sum = 0;
      for (int j = 1; j <= n; ++j)
        sum += qt[i][j] * F[j];
      p[i] = -sum;
    }
    // g = Rᵀ·(Qᵀ·F), taken from p = -Qᵀ·F. It has to be formed before RSolve turns p into the
    // step.
    for (int i = n; i >= 1; --i) {
      double sum = 0;
      for (int j = 1; j <= i; ++j)
        sum -= r[j][i] * p[j];
      g[i] = sum;
    }
    for (int i = 1; i <= n; ++i) {
      xold[i] = x[i];
      Fold[i] = F[i];
    }
    const double fold = f;
    RSolve(r.m, n, d.v, p.v);
    LineSearch(n, xold.v, fold, g.v, p.v, x, f, stpmax, check, HalfSumOfSquares);
    if (MaxAbs(F.v, n) < kFunctionTolerance) {
      check = nlConverged;
      return;
    }
    // check is 1 in this branch, the value of nlStopped, so the plain return below already answers
    // that flag.
    if (check) {
      // After a fresh Jacobian there is nothing left to try; with an updated
      // one, stop at a local minimum, else start again from a fresh one.
      if (restart || GradientTest(g.v, x, f, n) < kBroydenGradientTolerance)
        return;
      restart = true;
    } else {
      restart = false;
      if (RelativeStep(x, xold.v, n) < kStepTolerance) {
        check = nlStopped;
        return;
      }
    }
  }
  check = nlFailed;
}
