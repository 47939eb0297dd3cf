#include "solver/core/FemTime.h"

#include <climits>
#include <cstdlib>

#include "solver/core/SolMatrix.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

namespace {

constinit TFemTime g_time;

// A matrix the integrator handed back, or null when it has none or it is
// empty (a missing matrix counts as zero).
const TMatrix* TakeMatrix(TFemElementIntegrator* integrator, int type)
{
  TMatrix* m = nullptr;
  if (!integrator->GetMatrix(type, m) || m == nullptr || m->Count() == 0)
    return nullptr;
  return m;
}

bool SameOrder(const TMatrix* a, int n)
{
  return a == nullptr || (a->Rows() == n && a->Cols() == n);
}

// out += factor * a, when a exists.
void AddScaled(TMatrix& out, double factor, const TMatrix* a)
{
  if (a == nullptr || factor == 0.0)
    return;
  for (int k = 0; k < out.Count(); ++k)
    out.Data()[k] += factor * a->Data()[k];
}

bool AddEntry(TSolMatrix& system, int row, int column, double value)
{
  if (row < 0 || column < 0)
    return true;
  double* entry = system.GetEntryPointer(row, column);
  if (entry == nullptr)
    return false;
  *entry += value;
  return true;
}

// A free freedom's second level follows its first; a constrained
// freedom's second level is numbered below its first (-1, -2, ...).
int SecondLevel(int e)
{
  return e >= 0 ? e + 1 : e - 1;
}

bool InRows(const TMatrix& m, int row, int column)
{
  return row >= 0 && row < m.Rows() && column >= 0 && column < m.Cols();
}

// Adds v at the free row e of the load column and -v at row |e| of the
// node forces.
bool AddLoad(int e, double v, int column, TMatrix& load, TMatrix& nodeForces)
{
  if (e == INT_MIN)
    return true;
  bool ok = true;
  if (e >= 0) {
    if (InRows(load, e, column))
      load(e, column) += v;
    else
      ok = false;
  }
  const int row = std::abs(e);
  if (InRows(nodeForces, row, column))
    nodeForces(row, column) -= v;
  else
    ok = false;
  return ok;
}

// Rows i and n + i of a 2n-row matrix become rows 2i and 2i + 1.
void InterleaveRows(TMatrix& m)
{
  const int n = m.Rows() / 2;
  TMatrix ordered(m.Rows(), m.Cols());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m.Cols(); ++j) {
      ordered(2 * i, j) = m(i, j);
      ordered(2 * i + 1, j) = m(n + i, j);
    }
  m = std::move(ordered);
}

} // namespace

// ---------------------------------------------------------------- TFemTime

TFemTime::~TFemTime() = default;

void TFemTime::Reset()
{
  m_currentTime = startTime = 0.0;
  m_stepCount = 0;
  m_currentInterval = m_stepInInterval = -1;
}

bool TFemTime::Advance()
{
  const int count = static_cast<int>(m_intervals.size());
  if (count == 0 || m_currentInterval >= count)
    return false;
  ++m_stepCount;
  if (m_currentInterval == -1) {
    m_currentInterval = 0;
    m_currentTime = startTime;
  }
  ++m_stepInInterval;
  while (m_stepInInterval >= m_intervals[m_currentInterval].steps) {
    ++m_currentInterval;
    m_stepInInterval = 0;
    if (m_currentInterval >= count)
      return false;
  }
  m_currentTime += m_intervals[m_currentInterval].stepSize;
  return true;
}

double TFemTime::GetCurrentValue() const
{
  if (m_intervals.empty())
    return 0.0;
  const int i = m_currentInterval >= 0 && m_currentInterval < static_cast<int>(m_intervals.size())
                    ? m_currentInterval
                    : 0;
  return m_intervals[i].stepSize;
}

void TFemTime::SetSchema(std::unique_ptr<TFemTimeSchema> scheme)
{
  m_scheme = std::move(scheme);
}

TFemTime& GlobalTime()
{
  return g_time;
}

TFemTimeSchema* CurrentTimeScheme()
{
  return g_time.GetSchema();
}

// ---------------------------------------------------------- TFemTimeSchema

bool TFemTimeSchema::Advance()
{
  return m_time->Advance();
}

double TFemTimeSchema::GetTime() const
{
  return m_time->CurrentTime();
}

double TFemTimeSchema::GetTimeStep() const
{
  return m_time->GetCurrentValue();
}

int TFemTimeSchema::GetStepCount() const
{
  return m_time->StepCount();
}

int TFemTimeSchema::DoFCode(int level, int value, int freedom) const
{
  return (GetLevelCode(level) << 28) | ((GetValueCode(value) << 24) & 0x0F000000) | (freedom & 0x00FFFFFF);
}

void TFemTimeSchema::SetDamping(double alpha, double beta)
{
  if (alpha > 0.0 || beta > 0.0) {
    m_dampingFlag = 1;
    m_alpha = alpha;
    m_beta = beta;
  } else {
    m_dampingFlag = 0;
    m_alpha = m_beta = 0.0;
  }
}

bool TFemTimeSchema::FormEffectiveMatrix(TFemElementIntegrator*, TMatrix&)
{
  return false;
}

bool TFemTimeSchema::AssembleMatrix(const TMatrix& element, int, const int* equations, TSolMatrix& system)
{
  const bool symmetric = system.IsSymmetric();
  bool ok = true;
  for (int i = 0; i < element.Rows(); ++i) {
    const int ei = equations[i];
    if (ei < 0)
      continue;
    for (int j = 0; j < element.Cols(); ++j) {
      const int ej = equations[j];
      const double x = element(i, j);
      if (x == 0.0 || ej < 0 || (symmetric && ei < ej))
        continue;
      ok = AddEntry(system, ei, ej, x) && ok;
    }
  }
  return ok;
}

bool TFemTimeSchema::AddKnownLoads(const TMatrix& element, int type, const int* equations, int column,
                                   TMatrix& load, TMatrix& nodeForces)
{
  if (type != kLoadVector || element.Rows() < 1)
    return false;
  bool ok = true;
  for (int i = 0; i < element.Rows(); ++i)
    ok = AddLoad(equations[i], element(i, 0), column, load, nodeForces) && ok;
  return ok;
}

// ------------------------------------------------ TFemTimeWeightedResidual

bool TFemTimeWeightedResidual::FormEffectiveMatrix(TFemElementIntegrator* integrator, TMatrix& out)
{
  integrator->ComputeMatrices(GetKind());
  const TMatrix* k = TakeMatrix(integrator, kStiffnessMatrix);
  const TMatrix* c = TakeMatrix(integrator, kDampingMatrix);
  const TMatrix* shape = k != nullptr ? k : c;
  if (shape == nullptr || !SameOrder(k, shape->Rows()) || !SameOrder(c, shape->Rows()))
    return false;
  out.Resize(shape->Rows(), shape->Cols());
  AddScaled(out, theta * StepSize(), k);
  AddScaled(out, 1.0, c);
  return true;
}

bool TFemTimeWeightedResidual::AssembleMatrix(const TMatrix& element, int type, const int* equations,
                                              TSolMatrix& system)
{
  if (type != kStiffnessMatrix)
    return TFemTimeSchema::AssembleMatrix(element, type, equations, system);
  TMatrix scaled;
  ScaleMatrix(theta * StepSize(), element, scaled);
  return TFemTimeSchema::AssembleMatrix(scaled, type, equations, system);
}

bool TFemTimeWeightedResidual::AddKnownLoads(const TMatrix& element, int type, const int* equations,
                                             int column, TMatrix& load, TMatrix& nodeForces)
{
  switch (type) {
  case kLoadVector:
    return TFemTimeSchema::AddKnownLoads(element, type, equations, column, load, nodeForces);
  case kMassMatrix:
    return true;
  default:
    // The stiffness share needs the element's values of the last step,
    // which the transient problems supply.
    return false;
  }
}

// ------------------------------------------------- TFemTimeDiscontGalerkin

bool TFemTimeDiscontGalerkin::FormEffectiveMatrix(TFemElementIntegrator* integrator, TMatrix& out)
{
  integrator->ComputeMatrices(GetKind());
  const TMatrix* k = TakeMatrix(integrator, kStiffnessMatrix);
  const TMatrix* m = TakeMatrix(integrator, kMassMatrix);
  const TMatrix* c = TakeMatrix(integrator, kDampingMatrix);
  const TMatrix* shape = k != nullptr ? k : m;
  if (shape == nullptr)
    return false;
  const int n = shape->Rows();
  if (!SameOrder(k, n) || !SameOrder(m, n) || !SameOrder(c, n))
    return false;

  // C' = alpha M + beta K (with damping) plus the element's own damping.
  TMatrix damping(n, n);
  if (DampingFlag() == 1) {
    AddScaled(damping, Alpha(), m);
    AddScaled(damping, Beta(), k);
  }
  AddScaled(damping, 1.0, c);

  const double dt = StepSize();
  TMatrix a11(n, n), a12(n, n), a21(n, n);
  AddScaled(a11, 1.0, m);
  AddScaled(a11, dt * dt / 6.0, k);
  AddScaled(a11, dt / 2.0, &damping);
  AddScaled(a12, 2.0 / 3.0, m);
  AddScaled(a12, dt / 6.0, &damping);
  AddScaled(a21, dt * dt / 3.0, k);
  AddScaled(a21, dt / 2.0, &damping);

  out.Resize(2 * n, 2 * n);
  out.SetSubMatrix(0, 0, a11, false);
  out.SetSubMatrix(0, n, a12, false);
  out.SetSubMatrix(n, 0, a21, false);
  out.SetSubMatrix(n, n, a11, false);
  InterleaveRows(out);
  return true;
}

bool TFemTimeDiscontGalerkin::AssembleMatrix(const TMatrix& element, int type, const int* equations,
                                             TSolMatrix& system)
{
  const double dt = StepSize();
  // Factors of (c, d), (c + 1, d), (c, d + 1), (c + 1, d + 1).
  double f[4];
  switch (type) {
  case kStiffnessMatrix:
    f[0] = dt * dt / 6.0, f[1] = dt * dt / 3.0, f[2] = 0.0, f[3] = dt * dt / 6.0;
    break;
  case kDampingMatrix:
    f[0] = dt / 2.0, f[1] = dt / 2.0, f[2] = dt / 6.0, f[3] = dt / 2.0;
    break;
  case kMassMatrix:
    f[0] = 1.0, f[1] = 0.0, f[2] = 2.0 / 3.0, f[3] = 1.0;
    break;
  default:
    return false;
  }
  bool ok = true;
  for (int i = 0; i < element.Rows(); ++i) {
    const int c = equations[i], c1 = SecondLevel(c);
    for (int j = 0; j < element.Cols(); ++j) {
      const double x = element(i, j);
      if (x == 0.0)
        continue;
      const int d = equations[j], d1 = SecondLevel(d);
      const int rows[4] = {c, c1, c, c1}, cols[4] = {d, d, d1, d1};
      for (int t = 0; t < 4; ++t)
        if (f[t] != 0.0)
          ok = AddEntry(system, rows[t], cols[t], f[t] * x) && ok;
    }
  }
  return ok;
}

bool TFemTimeDiscontGalerkin::AddKnownLoads(const TMatrix& element, int type, const int* equations,
                                            int column, TMatrix& load, TMatrix& nodeForces)
{
  if (type != kLoadVector)
    return false; // the matrix shares need the element's values of the last step
  const int n = element.Rows() / 2;
  if (n < 1)
    return false;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const double a = element(i, 0), b = element(n + i, 0);
    const int e = equations[i];
    if (e == INT_MIN)
      continue;
    ok = AddLoad(e, 5.0 / 3.0 * a - 1.0 / 3.0 * b, column, load, nodeForces) && ok;
    ok = AddLoad(SecondLevel(e), a + b, column, load, nodeForces) && ok;
  }
  return ok;
}

} // namespace Tarq
