#include "solver/core/FemTime.h"

#include <climits>
#include <cstdlib>

#include "solver/core/FemProblem.h"
#include "solver/core/SolMatrix.h"
#include "solver/core/UnloadOwned.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/ValueTable.h"
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

namespace {

constinit UnloadOwned<TFemTime> g_timeStore;
constinit TFemTime& g_time = *g_timeStore;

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

// y += factor * a x; a missing matrix adds nothing.
bool AddProduct(const TMatrix* a, double factor, const TVector& x, TVector& y)
{
  if (a == nullptr || factor == 0.0)
    return true;
  if (a->Rows() != y.Length() || a->Cols() != x.Length())
    return false;
  for (int i = 0; i < a->Rows(); ++i)
    for (int j = 0; j < a->Cols(); ++j)
      y[i] += factor * (*a)(i, j) * x[j];
  return true;
}

// The values of a column at n equations: a free equation e reads row
// e / perRow (vectors with one row per freedom keep perRow equations in
// each row); constrained freedoms and rows the source lacks give 0.
TVector Gather(const TMatrix& source, const int* equations, int n, int column, int perRow)
{
  TVector values;
  values.Resize(n);
  for (int i = 0; i < n; ++i) {
    const int row = equations[i] >= 0 ? equations[i] / perRow : -1;
    if (InRows(source, row, column))
      values[i] = source(row, column);
  }
  return values;
}

// The level-0 equation of each freedom of the element, in the order of its
// layout; empty without an equation list.
std::vector<int> LevelZeroEquations(const TFemElement& element)
{
  std::vector<int> level0;
  if (!element.equations || element.dof == nullptr)
    return level0;
  const std::vector<int>& equations = element.equations->equations;
  const std::vector<int>& codes = element.dof->Codes();
  if (codes.size() != equations.size())
    return level0;
  for (size_t k = 0; k < codes.size(); ++k)
    if (((codes[k] >> 28) & 0xF) == 0)
      level0.push_back(equations[k]);
  return level0;
}

// Rows i and n + i of a 2n-row matrix become rows 2i and 2i + 1.
void Interleave(TMatrix& m)
{
  // Rows and columns both: the element's equations list the two levels of
  // each freedom side by side.
  const int n = m.Rows() / 2;
  TMatrix ordered(m.Rows(), m.Cols());
  for (int i = 0; i < 2 * n; ++i)
    for (int j = 0; j < 2 * n; ++j)
      ordered(2 * (i % n) + i / n, 2 * (j % n) + j / n) = m(i, j);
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

bool TFemTimeSchema::FormEffectiveLoad(TFemElementIntegrator*, TMatrix&, TMatrix&, int)
{
  return false;
}

bool TFemTimeSchema::FormElementLoads(TFemLoadSource*, int, int, const ValueTable*, TMatrix&, int)
{
  return false;
}

bool TFemTimeSchema::EndStep(TFemProblem*, const TMatrix&)
{
  return false;
}

bool TFemTimeSchema::ComputeNodalForces(TFemElementIntegrator*, const TMatrix&, int, TVector&)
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

// ---------------------------------------------------------- TFemTimeStatic

bool TFemTimeStatic::FormElementLoads(TFemLoadSource* source, int, int, const ValueTable*, TMatrix& out,
                                      int lflag)
{
  return source != nullptr && source->GetMatrix(kStiffnessMatrix, out, lflag == 0, GetStepCount());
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

bool TFemTimeWeightedResidual::FormEffectiveLoad(TFemElementIntegrator* integrator, TMatrix& load,
                                                 TMatrix& nodeForces, int column)
{
  const TFemElement* element = integrator != nullptr ? integrator->GetElement() : nullptr;
  const TMatrix* current = Problem() != nullptr ? Problem()->GetMatrixByKind(kCurrentSolution) : nullptr;
  if (element == nullptr || current == nullptr)
    return false;
  TVector u;
  element->GetValues(*current, column, u);
  TVector r;
  r.Resize(u.Length());
  if (!AddProduct(TakeMatrix(integrator, kDampingMatrix), 1.0, u, r) ||
      !AddProduct(TakeMatrix(integrator, kStiffnessMatrix), -(1.0 - theta) * StepSize(), u, r))
    return false;
  element->AddValues(r, load, column, &nodeForces);
  return true;
}

bool TFemTimeWeightedResidual::FormElementLoads(TFemLoadSource* source, int kind, int flag, const ValueTable*,
                                                TMatrix& out, int lflag)
{
  if (source == nullptr)
    return false;
  const int step = GetStepCount();
  TMatrix f1;
  if (!source->GetMatrix(kStiffnessMatrix, f1, lflag == 0, step))
    return false;
  if (lflag != 0) {
    out = std::move(f1);
    return true;
  }
  // The loads at the start of the step; the first step starts from its
  // own loads.
  TMatrix f0;
  if (step < 1)
    f0 = f1;
  else if (!source->GetMatrix(kStiffnessMatrix, f0, true, step - 1))
    return false;
  if (f0.Rows() != f1.Rows() || f0.Cols() != f1.Cols())
    return false;
  out.Resize(f1.Rows(), f1.Cols());
  const double dt = StepSize();
  if (kind != kStiffnessMatrix) {
    AddScaled(out, (1.0 - theta) * dt, &f0);
    AddScaled(out, theta * dt, &f1);
  } else if (step != 1 || flag != 0) {
    AddScaled(out, 1.0, &f0);
    AddScaled(out, -1.0, &f1);
  } else {
    AddScaled(out, 1.0, &f1);
  }
  return true;
}

bool TFemTimeWeightedResidual::ComputeNodalForces(TFemElementIntegrator* integrator, const TMatrix& solution,
                                                  int column, TVector& out)
{
  const TFemElement* element = integrator != nullptr ? integrator->GetElement() : nullptr;
  if (element == nullptr)
    return false;
  const TMatrix* k = TakeMatrix(integrator, kStiffnessMatrix);
  const TMatrix* c = TakeMatrix(integrator, kDampingMatrix);
  if (k == nullptr && c == nullptr)
    return false;
  TVector u;
  element->GetValues(solution, column, u);
  out.Resize(u.Length());
  return AddProduct(k, theta * StepSize(), u, out) && AddProduct(c, 1.0, u, out);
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
  case kStiffnessMatrix:
    break;
  default:
    return false;
  }
  // The part of the stiffness that acts on the last step's solution.
  const TMatrix* current = Problem() != nullptr ? Problem()->GetMatrixByKind(kCurrentSolution) : nullptr;
  const int n = element.Rows();
  if (current == nullptr || n < 1 || element.Cols() != n)
    return false;
  const TVector u = Gather(*current, equations, n, column, 1);
  TVector b;
  b.Resize(n);
  AddProduct(&element, (1.0 - theta) * StepSize(), u, b);
  bool ok = true;
  for (int i = 0; i < n; ++i)
    ok = AddLoad(equations[i], -b[i], column, load, nodeForces) && ok;
  return ok;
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
  Interleave(out);
  return true;
}

bool TFemTimeDiscontGalerkin::FormEffectiveLoad(TFemElementIntegrator* integrator, TMatrix& load,
                                                TMatrix& nodeForces, int column)
{
  const TFemElement* element = integrator != nullptr ? integrator->GetElement() : nullptr;
  TFemProblem* problem = Problem();
  const TMatrix* u = problem != nullptr ? problem->GetMatrixByKind(kStartDisplacement) : nullptr;
  const TMatrix* v = problem != nullptr ? problem->GetMatrixByKind(kStartVelocity) : nullptr;
  if (element == nullptr || u == nullptr || v == nullptr)
    return false;
  const std::vector<int> level0 = LevelZeroEquations(*element);
  const int n = static_cast<int>(level0.size());
  if (n == 0)
    return false;
  const TVector ue = Gather(*u, level0.data(), n, 0, EquationsPerFreedom());
  const TVector ve = Gather(*v, level0.data(), n, 0, EquationsPerFreedom());
  const TMatrix* k = TakeMatrix(integrator, kStiffnessMatrix);
  const TMatrix* m = TakeMatrix(integrator, kMassMatrix);
  const double dt = StepSize();
  TVector r1, r2;
  r1.Resize(n);
  r2.Resize(n);
  if (!AddProduct(m, 5.0 / 3.0, ve, r1) || !AddProduct(k, -2.0 / 3.0 * dt, ue, r1) ||
      !AddProduct(m, 1.0, ve, r2) || !AddProduct(k, -dt, ue, r2))
    return false;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const int e = level0[i];
    if (e == INT_MIN)
      continue;
    ok = AddLoad(e, r1[i], column, load, nodeForces) && ok;
    ok = AddLoad(SecondLevel(e), r2[i], column, load, nodeForces) && ok;
  }
  return ok;
}

bool TFemTimeDiscontGalerkin::FormElementLoads(TFemLoadSource* source, int, int, const ValueTable* table,
                                               TMatrix& out, int lflag)
{
  TMatrix f;
  if (source == nullptr || !source->GetMatrix(kStiffnessMatrix, f, lflag == 0, GetStepCount()))
    return false;
  // The load table's factors at the start and the end of the step.
  const double dt = StepSize();
  const double c = table != nullptr ? table->Interpolate(GetTime() - dt) : 1.0;
  const double d = table != nullptr ? table->Interpolate(GetTime()) : 1.0;
  const int n = f.Rows();
  out.Resize(2 * n, f.Cols());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < f.Cols(); ++j) {
      out(i, j) = dt * (c / 3.0 + d / 6.0) * f(i, j);
      out(n + i, j) = dt * (d / 3.0 + c / 6.0) * f(i, j);
    }
  return true;
}

bool TFemTimeDiscontGalerkin::EndStep(TFemProblem* problem, const TMatrix& solution)
{
  if (problem == nullptr)
    problem = Problem();
  if (problem == nullptr)
    return false;
  TMatrix* u0 = problem->GetMatrixByKind(kStartDisplacement);
  TMatrix* u1 = problem->GetMatrixByKind(kEndDisplacement);
  TMatrix* v0 = problem->GetMatrixByKind(kStartVelocity);
  TMatrix* v1 = problem->GetMatrixByKind(kEndVelocity);
  if (u0 == nullptr || u1 == nullptr || v0 == nullptr || v1 == nullptr)
    return false;
  const int n = v0->Rows();
  // The state changes whole or not at all.
  if (u0->Rows() != n || u1->Rows() != n || v1->Rows() != n || u0->Cols() < 1 || u1->Cols() < 1 ||
      v0->Cols() < 1 || v1->Cols() < 1 || solution.Cols() < 1 || solution.Rows() < 2 * n)
    return false;
  const double dt = StepSize();
  for (int k = 0; k < n; ++k) {
    (*v0)(k, 0) = solution(2 * k, 0);
    (*v1)(k, 0) = solution(2 * k + 1, 0);
    (*u1)(k, 0) = (*u0)(k, 0) + dt / 2.0 * ((*v0)(k, 0) + (*v1)(k, 0));
    (*u0)(k, 0) = (*u1)(k, 0);
    (*v0)(k, 0) = (*v1)(k, 0);
  }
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
  if (type == kStiffnessMatrix || type == kMassMatrix)
    return AddStateLoads(element, type, equations, column, load, nodeForces);
  if (type != kLoadVector)
    return false;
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

bool TFemTimeDiscontGalerkin::AddStateLoads(const TMatrix& element, int type, const int* equations,
                                            int column, TMatrix& load, TMatrix& nodeForces)
{
  // Stiffness acts on the displacements at the start of the step, mass on
  // the start velocities.
  TFemProblem* problem = Problem();
  const int kind = type == kStiffnessMatrix ? kStartDisplacement : kStartVelocity;
  const TMatrix* state = problem != nullptr ? problem->GetMatrixByKind(kind) : nullptr;
  const int n = element.Rows();
  if (state == nullptr || n < 1 || element.Cols() != n)
    return false;
  const TVector x = Gather(*state, equations, n, 0, EquationsPerFreedom());
  TVector g;
  g.Resize(n);
  AddProduct(&element, 1.0, x, g);
  const double dt = StepSize();
  const double first = type == kStiffnessMatrix ? -2.0 / 3.0 * dt : 5.0 / 3.0;
  const double second = type == kStiffnessMatrix ? -dt : 1.0;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const int e = equations[i];
    if (e == INT_MIN)
      continue;
    ok = AddLoad(e, first * g[i], column, load, nodeForces) && ok;
    ok = AddLoad(SecondLevel(e), second * g[i], column, load, nodeForces) && ok;
  }
  return ok;
}

} // namespace Tarq
