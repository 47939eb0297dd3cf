// The planar elements in plane stress and plane strain: rigid-body modes,
// the uniform-strain patch with Hooke's law in the records, self-weight
// against mass, loads of uniform thermal and prestrain fields, turned
// elements, the constant-strain triangle in closed form, and the contract
// of binding and records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "PlateModelSupport.h"
#include "SolverTestSupport.h"
#include "solver/core/FemCases.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Property.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

using Point2 = std::array<double, 2>;

struct PlanarCase {
  const char* label;
  int analysis; // of the problem: the four-node type serves quasi-static ones
  std::vector<Point2> nodes;
  // The nine-node shape builds no frame: its records stay in global axes.
  bool frameFollowsElement;
};

void PrintTo(const PlanarCase& c, std::ostream* os)
{
  *os << c.label;
}

// Straight-sided elements whose frame (first axis from the centre, or the
// first corner, towards the middle of the side after the second corner)
// is the global one.
const PlanarCase kElements[] = {
    {"Tri3", kStaticAnalysis, {{0, 0}, {2, -1}, {2, 1}}, true},
    {"Tri6", kStaticAnalysis, {{0, 0}, {2, -1}, {2, 1}, {1, -0.5}, {2, 0}, {1, 0.5}}, true},
    {"Quad4", kQuasiStaticAnalysis, {{-1, -1}, {1, -0.5}, {1, 0.5}, {-1, 1}}, true},
    {"Quad8",
     kStaticAnalysis,
     {{-1, -1}, {1, -0.5}, {1, 0.5}, {-1, 1}, {0, -0.75}, {1, 0}, {0, 0.75}, {-1, 0}},
     true},
    {"Quad9",
     kStaticAnalysis,
     {{-1, -1}, {0, -0.75}, {1, -0.5}, {1, 0}, {1, 0.5}, {0, 0.75}, {-1, 1}, {-1, 0}, {0, 0}},
     false},
};

// The corners of the case, in order around the element.
std::vector<Point2> Corners(const PlanarCase& c)
{
  if (c.nodes.size() == 9)
    return {c.nodes[0], c.nodes[2], c.nodes[4], c.nodes[6]};
  return std::vector<Point2>(c.nodes.begin(), c.nodes.begin() + (c.nodes.size() % 3 == 0 ? 3 : 4));
}

double Area(const std::vector<Point2>& corners)
{
  double twice = 0.0;
  for (size_t k = 0; k < corners.size(); ++k) {
    const Point2& a = corners[k];
    const Point2& b = corners[(k + 1) % corners.size()];
    twice += a[0] * b[1] - b[0] * a[1];
  }
  return twice / 2.0;
}

Point2 Turned(const Point2& p, double angle)
{
  return {std::cos(angle) * p[0] - std::sin(angle) * p[1], std::sin(angle) * p[0] + std::cos(angle) * p[1]};
}

struct Strain {
  double ex, ey, g;
};

// u = ε x for the engineering shear g.
Point2 Displacement(const Strain& s, const Point2& x)
{
  return {s.ex * x[0] + s.g / 2.0 * x[1], s.g / 2.0 * x[0] + s.ey * x[1]};
}

constexpr double kThirtyDegrees = 30.0 * 3.141592653589793 / 180.0;

// One planar element, every freedom free, and its integrator.
struct OnePlanar {
  OnePlanar(const PlanarCase& c, int analysis, const Material& material, double angle = 0.0)
      : model(c.analysis), points(c.nodes)
  {
    for (Point2& p : points) {
      p = Turned(p, angle);
      model.AddNode(p[0], p[1]);
    }
    model.AddProperty(analysis, material);
    std::vector<int> list;
    for (size_t k = 0; k < points.size(); ++k)
      list.push_back(static_cast<int>(k));
    TFemPlate& plate = model.AddPlate({});
    plate.nodes = list;
    element = model.Integrator(0);
    model.NumberEquations();
  }

  TFemPlate& Plate() { return *model.model.plates[0]; }
  bool Prepare() { return element->Prepare(&Plate(), &model.problem); }

  TMatrix Stiffness()
  {
    EXPECT_TRUE(Prepare());
    EXPECT_TRUE(element->FormStiffness());
    TMatrix k = element->Stiffness();
    element->Release();
    return k;
  }

  // Nodal values of a displacement field, in element freedom order.
  template <class Field> TVector Values(Field field) const
  {
    TVector u;
    u.Resize(2 * static_cast<int>(points.size()));
    for (size_t k = 0; k < points.size(); ++k) {
      const Point2 d = field(points[k]);
      u[2 * static_cast<int>(k)] = d[0];
      u[2 * static_cast<int>(k) + 1] = d[1];
    }
    return u;
  }

  // The element's results of nodal values (the element stays bound).
  void Impose(const TVector& u)
  {
    ASSERT_TRUE(Prepare());
    model.problem.solution.Resize(model.freeCount, 1);
    for (int i = 0; i < u.Length(); ++i)
      model.problem.solution(element->Equations()[i], 0) = u[i];
    model.problem.AddRecords(Plate(), *element, 0);
    ASSERT_TRUE(element->ComputeResults(model.problem.solution, 0));
  }

  PlateModel model;
  std::vector<Point2> points;
  TFemPlateIntegrator* element = nullptr;
};

struct Releaser {
  TFemElementIntegrator* integrator;
  ~Releaser() { integrator->Release(); }
};

struct Hooke {
  double sx, sy, txy; // stresses
  double third;       // plane stress: εz; plane strain: σz
};

// Plane stress: σ = E / (1 - ν²) (εx + ν εy, ...), εz = -ν (εx + εy) / (1 - ν).
// Plane strain: σ = E / ((1 + ν)(1 - 2ν)) ((1 - ν) εx + ν εy, ...), σz = ν (σx + σy).
Hooke HookesLaw(int analysis, const Material& m, const Strain& s)
{
  const double e = m.modulus, nu = m.poisson, shear = e / (2.0 * (1.0 + nu)) * s.g;
  if (analysis == kPlaneStress) {
    const double c = e / (1.0 - nu * nu);
    return {c * (s.ex + nu * s.ey), c * (s.ey + nu * s.ex), shear, -nu * (s.ex + s.ey) / (1.0 - nu)};
  }
  const double c = e / ((1.0 + nu) * (1.0 - 2.0 * nu));
  const double sx = c * ((1.0 - nu) * s.ex + nu * s.ey), sy = c * ((1.0 - nu) * s.ey + nu * s.ex);
  return {sx, sy, shear, nu * (sx + sy)};
}

using Combination = std::tuple<PlanarCase, int>;

class PlanarElement : public testing::TestWithParam<Combination> {
protected:
  const PlanarCase& Case() const { return std::get<0>(GetParam()); }
  int Analysis() const { return std::get<1>(GetParam()); }
  Material material;
};

TEST_P(PlanarElement, StiffnessIsSymmetricWithThreeRigidModesOnly)
{
  OnePlanar one(Case(), Analysis(), material);
  const TMatrix k = one.Stiffness();
  const int n = k.Rows();
  ASSERT_EQ(n, 2 * static_cast<int>(Case().nodes.size()));
  const double scale = TarqTest::MaxAbs(k);
  TMatrix kt;
  kt.AssignTransposed(k);
  EXPECT_LE(MaxDifference(k, kt), 1e-12 * scale);

  std::vector<TVector> modes = {one.Values([](const Point2&) {
                                  return Point2{1, 0};
                                }),
                                one.Values([](const Point2&) {
                                  return Point2{0, 1};
                                }),
                                one.Values([](const Point2& x) {
                                  return Point2{-x[1], x[0]};
                                })};
  TMatrix a = k;
  for (size_t m = 0; m < modes.size(); ++m) {
    TVector force;
    ASSERT_TRUE(MultiplyMatrixVector(k, modes[m], force));
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(force[i], 0.0, 1e-11 * scale) << "mode " << m;
    TVector& q = modes[m];
    for (size_t p = 0; p < m; ++p) {
      const double d = DotProduct(n, q.Data(), modes[p].Data());
      for (int i = 0; i < n; ++i)
        q[i] -= d * modes[p][i];
    }
    const double length = std::sqrt(DotProduct(n, q.Data(), q.Data()));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        a(i, j) += scale * q[i] * q[j] / (length * length);
  }
  EXPECT_GT(SmallestCholeskyPivot(a), 1e-6 * scale);
}

// Every result point of the records (four for the quadratic
// quadrilaterals, whose stiffness rule has nine) holds the imposed strain
// and the stress of Hooke's law.
TEST_P(PlanarElement, UniformStrainGivesHookesStressAtEveryResultPoint)
{
  OnePlanar one(Case(), Analysis(), material);
  Releaser releaser{one.element};
  const Strain s{1e-4, -3e-5, 5e-5};
  one.Impose(one.Values([&](const Point2& x) { return Displacement(s, x); }));

  const Hooke h = HookesLaw(Analysis(), material, s);
  PlateRecordView strains = one.model.problem.Record(1, 0, 0), stresses = one.model.problem.Record(0, 0, 0);
  const int points = Corners(Case()).size() == 3 ? 3 : 4;
  ASSERT_EQ(strains.Word(kRecordPoints), points);
  ASSERT_EQ(strains.Word(kRecordValuesPerPoint), Analysis() == kPlaneStress ? 4 : 3);
  ASSERT_EQ(stresses.Word(kRecordValuesPerPoint), Analysis() == kPlaneStress ? 3 : 4);
  EXPECT_EQ(strains.Word(kRecordKind), 3);
  EXPECT_EQ(stresses.Word(kRecordKind), 2);
  const double tolerance = 1e-9 * std::fabs(h.sx);
  for (int i = 0; i < points; ++i) {
    EXPECT_NEAR(strains.Value(i, 0), s.ex, 1e-15) << i;
    EXPECT_NEAR(strains.Value(i, 1), s.ey, 1e-15) << i;
    EXPECT_NEAR(strains.Value(i, 2), s.g, 1e-15) << i;
    EXPECT_NEAR(stresses.Value(i, 0), h.sx, tolerance) << i;
    EXPECT_NEAR(stresses.Value(i, 1), h.sy, tolerance) << i;
    EXPECT_NEAR(stresses.Value(i, 2), h.txy, tolerance) << i;
    if (Analysis() == kPlaneStress)
      EXPECT_NEAR(strains.Value(i, 3), h.third, 1e-15) << i;
    else
      EXPECT_NEAR(stresses.Value(i, 3), h.third, tolerance) << i;
  }
  // The same stresses at the result points for the error estimates.
  TMatrix pointStresses;
  ASSERT_TRUE(one.element->ComputePointStresses(one.model.problem.solution, 0, pointStresses));
  ASSERT_EQ(pointStresses.Rows(), points);
  for (int i = 0; i < points; ++i)
    EXPECT_NEAR(pointStresses(i, 2), h.txy, tolerance) << i;
}

TEST_P(PlanarElement, SelfWeightIsTheMassTimesTheAcceleration)
{
  material.thickness = 0.3;
  OnePlanar one(Case(), Analysis(), material);
  Releaser releaser{one.element};
  const double a[2] = {1.5, -9.81};
  one.model.AddLoadCase(a[0], a[1], 0.0);
  TMatrix load(one.model.freeCount, 1), forces(one.model.freeCount, 1);
  ASSERT_TRUE(one.Prepare());
  ASSERT_TRUE(one.element->FormRightHandSide(load, forces, 0));
  ASSERT_TRUE(one.element->FormMass());
  const TVector rigid = one.Values([&](const Point2&) { return Point2{a[0], a[1]}; });
  TVector inertia;
  ASSERT_TRUE(MultiplyMatrixVector(one.element->Mass(), rigid, inertia));
  const double mass = material.density * material.thickness * Area(Corners(Case()));
  double total[2] = {0, 0};
  for (int i = 0; i < rigid.Length(); ++i) {
    const double f = load(one.element->Equations()[i], 0);
    EXPECT_NEAR(f, inertia[i], 1e-12 * mass * 10.0) << i;
    total[i % 2] += f;
  }
  EXPECT_NEAR(total[0], mass * a[0], 1e-12 * mass * 10.0);
  EXPECT_NEAR(total[1], mass * a[1], 1e-12 * mass * 10.0);
}

// A load equals K u of the uniform strain e in both plane directions.
void ExpectLoadOfUniformStrain(OnePlanar& one, const TMatrix& k, double e, const TMatrix& load)
{
  TVector expected;
  ASSERT_TRUE(MultiplyMatrixVector(k, one.Values([&](const Point2& x) { return Displacement({e, e, 0.0}, x); }),
                                   expected));
  double largest = 0.0;
  for (int i = 0; i < expected.Length(); ++i)
    largest = std::max(largest, std::fabs(expected[i]));
  ASSERT_GT(largest, 0.0);
  for (int i = 0; i < expected.Length(); ++i)
    EXPECT_NEAR(load(one.element->Equations()[i], 0), expected[i], 1e-10 * largest) << i;
}

// The loads of one case in which every node is heated from the reference
// temperature by `rise`, and of the prestress `p`.
struct UniformLoads {
  TMatrix thermal, prestressed;
};

UniformLoads FormUniformLoads(OnePlanar& one, double reference, double rise, const double p[3])
{
  one.model.AddLoadCase(0.0, 0.0, 0.0);
  one.model.model.loadCases[0]->referenceTemperature = reference;
  for (size_t n = 0; n < one.points.size(); ++n)
    one.model.SetNodeTemperature(static_cast<int>(n), 0, reference + rise);
  UniformLoads loads{TMatrix(one.model.freeCount, 1), TMatrix(one.model.freeCount, 1)};
  TMatrix forces;
  EXPECT_TRUE(one.Prepare());
  EXPECT_TRUE(one.element->FormTemperatureLoad(loads.thermal, forces, 0));
  EXPECT_TRUE(one.element->FormPrestressLoad(p, loads.prestressed, nullptr, 0));
  return loads;
}

// A uniform temperature change and an equal biaxial prestress load the
// element as the uniform strains they stand for: f = K u of those strains.
TEST_P(PlanarElement, ThermalAndPrestressLoadsAreThoseOfTheirUniformStrains)
{
  material.expansion = 1e-5;
  OnePlanar one(Case(), Analysis(), material);
  const TMatrix k = one.Stiffness();
  Releaser releaser{one.element};
  const double rise = 35.0;
  const double p[3] = {2.0e3, 2.0e3, 0.0};
  const auto [thermal, prestressed] = FormUniformLoads(one, 20.0, rise, p);

  // Free thermal expansion: α ΔT in plane stress, (1 + ν) α ΔT in plane
  // strain, where the restrained thickness adds its Poisson share.
  const double nu = material.poisson;
  const double expansion = material.expansion * rise * (Analysis() == kPlaneStress ? 1.0 : 1.0 + nu);
  // The strain whose stress is -p in both directions.
  const Hooke unit = HookesLaw(Analysis(), material, {1.0, 1.0, 0.0});
  const double pre = -p[0] / unit.sx;
  for (const auto& [label, strain, load] :
       {std::tuple{"thermal", expansion, &thermal}, std::tuple{"prestress", pre, &prestressed}}) {
    SCOPED_TRACE(label);
    ExpectLoadOfUniformStrain(one, k, strain, *load);
  }
}

// A ring of six nodes away from the axis, heated uniformly or prestressed
// equally in r, z and its hoop: the loads are K u of the uniform strain
// that stands for them, α ΔT or −p (1 − 2ν)/E, u = ε (r, z).
TEST(PlanarRing, ThermalAndPrestressLoadsIncludeTheHoop)
{
  Material material;
  material.expansion = 1e-5;
  const PlanarCase ring{"Tri6", kStaticAnalysis, {{1, 0}, {3, -1}, {3, 1}, {2, -0.5}, {3, 0}, {2, 0.5}}, true};
  OnePlanar one(ring, kAxisymmetric, material);
  const TMatrix k = one.Stiffness();
  Releaser releaser{one.element};
  const double rise = 25.0;
  const double p[3] = {3.0e3, 3.0e3, 3.0e3};
  const auto [thermal, prestressed] = FormUniformLoads(one, 10.0, rise, p);
  const double pre = -p[0] * (1.0 - 2.0 * material.poisson) / material.modulus;
  for (const auto& [label, strain, load] :
       {std::tuple{"thermal", material.expansion * rise, &thermal}, std::tuple{"prestress", pre, &prestressed}}) {
    SCOPED_TRACE(label);
    ExpectLoadOfUniformStrain(one, k, strain, *load);
  }
}

// Turned by 30° in its plane, the element's stiffness is the first one
// turned, and its records, in the element's own axes, hold what the first
// element's did for the turned displacements.
TEST_P(PlanarElement, TurnedInItsPlaneRespondsAsTheFirst)
{
  const TMatrix k = OnePlanar(Case(), Analysis(), material).Stiffness();
  OnePlanar one(Case(), Analysis(), material, kThirtyDegrees);
  const TMatrix kt = one.Stiffness();
  const int n = k.Rows();
  TMatrix q(n, n), qk, expected;
  const double c = std::cos(kThirtyDegrees), s = std::sin(kThirtyDegrees);
  for (int b = 0; b < n / 2; ++b) {
    q(2 * b, 2 * b) = q(2 * b + 1, 2 * b + 1) = c;
    q(2 * b, 2 * b + 1) = -s;
    q(2 * b + 1, 2 * b) = s;
  }
  MultiplyMatrices(q, k, qk);
  MultiplyByTransposed(qk, q, expected);
  EXPECT_LE(MaxDifference(kt, expected), 1e-10 * TarqTest::MaxAbs(k));

  Releaser releaser{one.element};
  const Strain strain{1e-4, -3e-5, 5e-5};
  // u'(x') = R u(Rᵀ x').
  one.Impose(one.Values([&](const Point2& x) {
    return Turned(Displacement(strain, Turned(x, -kThirtyDegrees)), kThirtyDegrees);
  }));
  // In global axes the strain tensor is R ε Rᵀ.
  const double ex = c * c * strain.ex + s * s * strain.ey - c * s * strain.g;
  const double ey = s * s * strain.ex + c * c * strain.ey + c * s * strain.g;
  const double g = 2.0 * c * s * (strain.ex - strain.ey) + (c * c - s * s) * strain.g;
  const Strain seen = Case().frameFollowsElement ? strain : Strain{ex, ey, g};
  PlateRecordView strains = one.model.problem.Record(1, 0, 0);
  for (int i = 0; i < strains.Word(kRecordPoints); ++i) {
    EXPECT_NEAR(strains.Value(i, 0), seen.ex, 1e-15) << i;
    EXPECT_NEAR(strains.Value(i, 1), seen.ey, 1e-15) << i;
    EXPECT_NEAR(strains.Value(i, 2), seen.g, 1e-15) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Planar, PlanarElement,
                         testing::Combine(testing::ValuesIn(kElements),
                                          testing::Values(kPlaneStress, kPlaneStrain)),
                         [](const testing::TestParamInfo<Combination>& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) == kPlaneStress ? "PlaneStress" : "PlaneStrain");
                         });

// The constant-strain triangle: K = t A Bᵀ D B with B from the side
// projections b_i = y_j - y_k, c_i = x_k - x_j over 2A.
TEST(PlanarElements, ConstantStrainTriangleInClosedForm)
{
  const Material material;
  const PlanarCase triangle{"Tri3", kStaticAnalysis, {{0.2, 0.1}, {2.3, -0.7}, {1.1, 1.9}}, true};
  const TMatrix k = OnePlanar(triangle, kPlaneStress, material).Stiffness();
  const auto& x = triangle.nodes;
  const double twice = (x[1][0] - x[0][0]) * (x[2][1] - x[0][1]) - (x[2][0] - x[0][0]) * (x[1][1] - x[0][1]);
  TMatrix b(3, 6), d(3, 3), expected;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, m = (i + 2) % 3;
    const double bi = (x[j][1] - x[m][1]) / twice, ci = (x[m][0] - x[j][0]) / twice;
    b(0, 2 * i) = bi;
    b(1, 2 * i + 1) = ci;
    b(2, 2 * i) = ci;
    b(2, 2 * i + 1) = bi;
  }
  const double e = material.modulus / (1.0 - material.poisson * material.poisson);
  d(0, 0) = d(1, 1) = e;
  d(0, 1) = d(1, 0) = e * material.poisson;
  d(2, 2) = e * (1.0 - material.poisson) / 2.0;
  ScaleMatrixInPlace(material.thickness * twice / 2.0, d);
  CongruentTransform(b, d, expected);
  EXPECT_LE(MaxDifference(k, expected), 1e-12 * TarqTest::MaxAbs(expected));
}

TEST(PlanarElements, BindingAndRecordContract)
{
  const Material material;
  OnePlanar one(kElements[0], kPlaneStress, material);
  TFemPlateIntegrator& tri = *one.element;
  EXPECT_FALSE(tri.Release());
  ASSERT_TRUE(one.Prepare());
  EXPECT_FALSE(one.Prepare());
  TMatrix* m = nullptr;
  EXPECT_TRUE(tri.GetMatrix(2, m));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Count(), 0);
  EXPECT_FALSE(tri.GetMatrix(4, m));
  EXPECT_EQ(m, nullptr);
  EXPECT_FALSE(tri.ComputeMatrices(4));
  std::vector<unsigned char> record;
  ASSERT_TRUE(tri.BuildResultRecord(&one.Plate(), 2, 0, record));
  ASSERT_EQ(record.size(), 36u);
  EXPECT_EQ(PlateRecordView(record.data()).Word(kRecordKind), -1);
  ASSERT_TRUE(tri.BuildResultRecord(&one.Plate(), 1, 0, record));
  PlateRecordView strains(record.data());
  EXPECT_EQ(strains.Word(kRecordLength), 36 + 3 * 4 * 8);
  EXPECT_EQ(strains.Word(kRecordNodes), 3);
  EXPECT_EQ(strains.Thickness(0), material.thickness);
  EXPECT_TRUE(tri.Release());

  // A triangle with its nodes on a line has no area to integrate over.
  OnePlanar flat({"Tri3", kStaticAnalysis, {{0, 0}, {1, 1}, {2, 2}}, true}, kPlaneStress, material);
  EXPECT_FALSE(flat.Prepare());
  EXPECT_FALSE(flat.element->IsBound());

  // An unset plane type is not formed by these elements; a ring is.
  OnePlanar unset(kElements[0], -1, material);
  if (unset.element != nullptr) {
    EXPECT_FALSE(unset.Prepare());
    EXPECT_FALSE(unset.element->IsBound());
  }
  OnePlanar ring(kElements[0], kAxisymmetric, material);
  ASSERT_NE(ring.element, nullptr);
  EXPECT_TRUE(ring.Prepare());
  EXPECT_TRUE(ring.element->Release());
}

} // namespace
