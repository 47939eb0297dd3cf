// The three-node flat shell: a patch of distorted triangles under a
// constant membrane strain and a constant curvature imposed on its
// boundary, the Winkler term, and square plates of triangles against the
// Kirchhoff series solutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "PlateModelSupport.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/integrators/Shell3Integrator.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

// Releases the shared integrator however the test ends.
struct Releaser {
  TFemElementIntegrator* integrator;
  ~Releaser() { integrator->Release(); }
};

// A field of constant membrane strain and constant curvature in the global
// XY plane: u = ex x + g y / 2, v = g x / 2 + ey y,
// w = -(kx x² + ky y² + kxy x y) / 2, θx = w,y, θy = -w,x.
struct PatchField {
  double ex = 2e-4, ey = -1e-4, g = 3e-4;
  double kx = 0.01, ky = -0.004, kxy = 0.006;

  std::array<double, 6> At(double x, double y) const
  {
    return {ex * x + g * y / 2.0,      g * x / 2.0 + ey * y,   -(kx * x * x + ky * y * y + kxy * x * y) / 2.0,
            -(ky * y + kxy * x / 2.0), kx * x + kxy * y / 2.0, 0.0};
  }
};

// Engineering components (sx, sy, sxy) of a 2-D tensor in the axes whose
// global directions are a and b.
std::array<double, 3> Turned(const double* s, const double* a, const double* b)
{
  const double t[2][2] = {{s[0], s[2] / 2.0}, {s[2] / 2.0, s[1]}};
  auto form = [&](const double* p, const double* q) {
    double sum = 0.0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        sum += p[i] * t[i][j] * q[j];
    return sum;
  };
  return {form(a, a), form(b, b), 2.0 * form(a, b)};
}

using Rotation = std::array<double, 9>;

// Rotation about an axis (Rodrigues), row-major.
Rotation AboutAxis(double ax, double ay, double az, double angle)
{
  const double l = std::sqrt(ax * ax + ay * ay + az * az), x = ax / l, y = ay / l, z = az / l;
  const double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
  return {c + C * x * x,     C * x * y - s * z, C * x * z + s * y, C * y * x + s * z, c + C * y * y,
          C * y * z - s * x, C * z * x - s * y, C * z * y + s * x, c + C * z * z};
}

std::array<double, 3> Rotate(const Rotation& r, const double* v)
{
  return {r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
          r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
}

// Rᵀ v
std::array<double, 3> Unrotate(const Rotation& r, const double* v)
{
  return {r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
          r[2] * v[0] + r[5] * v[1] + r[8] * v[2]};
}

struct Placement {
  const char* label;
  Rotation rotation;
  double shift[3];
};

void PrintTo(const Placement& p, std::ostream* os)
{
  *os << p.label;
}

class ShellPatch : public testing::TestWithParam<Placement> {};

// The patch lies in its own plane (x, y), placed in space by a rotation
// and a shift; the field acts in the patch's plane.
TEST_P(ShellPatch, DistortedTrianglesCarryConstantStrainAndCurvatureExactly)
{
  const Rotation& rotation = GetParam().rotation;
  const double* shift = GetParam().shift;
  Material material;
  material.poisson = 0.3;
  PlateModel m;
  m.AddProperty(kNormalAnalysis, material);
  // Four corners of a 2 x 2 square and two inner nodes off any symmetry.
  const double nodes[6][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0.7, 0.6}, {1.4, 1.3}};
  for (const auto& p : nodes) {
    const double plane[3] = {p[0], p[1], 0.0};
    const auto x = Rotate(rotation, plane);
    m.AddNode(x[0] + shift[0], x[1] + shift[1], x[2] + shift[2]);
  }
  const int triangles[6][3] = {{0, 1, 4}, {1, 5, 4}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {3, 0, 4}};
  for (const auto& t : triangles)
    m.AddPlate({t[0], t[1], t[2]});
  for (int p = 0; p < 6; ++p)
    ASSERT_NE(dynamic_cast<TFemTri3Integrator*>(m.Integrator(p)), nullptr);
  m.NumberEquations();
  ASSERT_EQ(m.freeCount, 36);

  // The corners' freedoms take the field (kept symmetric: their columns
  // go to the right-hand side), the inner nodes' are solved for without
  // load.
  const PatchField field;
  TFemPlateIntegrator* any = m.Integrator(0);
  TMatrix k = m.AssembleStiffness();
  any->Release();
  TVector f;
  f.Resize(m.freeCount);
  // The field's global freedoms at a node: translations and rotations
  // turned as vectors.
  auto global = [&](int n) {
    const auto v = field.At(nodes[n][0], nodes[n][1]);
    const auto t = Rotate(rotation, v.data()), r = Rotate(rotation, v.data() + 3);
    return std::array<double, 6>{t[0], t[1], t[2], r[0], r[1], r[2]};
  };
  for (int n = 0; n < 4; ++n) {
    const auto value = global(n);
    for (int q = 0; q < 6; ++q) {
      const int e = m.Equation(n, kDX + q);
      for (int r = 0; r < m.freeCount; ++r) {
        f[r] -= k(r, e) * value[q];
        k(r, e) = k(e, r) = 0.0;
      }
      k(e, e) = 1.0;
      f[e] = value[q];
    }
  }
  ASSERT_TRUE(m.SolveAndReport(k, f));
  for (int n = 4; n < 6; ++n) {
    const auto value = global(n);
    for (int q = 0; q < 6; ++q)
      EXPECT_NEAR(m.problem.solution(m.Equation(n, kDX + q), 0), value[q], 1e-14) << n << " " << q;
  }

  const double c = material.modulus / (1.0 - 0.09);
  const double d = c * std::pow(material.thickness, 3) / 12.0;
  const double strain[3] = {field.ex, field.ey, field.g};
  const double curvature[3] = {field.kx, field.ky, field.kxy};
  for (int p = 0; p < 6; ++p) {
    // Each element reports in its own axes: the rows of its rotation.
    auto* shell = dynamic_cast<TFemTri3Integrator*>(m.Integrator(p));
    Releaser releaser{shell};
    ASSERT_TRUE(shell->Prepare(m.model.plates[p].get(), &m.problem));
    const TMatrix& t = shell->Transformation();
    const double rows[3][3] = {
        {t(0, 0), t(0, 1), t(0, 2)}, {t(1, 0), t(1, 1), t(1, 2)}, {t(2, 0), t(2, 1), t(2, 2)}};
    const auto a = Unrotate(rotation, rows[0]), b = Unrotate(rotation, rows[1]);
    // The element's normal is the patch's.
    ASSERT_NEAR(Unrotate(rotation, rows[2])[2], 1.0, 1e-14);
    const auto e = Turned(strain, a.data(), b.data()), kappa = Turned(curvature, a.data(), b.data());
    const double sigma[3] = {c * (e[0] + 0.3 * e[1]), c * (e[1] + 0.3 * e[0]), c * 0.35 * e[2]};
    const double moment[3] = {d * (kappa[0] + 0.3 * kappa[1]), d * (kappa[1] + 0.3 * kappa[0]),
                              d * 0.35 * kappa[2]};
    PlateRecordView strains = m.problem.Record(1, p, 0), stresses = m.problem.Record(0, p, 0);
    ASSERT_EQ(strains.Word(kRecordPoints), 3);
    for (int i = 0; i < 3; ++i) {
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(strains.Value(i, r), e[r], 1e-15) << p << " " << i;
        EXPECT_NEAR(strains.Value(i, 3 + r), kappa[r], 1e-13) << p << " " << i;
        EXPECT_NEAR(stresses.Value(i, r), sigma[r], 1e-15 * c) << p << " " << i;
        EXPECT_NEAR(stresses.Value(i, 3 + r), moment[r], 1e-12 * d) << p << " " << i;
      }
      // No moment gradient, no transverse shear.
      EXPECT_NEAR(stresses.Value(i, 6), 0.0, 1e-10 * d);
      EXPECT_NEAR(stresses.Value(i, 7), 0.0, 1e-10 * d);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shell3, ShellPatch,
                         testing::Values(Placement{"Flat", AboutAxis(0, 0, 1, 0.0), {0, 0, 0}},
                                         Placement{"Tilted", AboutAxis(1, 2, 3, 0.6), {5, -1, 2}}),
                         [](const testing::TestParamInfo<Placement>& info) {
                           return std::string(info.param.label);
                         });

TEST(Shell3, WinklerTermIsTheConsistentFoundationMatrix)
{
  PlateModel m;
  m.AddProperty(kNormalAnalysis, Material());
  m.AddNode(0.2, 0.1);
  m.AddNode(2.3, 0.4);
  m.AddNode(0.9, 1.9);
  m.AddPlate({0, 1, 2});
  auto* shell = dynamic_cast<TFemTri3Integrator*>(m.Integrator(0));
  ASSERT_NE(shell, nullptr);
  m.NumberEquations();
  auto stiffness = [&](double k) {
    shell->SetFoundationModulus(k);
    EXPECT_TRUE(shell->Prepare(m.model.plates[0].get(), &m.problem));
    EXPECT_TRUE(shell->FormStiffness());
    TMatrix out = shell->Stiffness();
    shell->Release();
    return out;
  };
  const double k = 4e7;
  const TMatrix bare = stiffness(0.0), soil = stiffness(k);
  const double area = 0.5 * ((2.3 - 0.2) * (1.9 - 0.1) - (0.9 - 0.2) * (0.4 - 0.1));
  for (int i = 0; i < 18; ++i)
    for (int j = 0; j < 18; ++j) {
      const bool ww = i % 6 == 2 && j % 6 == 2;
      const double expected = ww ? k * area / 12.0 * (i == j ? 2.0 : 1.0) : 0.0;
      EXPECT_NEAR(soil(i, j) - bare(i, j), expected, 1e-9 * k * area) << i << " " << j;
    }
}

// Self-weight of a triangle tilted in space: density times membrane
// thickness times area times the acceleration, shared equally by the
// three nodes' translations, nothing on the rotations.
TEST(Shell3, SelfWeightIsDensityTimesThicknessTimesArea)
{
  const Material material;
  PlateModel m;
  m.AddProperty(kNormalAnalysis, material);
  m.AddNode(0.2, 0.1, 0.3);
  m.AddNode(2.3, 0.4, -0.5);
  m.AddNode(0.9, 1.9, 1.1);
  m.AddPlate({0, 1, 2});
  auto* shell = dynamic_cast<TFemTri3Integrator*>(m.Integrator(0));
  ASSERT_NE(shell, nullptr);
  m.NumberEquations();
  const double a[3] = {0.3, -0.2, -9.81};
  m.AddLoadCase(a[0], a[1], a[2]);
  Releaser releaser{shell};
  TMatrix load(m.freeCount, 1), forces(m.freeCount, 1);
  ASSERT_TRUE(shell->Prepare(m.model.plates[0].get(), &m.problem));
  ASSERT_TRUE(shell->FormRightHandSide(load, forces, 0));
  const double u[3] = {2.1, 0.3, -0.8}, v[3] = {0.7, 1.8, 0.8};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double mass =
      material.density * material.thickness * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2.0;
  for (int node = 0; node < 3; ++node)
    for (int q = 0; q < 6; ++q)
      EXPECT_NEAR(load(m.Equation(node, kDX + q), 0), q < 3 ? mass * a[q] / 3.0 : 0.0, 1e-12 * mass * 10.0)
          << node << " " << q;
}

// One triangle of the material in the XY plane, numbered; its integrator.
constexpr double kTriangle[3][2] = {{0.2, 0.1}, {2.3, 0.4}, {0.9, 1.9}};

TFemTri3Integrator* OneTriangle(PlateModel& m, const Material& material)
{
  m.AddProperty(kNormalAnalysis, material);
  for (const auto& p : kTriangle)
    m.AddNode(p[0], p[1]);
  m.AddPlate({0, 1, 2});
  auto* shell = dynamic_cast<TFemTri3Integrator*>(m.Integrator(0));
  m.NumberEquations();
  return shell;
}

// A uniform temperature change and a difference across the thickness load
// the triangle as the free expansion and curvature they stand for:
// f = K u of those fields.
TEST(Shell3, TemperatureLoadsAreTheStiffnessTimesTheFreeStrains)
{
  Material material;
  material.expansion = 1.2e-5;
  PlateModel m;
  TFemTri3Integrator* shell = OneTriangle(m, material);
  ASSERT_NE(shell, nullptr);
  const auto& x = kTriangle;
  m.AddLoadCase(0, 0, 0);
  const double dT = 25.0;
  for (int n = 0; n < 3; ++n)
    m.SetNodeTemperature(n, 0, dT);
  Releaser releaser{shell};
  ASSERT_TRUE(shell->Prepare(m.model.plates[0].get(), &m.problem));
  ASSERT_TRUE(shell->FormStiffness());
  const TMatrix k = shell->Stiffness();
  TMatrix load(m.freeCount, 1), forces(m.freeCount, 1);
  ASSERT_TRUE(shell->FormTemperatureLoad(load, forces, 0));
  TVector gradient;
  ASSERT_TRUE(shell->FormTemperatureGradientLoad(dT, gradient));

  const double e = material.expansion * dT, kappa = e / material.thickness;
  TVector stretch, bend, ku, kw;
  stretch.Resize(18);
  bend.Resize(18);
  for (int n = 0; n < 3; ++n) {
    stretch[6 * n] = e * x[n][0];
    stretch[6 * n + 1] = e * x[n][1];
    bend[6 * n + 2] = -kappa * (x[n][0] * x[n][0] + x[n][1] * x[n][1]) / 2.0;
    bend[6 * n + 3] = -kappa * x[n][1];
    bend[6 * n + 4] = kappa * x[n][0];
  }
  ASSERT_TRUE(MultiplyMatrixVector(k, stretch, ku));
  ASSERT_TRUE(MultiplyMatrixVector(k, bend, kw));
  double scaleU = 0.0, scaleW = 0.0;
  for (int i = 0; i < 18; ++i) {
    scaleU = std::max(scaleU, std::fabs(ku[i]));
    scaleW = std::max(scaleW, std::fabs(kw[i]));
  }
  ASSERT_GT(scaleU, 0.0);
  ASSERT_GT(scaleW, 0.0);
  for (int i = 0; i < 18; ++i) {
    EXPECT_NEAR(load(shell->Equations()[i], 0), ku[i], 1e-12 * scaleU) << i;
    EXPECT_NEAR(gradient[i], kw[i], 1e-12 * scaleW) << i;
  }
}

int GridNode(int i, int j, int n)
{
  return j * (n + 1) + i;
}

struct SquarePlate {
  const char* label;
  bool clamped;
  // Centre deflection in q a⁴ / D (Timoshenko and Woinowsky-Krieger,
  // ν = 0.3).
  double coefficient;
  // Relative error allowed on 8 x 8 and 16 x 16 squares of four triangles.
  double coarse, fine;
};

void PrintTo(const SquarePlate& s, std::ostream* os)
{
  *os << s.label;
}

// Centre deflection of a square plate under uniform pressure, n x n
// squares each cut into four triangles about its centre, bending only.
double CentreDeflection(const SquarePlate& s, int n, double a, double q, const Material& material)
{
  PlateModel m;
  m.AddProperty(kNormalAnalysis, material);
  const double h = a / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      m.AddNode(h * i, h * j);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int centre = m.AddNode(h * (i + 0.5), h * (j + 0.5));
      const int c[4] = {GridNode(i, j, n), GridNode(i + 1, j, n), GridNode(i + 1, j + 1, n),
                        GridNode(i, j + 1, n)};
      for (int e = 0; e < 4; ++e)
        m.AddPlate({c[e], c[(e + 1) % 4], centre});
    }
  const int all = static_cast<int>(m.model.nodes.size());
  for (int node = 0; node < all; ++node)
    m.Restrain(node, FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kRZ));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      if (i == 0 || j == 0 || i == n || j == n)
        m.Restrain(GridNode(i, j, n), FreedomBit(kDZ) | (s.clamped ? FreedomBit(kRX) | FreedomBit(kRY) : 0));
  m.NumberEquations();
  TVector f;
  f.Resize(m.freeCount);
  // Each triangle's share of the pressure at its three nodes.
  for (const auto& plate : m.model.plates)
    for (int node : plate->nodes)
      if (const int e = m.Equation(node, kDZ); e >= 0)
        f[e] += q * h * h / 4.0 / 3.0;
  EXPECT_TRUE(m.SolveAndReport(m.AssembleStiffness(), f));
  return m.problem.solution(m.Equation(GridNode(n / 2, n / 2, n), kDZ), 0);
}

class SquarePlates : public testing::TestWithParam<SquarePlate> {};

TEST_P(SquarePlates, CentreDeflectionConvergesToTheSeriesSolution)
{
  const SquarePlate& s = GetParam();
  Material material;
  material.poisson = 0.3;
  const double a = 4.0, q = 10.0;
  const double d = material.modulus * std::pow(material.thickness, 3) / (12.0 * (1.0 - 0.09));
  const double exact = s.coefficient * q * std::pow(a, 4) / d;
  const double coarse = CentreDeflection(s, 8, a, q, material),
               fine = CentreDeflection(s, 16, a, q, material);
  std::printf("%s: w/exact = %.6f (8 x 8), %.6f (16 x 16)\n", s.label, coarse / exact, fine / exact);
  EXPECT_NEAR(coarse, exact, s.coarse * exact);
  EXPECT_NEAR(fine, exact, s.fine * exact);
  EXPECT_LT(std::fabs(fine - exact), std::fabs(coarse - exact));
}

INSTANTIATE_TEST_SUITE_P(Shell3, SquarePlates,
                         testing::Values(SquarePlate{"SimplySupported", false, 0.00406235, 0.02, 0.005},
                                         SquarePlate{"Clamped", true, 0.00126532, 0.03, 0.01}),
                         [](const testing::TestParamInfo<SquarePlate>& info) {
                           return std::string(info.param.label);
                         });

} // namespace

namespace {

// Eigenvalues of a small symmetric matrix by cyclic Jacobi rotations.
std::vector<double> SymmetricEigenvalues(std::vector<std::vector<double>> a)
{
  const size_t n = a.size();
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q)
        off += a[p][q] * a[p][q];
    if (off < 1e-30)
      break;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q) {
        if (a[p][q] == 0.0)
          continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (size_t k = 0; k < n; ++k) {
          const double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (size_t k = 0; k < n; ++k) {
          const double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
      }
  }
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = a[i][i];
  return out;
}

} // namespace

// The ANDES membrane, which no model setting selects: whatever the factor
// of the drilling rotations, the rigid motions (the drilling rotation with
// them) take no force, a constant strain stores t A εᵀ D ε as the exact
// field does, and the stiffness has the six deformation modes of three
// nodes with three freedoms each (the basic part alone gives three).
TEST(Shell3, AndesMembraneIsRigidFreeAndPassesConstantStrain)
{
  const Material material;
  PlateModel m;
  TFemTri3Integrator* shell = OneTriangle(m, material);
  ASSERT_NE(shell, nullptr);
  const auto& x = kTriangle;
  EXPECT_EQ(shell->GetMembraneFormulation(), TFemTri3Integrator::kLinearStrainMembrane);
  const double area = 0.5 * ((2.3 - 0.2) * (1.9 - 0.1) - (0.9 - 0.2) * (0.4 - 0.1));
  const double e = material.modulus, nu = material.poisson, t = material.thickness;
  const double d = e / (1.0 - nu * nu);
  // u, v, θz of a field at each node into the 18 element freedoms.
  using Field = std::array<double, 3> (*)(double, double);
  auto values = [&](Field field) {
    TVector v;
    v.Resize(18);
    for (int n = 0; n < 3; ++n) {
      const auto f = field(x[n][0], x[n][1]);
      v[6 * n] = f[0];
      v[6 * n + 1] = f[1];
      v[6 * n + 5] = f[2];
    }
    return v;
  };
  const struct {
    const char* name;
    Field field;
    double energy; // dᵀ K d
  } states[] = {
      {"x translation", [](double, double) { return std::array<double, 3>{1.0, 0.0, 0.0}; }, 0.0},
      {"y translation", [](double, double) { return std::array<double, 3>{0.0, 1.0, 0.0}; }, 0.0},
      {"rotation", [](double px, double py) { return std::array<double, 3>{-py, px, 1.0}; }, 0.0},
      {"strain x", [](double px, double) { return std::array<double, 3>{px, 0.0, 0.0}; }, t * area * d},
      {"strain y", [](double, double py) { return std::array<double, 3>{0.0, py, 0.0}; }, t * area * d},
      {"shear", [](double px, double py) { return std::array<double, 3>{py / 2.0, px / 2.0, 0.0}; },
       t * area * d * (1.0 - nu) / 2.0},
  };
  for (double factor : {1.5, 0.0}) {
    SCOPED_TRACE(factor);
    shell->SetMembraneFormulation(TFemTri3Integrator::kAndesMembrane);
    shell->SetBasicStiffnessFactor(factor);
    Releaser releaser{shell};
    ASSERT_TRUE(shell->Prepare(m.model.plates[0].get(), &m.problem));
    ASSERT_TRUE(shell->FormStiffness());
    const TMatrix k = shell->Stiffness();
    shell->SetMembraneFormulation(TFemTri3Integrator::kLinearStrainMembrane);
    shell->SetBasicStiffnessFactor(1.5);
    double scale = 0.0;
    for (int i = 0; i < 18; ++i)
      scale = std::max(scale, std::fabs(k(i, i)));
    for (const auto& state : states) {
      const TVector u = values(state.field);
      TVector ku;
      ASSERT_TRUE(MultiplyMatrixVector(k, u, ku));
      double energy = 0.0;
      for (int i = 0; i < 18; ++i)
        energy += u[i] * ku[i];
      if (state.energy == 0.0)
        for (int i = 0; i < 18; ++i)
          EXPECT_NEAR(ku[i], 0.0, 1e-10 * scale) << state.name << " " << i;
      else
        EXPECT_NEAR(energy / state.energy, 1.0, 1e-12) << state.name;
    }
    std::vector<std::vector<double>> membrane(9, std::vector<double>(9));
    const int at[9] = {0, 1, 5, 6, 7, 11, 12, 13, 17};
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j)
        membrane[i][j] = k(at[i], at[j]);
    const std::vector<double> lambda = SymmetricEigenvalues(membrane);
    const double largest = *std::max_element(lambda.begin(), lambda.end());
    int deformations = 0;
    for (double l : lambda) {
      EXPECT_GT(l, -1e-10 * largest);
      deformations += l > 1e-8 * largest ? 1 : 0;
    }
    EXPECT_EQ(deformations, 6);
  }
}
