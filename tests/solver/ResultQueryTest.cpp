// Plate and brick result queries: stored values and faces, global axes of
// turned and tilted plates, principal values and strength invariants in
// closed form, element means and node values, nodal smoothing, valid ids,
// labels and record views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "ResultTestSupport.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/IntegrPoint.h"
#include "solver/elements/Property.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultLabels.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

constexpr double kTolerance = 1e-12;

struct Answer {
  int points = 0;
  int values = 0;
  int codes[512];
  double v[512];

  double At(int i, int k) const { return v[i * values + k]; }
};

using RecordFill = std::function<void(int plate, int family, ElementResultView& view)>;

// A model of plates whose records are filled by a function, written and
// opened again for reading.
class PlateQueryTest : public testing::Test {
protected:
  void SquarePlate(double ox = 0.0)
  {
    const int n0 = m.AddNode(ox, 0, 0), n1 = m.AddNode(ox + 1, 0, 0), n2 = m.AddNode(ox + 1, 1, 0),
              n3 = m.AddNode(ox, 1, 0);
    m.AddPlate(n0, n1, n2, n3);
  }

  void Open(const RecordFill& fill)
  {
    if (m.model.loadCases.empty())
      m.AddLoadCases(1);
    m.Solve();
    const std::string path = folder.File("query.lsr");
    ASSERT_TRUE(m.Write(path, [&](TFemResultsManager& manager) {
      for (int p = 0; p < static_cast<int>(m.model.plates.size()); ++p)
        for (int family = 0; family < 2; ++family) {
          ElementResultView view(manager.GetElementRecord(kPlateEntities, family, p, 0));
          ASSERT_FALSE(view.IsNull());
          fill(p, family, view);
        }
    }));
    reader = std::make_unique<TFemResultsManager>(0, &m.problem);
    int cases = 0;
    ASSERT_TRUE(reader->Open(path, true, cases));
  }

  Answer Plate(int plate, int type, int subType, int kind, int surface = 0, int component = -1)
  {
    Answer a;
    a.points = a.values = -1;
    reader->GetPlateBlock(type)->GetResult(plate, 0, type, component, subType, kind, surface, a.points,
                                           a.values, a.codes, a.v);
    return a;
  }

  ScratchFolder folder;
  ResultModel m;
  std::unique_ptr<TFemResultsManager> reader;
};

// Raw values of point i of the stress (family 0) and strain records.
double Raw(int family, int i, int k)
{
  return (family == 0 ? 1.0 : 0.001) * (10.0 * (i + 1) + k + 1);
}

void FillRaw(int, int family, ElementResultView& view)
{
  for (int i = 0; i < view.GetPointCount(); ++i)
    for (int k = 0; k < view.GetValuesPerPoint(); ++k)
      view.SetPlatePointValue(i, k, Raw(family, i, k));
}

TEST_F(PlateQueryTest, StoredValuesFacesAndNodeValues)
{
  SquarePlate();
  Open(FillRaw);
  const double h = 0.25, s = 0.2;
  struct Case {
    int type, surface;
    std::vector<int> raw; // raw values of a point, in order
    double scale;         // times the raw values (negative on face 1)
    std::vector<int> codes;
  };
  const Case cases[] = {
      {0, 0, {0, 1, 2, 6, 7}, 1.0, {0, 1, 3, 4, 5}},
      {0, 2, {3, 4, 5}, 6.0 / (h * h), {0, 1, 3}},
      {0, 1, {3, 4, 5}, -6.0 / (h * h), {0, 1, 3}},
      {2, 0, {0, 1, 2, 6, 7}, s, {0, 1, 3, 4, 5}},
      {3, 0, {3, 4, 5}, 1.0, {0, 1, 3}},
      {3, 2, {3, 4, 5}, 1.0, {0, 1, 3}},
      {1, 0, {0, 1, 2}, 1.0, {0, 1, 3}},
      {1, 1, {3, 4, 5}, -h / 2.0, {0, 1, 3}},
      {4, 2, {3, 4, 5}, 1.0, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " surface " << c.surface);
    const int family = c.type == 1 || c.type == 4 ? 1 : 0;
    const Answer a = Plate(0, c.type, 0, 0, c.surface);
    ASSERT_EQ(a.points, 4);
    ASSERT_EQ(a.values, static_cast<int>(c.raw.size()));
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < a.values; ++k) {
        EXPECT_NEAR(a.At(i, k), c.scale * Raw(family, i, c.raw[static_cast<size_t>(k)]), kTolerance);
        EXPECT_EQ(a.codes[i * a.values + k], c.codes[static_cast<size_t>(k)]);
      }
  }

  // Type 5: the mean of the node values, then each node's.
  const Answer nodes = Plate(0, 5, 0, 0);
  ASSERT_EQ(nodes.points, 5);
  ASSERT_EQ(nodes.values, 6);
  for (int f = 0; f < 6; ++f) {
    double mean = 0.0;
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(nodes.At(n + 1, f), ResultModel::Value(n, f, 0));
      mean += ResultModel::Value(n, f, 0) / 4.0;
    }
    EXPECT_NEAR(nodes.At(0, f), mean, 1e-9);
  }

  // Unknown sub-types and kinds write nothing.
  EXPECT_EQ(Plate(0, 0, 4, 0).points, 0);
  EXPECT_EQ(Plate(0, 0, 0, 4).points, 0);
  EXPECT_EQ(Plate(0, 0, 0, 0).points, 4);
}

// Textbook transformation of plane stress, moments, shears and strains to
// axes turned by an angle.
struct PlaneState {
  double sx, sy, txy, mx, my, mxy, qx, qy;
};

PlaneState Turn(const PlaneState& g, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  auto normalX = [&](double x, double y, double t) { return x * c * c + y * s * s + 2 * t * s * c; };
  auto normalY = [&](double x, double y, double t) { return x * s * s + y * c * c - 2 * t * s * c; };
  auto shear = [&](double x, double y, double t) { return (y - x) * s * c + t * (c * c - s * s); };
  return {normalX(g.sx, g.sy, g.txy), normalY(g.sx, g.sy, g.txy), shear(g.sx, g.sy, g.txy),
          normalX(g.mx, g.my, g.mxy), normalY(g.mx, g.my, g.mxy), shear(g.mx, g.my, g.mxy),
          g.qx * c + g.qy * s,        -g.qx * s + g.qy * c};
}

TEST_F(PlateQueryTest, GlobalAxesUndoTheLocalAxesOfTurnedPlates)
{
  const double turn = std::numbers::pi / 6.0;
  const PlaneState global = {10.0, -4.0, 3.0, 2.5, -1.5, 0.75, 2.0, -1.0};
  // Engineering strains: (ex, ey, gxy) turn with half the shear.
  const double ex = 1e-3, ey = -4e-4, gxy = 6e-4;
  // Plate 0 in the global axes; plate 1 its nodes turned by 30 degrees;
  // plate 2 turned by its plate angle; plate 3 standing in the XZ plane
  // (local x = X, local y = Z, local z = -Y).
  SquarePlate();
  const double c = std::cos(turn), s = std::sin(turn);
  const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int turned[4];
  for (int k = 0; k < 4; ++k)
    turned[k] =
        m.AddNode(5 + c * corners[k][0] - s * corners[k][1], s * corners[k][0] + c * corners[k][1], 0);
  m.AddPlate(turned[0], turned[1], turned[2], turned[3]);
  SquarePlate(10.0);
  m.model.plates[2]->angle = turn;
  const int v0 = m.AddNode(20, 0, 0), v1 = m.AddNode(21, 0, 0), v2 = m.AddNode(21, 0, 1),
            v3 = m.AddNode(20, 0, 1);
  m.AddPlate(v0, v1, v2, v3);

  Open([&](int plate, int family, ElementResultView& view) {
    const PlaneState local = plate == 1 || plate == 2 ? Turn(global, turn) : global;
    const PlaneState strain = plate == 1 || plate == 2 ? Turn({ex, ey, gxy / 2, 0, 0, 0, 0, 0}, turn)
                                                       : PlaneState{ex, ey, gxy / 2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const double stress[8] = {local.sx, local.sy,  local.txy, local.mx,
                                local.my, local.mxy, local.qx,  local.qy};
      const double strains[6] = {strain.sx, strain.sy, 2 * strain.txy, 0, 0, 0};
      for (int k = 0; k < view.GetValuesPerPoint(); ++k)
        view.SetPlatePointValue(i, k, family == 0 ? stress[k] : strains[k]);
    }
  });

  for (int plate = 0; plate < 3; ++plate) {
    SCOPED_TRACE(plate);
    for (int subType : {1, 2}) {
      const Answer membrane = Plate(plate, 0, subType, 0);
      ASSERT_EQ(membrane.points, 4);
      ASSERT_EQ(membrane.values, 6);
      const double expected[6] = {global.sx, global.sy, 0.0, global.txy, global.qx, global.qy};
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 6; ++k) {
          EXPECT_NEAR(membrane.At(i, k), expected[k], 1e-12);
          EXPECT_EQ(membrane.codes[i * 6 + k], k);
        }
    }
    const Answer moments = Plate(plate, 3, 1, 0);
    EXPECT_NEAR(moments.At(2, 0), global.mx, 1e-12);
    EXPECT_NEAR(moments.At(2, 1), global.my, 1e-12);
    EXPECT_NEAR(moments.At(2, 3), global.mxy, 1e-12);
    EXPECT_NEAR(moments.At(2, 4), 0.0, 1e-12);
    // Strains come back with the engineering shear.
    const Answer strains = Plate(plate, 1, 1, 0);
    EXPECT_NEAR(strains.At(1, 0), ex, 1e-15);
    EXPECT_NEAR(strains.At(1, 1), ey, 1e-15);
    EXPECT_NEAR(strains.At(1, 3), gxy, 1e-15);
  }
  // The standing plate: its in-plane tensor lies in XZ, its transverse
  // shears on the faces normal to -Y.
  const Answer standing = Plate(3, 0, 1, 0);
  const double expected[6] = {global.sx, 0.0, global.sy, -global.qx, global.txy, -global.qy};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(standing.At(0, k), expected[k], 1e-12) << k;
}

struct PrincipalCase {
  const char* what;
  double tensor[6];
  double friction, cohesion;
  double expected[7];
  // At a Lode angle of ±30 degrees the arcsine turns a rounding of the
  // sine into about 1e-8 of the angle.
  double tolerance = 1e-12;
};

TEST(PrincipalQuantities, ClosedFormsOfPlaneStates)
{
  const double r3 = std::sqrt(3.0);
  const double cos30 = r3 / 2.0;
  // Uniaxial 8 with friction 30 degrees: Mohr-Coulomb (s1 - s3) / 2 +
  // (s1 + s3) / 2 sin(phi) - c cos(phi); Drucker-Prager sqrt(J2) +
  // alpha I1 - k with alpha = 2 sin(phi) / (sqrt3 (3 - sin(phi))).
  const double alpha = 1.0 / (r3 * 2.5);
  const PrincipalCase cases[] = {
      {"pure shear", {0, 0, 0, 5, 0, 0}, 0, 0, {5, -5, 45, 5 * r3, 10, 5, 5}},
      {"uniaxial x", {8, 0, 0, 0, 0, 0}, 30, 0, {8, 0, 0, 8, 8, 6, 8 / r3 + alpha * 8}, 1e-7},
      {"uniaxial y", {0, 8, 0, 0, 0, 0}, 30, 0, {8, 0, 90, 8, 8, 6, 8 / r3 + alpha * 8}, 1e-7},
      {"cohesion",
       {8, 0, 0, 0, 0, 0},
       30,
       2,
       {8, 0, 0, 8, 8, 6 - 2 * cos30, 8 / r3 + alpha * 8 - 6 * 2 * cos30 / (r3 * 2.5)},
       1e-7},
      // The Lode sine of these states computes to 1 + 2e-16.
      {"equibiaxial",
       {0.1, 0.1, 0, 0, 0, 0},
       0,
       0,
       {0.1, 0.1, 90, 0.1, 0.1, 0.1 / r3 * cos30 * 2 * 0.5, 0.1 / r3}},
      {"zero", {0, 0, 0, 0, 0, 0}, 30, 0, {0, 0, 90, 0, 0, 0, 0}},
  };
  for (const PrincipalCase& c : cases) {
    double out[7];
    PlatePrincipalQuantities(c.tensor, c.friction, c.cohesion, out);
    for (int k = 0; k < 7; ++k) {
      EXPECT_FALSE(std::isnan(out[k])) << c.what << " " << k;
      EXPECT_NEAR(out[k], c.expected[k], c.tolerance) << c.what << " " << k;
    }
  }
  // Equibiaxial without clamping would be NaN in Tresca and Mohr-Coulomb:
  // Tresca of two equal stresses and a free face is the stress itself.
  double out[7];
  const double biaxial[6] = {0.2, 0.2, 0, 0, 0, 0};
  PlatePrincipalQuantities(biaxial, 0, 0, out);
  EXPECT_NEAR(out[4], 0.2, 1e-9);
}

TEST(PrincipalQuantities, ClosedFormsOfSolidStates)
{
  double out[7];
  const double hydrostatic[6] = {3, 3, 3, 0, 0, 0};
  BrickPrincipalQuantities(hydrostatic, 30, 0, out);
  const double expected[7] = {3, 3, 3, 0, 0, 1.5, 3 * 3.0 / (std::sqrt(3.0) * 2.5)};
  for (int k = 0; k < 7; ++k)
    EXPECT_NEAR(out[k], expected[k], 1e-12) << k;
  // xx = 2 with a yz shear of 1: principal values 2, 1, -1.
  const double sheared[6] = {2, 0, 0, 0, 0, 1};
  BrickPrincipalQuantities(sheared, 0, 0, out);
  EXPECT_NEAR(out[0], 2, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  EXPECT_NEAR(out[2], -1, 1e-12);
  EXPECT_NEAR(out[4], 3, 1e-12);
  EXPECT_NEAR(out[3], std::sqrt((1 + 4 + 9) / 2.0), 1e-12);
}

// sigma_x = 1 + 2x + 3y at the Gauss points of the unit square.
double LinearField(double x, double y)
{
  return 1 + 2 * x + 3 * y;
}

TEST_F(PlateQueryTest, MeansAndNodeValuesOfALinearField)
{
  SquarePlate();
  const TFemGaussPoint rule(2, 2, 0);
  Open([&](int, int family, ElementResultView& view) {
    for (int i = 0; i < view.GetPointCount(); ++i) {
      const double x = (1 + rule.GetPoint(i)[0]) / 2, y = (1 + rule.GetPoint(i)[1]) / 2;
      for (int k = 0; k < view.GetValuesPerPoint(); ++k)
        view.SetPlatePointValue(i, k, k == 0 ? LinearField(x, y) : family == 0 && k == 2 ? 2.0 : 0.0);
    }
  });
  const Answer mean = Plate(0, 0, 0, 1);
  ASSERT_EQ(mean.points, 1);
  ASSERT_EQ(mean.values, 5);
  EXPECT_NEAR(mean.At(0, 0), LinearField(0.5, 0.5), kTolerance);
  const Answer nodes = Plate(0, 0, 1, 2);
  ASSERT_EQ(nodes.points, 4);
  ASSERT_EQ(nodes.values, 6);
  const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(nodes.At(n, 0), LinearField(corners[n][0], corners[n][1]), 1e-12) << n;
    EXPECT_NEAR(nodes.At(n, 3), 2.0, 1e-12);
  }
  // Principal values of the mean and at the nodes, from the global axes.
  const Answer principalMean = Plate(0, 0, 3, 1);
  ASSERT_EQ(principalMean.values, 7);
  double expected[7];
  const double meanTensor[6] = {LinearField(0.5, 0.5), 0, 0, 2.0, 0, 0};
  PlatePrincipalQuantities(meanTensor, 0, 0, expected);
  for (int k = 0; k < 7; ++k)
    EXPECT_NEAR(principalMean.At(0, k), expected[k], 1e-12);
  const Answer principalNodes = Plate(0, 0, 3, 2);
  ASSERT_EQ(principalNodes.points, 4);
  const double cornerTensor[6] = {LinearField(1, 1), 0, 0, 2.0, 0, 0};
  PlatePrincipalQuantities(cornerTensor, 0, 0, expected);
  for (int k = 0; k < 7; ++k)
    EXPECT_NEAR(principalNodes.At(2, k), expected[k], 1e-11);
  // Principal values of the moments at the points are those of the moments.
  EXPECT_EQ(Plate(0, 3, 3, 0).values, 7);
  EXPECT_NEAR(Plate(0, 3, 3, 0).At(0, 0), 0.0, kTolerance);
  EXPECT_EQ(Plate(0, 1, 3, 0).values, 7);
}

TEST_F(PlateQueryTest, InPlaneStrainRecordsGiveFivePrincipalValues)
{
  SquarePlate();
  Open([](int, int family, ElementResultView& view) {
    // Turned into an in-plane strain record of 6 values: (ex, ey, gxy, ...).
    if (family == 1)
      view.SetWord(kRecordKindWord, kPlaneStrainRecord);
    for (int i = 0; i < view.GetPointCount(); ++i)
      for (int k = 0; k < view.GetValuesPerPoint(); ++k)
        view.SetPlatePointValue(i, k, k == 2 ? 2e-3 : 0.0);
  });
  for (int kind : {0, 1, 2}) {
    const Answer a = Plate(0, 1, 3, kind);
    ASSERT_EQ(a.values, 5) << kind;
    // A pure engineering shear of 2e-3: principal strains of 1e-3.
    EXPECT_NEAR(a.At(0, 0), 1e-3, 1e-15);
    EXPECT_NEAR(a.At(0, 1), -1e-3, 1e-15);
  }
  EXPECT_EQ(Plate(0, 0, 3, 0).values, 7);
}

TEST_F(PlateQueryTest, SmoothingAveragesSharedNodes)
{
  // Two plates on a 2 x 1 strip sharing the edge of nodes 1 and 4.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      m.AddNode(x, y, 0);
  m.AddPlate(0, 1, 4, 3);
  m.AddPlate(1, 2, 5, 4);
  Open([](int plate, int, ElementResultView& view) {
    for (int i = 0; i < view.GetPointCount(); ++i)
      for (int k = 0; k < view.GetValuesPerPoint(); ++k)
        view.SetPlatePointValue(i, k, (plate + 1) * 10.0 + k);
  });
  const double nodeValue[6] = {10, 15, 20, 10, 15, 20};
  auto check = [&](int component) {
    for (int plate = 0; plate < 2; ++plate) {
      const Answer a = Plate(plate, 0, 0, 3, 0, component);
      ASSERT_EQ(a.points, 4);
      ASSERT_EQ(a.values, component == -1 ? 5 : 1);
      for (int n = 0; n < 4; ++n) {
        const int node = m.model.plates[static_cast<size_t>(plate)]->nodes[static_cast<size_t>(n)];
        // Value 3 of a row is the stored value 6.
        const double add = component == 0 ? 0.0 : 6.0;
        EXPECT_NEAR(a.At(n, component == -1 ? 3 : 0), nodeValue[node] + add, 1e-12)
            << "component " << component << " node " << node;
      }
    }
  };
  // Each order: a component may come from the rows another one smoothed.
  for (int component : {-1, 0, 3, 0, -1})
    check(component);
  // Point values computed elsewhere, one matrix per plate.
  std::vector<TMatrix> matrices(2, TMatrix(4, 1));
  for (int i = 0; i < 4; ++i) {
    matrices[0](i, 0) = 1.0;
    matrices[1](i, 0) = 3.0;
  }
  TSmoothResult* smoother = reader->GetSmoother();
  EXPECT_FALSE(smoother->SmoothMatrices({}, 0, 0, -1, 0, 0));
  ASSERT_TRUE(smoother->SmoothMatrices(matrices, 0, 0, -1, 0, 0));
  int nodes = 0, values = 0;
  double out[8];
  smoother->GetPlateValues(1, 0, 0, -1, 0, 0, nodes, values, out);
  ASSERT_EQ(nodes, 4);
  ASSERT_EQ(values, 1);
  EXPECT_NEAR(out[0], 2.0, 1e-12);
  EXPECT_NEAR(out[1], 3.0, 1e-12);
  // The records again, not the matrices' values, for any component.
  for (int component : {3, -1, 0})
    check(component);
}

TEST_F(PlateQueryTest, ValidIdsOfShellAndCompoundRecords)
{
  SquarePlate();
  SquarePlate(2.0);
  Open([](int plate, int family, ElementResultView& view) {
    if (plate != 1 || family != 1)
      return;
    // 228 bytes: a compound of a strain record (1 point) and a pressure
    // record (7 points of 2 values).
    unsigned char* r = view.Record();
    const int32_t head[3] = {kCompoundRecordFlag | 2, 228, 2};
    const int32_t strain[5] = {5, 84, 1, 6, 4};
    const int32_t pressure[5] = {12, 132, 7, 2, 4};
    std::memcpy(r, head, sizeof head);
    std::memcpy(r + 12, strain, sizeof strain);
    std::memcpy(r + 96, pressure, sizeof pressure);
  });
  int ids[8], count = -1;
  reader->GetPlateBlock(0)->GetValidIds(0, ids, count);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{0, 2, 3}));
  reader->GetPlateBlock(1)->GetValidIds(0, ids, count);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{1, 4}));
  reader->GetPlateBlock(1)->GetValidIds(1, ids, count);
  EXPECT_EQ(count, 0);

  ElementResultView compound(reader->GetPlateBlock(1)->GetRecord(1, 0));
  ASSERT_FALSE(compound.IsNull());
  ElementResultView pressure = compound.FindSubRecord(12);
  ASSERT_FALSE(pressure.IsNull());
  EXPECT_EQ(pressure.Record(), compound.Record() + 96);
  EXPECT_EQ(pressure.GetPointCount(), 7);
  EXPECT_EQ(compound.FindSubRecord(5).Record(), compound.Record() + 12);
  EXPECT_TRUE(compound.FindSubRecord(11).IsNull());
  // Nothing is evaluated from a compound record.
  EXPECT_EQ(Plate(1, 1, 0, 0).points, 0);
}

TEST_F(PlateQueryTest, RecordsAQueryCannotHoldGiveNothing)
{
  SquarePlate();
  SquarePlate(2.0);
  // Plate 0: 30 points, more than any element has; plate 1: a record that
  // names another node count.
  m.plateIntegrator.points = [](int plate) { return plate == 0 ? 30 : 4; };
  Open([](int plate, int, ElementResultView& view) {
    if (plate == 1)
      view.SetWord(kRecordNodesWord, 8);
  });
  for (int plate : {0, 1})
    for (int kind : {0, 1, 2}) {
      const Answer a = Plate(plate, 0, 0, kind);
      EXPECT_EQ(a.points, 0);
      EXPECT_EQ(a.values, 0);
    }
}

TEST_F(PlateQueryTest, PlatesWithoutAnExtrapolationHaveNoNodeValues)
{
  SquarePlate();
  m.plateIntegrator.points = [](int) { return 3; };
  Open(FillRaw);
  EXPECT_EQ(Plate(0, 0, 0, 0).points, 3);
  EXPECT_EQ(Plate(0, 0, 0, 1).points, 1);
  EXPECT_EQ(Plate(0, 0, 0, 2).points, 0);
}

TEST(ResultLabels, ListsAndLookups)
{
  const ResultLabelList list("xx,yy,xy");
  char label[8];
  EXPECT_EQ(list.Count(), 3);
  ASSERT_TRUE(list.GetLabel(2, label));
  EXPECT_STREQ(label, "xy");
  EXPECT_FALSE(list.GetLabel(3, label));
  EXPECT_FALSE(list.GetLabel(-1, label));
  EXPECT_EQ(ResultLabelList("").Count(), 0);
  EXPECT_FALSE(ResultLabelList("abcdefgh,x").GetLabel(0, label));
  EXPECT_TRUE(ResultLabelList("abcdefgh,x").GetLabel(1, label));

  TPlateResult plates;
  struct Lookup {
    int type, column, n, result;
    const char* label; // null: nothing copied
  };
  const Lookup lookups[] = {{3, 0, 2, 0, "xy"},     {0, 3, 6, 0, "DP"},    {3, 3, 0, 18, nullptr},
                            {1, 3, 5, 18, nullptr}, {9, 1, 2, 0, "TauXZ"}, {9, 3, 0, 0, nullptr},
                            {6, 0, 0, 0, "T"},      {12, 0, 0, 0, nullptr}};
  for (const Lookup& l : lookups) {
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(plates.GetVIDLabel(l.type, l.column, l.n, out), l.result) << l.type << " " << l.column;
    if (l.label != nullptr)
      EXPECT_STREQ(out, l.label);
    else
      EXPECT_EQ(out[0], '#');
  }
}

// Bricks: records of six values at eight points, shears xy, yz, xz.
class BrickQueryTest : public testing::Test {
protected:
  void SetUp() override
  {
    std::vector<int> nodes;
    for (int k = 0; k < 8; ++k)
      nodes.push_back(m.AddNode(k & 1, (k >> 1) & 1, k >> 2));
    m.AddBrick(nodes);
    m.AddLoadCases(1);
    m.Solve();
    const std::string path = folder.File("bricks.lsr");
    ASSERT_TRUE(m.Write(path, [](TFemResultsManager& manager) {
      for (int family = 0; family < 2; ++family) {
        ElementResultView view(manager.GetElementRecord(kBrickEntities, family, 0, 0));
        for (int i = 0; i < 8; ++i) {
          // xx = 2 and a yz shear of 1 (engineering 2 in the strains).
          const double values[6] = {2, 0, 0, 0, family == 0 ? 1.0 : 2.0, 0};
          for (int k = 0; k < 6; ++k)
            view.SetPointValue(i, k, values[k]);
        }
      }
    }));
    int cases = 0;
    ASSERT_TRUE(reader.Open(path, true, cases));
  }

  Answer Brick(int family, int subType, int kind)
  {
    Answer a;
    reader.GetBrickBlock(family)->GetResult(0, 0, family, subType, kind, a.points, a.values, a.v);
    return a;
  }

  ScratchFolder folder;
  ResultModel m;
  TFemResultsManager reader{0, &m.problem};
};

TEST_F(BrickQueryTest, StoredTensorAndPrincipalValues)
{
  const Answer stored = Brick(1, 1, 0);
  ASSERT_EQ(stored.points, 8);
  EXPECT_EQ(stored.At(7, 4), 2.0);
  // Tensor strains: the engineering shear halved, in the stored order.
  const Answer tensor = Brick(1, 2, 0);
  EXPECT_EQ(tensor.At(0, 4), 1.0);
  EXPECT_EQ(tensor.At(0, 5), 0.0);
  for (int family : {0, 1})
    for (int kind : {0, 1, 2}) {
      const Answer principal = Brick(family, 3, kind);
      ASSERT_EQ(principal.values, family == 0 ? 7 : 5) << family << kind;
      ASSERT_EQ(principal.points, kind == 0 ? 8 : kind == 1 ? 1 : 8);
      EXPECT_NEAR(principal.At(0, 0), 2.0, 1e-12);
      EXPECT_NEAR(principal.At(0, 1), 1.0, 1e-12);
      EXPECT_NEAR(principal.At(0, 2), -1.0, 1e-12);
      EXPECT_NEAR(principal.At(0, 4), 3.0, 1e-12);
    }
  EXPECT_EQ(Brick(0, 0, 0).points, 0);

  int ids[2], count = 0;
  reader.GetBrickBlock(1)->GetValidIds(0, ids, count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], 1);
  char text[32];
  EXPECT_EQ(reader.GetBrickBlock(0)->GetLabel(0, 0, 3, count, text), 0);
  EXPECT_EQ(count, 7);
  EXPECT_STREQ(text, "11,22,33,VM,TR,MC,DP");
  EXPECT_EQ(reader.GetBrickBlock(0)->GetLabel(0, 1, 1, count, text), 0);
  EXPECT_STREQ(text, "XX,YY,ZZ,XY,YZ,XZ");
  EXPECT_EQ(reader.GetBrickBlock(0)->GetLabel(0, 0, 4, count, text), 1);
  EXPECT_EQ(count, 0);
}

} // namespace
