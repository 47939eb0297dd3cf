// The time schemes driven step by step on one-freedom systems, with a
// bar element, a stand-in integrator and a problem that only keeps the
// vectors the schemes read and write.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Shapes.h"
#include "solver/elements/ValueTable.h"
#include "solver/integrators/ElementIntegrator.h"

using namespace Tarq;
using TarqTest::MakeMatrix;

namespace {

// Keeps the matrices of the kinds it is given.
class StateProblem : public TFemProblem {
public:
  int GetAnalysisCode() const override { return kQuasiStaticAnalysis; }
  TMatrix* GetMatrixByKind(int kind) override
  {
    auto it = kinds.find(kind);
    return it != kinds.end() ? &it->second : nullptr;
  }
  std::map<int, TMatrix> kinds;
};

// Hands out fixed element matrices for the element it is bound to.
class BoundIntegrator : public TFemPendingIntegrator {
public:
  explicit BoundIntegrator(TFemElement* element) { m_element = element; }
  bool ComputeMatrices(int) override { return true; }
  bool GetMatrix(int type, TMatrix*& out) override
  {
    auto it = matrices.find(type);
    out = it != matrices.end() ? &it->second : nullptr;
    return type >= kStiffnessMatrix && type <= kMassMatrix;
  }
  std::map<int, TMatrix> matrices;
};

// Loads of a step from a function of the step; the source's matrix (asked
// with load false) is 100 + step.
class StepLoads : public TFemLoadSource {
public:
  explicit StepLoads(double (*f)(int)) : m_f(f) {}
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override
  {
    if (kind != kStiffnessMatrix)
      return false;
    out = MakeMatrix(2, 1, {0.0, load ? m_f(step) : 100.0 + step});
    return true;
  }

private:
  double (*m_f)(int);
};

// A two-node bar along DX whose first node is held: the layout that a
// scheme of class S gives it, and the equations of its DoFs.
template <class S> struct Bar {
  explicit Bar(std::vector<int> numbers) : layout(kBeamFamily, nullptr)
  {
    GlobalTime().SetSchema(std::make_unique<S>(&GlobalTime(), nullptr));
    layout.AddField(SharedShapes().bl2, kPrimaryField, {kDX});
    layout.Build();
    GlobalTime().SetSchema(nullptr);
    element.nodes = {0, 1};
    element.dof = &layout;
    element.equations = std::make_unique<EquationList>();
    element.equations->equations = numbers;
    for (int k = 0; k < static_cast<int>(numbers.size()); ++k)
      if (numbers[k] >= 0)
        element.equations->active.push_back(k);
  }
  TFemElementDoF layout;
  TFemElement element;
};

TMatrix Spring(double k)
{
  return MakeMatrix(2, 2, {k, -k, -k, k});
}

TMatrix Lumped(double m)
{
  return MakeMatrix(2, 2, {0.0, 0.0, 0.0, m});
}

// ------------------------------------------------- weighted residual (theta)

struct FirstOrderCase {
  const char* name;
  double (*force)(int step);
};

constexpr double kStiffness = 2.0, kCapacity = 1.0, kDt = 0.1;

// C u' + k u = f(t) from u = 0 through the scheme, one free freedom at
// equation 0; the values after each step.
std::vector<double> ThetaSteps(double (*force)(int), double dt, int steps)
{
  Bar<TFemTimeWeightedResidual> bar({-1, 0});
  BoundIntegrator integrator(&bar.element);
  integrator.matrices[kStiffnessMatrix] = Spring(kStiffness);
  integrator.matrices[kDampingMatrix] = Lumped(kCapacity);
  StateProblem problem;
  problem.kinds[kCurrentSolution] = TMatrix(1, 1);
  TFemTime time;
  time.AddInterval(steps, dt);
  TFemTimeWeightedResidual scheme(&time, &problem);
  StepLoads loads(force);

  std::vector<double> values;
  while (scheme.Advance()) {
    TMatrix effective;
    EXPECT_TRUE(scheme.FormEffectiveMatrix(&integrator, effective));
    TMatrix load(1, 1), nodeForces(2, 1), f;
    EXPECT_TRUE(scheme.FormEffectiveLoad(&integrator, load, nodeForces, 0));
    EXPECT_TRUE(scheme.FormElementLoads(&loads, 0, 0, nullptr, f, 0));
    EXPECT_TRUE(
        scheme.AddKnownLoads(f, kLoadVector, bar.element.equations->equations.data(), 0, load, nodeForces));
    const double u = load(0, 0) / effective(1, 1);
    problem.kinds[kCurrentSolution](0, 0) = u;
    EXPECT_TRUE(scheme.EndStep(&problem, problem.kinds[kCurrentSolution]));
    values.push_back(u);
  }
  return values;
}

class ThetaScheme : public testing::TestWithParam<FirstOrderCase> {};

TEST_P(ThetaScheme, FollowsTheTrapezoidalRecurrence)
{
  const FirstOrderCase& c = GetParam();
  const std::vector<double> u = ThetaSteps(c.force, kDt, 12);
  ASSERT_EQ(u.size(), 12u);
  // (C + dt k / 2) u1 = (C - dt k / 2) u0 + dt (f0 + f1) / 2
  double expected = 0.0;
  for (int n = 0; n < 12; ++n) {
    expected = ((kCapacity - kDt * kStiffness / 2) * expected + kDt * (c.force(n) + c.force(n + 1)) / 2) /
               (kCapacity + kDt * kStiffness / 2);
    EXPECT_NEAR(u[n], expected, 1e-13) << "step " << n + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(TimeSchemes, ThetaScheme,
                         testing::Values(FirstOrderCase{"Step", [](int) { return 3.0; }},
                                         FirstOrderCase{"Ramp", [](int step) { return 3.0 * step * kDt; }}),
                         [](const testing::TestParamInfo<FirstOrderCase>& info) { return info.param.name; });

TEST(TimeSchemes, ThetaStepResponseConvergesToTheExponential)
{
  // u(1) = f/k (1 - exp(-k t / C)); the trapezoidal rule is second order.
  const double exact = 3.0 / kStiffness * (1.0 - std::exp(-kStiffness * 1.0 / kCapacity));
  double previous = 0.0;
  for (int steps : {10, 20, 40, 80}) {
    const std::vector<double> u = ThetaSteps([](int) { return 3.0; }, 1.0 / steps, steps);
    const double error = std::abs(u.back() - exact);
    if (previous > 0.0) {
      EXPECT_NEAR(previous / error, 4.0, 0.05) << steps << " steps";
    }
    previous = error;
  }
  EXPECT_LT(previous, 1e-4);
}

TEST(TimeSchemes, ThetaNodalForcesAndKnownStiffnessLoads)
{
  Bar<TFemTimeWeightedResidual> bar({-1, 0});
  BoundIntegrator integrator(&bar.element);
  integrator.matrices[kStiffnessMatrix] = Spring(kStiffness);
  integrator.matrices[kDampingMatrix] = Lumped(kCapacity);
  StateProblem problem;
  TFemTime time;
  time.AddInterval(1, kDt);
  TFemTimeWeightedResidual scheme(&time, &problem);

  // (theta dt K + C) u with u = (0, 2): the held node carries -theta dt k u.
  const TMatrix solution = MakeMatrix(1, 2, {0.0, 2.0});
  TVector forces;
  ASSERT_TRUE(scheme.ComputeNodalForces(&integrator, solution, 1, forces));
  ASSERT_EQ(forces.Length(), 2);
  EXPECT_DOUBLE_EQ(forces[0], -0.5 * kDt * kStiffness * 2.0);
  EXPECT_DOUBLE_EQ(forces[1], (0.5 * kDt * kStiffness + kCapacity) * 2.0);

  // A node spring k at equation 0 and a held one at -2: b = (1 - theta) dt K u
  // leaves the free row and goes to the node forces.
  const TMatrix k = MakeMatrix(2, 2, {4.0, -1.0, -1.0, 4.0});
  const int equations[2] = {0, -2};
  TMatrix load(1, 2), nodeForces(3, 2);
  EXPECT_FALSE(scheme.AddKnownLoads(k, kStiffnessMatrix, equations, 1, load, nodeForces))
      << "no current solution";
  EXPECT_EQ(TarqTest::MaxAbs(load) + TarqTest::MaxAbs(nodeForces), 0.0);
  problem.kinds[kCurrentSolution] = MakeMatrix(1, 2, {0.0, 5.0});
  ASSERT_TRUE(scheme.AddKnownLoads(k, kStiffnessMatrix, equations, 1, load, nodeForces));
  EXPECT_DOUBLE_EQ(load(0, 1), -0.5 * kDt * 4.0 * 5.0);
  EXPECT_DOUBLE_EQ(nodeForces(0, 1), 0.5 * kDt * 4.0 * 5.0);
  EXPECT_DOUBLE_EQ(nodeForces(2, 1), 0.5 * kDt * -1.0 * 5.0);
  EXPECT_EQ(load(0, 0), 0.0);
  EXPECT_TRUE(scheme.AddKnownLoads(k, kMassMatrix, equations, 1, load, nodeForces));
  EXPECT_FALSE(scheme.AddKnownLoads(k, kDampingMatrix, equations, 1, load, nodeForces));
}

TEST(TimeSchemes, ThetaElementLoadsOfTheStepAndOfItsStart)
{
  StepLoads loads([](int step) { return step + 1.0; });
  struct Case {
    int steps, kind, flag, lflag;
    double expected;
  } cases[] = {
      {0, 0, 0, 0, kDt},                       // first loads stand for the start: dt f
      {3, 0, 0, 0, kDt * (0.5 * 3 + 0.5 * 4)}, // (1 - theta) dt f0 + theta dt f1
      {1, 1, 0, 0, 2.0},                       // the first step's own loads
      {1, 1, 1, 0, 1.0 - 2.0},                 // f0 - f1
      {3, 1, 0, 0, 3.0 - 4.0},
      {3, 0, 0, 1, 103.0}, // the source's matrix of the step
  };
  for (const Case& c : cases) {
    TFemTime time;
    time.AddInterval(5, kDt);
    TFemTimeWeightedResidual scheme(&time, nullptr);
    for (int i = 0; i < c.steps; ++i)
      time.Advance();
    TMatrix out;
    ASSERT_TRUE(scheme.FormElementLoads(&loads, c.kind, c.flag, nullptr, out, c.lflag));
    ASSERT_EQ(out.Rows(), 2);
    EXPECT_DOUBLE_EQ(out(1, 0), c.expected)
        << "steps " << c.steps << " kind " << c.kind << " flag " << c.flag;
  }
  TMatrix out;
  TFemTime time;
  EXPECT_FALSE(TFemTimeWeightedResidual(&time, nullptr).FormElementLoads(nullptr, 0, 0, nullptr, out, 0));
}

TEST(TimeSchemes, StaticSchemeTakesTheLoadsAsTheyAre)
{
  TFemTime time;
  TFemTimeStatic scheme(&time, nullptr);
  StepLoads loads([](int) { return 7.0; });
  TMatrix out;
  ASSERT_TRUE(scheme.FormElementLoads(&loads, 0, 0, nullptr, out, 0));
  EXPECT_EQ(out(1, 0), 7.0);
  EXPECT_FALSE(scheme.FormElementLoads(nullptr, 0, 0, nullptr, out, 0));
  // What the static analysis never asks of its scheme.
  BoundIntegrator integrator(nullptr);
  TMatrix load(1, 1), forces(1, 1);
  TVector v;
  EXPECT_FALSE(scheme.FormEffectiveLoad(&integrator, load, forces, 0));
  EXPECT_FALSE(scheme.EndStep(nullptr, load));
  EXPECT_FALSE(scheme.ComputeNodalForces(&integrator, load, 0, v));
}

// ------------------------------------------------- discontinuous Galerkin

// Velocity equations 0 (start) and 1 (end) of the free node; the held
// node's are numbered on downward from -2.
const std::vector<int> kGalerkinNumbers = {-2, -3, 0, 1};
const int kLevelZero[2] = {-2, 0};

void SetGalerkinState(StateProblem& problem, double u, double v)
{
  problem.kinds[kStartDisplacement] = MakeMatrix(1, 1, {u});
  problem.kinds[kEndDisplacement] = TMatrix(1, 1);
  problem.kinds[kStartVelocity] = MakeMatrix(1, 1, {v});
  problem.kinds[kEndVelocity] = TMatrix(1, 1);
}

TEST(TimeSchemes, GalerkinOscillatorKeepsItsPeriodAndLosesLittleEnergy)
{
  // m u'' + k u = 0 from u = 1 at rest: u = cos(2 t), period pi.
  const double m = 1.0, k = 4.0, dt = 0.05;
  Bar<TFemTimeDiscontGalerkin> bar(kGalerkinNumbers);
  BoundIntegrator integrator(&bar.element);
  integrator.matrices[kStiffnessMatrix] = Spring(k);
  integrator.matrices[kMassMatrix] = Lumped(m);
  StateProblem problem;
  SetGalerkinState(problem, 1.0, 0.0);
  TFemTime time;
  time.AddInterval(400, dt);
  TFemTimeDiscontGalerkin scheme(&time, &problem);

  const double& u = problem.kinds[kStartDisplacement](0, 0);
  const double& v = problem.kinds[kStartVelocity](0, 0);
  double energy = 0.5 * k * u * u + 0.5 * m * v * v;
  const double initialEnergy = energy;
  std::vector<double> crossings;
  while (scheme.Advance()) {
    TarqTest::MapMatrix system(2, false);
    ASSERT_TRUE(scheme.AssembleMatrix(Spring(k), kStiffnessMatrix, kLevelZero, system));
    ASSERT_TRUE(scheme.AssembleMatrix(Lumped(m), kMassMatrix, kLevelZero, system));
    TMatrix load(2, 1), nodeForces(4, 1);
    ASSERT_TRUE(scheme.FormEffectiveLoad(&integrator, load, nodeForces, 0));
    const double a = system.At(0, 0), b = system.At(0, 1), c = system.At(1, 0), d = system.At(1, 1);
    const double det = a * d - b * c;
    const TMatrix velocities =
        MakeMatrix(2, 1, {(d * load(0, 0) - b * load(1, 0)) / det, (a * load(1, 0) - c * load(0, 0)) / det});
    const double before = u;
    ASSERT_TRUE(scheme.EndStep(&problem, velocities));
    const double next = 0.5 * k * u * u + 0.5 * m * v * v;
    EXPECT_LE(next, energy * (1.0 + 1e-14)) << "step " << time.StepCount();
    energy = next;
    if (before > 0.0 && u <= 0.0)
      crossings.push_back(time.CurrentTime() - dt * u / (u - before));
    if (time.StepCount() == 20) {
      EXPECT_NEAR(u, std::cos(2.0), 5e-5);
      EXPECT_NEAR(v, -2.0 * std::sin(2.0), 1e-4);
    }
  }
  EXPECT_LT(energy, initialEnergy);
  EXPECT_GT(energy, 0.998 * initialEnergy);
  ASSERT_GE(crossings.size(), 6u);
  for (size_t i = 1; i < crossings.size(); ++i)
    EXPECT_NEAR(crossings[i] - crossings[i - 1], std::numbers::pi, 2e-5);
}

TEST(TimeSchemes, GalerkinEffectiveLoadOfTheStartState)
{
  const double dt = 0.2;
  Bar<TFemTimeDiscontGalerkin> bar(kGalerkinNumbers);
  BoundIntegrator integrator(&bar.element);
  integrator.matrices[kStiffnessMatrix] = Spring(3.0);
  integrator.matrices[kMassMatrix] = Lumped(2.0);
  StateProblem problem;
  SetGalerkinState(problem, 0.5, 4.0);
  TFemTime time;
  time.AddInterval(1, dt);
  TFemTimeDiscontGalerkin scheme(&time, &problem);
  TMatrix load(2, 1), nodeForces(4, 1);
  ASSERT_TRUE(scheme.FormEffectiveLoad(&integrator, load, nodeForces, 0));
  // r1 = 5/3 M v - 2/3 dt K u, r2 = M v - dt K u; the held node gets only
  // the stiffness share K u = -k u, in its node-force rows 2 and 3.
  EXPECT_DOUBLE_EQ(load(0, 0), 5.0 / 3 * 2.0 * 4.0 - 2.0 / 3 * dt * 3.0 * 0.5);
  EXPECT_DOUBLE_EQ(load(1, 0), 2.0 * 4.0 - dt * 3.0 * 0.5);
  EXPECT_DOUBLE_EQ(nodeForces(0, 0), -load(0, 0));
  EXPECT_DOUBLE_EQ(nodeForces(1, 0), -load(1, 0));
  EXPECT_DOUBLE_EQ(nodeForces(2, 0), -(-2.0 / 3 * dt * -3.0 * 0.5));
  EXPECT_DOUBLE_EQ(nodeForces(3, 0), -(-dt * -3.0 * 0.5));

  problem.kinds.erase(kStartVelocity);
  TMatrix untouched(2, 1), untouchedForces(4, 1);
  EXPECT_FALSE(scheme.FormEffectiveLoad(&integrator, untouched, untouchedForces, 0));
  EXPECT_EQ(TarqTest::MaxAbs(untouched) + TarqTest::MaxAbs(untouchedForces), 0.0);
}

TEST(TimeSchemes, GalerkinKnownLoadsOfStiffnessAndMass)
{
  const double dt = 0.3;
  StateProblem problem;
  SetGalerkinState(problem, 2.0, -1.0);
  TFemTime time;
  time.AddInterval(1, dt);
  TFemTimeDiscontGalerkin scheme(&time, &problem);
  const TMatrix node = MakeMatrix(1, 1, {5.0});
  const int free[1] = {0};
  TMatrix load(2, 1), nodeForces(2, 1);
  // g = K u: -(2/3) dt g at level 0 and -dt g at level 1.
  ASSERT_TRUE(scheme.AddKnownLoads(node, kStiffnessMatrix, free, 0, load, nodeForces));
  EXPECT_DOUBLE_EQ(load(0, 0), -2.0 / 3 * dt * 10.0);
  EXPECT_DOUBLE_EQ(load(1, 0), -dt * 10.0);
  EXPECT_DOUBLE_EQ(nodeForces(1, 0), dt * 10.0);
  // g = M v: (5/3) g and g.
  TMatrix massLoad(2, 1), massForces(2, 1);
  ASSERT_TRUE(scheme.AddKnownLoads(node, kMassMatrix, free, 0, massLoad, massForces));
  EXPECT_DOUBLE_EQ(massLoad(0, 0), 5.0 / 3 * -5.0);
  EXPECT_DOUBLE_EQ(massLoad(1, 0), -5.0);
  EXPECT_DOUBLE_EQ(massForces(0, 0), 5.0 / 3 * 5.0);
  // A held freedom has no state row: nothing reaches its node forces.
  const int held[1] = {-1};
  TMatrix heldLoad(2, 1), heldForces(3, 1);
  ASSERT_TRUE(scheme.AddKnownLoads(node, kStiffnessMatrix, held, 0, heldLoad, heldForces));
  EXPECT_EQ(TarqTest::MaxAbs(heldLoad) + TarqTest::MaxAbs(heldForces), 0.0);
  EXPECT_FALSE(scheme.AddKnownLoads(node, kDampingMatrix, free, 0, load, nodeForces));
}

TEST(TimeSchemes, GalerkinElementLoadsWithAndWithoutTheLoadTable)
{
  const double dt = 0.25;
  TFemTime time;
  time.AddInterval(4, dt);
  TFemTimeDiscontGalerkin scheme(&time, nullptr);
  time.Advance();
  time.Advance(); // t = 0.5
  StepLoads loads([](int) { return 3.0; });
  TMatrix out;
  ASSERT_TRUE(scheme.FormElementLoads(&loads, 0, 0, nullptr, out, 0));
  ASSERT_EQ(out.Rows(), 4);
  EXPECT_DOUBLE_EQ(out(1, 0), dt / 2 * 3.0);
  EXPECT_DOUBLE_EQ(out(3, 0), dt / 2 * 3.0);
  // T(t) = 2 t: c = T(0.25) = 0.5 at the start, d = T(0.5) = 1 at the end.
  ValueTable table;
  table.SetPoints({{0.0, 0.0}, {1.0, 2.0}});
  ASSERT_TRUE(scheme.FormElementLoads(&loads, 0, 0, &table, out, 0));
  EXPECT_DOUBLE_EQ(out(1, 0), dt * (0.5 / 3 + 1.0 / 6) * 3.0);
  EXPECT_DOUBLE_EQ(out(3, 0), dt * (1.0 / 3 + 0.5 / 6) * 3.0);
  EXPECT_EQ(out(2, 0), 0.0);
}

TEST(TimeSchemes, GalerkinEndOfStep)
{
  TFemTime time;
  time.AddInterval(1, 0.5);
  StateProblem problem;
  problem.kinds[kStartDisplacement] = MakeMatrix(2, 1, {10.0, 20.0});
  problem.kinds[kEndDisplacement] = TMatrix(2, 1);
  problem.kinds[kStartVelocity] = MakeMatrix(2, 1, {9.0, 9.0});
  problem.kinds[kEndVelocity] = TMatrix(2, 1);
  TFemTimeDiscontGalerkin scheme(&time, &problem);
  const TMatrix solution = MakeMatrix(5, 1, {1.0, 2.0, 3.0, 4.0, 99.0}); // a multiplier row last

  EXPECT_FALSE(scheme.EndStep(&problem, MakeMatrix(3, 1, {1, 2, 3}))) << "too short";
  EXPECT_EQ(problem.kinds[kStartVelocity](0, 0), 9.0);
  ASSERT_TRUE(scheme.EndStep(nullptr, solution)) << "the scheme's own problem";
  // u1 = u0 + dt/2 (start + end velocity); u0 := u1; start := end.
  const double u[2] = {10.0 + 0.25 * (1 + 2), 20.0 + 0.25 * (3 + 4)};
  for (int k = 0; k < 2; ++k) {
    EXPECT_DOUBLE_EQ(problem.kinds[kEndDisplacement](k, 0), u[k]);
    EXPECT_DOUBLE_EQ(problem.kinds[kStartDisplacement](k, 0), u[k]);
    EXPECT_EQ(problem.kinds[kStartVelocity](k, 0), 2.0 * k + 2);
    EXPECT_EQ(problem.kinds[kEndVelocity](k, 0), 2.0 * k + 2);
  }
  problem.kinds.erase(kEndVelocity);
  EXPECT_FALSE(scheme.EndStep(&problem, solution));
  EXPECT_DOUBLE_EQ(problem.kinds[kStartDisplacement](0, 0), u[0]);
}

} // namespace
