// The four-node shell: rigid-body modes, constant-strain and
// constant-curvature patches, the Winkler and edge-spring terms, self-weight
// against mass, the offset mid-surface, rotated elements, and plates
// solved against closed-form solutions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PlateModelSupport.h"
#include "SolverTestSupport.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"
#include "solver/integrators/Shell4Integrator.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

using Point = std::array<double, 3>;
using Quad = std::array<Point, 4>;

Point Cross(const Point& a, const Point& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Point Minus(const Point& a, const Point& b)
{
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double Norm(const Point& a)
{
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

Point Unit(const Point& a)
{
  const double n = Norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// The rotation matrix of an angle about an axis (Rodrigues), row-major.
std::array<double, 9> RotationMatrix(const Point& axis, double angle)
{
  const Point n = Unit(axis);
  const double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
  return {c + C * n[0] * n[0],        C * n[0] * n[1] - s * n[2], C * n[0] * n[2] + s * n[1],
          C * n[1] * n[0] + s * n[2], c + C * n[1] * n[1],        C * n[1] * n[2] - s * n[0],
          C * n[2] * n[0] - s * n[1], C * n[2] * n[1] + s * n[0], c + C * n[2] * n[2]};
}

Point Apply(const std::array<double, 9>& r, const Point& p)
{
  return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[3] * p[0] + r[4] * p[1] + r[5] * p[2],
          r[6] * p[0] + r[7] * p[1] + r[8] * p[2]};
}

Quad Moved(const Quad& q, const std::array<double, 9>& r, const Point& shift)
{
  Quad out;
  for (int k = 0; k < 4; ++k) {
    const Point p = Apply(r, q[k]);
    out[k] = {p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]};
  }
  return out;
}

const Quad kSquare = {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}};
const Quad kRectangle = {{{0, 0, 0}, {2, 0, 0}, {2, 1.5, 0}, {0, 1.5, 0}}};
const Quad kDistorted = {{{0, 0, 0}, {3, 0.2, 0}, {2.6, 2.1, 0}, {-0.3, 1.7, 0}}};

struct Geometry {
  const char* label;
  Quad nodes;
  // Parallelograms: alternate turns about the normal strain nothing at the
  // 2 x 2 points either, since the drilling strains lose their mean.
  bool alternateDrilling;
};

void PrintTo(const Geometry& g, std::ostream* os)
{
  *os << g.label;
}

const Geometry kGeometries[] = {
    {"Square", kSquare, true},
    {"Distorted", kDistorted, false},
    {"Tilted", Moved(kDistorted, RotationMatrix({1, 2, 3}, 0.6), {5, -1, 2}), false},
};

// One shell element whose freedoms are all free, with its integrator.
struct OneShell {
  explicit OneShell(const Quad& nodes, const Material& material = Material(), double offset = 0.0)
  {
    for (const Point& p : nodes)
      model.AddNode(p[0], p[1], p[2]);
    model.AddProperty(kNormalAnalysis, material);
    model.AddPlate({0, 1, 2, 3}).offset = offset;
    shell = dynamic_cast<TFemQuad4Integrator*>(model.Integrator(0));
    model.NumberEquations();
  }

  TFemPlate& Plate() { return *model.model.plates[0]; }

  bool Prepare(double foundation = 0.0, int edge = -1, double edgeStiffness = 0.0)
  {
    shell->SetFoundationModulus(foundation);
    if (edge >= 0)
      shell->SetEdgeSupport(edge, edgeStiffness);
    return shell->Prepare(&Plate(), &model.problem);
  }

  TMatrix Stiffness(double foundation = 0.0, int edge = -1, double edgeStiffness = 0.0)
  {
    EXPECT_TRUE(Prepare(foundation, edge, edgeStiffness));
    EXPECT_TRUE(shell->FormStiffness());
    TMatrix k = shell->Stiffness();
    shell->Release();
    return k;
  }

  // The element's freedoms in its local axes written to the solution, and
  // the element's results of them. The shell stays bound.
  void ImposeLocal(const TVector& local)
  {
    ASSERT_TRUE(Prepare());
    ImposeGlobal(ToGlobal(shell->Transformation(), local));
  }

  void ImposeGlobal(const TVector& global)
  {
    model.problem.solution.Resize(model.freeCount, 1);
    for (int i = 0; i < 24; ++i)
      model.problem.solution(shell->Equations()[i], 0) = global[i];
    model.problem.AddRecords(Plate(), *shell, 0);
    ASSERT_TRUE(shell->ComputeResults(model.problem.solution, 0));
  }

  PlateRecordView Strains() { return model.problem.Record(1, 0, 0); }
  PlateRecordView Stresses() { return model.problem.Record(0, 0, 0); }

  PlateModel model;
  TFemQuad4Integrator* shell = nullptr;
};

// Releases the shared integrator however the test ends.
struct Releaser {
  TFemElementIntegrator* integrator;
  ~Releaser() { integrator->Release(); }
};

// Translations, rotations about the centre, and turns of the nodes about
// the element normal alone: all equal, and alternating when asked.
std::vector<TVector> RigidAndDrillingModes(const Quad& x, bool alternate)
{
  Point c = {0, 0, 0};
  for (const Point& p : x)
    for (int i = 0; i < 3; ++i)
      c[i] += p[i] / 4.0;
  const Point normal = Unit(Cross(Minus(x[2], x[0]), Minus(x[3], x[1])));
  std::vector<TVector> modes;
  for (int axis = 0; axis < 3; ++axis) {
    Point e = {0, 0, 0};
    e[axis] = 1.0;
    TVector translation, rotation;
    translation.Resize(24);
    rotation.Resize(24);
    for (int k = 0; k < 4; ++k) {
      const Point moved = Cross(e, Minus(x[k], c));
      for (int q = 0; q < 3; ++q) {
        translation[6 * k + q] = e[q];
        rotation[6 * k + q] = moved[q];
        rotation[6 * k + 3 + q] = e[q];
      }
    }
    modes.push_back(translation);
    modes.push_back(rotation);
  }
  TVector drilling;
  drilling.Resize(24);
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 3; ++q)
      drilling[6 * k + 3 + q] = normal[q];
  modes.push_back(drilling);
  if (alternate) {
    for (int k = 0; k < 4; ++k)
      for (int q = 0; q < 3; ++q)
        drilling[6 * k + 3 + q] = (k % 2 == 0 ? 1.0 : -1.0) * normal[q];
    modes.push_back(drilling);
  }
  return modes;
}

double MaxAbs(const TVector& v)
{
  double m = 0.0;
  for (int i = 0; i < v.Length(); ++i)
    m = std::max(m, std::fabs(v[i]));
  return m;
}

class ShellGeometry : public testing::TestWithParam<Geometry> {};

TEST_P(ShellGeometry, StiffnessIsSymmetricWithRigidAndDrillingModesOnly)
{
  OneShell one(GetParam().nodes);
  const TMatrix k = one.Stiffness();
  ASSERT_EQ(k.Rows(), 24);
  const double scale = TarqTest::MaxAbs(k);
  TMatrix kt;
  kt.AssignTransposed(k);
  EXPECT_LE(MaxDifference(k, kt), 1e-12 * scale);

  // The six rigid-body modes and the equal turn of every node about the
  // normal strain nothing: the drilling freedoms enter the strains only by
  // their differences.
  std::vector<TVector> modes = RigidAndDrillingModes(GetParam().nodes, GetParam().alternateDrilling);
  for (size_t m = 0; m < modes.size(); ++m) {
    TVector force;
    ASSERT_TRUE(MultiplyMatrixVector(k, modes[m], force));
    EXPECT_LE(MaxAbs(force), 1e-11 * scale * MaxAbs(modes[m])) << "mode " << m;
  }
  // And nothing else: K plus the projector on those modes is definite.
  TMatrix a = k;
  for (size_t m = 0; m < modes.size(); ++m) {
    TVector& q = modes[m];
    for (size_t p = 0; p < m; ++p) {
      const double d = DotProduct(24, q.Data(), modes[p].Data());
      for (int i = 0; i < 24; ++i)
        q[i] -= d * modes[p][i];
    }
    const double n = std::sqrt(DotProduct(24, q.Data(), q.Data()));
    for (int i = 0; i < 24; ++i)
      q[i] /= n;
    for (int i = 0; i < 24; ++i)
      for (int j = 0; j < 24; ++j)
        a(i, j) += scale * q[i] * q[j];
  }
  EXPECT_GT(SmallestCholeskyPivot(a), 1e-7 * scale);
}

TEST_P(ShellGeometry, ConstantCurvaturePatch)
{
  const Material material;
  OneShell one(GetParam().nodes, material);
  Releaser releaser{one.shell};
  const double kx = 0.01, ky = -0.004, kxy = 0.006;
  // w = -(kx x² + ky y² + kxy x y) / 2 in local axes: θx = w,y, θy = -w,x.
  TVector local;
  local.Resize(24);
  ASSERT_TRUE(one.Prepare());
  for (int k = 0; k < 4; ++k) {
    const double x = one.shell->LocalNode(k)[0], y = one.shell->LocalNode(k)[1];
    local[6 * k + 2] = -(kx * x * x + ky * y * y + kxy * x * y) / 2.0;
    local[6 * k + 3] = -(ky * y + kxy * x / 2.0);
    local[6 * k + 4] = kx * x + kxy * y / 2.0;
  }
  one.shell->Release();
  one.ImposeLocal(local);

  const double d = material.modulus * std::pow(material.thickness, 3) / (12.0 * (1.0 - 0.04));
  const double moments[3] = {d * (kx + 0.2 * ky), d * (ky + 0.2 * kx), d * 0.4 * kxy};
  const double curvatures[3] = {kx, ky, kxy};
  PlateRecordView strains = one.Strains(), stresses = one.Stresses();
  ASSERT_EQ(strains.Word(kRecordPoints), 4);
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(strains.Value(i, c), 0.0, 1e-14) << i;
      EXPECT_NEAR(strains.Value(i, 3 + c), curvatures[c], 1e-12) << i;
      EXPECT_NEAR(stresses.Value(i, 3 + c), moments[c], 1e-9 * d) << i;
    }
    // No moment gradient, no shear force.
    EXPECT_NEAR(stresses.Value(i, 6), 0.0, 1e-9 * d);
    EXPECT_NEAR(stresses.Value(i, 7), 0.0, 1e-9 * d);
  }
}

TEST_P(ShellGeometry, ConstantStrainPatchUnderRigidRotation)
{
  const Material material;
  OneShell one(GetParam().nodes, material);
  Releaser releaser{one.shell};
  const double ex = 1e-4, ey = -3e-5, g = 5e-5, turn = 2e-4;
  TVector local;
  local.Resize(24);
  ASSERT_TRUE(one.Prepare());
  for (int k = 0; k < 4; ++k) {
    const double x = one.shell->LocalNode(k)[0], y = one.shell->LocalNode(k)[1];
    local[6 * k] = ex * x + g / 2.0 * y - turn * y;
    local[6 * k + 1] = g / 2.0 * x + ey * y + turn * x;
    local[6 * k + 5] = turn;
  }
  one.shell->Release();
  one.ImposeLocal(local);

  // Hooke's law in plane stress.
  const double e = material.modulus, nu = material.poisson;
  const double sigma[3] = {e / (1 - nu * nu) * (ex + nu * ey), e / (1 - nu * nu) * (ey + nu * ex),
                           e / (2 * (1 + nu)) * g};
  const double strain[3] = {ex, ey, g};
  PlateRecordView strains = one.Strains(), stresses = one.Stresses();
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(strains.Value(i, c), strain[c], 1e-15) << i;
      EXPECT_NEAR(strains.Value(i, 3 + c), 0.0, 1e-15) << i;
      EXPECT_NEAR(stresses.Value(i, c), sigma[c], 1e-9 * e * ex) << i;
    }
}

TEST_P(ShellGeometry, SelfWeightIsTheMassTimesTheAcceleration)
{
  const Material material;
  OneShell one(GetParam().nodes, material);
  Releaser releaser{one.shell};
  const double a[3] = {0.3, -0.2, -9.81};
  one.model.AddLoadCase(a[0], a[1], a[2]);
  TMatrix load(one.model.freeCount, 1), forces(one.model.freeCount, 1);
  ASSERT_TRUE(one.Prepare());
  ASSERT_TRUE(one.shell->FormRightHandSide(load, forces, 0));
  ASSERT_TRUE(one.shell->FormMass());
  TVector rigid, inertia;
  rigid.Resize(24);
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 3; ++q)
      rigid[6 * k + q] = a[q];
  ASSERT_TRUE(MultiplyMatrixVector(one.shell->Mass(), rigid, inertia));
  const Quad& x = GetParam().nodes;
  const double area = Norm(Cross(Minus(x[2], x[0]), Minus(x[3], x[1]))) / 2.0;
  const double mass = material.density * material.thickness * area;
  double total[3] = {0, 0, 0};
  for (int i = 0; i < 24; ++i) {
    const double f = load(one.shell->Equations()[i], 0);
    EXPECT_NEAR(f, inertia[i], 1e-12 * mass * 10.0) << i;
    if (i % 6 < 3)
      total[i % 6] += f;
  }
  for (int q = 0; q < 3; ++q)
    EXPECT_NEAR(total[q], mass * a[q], 1e-12 * mass * 10.0) << q;
}

// A uniform temperature change, a temperature difference across the
// thickness and an equal biaxial prestress load the element as the uniform
// strains or curvatures they stand for: f = K u of those fields.
TEST_P(ShellGeometry, LoadsOfUniformStrainsAreTheStiffnessTimesThoseStrains)
{
  Material material;
  material.expansion = 1e-5;
  OneShell one(GetParam().nodes, material);
  const TMatrix k = one.Stiffness();
  Releaser releaser{one.shell};
  const double rise = 35.0, difference = 12.0, p = 2.0e3;
  one.model.AddLoadCase(0.0, 0.0, 0.0);
  for (int n = 0; n < 4; ++n)
    one.model.SetNodeTemperature(n, 0, rise);
  TMatrix thermal(one.model.freeCount, 1), prestressed(one.model.freeCount, 1), forces;
  TVector gradient;
  ASSERT_TRUE(one.Prepare());
  EXPECT_TRUE(one.shell->FormTemperatureLoad(thermal, forces, 0));
  const double prestress[3] = {p, p, 0.0};
  EXPECT_TRUE(one.shell->FormPrestressLoad(prestress, prestressed, nullptr, 0));
  EXPECT_TRUE(one.shell->FormTemperatureGradientLoad(difference, gradient));

  const double nu = material.poisson, t = material.thickness;
  const double stretch[2] = {material.expansion * rise, -p * (1.0 - nu) / material.modulus};
  const double curvature = material.expansion * difference / t;
  auto field = [&](double strain, double bending) {
    TVector local;
    local.Resize(24);
    for (int n = 0; n < 4; ++n) {
      const double x = one.shell->LocalNode(n)[0], y = one.shell->LocalNode(n)[1];
      local[6 * n] = strain * x;
      local[6 * n + 1] = strain * y;
      local[6 * n + 2] = -bending * (x * x + y * y) / 2.0;
      local[6 * n + 3] = -bending * y;
      local[6 * n + 4] = bending * x;
    }
    TVector expected;
    MultiplyMatrixVector(k, ToGlobal(one.shell->Transformation(), local), expected);
    return expected;
  };
  const TVector expected[3] = {field(stretch[0], 0.0), field(stretch[1], 0.0), field(0.0, curvature)};
  for (int c = 0; c < 3; ++c) {
    double largest = 0.0;
    for (int i = 0; i < 24; ++i)
      largest = std::max(largest, std::fabs(expected[c][i]));
    for (int i = 0; i < 24; ++i) {
      const int e = one.shell->Equations()[i];
      const double f = c == 0 ? thermal(e, 0) : c == 1 ? prestressed(e, 0) : gradient[i];
      EXPECT_NEAR(f, expected[c][i], 1e-10 * largest) << c << ": " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shell4, ShellGeometry, testing::ValuesIn(kGeometries),
                         [](const testing::TestParamInfo<Geometry>& info) {
                           return std::string(info.param.label);
                         });

// A rectangle under uniform edge moments: the curvatures of the moment-
// curvature law of the plate, D = E h³ / (12 (1 - ν²)).
struct MomentCase {
  const char* label;
  double poisson;
  double mx, my;
};

void PrintTo(const MomentCase& c, std::ostream* os)
{
  *os << c.label;
}

class EdgeMoments : public testing::TestWithParam<MomentCase> {};

TEST_P(EdgeMoments, GiveTheCurvatureOfThePlateLaw)
{
  const MomentCase& c = GetParam();
  Material material;
  material.poisson = c.poisson;
  const double a = 2.0, b = 1.5;
  OneShell one(kRectangle, material);
  // Membrane freedoms out, and the transverse rigid motions.
  for (int n = 0; n < 4; ++n)
    one.model.Restrain(n,
                       FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ) | (n != 2 ? FreedomBit(kDZ) : 0));
  one.model.NumberEquations();
  // Edge moments do work on the normal slope -∂w/∂n: θy on the edges
  // x = 0, a and -θx on y = 0, b.
  TVector f;
  f.Resize(one.model.freeCount);
  const double my[4] = {1, 1, -1, -1}, mx[4] = {-1, 1, 1, -1};
  for (int n = 0; n < 4; ++n) {
    f[one.model.Equation(n, kRY)] += mx[n] * c.mx * b / 2.0;
    f[one.model.Equation(n, kRX)] += my[n] * c.my * a / 2.0;
  }
  ASSERT_TRUE(one.model.SolveAndReport(one.model.AssembleStiffness(), f));

  const double nu = c.poisson;
  const double d = material.modulus * std::pow(material.thickness, 3) / (12.0 * (1.0 - nu * nu));
  const double kx = (c.mx - nu * c.my) / (d * (1.0 - nu * nu)),
               ky = (c.my - nu * c.mx) / (d * (1.0 - nu * nu));
  PlateRecordView strains = one.Strains(), stresses = one.Stresses();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(strains.Value(i, 3), kx, 1e-10 * std::fabs(c.mx / d)) << i;
    EXPECT_NEAR(strains.Value(i, 4), ky, 1e-10 * std::fabs(c.mx / d)) << i;
    EXPECT_NEAR(strains.Value(i, 5), 0.0, 1e-10 * std::fabs(c.mx / d)) << i;
    EXPECT_NEAR(stresses.Value(i, 3), c.mx, 1e-9 * std::fabs(c.mx)) << i;
    EXPECT_NEAR(stresses.Value(i, 4), c.my, 1e-9 * std::fabs(c.mx)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell4, EdgeMoments,
    testing::Values(MomentCase{"NoPoisson", 0.0, 12.0, 0.0}, MomentCase{"Cylindrical", 0.3, 12.0, 0.0},
                    MomentCase{"Spherical", 0.3, 12.0, 12.0}, MomentCase{"Saddle", 0.2, 12.0, -7.0}),
    [](const testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.label); });

// Adds values (row-major over the listed nodes) at one freedom of every
// node pair of a 24 x 24 matrix.
void AddBlock(TMatrix& m, int freedom, std::initializer_list<int> nodes, const std::vector<double>& values)
{
  const std::vector<int> list(nodes);
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = 0; j < list.size(); ++j)
      m(6 * list[i] + freedom, 6 * list[j] + freedom) += values[i * list.size() + j];
}

TEST(Shell4, WinklerTermIsTheConsistentFoundationMatrix)
{
  const double k = 5e4, a = 2.0, b = 1.5;
  OneShell one(kRectangle);
  const TMatrix plain = one.Stiffness();
  const TMatrix founded = one.Stiffness(k);
  TMatrix delta;
  SubtractMatrices(founded, plain, delta);
  // k a b / 36 [4 2 1 2; 2 4 2 1; 1 2 4 2; 2 1 2 4] on w: k a b in total.
  std::vector<double> expected;
  const int pattern[16] = {4, 2, 1, 2, 2, 4, 2, 1, 1, 2, 4, 2, 2, 1, 2, 4};
  double sum = 0.0;
  for (int p : pattern) {
    expected.push_back(k * a * b / 36.0 * p);
    sum += expected.back();
  }
  EXPECT_DOUBLE_EQ(sum, k * a * b);
  TMatrix block(24, 24);
  AddBlock(block, kDZ, {0, 1, 2, 3}, expected);
  EXPECT_LE(MaxDifference(delta, block), 1e-9 * k);

  // The modulus lasts one binding: the next element has none.
  EXPECT_EQ(one.shell->GetFoundationModulus(), 0.0);
  EXPECT_EQ(MaxDifference(one.Stiffness(), plain), 0.0);
}

TEST(Shell4, EdgeSpringActsAlongItsSideOnly)
{
  const double ke = 1e3, b = 1.5;
  const Material material;
  OneShell one(kRectangle, material);
  const TMatrix plain = one.Stiffness();
  TMatrix delta;
  SubtractMatrices(one.Stiffness(0.0, 1, ke), plain, delta);
  // Side 1 runs from node 1 to node 2, length b: ke t b / 6 [2 1; 1 2] on
  // u and on v.
  const double c = ke * material.thickness * b / 6.0;
  TMatrix block(24, 24);
  AddBlock(block, kDX, {1, 2}, {2 * c, c, c, 2 * c});
  AddBlock(block, kDY, {1, 2}, {2 * c, c, c, 2 * c});
  EXPECT_LE(MaxDifference(delta, block), 1e-9 * c);
  EXPECT_FALSE(one.shell->SetEdgeSupport(8, ke));
  EXPECT_FALSE(one.shell->SetEdgeSupport(-1, ke));
}

// A plate whose mid-surface lies an offset above its nodes: stiffness,
// strains and forces all see the same mid-surface, however often the
// stiffness is formed in one binding.
TEST(Shell4, OffsetIsAppliedOncePerBindingToStrainsAndForces)
{
  const Material material;
  const double e = 0.05;
  const TMatrix plain = OneShell(kRectangle, material).Stiffness();
  OneShell one(kRectangle, material, e);
  const TMatrix first = one.Stiffness();
  ASSERT_TRUE(one.Prepare());
  ASSERT_TRUE(one.shell->FormStiffness());
  ASSERT_TRUE(one.shell->FormStiffness());
  EXPECT_EQ(MaxDifference(one.shell->Stiffness(), first), 0.0);
  one.shell->Release();
  EXPECT_GT(MaxDifference(first, plain), 1e-3 * TarqTest::MaxAbs(plain));

  // Uniform curvature of the node plane (local axes are the global ones,
  // from the centre): the mid-surface at e stretches by e κ.
  Releaser releaser{one.shell};
  const double kx = 0.01, ky = -0.004, kxy = 0.006, cx = 1.0, cy = 0.75;
  TVector u;
  u.Resize(24);
  for (int k = 0; k < 4; ++k) {
    const double x = kRectangle[k][0] - cx, y = kRectangle[k][1] - cy;
    u[6 * k + 2] = -(kx * x * x + ky * y * y + kxy * x * y) / 2.0;
    u[6 * k + 3] = -(ky * y + kxy * x / 2.0);
    u[6 * k + 4] = kx * x + kxy * y / 2.0;
  }
  ASSERT_TRUE(one.Prepare());
  one.ImposeGlobal(u);
  const double curvature[3] = {kx, ky, kxy};
  PlateRecordView strains = one.Strains();
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(strains.Value(i, c), e * curvature[c], 1e-15) << i;
      EXPECT_NEAR(strains.Value(i, 3 + c), curvature[c], 1e-13) << i;
    }

  // The element's internal forces do the work of those strains:
  // uᵀ K u = A (t e² κᵀ Dm κ + κᵀ Db κ).
  const double nu = material.poisson, t = material.thickness;
  const double dm = material.modulus / (1.0 - nu * nu);
  const double kDk = dm * (kx * kx + ky * ky + 2 * nu * kx * ky + (1 - nu) / 2 * kxy * kxy);
  const double energy = 2.0 * 1.5 * (t * e * e * kDk + t * t * t / 12.0 * kDk);
  const TVector& forces = one.shell->ElementVector();
  EXPECT_NEAR(DotProduct(24, u.Data(), forces.Data()), energy, 1e-10 * energy);
  TVector energies;
  ASSERT_TRUE(one.shell->ComputeEnergies(one.model.problem.solution, 0, energies));
  EXPECT_NEAR(energies[0], energy, 1e-10 * energy);
}

// The same element turned in space: its stiffness (with foundation and
// edge spring) is the first one turned, Q K Qᵀ.
struct Turn {
  const char* label;
  Point axis;
  double angle;
  Quad nodes = kDistorted; // the element before its turn
};

void PrintTo(const Turn& t, std::ostream* os)
{
  *os << t.label;
}

class TurnedShell : public testing::TestWithParam<Turn> {};

TEST_P(TurnedShell, RespondsAsTheElementTurned)
{
  const auto r = RotationMatrix(GetParam().axis, GetParam().angle);
  const Quad turned = Moved(GetParam().nodes, r, {3, 4, 0});
  const TMatrix k = OneShell(GetParam().nodes).Stiffness(5e4, 2, 1e3);
  const TMatrix kt = OneShell(turned).Stiffness(5e4, 2, 1e3);
  TMatrix q(24, 24), qk, expected;
  for (int block = 0; block < 8; ++block)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        q(3 * block + i, 3 * block + j) = r[3 * i + j];
  MultiplyMatrices(q, k, qk);
  MultiplyByTransposed(qk, q, expected);
  EXPECT_LE(MaxDifference(kt, expected), 1e-10 * TarqTest::MaxAbs(k));
}

constexpr double kThirtyDegrees = 30.0 * 3.141592653589793 / 180.0;

// The element results of many cases at once add K u of each case into the
// node forces, K with the foundation and the edge spring: worked out from
// the local blocks for a flat element, from the whole K with an offset;
// also with the plane freedoms (DX, DY, RZ) held in every case, as a slab
// holds them. Each case's records are those of the one-case road to the
// last bit.
TEST_P(TurnedShell, ForcesOfManyCasesAreTheStiffnessTimesTheDisplacements)
{
  const auto r = RotationMatrix(GetParam().axis, GetParam().angle);
  const Quad turned = Moved(GetParam().nodes, r, {3, 4, 0});
  for (const double offset : {0.0, 0.04})
    for (const bool held : {false, true}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << (held ? ", plane freedoms held" : ""));
      OneShell one(turned, Material(), offset);
      const TMatrix k = one.Stiffness(5e4, 2, 1e3);
      ASSERT_TRUE(one.Prepare(5e4, 2, 1e3));
      Releaser releaser{one.shell};
      const int cases = 11;
      TMatrix& solution = one.model.problem.solution;
      solution.Resize(one.model.freeCount, cases);
      const std::vector<int>& equations = one.shell->Equations();
      for (int c = 0; c < cases; ++c) {
        for (int i = 0; i < 24; ++i)
          solution(equations[i], c) =
              held && (i % 6 < 2 || i % 6 == 5) ? 0.0 : 1e-3 * std::sin(1.0 + i + 3.0 * c);
        one.model.problem.AddRecords(one.Plate(), *one.shell, c);
      }
      TMatrix forces(one.model.freeCount, cases);
      ASSERT_TRUE(one.shell->ComputeCaseResults(solution, 0, cases, forces));
      for (int c = 0; c < cases; ++c) {
        TVector u, expected;
        u.Resize(24);
        for (int i = 0; i < 24; ++i)
          u[i] = solution(equations[i], c);
        ASSERT_TRUE(MultiplyMatrixVector(k, u, expected));
        for (int i = 0; i < 24; ++i)
          EXPECT_NEAR(forces(equations[i], c), expected[i], 1e-12 * MaxAbs(expected))
              << "case " << c << " freedom " << i;
      }
      for (int c = 0; c < cases; ++c)
        for (int family = 0; family < 2; ++family) {
          const PlateRecordView record = one.model.problem.Record(family, 0, c);
          const int bytes = record.Word(kRecordLength);
          const std::vector<unsigned char> together(record.Data(), record.Data() + bytes);
          ASSERT_TRUE(one.shell->ComputeResults(solution, c));
          EXPECT_EQ(std::memcmp(together.data(), record.Data(), static_cast<size_t>(bytes)), 0)
              << "case " << c << " family " << family;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shell4, TurnedShell,
                         testing::Values(Turn{"Unturned", {0, 0, 1}, 0.0, kRectangle},
                                         Turn{"InItsPlane", {0, 0, 1}, kThirtyDegrees},
                                         Turn{"OutOfItsPlane", {1, 2, 3}, kThirtyDegrees}),
                         [](const testing::TestParamInfo<Turn>& info) {
                           return std::string(info.param.label);
                         });

// A regular grid of nx x ny shells over lx x ly from the origin, bending
// only: membrane and drilling freedoms restrained at every node.
int GridNode(int i, int j, int nx)
{
  return j * (nx + 1) + i;
}

void BuildGrid(PlateModel& m, int nx, int ny, double lx, double ly)
{
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      m.AddNode(lx * i / nx, ly * j / ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      m.AddPlate(
          {GridNode(i, j, nx), GridNode(i + 1, j, nx), GridNode(i + 1, j + 1, nx), GridNode(i, j + 1, nx)});
  for (int n = 0; n < static_cast<int>(m.model.nodes.size()); ++n)
    m.Restrain(n, FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ));
}

// Simply supported square plate under uniform pressure: centre deflection
// 0.00406 q a⁴ / D and centre moment 0.0479 q a² (ν = 0.3; Timoshenko and
// Woinowsky-Krieger, table 8).
TEST(Shell4, SimplySupportedSquarePlateMatchesTheSeriesSolution)
{
  Material material;
  material.poisson = 0.3;
  const int n = 8;
  const double a = 4.0, q = 10.0, h = a / n;
  PlateModel m;
  m.AddProperty(kNormalAnalysis, material);
  BuildGrid(m, n, n, a, a);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      if (i == 0 || j == 0 || i == n || j == n)
        m.Restrain(GridNode(i, j, n), FreedomBit(kDZ));
  m.NumberEquations();
  TVector f;
  f.Resize(m.freeCount);
  double applied = 0.0;
  for (const auto& plate : m.model.plates)
    for (int node : plate->nodes)
      if (const int e = m.Equation(node, kDZ); e >= 0) {
        f[e] += q * h * h / 4.0;
        applied += q * h * h / 4.0;
      }
  ASSERT_TRUE(m.SolveAndReport(m.AssembleStiffness(), f));

  const double d = material.modulus * std::pow(material.thickness, 3) / (12.0 * (1.0 - 0.09));
  const double w = 0.00406 * q * std::pow(a, 4) / d, moment = 0.0479 * q * a * a;
  const int centre = GridNode(n / 2, n / 2, n);
  EXPECT_NEAR(m.problem.solution(m.Equation(centre, kDZ), 0), w, 0.002 * w);
  // The Gauss point of each of the four central elements nearest the centre
  // (points run with ξ fastest); elements are numbered like their first node
  // without the last column of nodes.
  const int central[4][3] = {
      {n / 2 - 1, n / 2 - 1, 3}, {n / 2, n / 2 - 1, 2}, {n / 2, n / 2, 0}, {n / 2 - 1, n / 2, 1}};
  for (const auto& c : central) {
    PlateRecordView stresses = m.problem.Record(0, c[1] * n + c[0], 0);
    EXPECT_NEAR(stresses.Value(c[2], 3), moment, 0.015 * moment) << c[0] << ", " << c[1];
    EXPECT_NEAR(stresses.Value(c[2], 4), moment, 0.015 * moment) << c[0] << ", " << c[1];
  }

  // The element forces balance the loads at the free freedoms and the
  // reactions at the supports.
  double reactions = 0.0;
  for (const auto& node : m.model.nodes) {
    const int e = node->dof->EquationNumbers()[node->dof->IndexOfFreedom(kDZ)];
    if (e >= 0)
      EXPECT_NEAR(m.problem.nodalForces(e, 0), f[e], 1e-9 * q * h * h) << node->index;
    else
      reactions += m.problem.nodalForces(-e, 0);
  }
  EXPECT_NEAR(reactions, -applied, 1e-9 * applied);
}

// A point load on a plate on Winkler soil, far from its edges: deflection
// under the load P / (8 √(k D)) (Hertz's infinite plate). Quarter model
// with symmetry on x = 0 and y = 0, five characteristic lengths wide.
TEST(Shell4, PointLoadOnWinklerSoilMatchesTheInfinitePlate)
{
  const Material material;
  const double k = 5e4, p = 100.0, size = 4.0;
  const int n = 16;
  PlateModel m;
  m.AddProperty(kNormalAnalysis, material);
  BuildGrid(m, n, n, size, size);
  for (int t = 0; t <= n; ++t) {
    m.Restrain(GridNode(0, t, n), FreedomBit(kRY));
    m.Restrain(GridNode(t, 0, n), FreedomBit(kRX));
  }
  m.NumberEquations();
  TVector f;
  f.Resize(m.freeCount);
  const int loaded = m.Equation(0, kDZ);
  f[loaded] = p / 4.0;
  const TMatrix soil =
      m.AssembleStiffness([k](TFemPlateIntegrator& shell, int) { shell.SetFoundationModulus(k); });
  ASSERT_TRUE(m.SolveAndReport(soil, f));
  const double d = material.modulus * std::pow(material.thickness, 3) / (12.0 * (1.0 - 0.04));
  const double expected = p / (8.0 * std::sqrt(k * d));
  EXPECT_NEAR(m.problem.solution(loaded, 0), expected, 0.025 * expected);

  // The results pass gives no foundation to the elements: their forces
  // are the plate's own, the load less the soil's reaction.
  TMatrix plate = m.AssembleStiffness(), foundation;
  SubtractMatrices(soil, plate, foundation);
  TVector u, reaction;
  m.problem.solution.GetColumn(0, u);
  MultiplyMatrixVector(foundation, u, reaction);
  for (int e = 0; e < m.freeCount; ++e)
    EXPECT_NEAR(m.problem.nodalForces(e, 0), f[e] - reaction[e], 1e-9 * p) << e;
}

// The records of the shell: strains and curvatures, stresses, moments and
// shear forces per thickness, at the four points of the 2 x 2 rule.
TEST(Shell4, ResultRecordsAndWarping)
{
  const Material material;
  OneShell one(kSquare, material);
  ASSERT_TRUE(one.Prepare());
  Releaser releaser{one.shell};
  std::vector<unsigned char> record;
  const int sizes[2][3] = {{4, 8, 36 + 4 * 8 * 8}, {5, 6, 36 + 4 * 6 * 8}};
  for (int family = 0; family < 2; ++family) {
    ASSERT_TRUE(one.shell->BuildResultRecord(&one.Plate(), family, 0, record));
    PlateRecordView view(record.data());
    EXPECT_EQ(view.Word(kRecordKind), sizes[family][0]);
    EXPECT_EQ(view.Word(kRecordValuesPerPoint), sizes[family][1]);
    EXPECT_EQ(view.Word(kRecordLength), sizes[family][2]);
    EXPECT_EQ(static_cast<int>(record.size()), sizes[family][2]);
    EXPECT_EQ(view.Word(kRecordPoints), 4);
    EXPECT_EQ(view.Thickness(1), material.thickness);
  }
  EXPECT_TRUE(one.shell->Release());
  EXPECT_FALSE(one.shell->Release());

  // Nodes off the mean plane by more than 2⁻²³ project onto it through
  // the rotations; closer ones are taken as flat.
  for (const double z : {1e-6, 1e-8}) {
    Quad warped = kSquare;
    for (int n = 0; n < 4; ++n)
      warped[n][2] = n % 2 == 0 ? z : -z;
    OneShell w(warped, material);
    ASSERT_TRUE(w.Prepare());
    const TMatrix& t = w.shell->Transformation();
    EXPECT_EQ(std::fabs(t(0, 4)) > 0.0, z > 1.1920928955078125e-7) << z;
    if (z > 1e-7) {
      EXPECT_NEAR(t(0, 4), -z, 1e-12);
    }
    w.shell->Release();
  }

  // Two nodes in one place, or four on a line: no element to form.
  for (const Quad& collapsed : {Quad{{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
                                Quad{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}}) {
    OneShell c(collapsed, material);
    EXPECT_FALSE(c.Prepare());
    EXPECT_FALSE(c.shell->IsBound());
  }
}

} // namespace
