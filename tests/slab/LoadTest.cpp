#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SlabBytes.h"
#include "platform/core/Archive.h"
#include "slab/Area.h"
#include "slab/Load.h"

namespace {

struct Force {
  int plate, loadCase;
  double f, xi, eta;
};

// Stands in for the solver model: records every plate force.
struct RecordingTarget : IOrvnPlateLoadTarget {
  int plates = 1000;
  // The plate and the top slab alike: the loads that spread by each.
  double thickness = 0.1;
  std::vector<Force> forces;
  int GetPlateCount() override { return plates; }
  double GetPlateThickness() override { return thickness; }
  double GetTopSlabThickness() override { return thickness; }
  void AddPlateForce(int plate, int loadCase, const double (&v)[12]) override
  {
    for (int i : {0, 1, 2, 6, 7, 8, 9, 10, 11})
      EXPECT_EQ(v[i], 0);
    forces.push_back({plate, loadCase, v[3], v[4], v[5]});
  }
};

void ExpectForces(const std::vector<Force>& got, const std::vector<Force>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].plate, want[i].plate) << i;
    EXPECT_EQ(got[i].loadCase, want[i].loadCase) << i;
    EXPECT_NEAR(got[i].f, want[i].f, 1e-9) << i;
    EXPECT_NEAR(got[i].xi, want[i].xi, 1e-9) << i;
    EXPECT_NEAR(got[i].eta, want[i].eta, 1e-9) << i;
  }
}

// A load placed with its origin at (x, y) and the plate forces it gives.
struct PlacedLoad {
  const char* name;
  double x, y;
  std::vector<Force> want;
};

class ConcentratedLoads : public ::testing::Test {
protected:
  void SetUp() override { TOrvnGrid::SetElementSize(0.25); }
  void TearDown() override { TOrvnGrid::SetElementSize(0.25); }

  template <class Load> void ExpectPlaced(Load& load, const std::vector<PlacedLoad>& cases)
  {
    for (const PlacedLoad& c : cases) {
      SCOPED_TRACE(c.name);
      load.OriginX = c.x;
      load.OriginY = c.y;
      target.forces.clear();
      ASSERT_EQ(load.ApplyToSolver(area, target), 1);
      ExpectForces(target.forces, c.want);
    }
  }

  TOrvnArea area; // 4 x 4 m, 4 x 4 cells: 16 x 16 plates of 0.25 m, row by row
  RecordingTarget target;
};

TEST(LoadFactory, CodesGiveTheirClasses)
{
  EXPECT_EQ(CreateLoadByType(-1)->GetLoadType(), -1);
  EXPECT_EQ(CreateLoadByType(0)->GetLoadType(), 0);
  EXPECT_EQ(CreateLoadByType(1)->GetLoadType(), 1);
  EXPECT_EQ(CreateLoadByType(2), nullptr);
  EXPECT_EQ(CreateLoadByType(-2), nullptr);
  TOrvnLoad base;
  EXPECT_EQ(base.AssignLoadCases(3), 0);
  EXPECT_EQ(base.FirstLoadCase, -1);
  T2DRect r(1, 1, 2, 2);
  base.GetBoundingRect(r);
  EXPECT_EQ(r.GetWidth(), 0);
}

TEST(LoadCases, RackBaysAndWheelGroup)
{
  TOrvnRack rack;
  rack.BayRows = 2;
  rack.BayCols = 3;
  rack.OriginX = 1;
  rack.OriginY = 2;
  rack.LegSpacingX = 1.5;
  rack.LegSpacingY = 0.8;
  EXPECT_EQ(rack.AssignLoadCases(5), 6);
  EXPECT_EQ(rack.FirstLoadCase, 5);
  EXPECT_EQ(rack.EndLoadCase, 11);
  T2DPoint c[4];
  ASSERT_EQ(rack.GetBayOutline(10, c), 1); // bay (1, 2)
  const T2DPoint want[4] = {{4, 2.8}, {5.5, 2.8}, {5.5, 3.6}, {4, 3.6}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(c[i].x, want[i].x) << i;
    EXPECT_DOUBLE_EQ(c[i].y, want[i].y) << i;
  }
  EXPECT_EQ(rack.GetBayOutline(4, c), 0);
  EXPECT_EQ(rack.GetBayOutline(11, c), 0);

  TOrvnConcentrated wheels;
  EXPECT_EQ(wheels.AssignLoadCases(7), 1);
  EXPECT_EQ(wheels.EndLoadCase, 8);
  std::vector<T2DPoint> centres;
  wheels.GetWheelCentres(centres); // a new wheel load: two wheels 1 m apart
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_EQ(centres[1].x, 1);
  EXPECT_EQ(centres[1].y, 0);
}

TEST_F(ConcentratedLoads, BoundingRectAndPlaceInTheSlab)
{
  TOrvnConcentrated wheels;
  wheels.WheelRows = 2;
  wheels.WheelSpacingY = 0.5;
  T2DRect r;
  wheels.GetBoundingRect(r);
  EXPECT_DOUBLE_EQ(r.x1, -0.1);
  EXPECT_DOUBLE_EQ(r.y1, -0.1);
  EXPECT_DOUBLE_EQ(r.x2, 1.1);
  EXPECT_DOUBLE_EQ(r.y2, 0.6);
  struct Case {
    double x;
    int place;
  } cases[] = {{0, 0}, {0.9, 0}, {1, 1}, {-2, 1}, {3.5, 2}, {-3.2, 2}};
  for (const Case& c : cases) {
    wheels.OriginX = c.x;
    EXPECT_EQ(wheels.ClassifyInArea(area.GetRect()), c.place) << c.x;
  }
  // A rack stands on its legs' base plates: 4 x 4 bays of 1 m with their
  // legs on the slab's edges hang half a plate over them; 0.25 m in, the
  // 0.5 m plates just fit.
  TOrvnRack rack;
  rack.BayRows = rack.BayCols = 4;
  rack.LegSide = 0.5;
  const struct {
    double origin, spacing;
    int place;
  } racks[] = {{-2, 1, 1}, {-1.75, 0.875, 0}, {-1.8, 0.875, 1}, {-1.75, 0.9, 1}, {2.5, 1, 2}};
  for (const auto& c : racks) {
    rack.OriginX = rack.OriginY = c.origin;
    rack.LegSpacingX = rack.LegSpacingY = c.spacing;
    EXPECT_EQ(rack.ClassifyInArea(area.GetRect()), c.place) << c.origin << " " << c.spacing;
  }
  rack.OriginX = rack.OriginY = -2;
  rack.LegSpacingX = rack.LegSpacingY = 1;
  rack.GetStandingRect(r);
  EXPECT_DOUBLE_EQ(r.x1, -2.25);
  EXPECT_DOUBLE_EQ(r.y2, 2.25);
  rack.GetBoundingRect(r);
  EXPECT_DOUBLE_EQ(r.x1, -2);
  EXPECT_DOUBLE_EQ(r.y2, 2);
}

// Legs of two bays at plate centres: on a 0.05 m top slab each loads a
// 0.25 m square, the plate under it, at the plate's centre; the second
// bay's legs are the first's a metre on.
TEST_F(ConcentratedLoads, RackLegsLoadTheirPlates)
{
  target.thickness = 0.05;
  TOrvnRack rack;
  rack.OriginX = rack.OriginY = -1.625;
  rack.LegLoad = 1000;
  rack.BayCols = 2;
  rack.AssignLoadCases(3);
  ASSERT_EQ(rack.ApplyToSolver(area, target), 1);
  // Rows of 16 plates: (-1.625, -1.625) on plate 17, (-0.625, -1.625) on 21.
  ExpectForces(target.forces, {{17, 3, -1000, 0, 0},
                               {21, 3, -1000, 0, 0},
                               {81, 3, -1000, 0, 0},
                               {85, 3, -1000, 0, 0},
                               {21, 4, -1000, 0, 0},
                               {25, 4, -1000, 0, 0},
                               {85, 4, -1000, 0, 0},
                               {89, 4, -1000, 0, 0}});
}

// A leg stands on its base plate (0.2 m, widened by the top slab of
// 0.1 m to 0.3 m) as a tyre stands on its print: each plate under it takes
// its share by area at the share's centre, wherever the leg stands. The
// bay's other legs, 5 m on, stand off the slab.
TEST_F(ConcentratedLoads, RackLegsSpreadOverTheirBasePlates)
{
  TOrvnRack rack;
  rack.LegLoad = 1000;
  rack.LegSpacingX = rack.LegSpacingY = 5;
  rack.AssignLoadCases(2);
  // In a plate: 0.025, 0.25 and 0.025 m of the print across three plates.
  const double side = 1000.0 / 12, middle = 10 * side;
  ExpectPlaced(rack, {
                         // 0.15 m of the footprint on each side of the node: a quarter each,
                         // centred 0.075 m from the node, ξ = ±(1 − 2 × 0.075 / 0.25)
                         {"on a node",
                          -1,
                          -1,
                          {{51, 2, -250, 0.4, 0.4},
                           {52, 2, -250, -0.4, 0.4},
                           {67, 2, -250, 0.4, -0.4},
                           {68, 2, -250, -0.4, -0.4}}},
                         // at a plate centre it stays there, over nine plates
                         {"in a plate",
                          -0.875,
                          -0.875,
                          {{51, 2, -side / 12, 0.9, 0.9},
                           {52, 2, -middle / 12, 0, 0.9},
                           {53, 2, -side / 12, -0.9, 0.9},
                           {67, 2, -side * 10 / 12, 0.9, 0},
                           {68, 2, -middle * 10 / 12, 0, 0},
                           {69, 2, -side * 10 / 12, -0.9, 0},
                           {83, 2, -side / 12, 0.9, -0.9},
                           {84, 2, -middle / 12, 0, -0.9},
                           {85, 2, -side / 12, -0.9, -0.9}}},
                         // the slab's edges cut the footprint, never the force: on the
                         // corner the quarter of it on the slab takes the whole leg load
                         {"on the corner", -2, -2, {{0, 2, -1000, -0.4, -0.4}}},
                         // 0.1 m in from both edges: the 0.25 × 0.25 of it on plate 0
                         {"near the corner", -1.9, -1.9, {{0, 2, -1000, 0, 0}}},
                         // the left edge cuts it: 0.25 × 0.1 m² of the 0.075 m² on the slab
                         // below the node line y -1.0, 0.25 × 0.2 m² above
                         {"near an edge",
                          -1.9,
                          -0.95,
                          {{48, 2, -1000 * 0.025 / 0.075, 0, 0.6}, {64, 2, -1000 * 0.05 / 0.075, 0, -0.2}}},
                     });
}

// The mesh the analysis builds is refined under the legs, wherever they
// stand: the plates under each 0.25 m print no wider than half of it, and
// the legs' forces whole on the slab.
TEST_F(ConcentratedLoads, TheMeshIsRefinedUnderEveryLeg)
{
  target.thickness = 0.05;
  TOrvnRack rack;
  rack.OriginX = -1.6, rack.OriginY = 0.37;
  rack.LegSpacingX = 1.27, rack.LegSpacingY = 0.35;
  rack.LegLoad = 1000;
  rack.AssignLoadCases(0);
  std::vector<SOrvnFootprint> footprints;
  rack.GetFootprints(target.thickness, footprints);
  ASSERT_EQ(footprints.size(), 4u);
  area.Grid.SetFootprints(footprints);
  ASSERT_EQ(rack.ApplyToSolver(area, target), 1);
  // Under every leg, plates of half its print or less.
  const SOrvnMesh* mesh = area.Grid.BuildMesh(area.GetRect());
  ASSERT_NE(mesh, nullptr);
  for (const SOrvnFootprint& f : footprints) {
    int plate = -1;
    T2DPoint local;
    ASSERT_EQ(area.Grid.LocatePoint(area.GetRect(), f.Centre, plate, local), 1);
    EXPECT_LE(mesh->PlateRects[size_t(plate)].x2 - mesh->PlateRects[size_t(plate)].x1, f.HalfX + 1e-12)
        << f.Centre.x;
  }
  area.Grid.SetFootprints({});
  double total = 0;
  for (const Force& f : target.forces)
    total += f.f;
  EXPECT_NEAR(total, -4000, 1e-9);
}

TEST_F(ConcentratedLoads, RackLegsOutsideTheSlabOrModelAreDropped)
{
  target.thickness = 0.05;
  TOrvnRack rack;
  rack.OriginX = rack.OriginY = 1.875;
  rack.LegLoad = 500;
  rack.AssignLoadCases(0);
  rack.ApplyToSolver(area, target);
  // (1.875, 1.875) is the centre of the last plate; the other legs, 1 m
  // on, stand off the slab.
  ExpectForces(target.forces, {{255, 0, -500, 0, 0}});
  RecordingTarget small;
  small.plates = 238;
  rack.ApplyToSolver(area, small);
  EXPECT_TRUE(small.forces.empty());
}

TEST_F(ConcentratedLoads, WheelFootprintSpreadsByThePlateThickness)
{
  TOrvnGrid::SetElementSize(0.5); // 8 x 8 plates of 0.5 m
  TOrvnConcentrated wheels;
  wheels.WheelLoad = 20000;
  wheels.AssignLoadCases(9);
  // 0.2 + 0.1 = 0.3 m squares, a quarter on each of four plates
  const std::vector<Force> onNodes = {{0, 9, -5000, 0.7, 0.7},   {1, 9, -5000, -0.7, 0.7},
                                      {8, 9, -5000, 0.7, -0.7},  {9, 9, -5000, -0.7, -0.7},
                                      {2, 9, -5000, 0.7, 0.7},   {3, 9, -5000, -0.7, 0.7},
                                      {10, 9, -5000, 0.7, -0.7}, {11, 9, -5000, -0.7, -0.7}};
  ExpectPlaced(wheels, {
                           {"on a node", -1.5, -1.5, onNodes},
                           // inside one plate each, at its centre
                           {"inside", -1.75, -1.75, {{0, 9, -20000, 0, 0}, {2, 9, -20000, 0, 0}}},
                           // half of the first wheel's footprint outside the slab: its inside
                           // half takes the whole wheel; the second straddles a mesh line
                           {"over the edge",
                            -2,
                            -1.75,
                            {{0, 9, -20000, -0.7, 0}, {1, 9, -10000, 0.7, 0}, {2, 9, -10000, -0.7, 0}}},
                           // far beyond the slab, where plate indexes no longer fit an int
                           {"far away", 1e300, -1e300, {}},
                       });
}

// A footprint edge a hair's breadth from a mesh line, within the lines'
// tolerance: the plates still take the whole wheel (a sliver past the line
// was left out, one short of it added).
TEST_F(ConcentratedLoads, FootprintEdgesByAMeshLineKeepTheWholeLoad)
{
  TOrvnConcentrated wheels;
  wheels.WheelRows = wheels.WheelCols = 1;
  wheels.WheelLoad = 20000;
  wheels.AssignLoadCases(0);
  for (const double offset : {-2e-10, 2e-10}) {
    SCOPED_TRACE(offset);
    // 0.2 + 0.1 = 0.3 m, its left edge by the line x = -0.25
    wheels.OriginX = -0.25 + 0.15 + offset;
    wheels.OriginY = 0.1;
    target.forces.clear();
    ASSERT_EQ(wheels.ApplyToSolver(area, target), 1);
    double total = 0;
    for (const Force& f : target.forces)
      total += f.f;
    EXPECT_NEAR(total, -20000, 20000 * 1e-12);
  }
}

TEST(LoadRecords, RackAndWheelBytes)
{
  TOrvnRack rack;
  rack.ListIndex = 1;
  rack.OriginX = -1.5;
  rack.OriginY = 0.25;
  rack.LegSpacingX = 2.7;
  rack.LegSpacingY = 1.1;
  rack.LegLoad = 35000;
  rack.LegSide = 0.15;
  rack.BayRows = 2;
  rack.BayCols = 3;
  rack.AssignLoadCases(2);
  const auto rackBytes = SlabBytes()
                             .Int(2)
                             .Int(8)
                             .Int(1)
                             .Double(-1.5)
                             .Double(0.25)
                             .Double(2.7)
                             .Double(1.1)
                             .Double(35000)
                             .Double(0.15)
                             .Int(2)
                             .Int(3)
                             .bytes;
  CArchive out;
  rack.Serialize(out);
  EXPECT_EQ(out.Bytes(), rackBytes);
  TOrvnRack readRack;
  CArchive in(rackBytes);
  readRack.Serialize(in);
  EXPECT_EQ(readRack.EndLoadCase, 8);
  EXPECT_EQ(readRack.LegSide, 0.15);
  EXPECT_EQ(readRack.BayCols, 3);

  TOrvnConcentrated wheels;
  wheels.WheelLoad = 45000;
  wheels.WheelSpacingY = 1.6;
  const auto wheelBytes = SlabBytes()
                              .Int(-1)
                              .Int(-1)
                              .Int(-1)
                              .Double(0)
                              .Double(0)
                              .Double(0.2)
                              .Double(0.2)
                              .Double(45000)
                              .Double(1)
                              .Double(1.6)
                              .Int(1)
                              .Int(2)
                              .bytes;
  CArchive out2;
  wheels.Serialize(out2);
  EXPECT_EQ(out2.Bytes(), wheelBytes);
  TOrvnConcentrated readWheels;
  readWheels.WheelLoad = 1;
  CArchive in2(wheelBytes);
  readWheels.Serialize(in2);
  EXPECT_EQ(readWheels.WheelLoad, 45000);
  EXPECT_EQ(readWheels.WheelSpacingY, 1.6);
}

TEST(LoadRecords, BadOrShortRecordsChangeNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto rackRecord = [](double spacing, double side, double load, int rows, int cols) {
    return SlabBytes()
        .Int(0)
        .Int(1)
        .Int(0)
        .Double(0)
        .Double(0)
        .Double(spacing)
        .Double(1)
        .Double(load)
        .Double(side)
        .Int(rows)
        .Int(cols)
        .bytes;
  };
  const std::vector<std::vector<std::uint8_t>> bad = {
      rackRecord(0, 0.2, 1, 1, 1),       rackRecord(-1, 0.2, 1, 1, 1),   rackRecord(1, 0, 1, 1, 1),
      rackRecord(1, 0.2, nan, 1, 1),     rackRecord(1, 0.2, 1, 0, 1),    rackRecord(1, 0.2, 1, 1, -3),
      rackRecord(1, 0.2, 1, 1, 1000000), rackRecord(1, 0.2, 1, 1000, 11)};
  for (size_t i = 0; i < bad.size(); ++i) {
    TOrvnRack rack;
    CArchive in(bad[i]);
    EXPECT_THROW(rack.Serialize(in), CArchiveException) << i;
    EXPECT_EQ(rack.FirstLoadCase, -1) << i;
    EXPECT_EQ(rack.LegSpacingX, 1) << i;
    EXPECT_EQ(rack.BayRows, 1) << i;
  }
  const auto good = rackRecord(2, 0.2, 7, 2, 2);
  for (size_t n = 0; n < good.size(); ++n) {
    TOrvnRack rack;
    CArchive in(std::vector<std::uint8_t>(good.begin(), good.begin() + n));
    EXPECT_THROW(rack.Serialize(in), CArchiveException) << n;
    EXPECT_EQ(rack.LegLoad, 0) << n;
    EXPECT_EQ(rack.FirstLoadCase, -1) << n;
  }
  const auto wheel = SlabBytes()
                         .Int(0)
                         .Int(1)
                         .Int(0)
                         .Double(0)
                         .Double(0)
                         .Double(0.2)
                         .Double(0)
                         .Double(1)
                         .Double(1)
                         .Double(1)
                         .Int(1)
                         .Int(2)
                         .bytes;
  TOrvnConcentrated wheels;
  CArchive in(wheel);
  EXPECT_THROW(wheels.Serialize(in), CArchiveException);
  EXPECT_EQ(wheels.TyreY, 0.2);
  EXPECT_EQ(wheels.FirstLoadCase, -1);
}

} // namespace
