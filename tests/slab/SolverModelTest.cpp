// The slab's solver model read back through the library's exports, its
// solution against closed forms, and the analysis state around it.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <regex>
#include <set>
#include <thread>
#include <utility>

#include <unistd.h>

#include "MachineSkips.h"
#include "SlabAnalysisFixture.h"
#include "platform/core/Files.h"
#include "reports/RichEditReportCtrl.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/InputLimits.h"
#include "slab/OrvnSlabReportResults.h"
#include "slab/PierVerification.h"
#include "slab/Results.h"
#include "slab/ProjectFile.h"
#include "slab/TempFolder.h"
#include "slab/ViewSetting.h"
#include "support/Affinity.h"
#include "support/ScratchFolder.h"
#include "support/SmallDisk.h"
#include "support/ThisTestInAChild.h"

namespace {

using namespace SlabTest;

// Default EC2 project: 5 × 5 m, 4 × 4 cells, "Orvana H26-1B" without
// sub-base on soil k = 1e7, t = 0.05, C20/25 (29 GPa).
class SolverModelBuild : public SlabAnalysis {
protected:
  void DefaultProjectWithLoads()
  {
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    AddRack(-2, -2, 1.0, 2, 3, 20000);
    AddWheel(0, 0, 10000);
    // The 0.25 m plates of the project without loads, which the automatic
    // mesh would halve for the footprints.
    m_model->SetMeshSize(0, 0.25);
  }
  // Nodes and plates of the project's mesh as the solver receives it:
  // 0.25 m plates and those following the legs and the tyre.
  void MeshCounts(int& nodes, int& plates)
  {
    ASSERT_EQ(m_model->BuildSolverModel(0), 1) << m_model->Analysis.LastMessage;
    ModelAPI_NumElement(kNodeEntity, &nodes);
    ModelAPI_NumElement(kPlateEntity, &plates);
    EXPECT_GT(plates, 400);
  }
};

TEST_F(SolverModelBuild, DefaultProjectReachesTheSolverNumberedAsTheCellsAre)
{
  DefaultProjectWithLoads();
  ASSERT_EQ(m_model->BuildSolverModel(0), 1) << m_model->Analysis.LastMessage;

  // 5 m in 4 cells of 1.25 m, 5 plain plates of 0.25 m each, halved
  // around the legs and the tyre: the solver's nodes and plates are the
  // grid's mesh, row by row from the lower left corner, its hanging nodes
  // tied to their sides.
  const SOrvnMesh* mesh = m_model->Area.Grid.BuildMesh(m_model->Area.GetRect());
  ASSERT_NE(mesh, nullptr);
  int nodes = 0, plates = 0, cases = 0, ties = 0;
  ModelAPI_NumElement(kNodeEntity, &nodes);
  ModelAPI_NumElement(kPlateEntity, &plates);
  ModelAPI_NumLoadCase(&cases);
  ModelAPI_NumTie(&ties);
  EXPECT_GT(plates, 400);
  EXPECT_EQ(size_t(nodes), mesh->Nodes.size());
  EXPECT_EQ(size_t(plates), mesh->Plates.size());
  EXPECT_EQ(size_t(ties), mesh->Ties.size());
  EXPECT_GT(ties, 0);
  // Dead load, 16 cells, 6 rack bays, 1 wheel group.
  EXPECT_EQ(cases, 24);
  EXPECT_EQ(m_model->Analysis.ModelFem->GetNodes().size(), size_t(nodes));
  EXPECT_EQ(m_model->Analysis.ModelFem->GetPlates().size(), size_t(plates));
  // Far from the loads, the plain plates of 0.25 m; under each leg (0.2 m
  // base plate through 0.05 m of top slab) plates of 0.125 m or less.
  const auto& rects = mesh->PlateRects;
  EXPECT_NEAR(rects.front().x2 - rects.front().x1, 0.25, 1e-12);
  EXPECT_NEAR(rects.back().y2 - rects.back().y1, 0.25, 1e-12);
  for (const T2DPoint leg : {T2DPoint{-2.0, -2.0}, T2DPoint{-1.0, -1.0}, T2DPoint{1.0, -2.0}}) {
    int plate = -1;
    T2DPoint local;
    ASSERT_EQ(m_model->Area.Grid.LocatePoint(m_model->Area.GetRect(), leg, plate, local), 1);
    EXPECT_LE(rects[size_t(plate)].x2 - rects[size_t(plate)].x1, 0.125 + 1e-12) << leg.x << " " << leg.y;
  }
  for (const int node : {0, nodes / 2, nodes - 1}) {
    double xyz[3] = {1, 1, 1};
    ASSERT_EQ(ModelAPI_NodeCoord(node, xyz), 0);
    EXPECT_EQ(xyz[0], mesh->Nodes[size_t(node)].x) << node;
    EXPECT_EQ(xyz[1], mesh->Nodes[size_t(node)].y) << node;
    EXPECT_EQ(xyz[2], 0.0);
  }
  for (const int plate : {0, plates / 2, plates - 1}) {
    int count = 0, got[27] = {};
    ASSERT_EQ(ModelAPI_ElemConnection(kPlateEntity, plate, &count, got), 0);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(got[i], mesh->Plates[size_t(plate)][size_t(i)]) << plate << " corner " << i;
  }

  // One property: plate thickness of t 0.05 on k 1e7, the concrete's E.
  double section[20] = {}, material[128] = {};
  ASSERT_EQ(ModelAPI_PlateProperty(0, section, material), 0);
  EXPECT_NEAR(section[0], 0.07375, 1e-12);
  EXPECT_NEAR(section[1], 0.07375, 1e-12);
  EXPECT_EQ(material[0], 29e9);
  EXPECT_EQ(material[1], 0.2);
  EXPECT_EQ(material[2], 0.0024);

  // k × (bearing width / module)² = 1e7 × (0.128 / 0.557)².
  const double faceSupport = 528091.95;
  for (int p = 0; p < plates; ++p) {
    int property = -1;
    ASSERT_EQ(ModelAPI_ElementProperty(kPlateEntity, p, &property), 0);
    EXPECT_EQ(property, 0);
    double values[12] = {};
    bool flags[12] = {};
    int table = 0;
    ASSERT_EQ(ModelAPI_Attribute(kPlateEntity, p, kFaceSupport, 0, 0, values, flags, &table), 0) << p;
    EXPECT_NEAR(values[0], faceSupport, 0.01) << p;
    ASSERT_EQ(ModelAPI_Attribute(kPlateEntity, p, kFacePressure, 0, 0, values, flags, &table), 0) << p;
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], -5000.0);
  }
  for (int n = 0; n < nodes; ++n) {
    double values[12] = {};
    bool flags[12] = {};
    int table = 0;
    ASSERT_EQ(ModelAPI_Attribute(kNodeEntity, n, kRestraint, 0, 0, values, flags, &table), 0) << n;
    const bool expected[6] = {true, true, false, false, false, true};
    for (int f = 0; f < 6; ++f)
      EXPECT_EQ(flags[f], expected[f]) << "node " << n << " freedom " << f;
    EXPECT_EQ(ModelAPI_Attribute(kNodeEntity, n, kNodeSpring, 0, 0, values, flags, &table), 9) << n;
  }

  // Cell (row j, column k) is case 4j + k + 1 and loads only its own
  // plates, which fill its 1.25 m square.
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) {
      const int loadCase = 4 * j + k + 1;
      double area = 0;
      for (int p = 0; p < plates; ++p) {
        double values[12] = {};
        bool flags[12] = {};
        int table = 0;
        if (ModelAPI_Attribute(kPlateEntity, p, kFacePressure, 0, loadCase, values, flags, &table) != 0)
          continue;
        const T2DRect& r = rects[size_t(p)];
        area += (r.x2 - r.x1) * (r.y2 - r.y1);
        EXPECT_EQ(values[1], -5000.0);
        const double cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
        EXPECT_TRUE(cx > -2.5 + 1.25 * k && cx < -2.5 + 1.25 * (k + 1))
            << "case " << loadCase << " plate " << p;
        EXPECT_TRUE(cy > -2.5 + 1.25 * j && cy < -2.5 + 1.25 * (j + 1))
            << "case " << loadCase << " plate " << p;
      }
      EXPECT_NEAR(area, 1.25 * 1.25, 1e-9) << "case " << loadCase;
    }
  EXPECT_EQ(m_model->Area.Grid.FirstLoadCase, 1);

  // Rack bays take cases 17-22, the wheel 23; their forces sum to the loads.
  const auto& rack = *m_model->Loads[TOrvnModel::kRackList][0];
  const auto& wheel = *m_model->Loads[TOrvnModel::kWheelList][0];
  EXPECT_EQ(rack.FirstLoadCase, 17);
  EXPECT_EQ(rack.EndLoadCase, 23);
  EXPECT_EQ(wheel.FirstLoadCase, 23);
  for (int loadCase = 17; loadCase < 24; ++loadCase) {
    double sum = 0;
    for (int p = 0; p < plates; ++p) {
      double values[12] = {};
      bool flags[12] = {};
      int table = 0;
      if (ModelAPI_Attribute(kPlateEntity, p, kPointForce, 0, loadCase, values, flags, &table) == 0)
        sum += values[3];
    }
    EXPECT_NEAR(sum, loadCase < 23 ? -80000.0 : -10000.0, 1e-6) << "case " << loadCase;
  }
}

// The warehouse the user waits for in the benchmarks (50 × 50 m, 10 × 10
// cells, two racks of 2 × 4 bays of 2.7 × 1.1 m, three groups of four
// wheels): the solver receives every leg and tyre where it stands, on the
// automatic mesh and on a manual one.
TEST_F(SolverModelBuild, TheWarehouseLoadsStandWhereTheUserPutThem)
{
  m_model->Area.SetSize(50, 50);
  ASSERT_EQ(m_model->Area.Grid.SetSize(10, 10), 1);
  m_model->DeadLoad = 5000;
  m_model->LiveLoad = 10000;
  for (double y : {-10.0, 10.0}) {
    TOrvnRack& rack = AddRack(-10, y, 1, 2, 4, 20000);
    rack.LegSpacingX = 2.7, rack.LegSpacingY = 1.1;
  }
  for (double x : {-15.0, 0.0, 15.0}) {
    TOrvnConcentrated& wheels = AddWheel(x, 0, 30000);
    wheels.WheelRows = wheels.WheelCols = 2;
  }
  for (auto [automatic, mesh] : {std::pair{1, 0.0}, {0, 0.3}}) {
    SCOPED_TRACE(mesh);
    m_model->SetMeshSize(automatic, mesh);
    ASSERT_EQ(m_model->BuildSolverModel(0), 1);
    ExpectLoadsWhereTheUserPutThem();
  }
}

// Loads at the slab's edges and corners, on the default 5 x 5 m slab (top
// slab 0.05 m): every force the user types reaches the model whole, or the
// load is refused before the solve. A rack stands on its legs' 0.2 m base
// plates, a wheel on its tyre print: one that reaches past the edge is off
// the slab, named with how far; the spread through the slab (the model's,
// not the user's) is cut by the edges and its part on the slab takes the
// whole force. Racks of one 2 x 1 m bay on 60 kN legs, 0.2 m tyres of
// 20 kN; places from the slab's lower left corner.
TEST_F(SolverModelBuild, LoadsAtTheEdgesReachTheModelWholeOrAreRefused)
{
  const T2DRect slab = m_model->Area.GetRect();
  const struct {
    const char* name;
    bool rack;
    double x, y;
    double beyond; // how far the refusal says the load reaches past the edge; 0: it is solved
  } cases[] = {
      {"rack, first leg on the corner", true, 0, 0, 0.1},
      {"rack, two legs on an edge", true, 1, 0, 0.1},
      {"rack, legs 0.05 m in from the edge", true, 1, 0.05, 0.05},
      {"rack, base plates flush with the corner", true, 0.1, 0.1, 0},
      {"rack, base plates flush with an edge", true, 1, 0.1, 0},
      {"rack, legs 0.13 m in", true, 0.13, 0.13, 0},
      {"tyre, print flush with an edge", false, 2, 0.1, 0},
      {"tyre, print flush with a corner", false, 0.1, 0.1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& list : m_model->Loads)
      list.clear();
    if (c.rack) {
      TOrvnRack& rack = AddRack(slab.x1 + c.x, slab.y1 + c.y, 1, 1, 1, 60000);
      rack.LegSpacingX = 2;
    } else {
      AddWheel(slab.x1 + c.x, slab.y1 + c.y, 20000);
    }
    const std::vector<TOrvnLoadOffSlab> off = FindLoadsOffSlab(*m_model);
    if (c.beyond > 0) {
      ASSERT_EQ(off.size(), 1u);
      EXPECT_FALSE(off[0].wholly);
      EXPECT_NEAR(off[0].beyond, c.beyond, 1e-12);
      continue;
    }
    EXPECT_TRUE(off.empty());
    ASSERT_EQ(m_model->BuildSolverModel(0), 1);
    int plates = 0;
    ASSERT_EQ(ModelAPI_NumElement(kPlateEntity, &plates), 0);
    const TOrvnLoad& load = *m_model->Loads[c.rack ? TOrvnModel::kRackList : TOrvnModel::kWheelList][0];
    double sum = 0;
    for (int p = 0; p < plates; ++p) {
      double values[12] = {};
      bool flags[12] = {};
      int table = 0;
      if (ModelAPI_Attribute(kPlateEntity, p, kPointForce, 0, load.FirstLoadCase, values, flags, &table) == 0)
        sum += values[3];
    }
    EXPECT_NEAR(sum, c.rack ? -240000.0 : -20000.0, 1e-6);
    ExpectLoadsWhereTheUserPutThem();
  }
}

TEST_F(SolverModelBuild, WithoutLiveLoadOnlyDeadAndConcentratedCases)
{
  m_model->DeadLoad = 5000;
  AddWheel(0, 0, 10000);
  ASSERT_EQ(m_model->BuildSolverModel(0), 1);
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  EXPECT_EQ(cases, 2);
  EXPECT_EQ(m_model->Loads[TOrvnModel::kWheelList][0]->FirstLoadCase, 1);
  EXPECT_EQ(m_model->Area.Grid.FirstLoadCase, -1);
  double values[12] = {};
  bool flags[12] = {};
  int table = 0;
  EXPECT_EQ(ModelAPI_Attribute(kPlateEntity, 0, kFacePressure, 0, 1, values, flags, &table), 9);
}

TEST_F(SolverModelBuild, MeshSizeAutomaticOrAsStored)
{
  // min(5 t, 0.9 module) with the 0.557 m module of the default dome.
  const struct {
    int automatic;
    double top, stored, expected;
  } cases[] = {
      {1, 0.05, 0.3, 0.25},
      {1, 0.04, 0.3, 0.2},
      {1, 0.12, 0.3, 0.5013},
      {0, 0.05, 0.3, 0.3},
  };
  for (const auto& c : cases) {
    m_model->Section->TopThickness = c.top;
    m_model->SetMeshSize(0, c.stored);
    // The automatic flag keeps the stored size.
    if (c.automatic)
      m_model->SetMeshSize(1, 99.0);
    EXPECT_NEAR(m_model->GetMeshSize(), c.expected, 1e-12) << c.top << " " << c.automatic;
  }
  // One plate across the smallest footprint, a leg's widened by the top
  // slab (0.12 m here), a tyre's by the plate thickness (0.07375 m), no
  // larger than the plain size (0.5013), in plates of at most 1.25
  // footprints; a footprint larger than the plain size spans whole plates,
  // as few as keep within it: a 1.2 m leg plate (footprint 1.32, 2.6 plain
  // sizes) takes 3 across, of 0.44, and the 1.25 m cells 3 plates of 0.417
  // (where the plain size's 2 plates of 0.625 spanned 2.1 and stood 3.8 %
  // above a finer mesh on a mud slab); one of 0.2 m (footprint 0.32) asks
  // for 0.32, but the cells take no whole plates of 1 to 1.2 footprints (3
  // of 0.417 are 1.3; 4 of 0.3125, 0.98, would do only where the footprint
  // is at most 0.25 l, and here it is 0.27 l: the plate stayed 0.07375
  // thick, l 1.18 m): two plates across it, 8 of 0.15625 in a cell; a
  // 0.15 × 0.3 m tyre (0.22375) gives 5 plates of 0.25, 1.12 footprints.
  m_model->Section->TopThickness = 0.12;
  ASSERT_NEAR(m_model->Section->PlateThickness, 0.07375, 1e-12);
  m_model->SetMeshSize(1, 0);
  TOrvnRack& rack = AddRack(-2, -2, 1.0, 1, 1, 1000);
  rack.LegSide = 1.2;
  EXPECT_NEAR(m_model->GetMeshSize(), 1.25 / 3, 1e-12);
  rack.LegSide = 0.2;
  EXPECT_NEAR(m_model->GetMeshSize(), 0.15625, 1e-12);
  TOrvnConcentrated& wheel = AddWheel(0, 0, 1000);
  wheel.TyreX = 0.3;
  wheel.TyreY = 0.15;
  EXPECT_NEAR(m_model->GetMeshSize(), 0.22375, 1e-12);
  // On a slab that the footprints' mesh would take past the plate budget,
  // the automatic mesh, refined around the loads, stays within it,
  // coarsened no further than needed (5 % steps) and never past the plain
  // size.
  ASSERT_EQ(m_model->Area.SetSize(300, 300), 1);
  const double large = m_model->GetMeshSize();
  EXPECT_GT(large, 0.22375);
  EXPECT_LE(large, 0.5013);
  EXPECT_EQ(m_model->CheckMeshSize(large), "");
  EXPECT_EQ(m_model->CheckRefinedMesh(large), "");
  EXPECT_NE(m_model->CheckRefinedMesh(large / 1.05), "");
  // The bench's warehouse, 50 m in 5 m cells at t 0.05 (plain 0.25): the
  // default 0.2 m leg's footprint is the plain size itself, one plate
  // across; the 0.2 × 0.2 tyres beside it (0.27375) do not count, the
  // smallest footprint rules. Alone, a tyre spans two plates: 0.136875, 37
  // of 0.1351 in a cell.
  m_model->Section->TopThickness = 0.05;
  ASSERT_EQ(m_model->Area.SetSize(50, 50), 1);
  m_model->Area.Grid.SetSize(10, 10);
  wheel.TyreX = wheel.TyreY = 0.2;
  EXPECT_NEAR(m_model->GetMeshSize(), 0.25, 1e-12);
  m_model->Loads[TOrvnModel::kRackList].clear();
  EXPECT_NEAR(m_model->GetMeshSize(), 5.0 / 37, 1e-12);
  m_model->Area.Grid.SetSize(4, 4);
  ASSERT_EQ(m_model->Area.SetSize(5, 5), 1);
  // A manual mesh is the user's.
  m_model->SetMeshSize(0, 0.3);
  EXPECT_EQ(m_model->GetMeshSize(), 0.3);

  m_model->SetMeshSize(1, 0);
  m_model->Section.reset();
  EXPECT_EQ(m_model->GetMeshSize(), 0.3);
}

TEST_F(SolverModelBuild, SectionFollowsTheSoilWhenBuilt)
{
  // The soil changed without the section being rebuilt: gravel (1.8e8)
  // makes the plate 1.4 t.
  m_model->Area.SoilIndex = 7;
  ASSERT_EQ(m_model->BuildSolverModel(0), 1);
  double section[20] = {}, material[128] = {};
  ASSERT_EQ(ModelAPI_PlateProperty(0, section, material), 0);
  EXPECT_NEAR(section[0], 0.07, 1e-12);
}

// Lunetta piers: springs (k, k, 0) in the rotations about x and y at every
// step-th node, k = 3 E I / (t/2 + H), softened 10,000 times up to the
// slenderness limit. E 29 GPa, D 0.12 (I = 1.0178760e-5 m⁴), t 0.05.
// A mesh past the plate budget is refused, saying so, before the last
// analysis goes or anything is allocated; one at the budget is built.
TEST_F(SolverModelBuild, MeshesPastThePlateBudgetAreRefusedFirst)
{
  Solve();
  const std::string results = m_model->ResultFile;
  // The envelopes of that solve, which a refusal leaves.
  const TOrvnFormedEnvelopes* formed = m_model->Analysis.Formed.get();
  ASSERT_NE(formed, nullptr);
  for (double size : {1e-5, 1e-170, 0.0049}) {
    m_model->SetMeshSize(0, size);
    m_messages.entries.clear();
    EXPECT_EQ(m_model->BuildSolverModel(0), 0) << size;
    ASSERT_EQ(m_messages.entries.size(), 1u) << size;
    EXPECT_NE(m_messages.entries[0].text.find("The mesh size is too small for this slab"), std::string::npos)
        << m_messages.entries[0].text;
    EXPECT_NE(m_messages.entries[0].text.find("more than 1000000"), std::string::npos);
    EXPECT_EQ(m_model->ResultFile, results);
    EXPECT_EQ(m_model->Analysis.Formed.get(), formed);
    EXPECT_NE(m_model->Analysis.ModelFem, nullptr);
  }
  // 4 cells of 1.25 m, 250 plates each way.
  EXPECT_EQ(m_model->CheckMeshSize(0.005), "");
  EXPECT_EQ(m_model->CheckMeshSize(0), "The mesh size must be a positive length.");
}

// A mesh whose plain plates fit the budget exactly (60 × 60 m in 0.06 m
// plates: 1,000,000) but not with the refinement around one rack's legs:
// refused before the last analysis goes, the message counts the plates
// and names, in the project's length unit, a coarser mesh size that fits;
// it blames neither the size nor the grid. The automatic mesh of the same
// slab is coarsened until the refinement fits.
TEST_F(SolverModelBuild, RefinementPastThePlateBudgetNamesASizeThatFits)
{
  Solve();
  const std::string results = m_model->ResultFile;
  // The envelopes of that solve, which a refusal leaves.
  const TOrvnFormedEnvelopes* formed = m_model->Analysis.Formed.get();
  m_model->Area.SetSize(60, 60);
  AddRack(-1, -1, 2.0, 1, 1, 20000);
  const struct {
    int standard;
    const char* symbol;
    double metres; // a display unit in metres
  } systems[] = {{kStandardEC2, " m or more", 1}, {kStandardCSA, " ft or more", 0.3048}};
  for (const auto& system : systems) {
    SCOPED_TRACE(system.symbol);
    TAppUnitTables units;
    TPressureUnitPair pressure;
    SetUnitSystem(system.standard, units, pressure);
    SetAppUnitTables(&units);
    m_model->SetMeshSize(0, 0.06);
    EXPECT_EQ(m_model->CheckMeshSize(0.06), "");
    m_messages.entries.clear();
    EXPECT_EQ(m_model->BuildSolverModel(0), 0);
    SetAppUnitTables(nullptr);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    const std::string& text = m_messages.entries[0].text;
    EXPECT_EQ(
        text.find("The refinement around the loads takes the mesh past the plate budget: it would hold 10"),
        0u)
        << text;
    EXPECT_NE(text.find("more than 1000000 (1000000 without the refinement)"), std::string::npos) << text;
    EXPECT_EQ(text.find("too small"), std::string::npos) << text;
    EXPECT_EQ(text.find("not valid"), std::string::npos) << text;
    const size_t at = text.find("Choose a coarser mesh size: ");
    const size_t unit = text.find(system.symbol);
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_NE(unit, std::string::npos) << text;
    // 0.0601 m (0.198 ft): 249 plates a cell, 992,016 with the refinement's
    // few; every coarser size fits.
    const double size = std::stod(text.substr(at + 28, unit - at - 28)) * system.metres;
    EXPECT_GT(size, 0.06);
    EXPECT_LT(size, 0.0606);
    EXPECT_EQ(m_model->CheckRefinedMesh(size), "") << size;
    EXPECT_NE(m_model->CheckRefinedMesh(0.99 * size), "") << size;
    // Nothing of the last analysis went.
    EXPECT_EQ(m_model->ResultFile, results);
    EXPECT_EQ(m_model->Analysis.Formed.get(), formed);
    EXPECT_NE(m_model->Analysis.ModelFem, nullptr);
  }
  // The automatic mesh of 300 × 300 m under a 0.10 m top slab: the legs'
  // 0.3 m footprint asks for 0.3 m plates (the plain size is 0.5 m),
  // 1,000,000 of them; with the refinement they pass the budget, and with
  // one plate fewer a cell (249 of 0.3012 m) they fit: the least size of
  // those in three figures, 0.301 m. At the plain size itself the
  // refinement would have to be the user's choice.
  m_model->Section->TopThickness = 0.10;
  m_model->RebuildSection(false);
  ASSERT_EQ(m_model->Area.SetSize(300, 300), 1);
  m_model->SetMeshSize(1, 0);
  const double automatic = m_model->GetMeshSize();
  EXPECT_NEAR(automatic, 0.301, 1e-12);
  EXPECT_LE(
      m_model->Area.Grid.CountMeshPlates(m_model->Area.GetRect(), automatic, m_model->MeshFootprints(false)),
      TOrvnGrid::kMaxPlates);
  EXPECT_EQ(m_model->CheckRefinedMesh(automatic), "");
  EXPECT_NE(m_model->CheckRefinedMesh(0.3), "");
}

// A top slab thinner than 30 mm is no slab the plate model answers for (the
// 0.0762 typed in metres into the millimetre field gave a settlement of
// metres): refused with the thickness in the display's small length, before
// the mesh budget (which such a slab also passes) and before anything
// changes. Solve & Verify says it once, before either pass.
TEST_F(SolverModelBuild, TopSlabsTooThinAreRefusedBeforeAnything)
{
  Solve();
  const std::string results = m_model->ResultFile;
  // The envelopes of that solve, which a refusal leaves.
  const TOrvnFormedEnvelopes* formed = m_model->Analysis.Formed.get();
  ASSERT_NE(formed, nullptr);
  const struct {
    int system;
    double thickness;
    const char* message; // null: analysed
  } cases[] = {
      {kStandardEC2, 0.0762e-3,
       "The top slab is 0.0762 mm thick: a slab thinner than 30.00 mm cannot be analysed. Check the "
       "thickness on the Section page, whose unit is mm."},
      {kStandardEC2, 0.0299,
       "The top slab is 29.90 mm thick: a slab thinner than 30.00 mm cannot be analysed. Check the "
       "thickness on the Section page, whose unit is mm."},
      {kStandardCSA, 0.0762e-3,
       "The top slab is 0.00300 in thick: a slab thinner than 1.18 in cannot be analysed. Check the "
       "thickness on the Section page, whose unit is in."},
      {kStandardEC2, 0.03, nullptr},
  };
  TAppUnitTables units;
  TPressureUnitPair pressure;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thickness);
    SetUnitSystem(c.system, units, pressure);
    SetAppUnitTables(&units);
    m_model->Section->TopThickness = c.thickness;
    m_messages.entries.clear();
    EXPECT_EQ(m_model->CheckAnalysable(), c.message ? c.message : "");
    if (!c.message)
      continue;
    EXPECT_EQ(m_model->BuildSolverModel(0), 0);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text, c.message);
    EXPECT_EQ(m_model->ResultFile, results);
    EXPECT_EQ(m_model->Analysis.Formed.get(), formed);
    EXPECT_NE(m_model->Analysis.ModelFem, nullptr);
  }
  m_model->Section->TopThickness = cases[0].thickness;
  SetUnitSystem(kStandardEC2, units, pressure);
  m_messages.entries.clear();
  const TOrvnAnswer answer = m_model->SolveAndVerify();
  EXPECT_FALSE(answer.Ok);
  EXPECT_EQ(answer.Message, cases[0].message);
  EXPECT_EQ(m_messages.entries.size(), 1u);
  SetAppUnitTables(nullptr);
}

// Pier lines every step-th mesh line: any plate size, however far from
// the module, gives a step within 1 .. INT_MAX.
TEST_F(SolverModelBuild, PierStepOfAnyPlateSize)
{
  const double module = m_model->Area.GetDome().ModuleX;
  const struct {
    double dx;
    int step;
  } cases[] = {
      {module / 2, 2},   {module, 1},         {4 * module, 1}, {1e300, 1},
      {1e-308, INT_MAX}, {4.0e-178, INT_MAX}, {0.0, INT_MAX},  {std::nan(""), 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(m_model->GetPierStep(c.dx), c.step) << c.dx;
}

TEST_F(SolverModelBuild, PierSpringsOnTheDomeModules)
{
  const struct {
    double height, limit;
    int automatic;
    double mesh;
    double k;
    int step;
  } cases[] = {
      // λ = 0.3 / 0.03 = 10 under the limit 25: 2,724,775.8 / 10,000.
      {0.3, 25.0, 1, 0.25, 272.47758, 2},
      // λ 25.33 above the limit: the full 3EI/d of d = 0.785 m.
      {0.76, 25.0, 1, 0.25, 1128091.89, 2},
      // 1.25 m plates: 0.57 / 1.25 + 0.25 rounds down to 0; every node.
      {0.3, 25.0, 0, 1.0, 272.47758, 1},
  };
  SetDome("Lunetta");
  ASSERT_EQ(m_model->Lunetta.Present, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    m_model->Lunetta.Height = c.height;
    m_model->SlendernessLimit = c.limit;
    m_model->SetMeshSize(c.automatic, c.mesh);
    ASSERT_EQ(m_model->BuildSolverModel(1), 1) << m_model->Analysis.LastMessage;
    int nodes = 0;
    ModelAPI_NumElement(kNodeEntity, &nodes);
    const int nx = static_cast<int>(std::lround(std::sqrt(nodes)));
    int springs = 0;
    for (int n = 0; n < nodes; ++n) {
      double values[12] = {};
      bool flags[12] = {};
      int table = 0;
      const bool expected = (n / nx) % c.step == 0 && (n % nx) % c.step == 0;
      const int answer = ModelAPI_Attribute(kNodeEntity, n, kNodeSpring, 0, 0, values, flags, &table);
      ASSERT_EQ(answer, expected ? 0 : 9) << "node " << n;
      if (answer != 0)
        continue;
      ++springs;
      EXPECT_NEAR(values[0], c.k, c.k * 1e-7);
      EXPECT_NEAR(values[1], c.k, c.k * 1e-7);
      EXPECT_EQ(values[2], 0.0);
      EXPECT_TRUE(flags[0]);
    }
    const int lines = (nx - 1) / c.step + 1;
    EXPECT_EQ(springs, lines * lines);
  }
  // A slenderness equal to the limit counts as short.
  m_model->Lunetta.Height = 0.3;
  m_model->SlendernessLimit = m_model->Lunetta.GetSlenderness();
  EXPECT_NEAR(m_model->GetPierSpringStiffness(), 272.47758, 1e-4);
  // The plain pass has no springs.
  ASSERT_EQ(m_model->BuildSolverModel(0), 1);
  double values[12] = {};
  bool flags[12] = {};
  int table = 0;
  EXPECT_EQ(ModelAPI_Attribute(kNodeEntity, 0, kNodeSpring, 0, 0, values, flags, &table), 9);
}

// Models the library refuses to solve, made from the slab's own by its
// exports after the build: the window's message says why in its own words,
// a sentence for each line the library printed, with the numbers it named
// (a plate that gave no moments once failed with no word of why).
TEST_F(SolverModelBuild, LibraryFailuresOfTheSolveAreSaidInTheWindowsWords)
{
  DefaultProjectWithLoads();
  SetSlabSolveWritesResultFiles(false);
  const std::string head = "Problem not solved!\nThe problem could not be solved.\n";
  const struct {
    const char* what;
    std::function<void()> break_;
    std::string said;
  } cases[] = {
      {"membranes, which give no moments",
       [] {
         // Held in their plane by the first two nodes alone.
         int nodes = 0;
         ASSERT_EQ(ModelAPI_NumElement(kNodeEntity, &nodes), 0);
         for (int n = 2; n < nodes; ++n)
           ASSERT_EQ(ModelAPI_RemoveAttribute(kNodeEntity, n, kRestraint, 0, 0), 0);
         double material[128] = {30e9, 0.2};
         material[13] = 1;
         ASSERT_EQ(ModelAPI_SetPlateProperty(0, nullptr, material), 0);
       },
       "The results of plate 1 give no moments at its nodes."},
      {"loads past the arithmetic's range",
       [] {
         double force[12] = {0, 0, 0, -1.7e308, -1, -1};
         int id = 0;
         for (int twice = 0; twice < 2; ++twice)
           ASSERT_EQ(ModelAPI_AddAttribute(kPlateEntity, 0, kPointForce, 0, 0, force, nullptr, 0, &id), 0);
       },
       "The solution of load case 1 is not a finite number.\nCheck the loads, the supports and the material "
       "properties."},
      {"every freedom held",
       [] {
         int nodes = 0;
         ASSERT_EQ(ModelAPI_NumElement(kNodeEntity, &nodes), 0);
         double values[12] = {};
         bool flags[12] = {true, true, true, true, true, true};
         int id = 0;
         for (int n = 0; n < nodes; ++n)
           ASSERT_EQ(ModelAPI_AddAttribute(kNodeEntity, n, kRestraint, 0, 0, values, flags, 0, &id), 0);
       },
       "There is no equation to solve: every freedom is restrained."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(m_model->BuildSolverModel(0), 1) << m_model->Analysis.LastMessage;
    c.break_();
    m_messages.entries.clear();
    EXPECT_EQ(m_model->Solve(), 0);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text, head + c.said);
    m_view.models.clear();
  }
  m_model->ClearAnalysis();
}

TEST_F(SolverModelBuild, RefusedOrFailedBuildsLeaveNoModelBehind)
{
  // Whether the solve forms its envelopes or writes result files.
  for (const bool files : {false, true}) {
    SCOPED_TRACE(files ? "result files" : "no result file");
    SetSlabSolveWritesResultFiles(files);
    m_model->DeadLoad = 5000;
    Solve();
    const std::string results = m_model->ResultFile;
    ASSERT_EQ(results.empty(), !files);
    ASSERT_TRUE(m_model->Analysis.Solved);
    // The window first lets go of the old model, then gets the new one.
    ASSERT_EQ(m_view.models.size(), 2u);
    EXPECT_EQ(m_view.models[0], nullptr);
    EXPECT_EQ(m_view.models[1], m_model->Analysis.ModelFem.get());
    m_view.models.clear();

    // No concrete chosen: refused with a message before anything changes.
    m_model->GetStandard()->ConcreteIndex = -1;
    m_messages.entries.clear();
    EXPECT_EQ(m_model->BuildSolverModel(0), 0);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_NE(m_messages.entries[0].text.find("concrete"), std::string::npos);
    EXPECT_EQ(m_model->ResultFile, results);
    EXPECT_TRUE(m_model->Analysis.Solved);
    EXPECT_NE(m_model->Analysis.ModelFem, nullptr);
    EXPECT_TRUE(m_view.models.empty());
    m_model->GetStandard()->ConcreteIndex = 0;

    // The library refuses its model while a geometric model holds it: the
    // first refusal stops the build with the code said in English, and the
    // window holds no model.
    ModelAPI_Close();
    ASSERT_EQ(GeoAPI_Init(), 0);
    m_messages.entries.clear();
    EXPECT_EQ(m_model->BuildSolverModel(0), 0);
    GeoAPI_Close();
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text,
              "The solver model could not be built: ModelAPI_Init answered 2 (The "
              "solver model is held by the geometric model).");
    EXPECT_EQ(m_model->Analysis.LastMessage, m_messages.entries[0].text);
    EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
    EXPECT_TRUE(m_model->ResultFile.empty());
    EXPECT_FALSE(m_model->Analysis.Solved);
    ASSERT_FALSE(m_view.models.empty());
    EXPECT_EQ(m_view.models.back(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(results));

    // A solve whose library model went away: "Problem not solved!" with the
    // code in English, no result path and no result file.
    ASSERT_EQ(m_model->BuildSolverModel(0), 1);
    ModelAPI_Close();
    m_messages.entries.clear();
    EXPECT_EQ(m_model->Solve(), 0);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text, "Problem not solved!\nThere is no solver model.");
    EXPECT_TRUE(m_model->ResultFile.empty());
    EXPECT_FALSE(std::filesystem::exists(results));
    EXPECT_FALSE(m_model->ResultsAreCurrent());

    // A slab with nothing under it cannot be solved: the message says why,
    // in the window's words, though the library's output says it in Italian.
    ASSERT_EQ(m_model->BuildSolverModel(0), 1);
    for (int plate = 0; plate < 400; ++plate)
      ASSERT_EQ(ModelAPI_RemoveAttribute(kPlateEntity, plate, kFaceSupport, 0, 0), 0);
    m_messages.entries.clear();
    Platform::ScopedTraceRecorder trace;
    EXPECT_EQ(m_model->Solve(), 0);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    const std::string& said = m_messages.entries[0].text;
    EXPECT_EQ(said,
              "Problem not solved!\nThe problem could not be solved.\nThe stiffness matrix is singular.\n"
              "Check the supports and the material properties.");
    for (const char* italian : {"Matrice", "singolare", "Problema", "Nodo", "vincoli", "ERRORE"})
      EXPECT_EQ(said.find(italian), std::string::npos) << said;
    std::string output;
    for (const std::string& line : trace.sink.lines)
      output += line;
    EXPECT_NE(output.find("Matrice di rigidezza singolare."), std::string::npos) << output;
    EXPECT_TRUE(m_model->ResultFile.empty());
    EXPECT_FALSE(m_model->ResultsAreCurrent());
    m_view.models.clear();
  }
  SetSlabSolveWritesResultFiles(false);
}

// A result file the system refuses part way, and a temporary folder that
// cannot be made: the one message names the file or folder and the
// system's cause.
TEST_F(SolverModelBuild, FailedWritesNameTheFileAndTheCause)
{
  DefaultProjectWithLoads();
  {
    TResultFilesRoad road;
    // Files past 64 KiB are refused to this process (its file size limit),
    // as a disk that fills during the solve refuses them.
    rlimit old = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    m_messages.entries.clear();
    Platform::ScopedTraceRecorder trace;
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(answer.Ok);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    const std::string& text = m_messages.entries[0].text;
    EXPECT_EQ(text.rfind("Problem not solved!", 0), 0u) << text;
    const std::string file = GetSlabTempFolder() + "Mirandel.lsr";
    EXPECT_NE(text.find("The result file " + file + " could not be written: File too large."),
              std::string::npos)
        << text;
    // The library's own output says it before it answers.
    std::string output;
    for (const std::string& line : trace.sink.lines)
      output += line;
    EXPECT_NE(output.find("\"" + file + "\" fallita: File too large."), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  {
    // TMPDIR names a file: result files have nowhere to go.
    TestSupport::ScratchFolder scratch;
    const std::string plain = scratch / "plain";
    std::ofstream(plain) << "x";
    TestSupport::ScopedEnv tmpdir("TMPDIR", plain.c_str());
    m_model->ClearAnalysis();
    ReleaseSlabTempFolder();
    {
      TResultFilesRoad road;
      m_messages.entries.clear();
      EXPECT_EQ(m_model->BuildSolverModel(0), 0);
      ASSERT_EQ(m_messages.entries.size(), 1u);
      EXPECT_EQ(m_messages.entries[0].text, "No private temporary folder could be made for the analysis.\n"
                                            "Cannot create the temporary folder \"" +
                                                plain + "/mirandel-" + std::to_string(::getuid()) +
                                                "\": Not a directory");
    }
    // The program's own solve writes nothing there, and needs no folder.
    m_messages.entries.clear();
    EXPECT_TRUE(m_model->SolveAndVerify().Ok);
    EXPECT_TRUE(m_messages.entries.empty());
  }
  ReleaseSlabTempFolder();
}

// The solve hands its results over in memory and writes no file, not even
// one in memory that the system would count against the process's file
// size limit (ulimit -f): far below its results, it solves as without the
// limit, says nothing, and the process lives on, with SIGXFSZ at its
// default action, which would end it. Run in a limited process of its own,
// which a death there cannot take this one with.
TEST_F(SolverModelBuild, ResultsInMemoryKnowNoFileSizeLimit)
{
  constexpr const char* kAnswerVariable = "MIRANDEL_SOLVE_UNDER_FILE_SIZE_LIMIT";
  constexpr const char* kTraceMark = "\n--- output ---\n";
  if (const char* answerPath = std::getenv(kAnswerVariable)) {
    DefaultProjectWithLoads();
    std::FILE* answer = std::fopen(answerPath, "w");
    if (answer == nullptr)
      _exit(2);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(3);
    const rlimit old = limit;
    limit.rlim_cur = 64 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(4);
    m_messages.entries.clear();
    Platform::ScopedTraceRecorder trace;
    const TOrvnAnswer solved = m_model->SolveAndVerify();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::string output;
    for (const std::string& line : trace.sink.lines)
      output += line;
    std::fprintf(answer, "%d %zu\n%s%s%s", solved.Ok ? 1 : 0, m_messages.entries.size(),
                 m_messages.entries.empty() ? "" : m_messages.entries[0].text.c_str(), kTraceMark,
                 output.c_str());
    std::fclose(answer);
    _exit(0);
  }
  TestSupport::ScratchFolder scratch;
  const std::string answerPath = scratch / "answer.txt";
  const int status = TestSupport::RunThisTestInAChild({std::string(kAnswerVariable) + "=" + answerPath});
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status)) << "the limited process ended by signal " << WTERMSIG(status);
  std::ifstream in(answerPath);
  const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(WEXITSTATUS(status), 0) << answer;
  const size_t mark = answer.find(kTraceMark);
  ASSERT_NE(mark, std::string::npos) << answer;
  // Solved, no message.
  ASSERT_EQ(answer.rfind("1 0\n", 0), 0u) << answer;
  const std::string output = answer.substr(mark + std::strlen(kTraceMark));
  // The library's own output says no failure either.
  EXPECT_EQ(output.find("ERRORE"), std::string::npos) << output;
}

// A disk that fills during a solve (another program, after the room check),
// under a report export and under a save, and a disk that turns read-only:
// every message names the file and the system's cause, and no file is left
// half written. A real small file system (tmpfs), mounted for the test.
TEST_F(SolverModelBuild, AFullDiskIsNamedInEveryMessage)
{
  TestSupport::SmallDisk disk(8 << 20);
  if (!disk.Mounted())
    SKIP_ON_THIS_MACHINE("a small file system can be mounted only by root");
  DefaultProjectWithLoads();
  TestSupport::ScopedEnv tmpdir("TMPDIR", disk.Path().c_str());
  m_model->ClearAnalysis();
  ReleaseSlabTempFolder();
  // The analysis folder made on the disk goes before the disk does.
  struct SReleaseFolder {
    ~SReleaseFolder() { ReleaseSlabTempFolder(); }
  } releaseFolder;
  // A project saved while there was room.
  TOrvnViewSetting view;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  const TProjectContext context{view, units, pressure};
  const std::string project = disk / "warehouse.mrd";
  std::string message;
  ASSERT_TRUE(Platform::WriteWholeFile(project, WriteProjectBytes(*m_model, context), message)) << message;
  const auto saved = std::filesystem::file_size(project);

  // The room check passed (it is told there is room), then the disk filled.
  SetSlabSolveWritesResultFiles(true);
  ASSERT_EQ(m_model->BuildSolverModel(0), 1) << m_model->Analysis.LastMessage;
  const std::string folder = GetSlabTempFolder();
  ASSERT_EQ(folder.rfind(disk.Path(), 0), 0u) << folder;
  SetSlabFreeSpace(std::int64_t(1) << 40);
  ASSERT_GT(disk.Fill(), 0u);
  m_messages.entries.clear();
  EXPECT_EQ(m_model->Solve(), 0);
  SetSlabFreeSpace(-1);
  ASSERT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_messages.entries[0].text.rfind("Problem not solved!", 0), 0u) << m_messages.entries[0].text;
  EXPECT_NE(m_messages.entries[0].text.find("The result file " + folder +
                                            "Mirandel.lsr could not be written: No space left on device."),
            std::string::npos)
      << m_messages.entries[0].text;
  EXPECT_FALSE(std::filesystem::exists(folder + "Mirandel.lsr"));
  // A solve that writes no result file needs no room there.
  SetSlabSolveWritesResultFiles(false);
  ASSERT_EQ(m_model->BuildSolverModel(0), 1) << m_model->Analysis.LastMessage;
  m_messages.entries.clear();
  EXPECT_EQ(m_model->Solve(), 1) << m_model->Analysis.LastMessage;
  EXPECT_TRUE(m_messages.entries.empty());
  EXPECT_TRUE(m_model->Analysis.Solved);

  // The report window's export.
  CRichEditReportCtrl report;
  ASSERT_TRUE(report.SetRtfText("{\\rtf1\\ansi " + std::string(20000, 'x') + "\\par}"));
  m_messages.entries.clear();
  EXPECT_FALSE(report.Export(disk / "report.rtf"));
  ASSERT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_messages.entries[0].text,
            "Il file " + (disk / "report.rtf") + " non può essere salvato: Spazio esaurito sul device");

  // The project's save: the message the window shows after its own line,
  // and the file as it was.
  m_model->DeadLoad = 7000;
  EXPECT_FALSE(Platform::WriteWholeFile(project, WriteProjectBytes(*m_model, context), message));
  EXPECT_EQ(message, "Cannot write \"" + project + "\": No space left on device");
  EXPECT_EQ(std::filesystem::file_size(project), saved);

  // Nothing half written is left: the project, what filled the disk and
  // the analysis folders.
  for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
    EXPECT_TRUE(entry.path() == project || entry.path() == disk / "filler" || entry.is_directory())
        << entry.path();

  // A disk that is read-only.
  TestSupport::SmallDisk readOnly(1 << 20);
  const std::string copy = readOnly / "warehouse.mrd";
  std::filesystem::copy_file(project, copy);
  ASSERT_TRUE(readOnly.MakeReadOnly());
  EXPECT_FALSE(Platform::WriteWholeFile(copy, WriteProjectBytes(*m_model, context), message));
  EXPECT_EQ(message, "Cannot write \"" + copy + "\": Read-only file system");
  m_messages.entries.clear();
  EXPECT_FALSE(report.Export(readOnly / "report.rtf"));
  ASSERT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_messages.entries[0].text,
            "Il file " + (readOnly / "report.rtf") + " non può essere salvato: File system in sola lettura");
  m_model->ClearAnalysis();
}

// What the model tells of its results: they belong to the inputs they were
// computed from; a project read or new defaults forget them.
TEST_F(SolverModelBuild, ResultsBelongToTheirInputs)
{
  m_model->DeadLoad = 5000;
  EXPECT_FALSE(m_model->ResultsAreCurrent());
  Solve();
  ASSERT_TRUE(m_model->ResultsAreCurrent());

  // Texts of the report do not touch the results; every analysis input does.
  m_model->ProjectName = "Warehouse";
  m_model->Date += 86400;
  EXPECT_TRUE(m_model->ResultsAreCurrent());
  const std::function<void(TOrvnModel&, int)> edits[] = {
      [](TOrvnModel& m, int s) { m.DeadLoad += s * 1.0; },
      [](TOrvnModel& m, int s) { m.Area.SoilIndex -= s; },
      [](TOrvnModel& m, int s) { m.Area.Grid.Cols += s; },
      [](TOrvnModel& m, int s) { m.GetStandard()->ConcreteIndex += s; },
      [](TOrvnModel& m, int s) { m.Area.MudSlabActive ^= (s != 0); },
      [](TOrvnModel& m, int s) { m.MeshSize += s * 0.05, m.AutoMeshSize ^= (s != 0); },
  };
  for (size_t i = 0; i < std::size(edits); ++i) {
    edits[i](*m_model, 1);
    EXPECT_FALSE(m_model->ResultsAreCurrent()) << "edit " << i;
    edits[i](*m_model, -1);
    EXPECT_TRUE(m_model->ResultsAreCurrent()) << "edit " << i;
  }
  // A user soil's modulus lives in the catalogue, not in the project record.
  GetSoilEntry(m_model->Area.SoilIndex).Winkler *= 2;
  EXPECT_FALSE(m_model->ResultsAreCurrent());
  GetSoilEntry(m_model->Area.SoilIndex).Winkler /= 2;
  EXPECT_TRUE(m_model->ResultsAreCurrent());

  // A project read forgets the analysis and tells the window.
  TOrvnViewSetting view;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  SetUnitSystem(kStandardEC2, units, pressure);
  const TProjectContext context{view, units, pressure};
  const auto bytes = WriteProjectBytes(*m_model, context);
  m_view.models.clear();
  ASSERT_EQ(ReadProjectBytes(bytes, 0, *m_model, context), projectRead);
  EXPECT_FALSE(m_model->ResultsAreCurrent());
  EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
  EXPECT_TRUE(m_model->ResultFile.empty());
  ASSERT_EQ(m_view.models.size(), 1u);
  EXPECT_EQ(m_view.models[0], nullptr);

  Solve();
  m_model->SetDefaultValues();
  EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
  EXPECT_FALSE(m_model->ResultsAreCurrent());
}

// A project closed and another opened: the new model's analyses never
// take a generation an earlier model's had, so that the process-wide result
// caches, which key on the analysis, never show one slab's results for the
// other's when the new model and its program-side model come to lie where
// the old ones did.
TEST_F(SolverModelBuild, AnalysesOfTwoModelsNeverShareAGeneration)
{
  m_model->DeadLoad = 5000;
  Solve();
  const std::uint64_t first = m_model->Analysis.Generation;
  ResetModel(kStandardEC2);
  m_model->DeadLoad = 5000;
  Solve();
  EXPECT_GT(m_model->Analysis.Generation, first);
}

// The scratch files of the analysis live in a private folder of the process.
TEST_F(SolverModelBuild, ResultFileInAPrivateFolder)
{
  // Result files, when the solve writes them.
  TResultFilesRoad road;
  m_model->DeadLoad = 5000;
  Solve();
  const std::filesystem::path file = m_model->ResultFile;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(file.filename(), "Mirandel.lsr");
  const std::filesystem::path folder = file.parent_path();
  EXPECT_NE(folder, std::filesystem::temp_directory_path());
  struct stat info = {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
  // The window shows the concrete stress of EC2 after the solve.
  ASSERT_FALSE(m_view.shown.empty());
  EXPECT_EQ(m_view.shown.back(), 67);

  m_model->ClearAnalysis();
  ReleaseSlabTempFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));
  // The next analysis makes a new folder.
  Solve();
  EXPECT_TRUE(std::filesystem::exists(m_model->ResultFile));
  EXPECT_NE(std::filesystem::path(m_model->ResultFile).parent_path(), folder);
}

// The solver's factorisations during a solve, as its trace announces each.
int CountFactorisations(const std::function<void()>& solve)
{
  Platform::ScopedTraceRecorder trace;
  solve();
  int count = 0;
  for (const std::string& line : trace.sink.lines)
    for (size_t at = line.find("Soluzione in corso"); at != std::string::npos;
         at = line.find("Soluzione in corso", at + 1))
      ++count;
  return count;
}

// A slab whose cases pass one result file writes slices of its cases, a
// file each, from one solve (one factorisation), and reads every case as
// the single file does. The real limit (2 GiB) needs a 200 × 200 plate
// slab with some 90 cases: a small limit splits the default project's 24
// cases instead.
TEST_F(SolverModelBuild, CasesPastOneResultFileSolveInSlices)
{
  TResultFilesRoad road;
  DefaultProjectWithLoads();
  int nodes = 0, plates = 0;
  MeshCounts(nodes, plates);
  const int cases = 24;
  // Per case: 6 displacements and 6 forces a node, the Shell4 moment and
  // point records a plate with their offset words, and the set tables.
  const std::int64_t perCase = 96 * nodes + 536 * plates + 2080;
  EXPECT_EQ(GetSlabResultBytesPerCase(nodes, plates), perCase);

  // Every value the post-processing reads: node DZ, the plates' point
  // records (DZ) and moments at the centroid and corners.
  auto readAll = [&](const std::vector<int>& order) -> std::vector<std::vector<double>> {
    std::vector<std::vector<double>> all(static_cast<size_t>(cases));
    TModelFem& fem = *m_model->Analysis.ModelFem;
    std::vector<double> buffer(4096);
    for (int c : order) {
      for (int n = 0; n < nodes; ++n)
        all[size_t(c)].push_back(Dz(n, c));
      for (TPlate* plate : fem.GetPlates())
        for (int kind : {5, 3}) {
          int count = 0, stride = 0;
          EXPECT_EQ(m_model->Analysis.Filter->ReadPlateResults(plate, kind, kind == 5 ? -1 : 0, 1,
                                                               kind == 5 ? 2 : 3, 0, &count, &stride,
                                                               buffer.data()),
                    1);
          EXPECT_GT(count * stride, 0);
          all[size_t(c)].insert(all[size_t(c)].end(), buffer.begin(), buffer.begin() + count * stride);
        }
    }
    return all;
  };
  std::vector<int> inOrder(cases);
  std::iota(inOrder.begin(), inOrder.end(), 0);
  Solve();
  ASSERT_EQ(m_model->ResultFiles.size(), 1u);
  const auto single = std::filesystem::file_size(m_model->ResultFile);
  // The plan's bytes per case hold the solver's layout: a little above it.
  EXPECT_LE(single, std::uintmax_t(cases * perCase + 64 * 1024));
  EXPECT_GE(single, std::uintmax_t(cases * perCase * 0.98));
  const auto whole = readAll(inOrder);

  struct {
    std::int64_t limit;
    std::vector<int> slices;
  } const plans[] = {
      // 5 cases a file fit: 24 cases in 5 even files.
      {64 * 1024 + 5 * perCase + 10, {5, 5, 5, 5, 4}},
      {64 * 1024 + 12 * perCase, {12, 12}},
      // Not even one case fits: one case a file, the solver writes them all.
      {1000, std::vector<int>(size_t(cases), 1)},
  };
  // Cases read out of order switch files back and forth.
  const std::vector<int> shuffled = {23, 0,  12, 5,  4,  19, 1,  2,  3,  6,  7,  8,
                                     9,  10, 11, 13, 14, 15, 16, 17, 18, 20, 21, 22};
  for (const auto& plan : plans) {
    SCOPED_TRACE(plan.limit);
    SetSlabResultFileLimit(plan.limit);
    EXPECT_EQ(PlanResultSlices(cases, nodes, plates), plan.slices);
    EXPECT_EQ(CountFactorisations([&] { Solve(); }), 1);
    ASSERT_EQ(m_model->ResultFiles.size(), plan.slices.size());
    EXPECT_EQ(m_model->ResultFile, m_model->ResultFiles.front());
    EXPECT_EQ(std::filesystem::path(m_model->ResultFiles.front()).filename(), "Mirandel.lsr");
    for (size_t s = 0; s < plan.slices.size(); ++s) {
      const auto bytes = std::filesystem::file_size(m_model->ResultFiles[s]);
      EXPECT_LE(bytes, std::uintmax_t(plan.slices[s] * perCase + 64 * 1024)) << s;
      if (plan.slices.size() > 1 && s > 0) {
        EXPECT_EQ(std::filesystem::path(m_model->ResultFiles[s]).filename(),
                  "Mirandel-" + std::to_string(s + 1) + ".lsr");
      }
    }
    const auto sliced = readAll(shuffled);
    for (int c = 0; c < cases; ++c)
      EXPECT_EQ(sliced[size_t(c)], whole[size_t(c)]) << "case " << c;
  }
  // The files go with the analysis.
  const std::vector<std::string> files = m_model->ResultFiles;
  m_model->ClearAnalysis();
  for (const std::string& file : files)
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  SetSlabResultFileLimit(0);
  EXPECT_EQ(PlanResultSlices(cases, nodes, plates), std::vector<int>{cases});
  // A 50 × 50 m warehouse: 121 cases on 200 × 200 plates, in two files.
  EXPECT_EQ(PlanResultSlices(121, 40401, 40000), (std::vector<int>{61, 60}));
}

// Result files that would not fit in the room left on the disk are refused
// before anything is solved, with the room they need, and nothing is
// written; with that room they are solved, and take no more of it. The
// room needed: every file's header and tables (64 KiB at most) and every
// case's areas, in one file or in the five of a small file limit.
TEST_F(SolverModelBuild, ResultsPastTheFreeRoomAreRefusedBeforeSolving)
{
  TResultFilesRoad road;
  DefaultProjectWithLoads();
  int nodes = 0, plates = 0;
  MeshCounts(nodes, plates);
  const std::int64_t perCase = GetSlabResultBytesPerCase(nodes, plates);
  const struct {
    std::int64_t limit;
    int files;
  } cases[] = {{0, 1}, {64 * 1024 + 5 * perCase + 10, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    SetSlabResultFileLimit(c.limit);
    const std::int64_t need = c.files * 64 * 1024 + 24 * perCase;
    SetSlabFreeSpace(need - 1);
    m_messages.entries.clear();
    int factorisations = -1;
    TOrvnAnswer answer;
    factorisations = CountFactorisations([&] { answer = m_model->SolveAndVerify(); });
    EXPECT_FALSE(answer.Ok);
    EXPECT_EQ(factorisations, 0);
    const std::string megabytes = std::to_string((need + 999999) / 1000000) + " MB";
    EXPECT_NE(answer.Message.find("not enough room on the disk"), std::string::npos) << answer.Message;
    EXPECT_NE(answer.Message.find("need " + megabytes), std::string::npos) << answer.Message;
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text, answer.Message);
    EXPECT_TRUE(m_model->ResultFiles.empty());
    for (const auto& entry : std::filesystem::directory_iterator(GetSlabTempFolder()))
      EXPECT_NE(entry.path().extension(), ".lsr") << entry.path();

    SetSlabFreeSpace(need);
    Solve();
    ASSERT_EQ(m_model->ResultFiles.size(), size_t(c.files));
    std::int64_t written = 0;
    for (const std::string& file : m_model->ResultFiles)
      written += std::int64_t(std::filesystem::file_size(file));
    EXPECT_LE(written, need);
  }
  SetSlabFreeSpace(-1);
  SetSlabResultFileLimit(0);
}

// Rigid settlement: a uniform load on uniform soil sinks the slab by q / k
// everywhere.
TEST_F(SolverModelBuild, RigidSettlementUnderTheDeadLoad)
{
  // Single cases are read back from the result file.
  TResultFilesRoad road;
  const struct {
    int mud;
    double dz; // m
  } cases[] = {
      {1, -5000 / 1e7},
      // Only the dome feet bear: k (0.128 / 0.557)² = 528,091.95.
      {0, -5000 / 528091.95},
  };
  m_model->DeadLoad = 5000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mud);
    m_model->Area.MudSlabActive = c.mud;
    Solve();
    for (int n = 0; n < 441; ++n)
      ASSERT_NEAR(Dz(n, 0), c.dz, 1e-6 * std::fabs(c.dz)) << "node " << n;
  }
  EXPECT_NEAR(cases[0].dz, -0.500e-3, 1e-9);
  EXPECT_NEAR(cases[1].dz, -9.468e-3, 1e-6);
}

// Westergaard interior load: 10 × 10 m, C25/30 (30.5 GPa), t 0.05 on a mud
// slab (plate 0.07375 m, k 1e7), 10 kN on a 0.2 × 0.2 m tyre spread to
// 0.27375 m at mid-plate. Infinite thin plate under the square: 0.3712 mm.
// The print is larger than the plain 0.25 m: the automatic mesh puts two
// plates across it, 19 of 0.1316 in each 2.5 m cell.
TEST_F(SolverModelBuild, WestergaardInteriorWheel)
{
  // Single cases are read back from the result file.
  TResultFilesRoad road;
  const struct {
    int automatic;
    double mesh, tolerance;
  } cases[] = {{1, 2.5 / 19, 0.03}, {0, 0.125, 0.03}};
  m_model->Area.SetSize(10, 10);
  m_model->Area.MudSlabActive = 1;
  ChooseConcrete("C25/30");
  AddWheel(0, 0, 10000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mesh);
    m_model->SetMeshSize(c.automatic, c.mesh);
    Solve();
    EXPECT_NEAR(TOrvnGrid::GetElementSize(), c.mesh, 1e-12);
    const double dz = Dz(NodeAt(0, 0), 1);
    EXPECT_NEAR(dz, -0.3712e-3, c.tolerance * 0.3712e-3);
  }
}

} // namespace

namespace {

using namespace SlabTest;

// Stands in for the post-processing: records the calls and what the
// analysis held at the pier check.
struct TRecordingProcessor : IOrvnResultProcessor {
  explicit TRecordingProcessor(TOrvnModel& model) : model(model) {}
  void ClearResultCaches() override { calls.push_back("caches"); }
  void ClearPierResults() override { calls.push_back("piers"); }
  TOrvnAnswer VerifyPiers() override
  {
    calls.push_back("verify");
    pierPassSolved = model.Analysis.PierPass && model.Analysis.Solved && model.Analysis.Formed;
    double values[12] = {};
    bool flags[12] = {};
    int table = 0;
    springAtCorner = ModelAPI_Attribute(kNodeEntity, 0, kNodeSpring, 0, 0, values, flags, &table) == 0;
    return answer;
  }
  TOrvnModel& model;
  std::vector<std::string> calls;
  bool pierPassSolved = false, springAtCorner = false;
  TOrvnAnswer answer;
};

class SolveAndVerifySequence : public SlabAnalysis {
protected:
  SolveAndVerifySequence()
  {
    m_model->Analysis.Processor = &m_processor;
    m_model->DeadLoad = 5000;
  }
  TRecordingProcessor m_processor{*m_model};
};

TEST_F(SolveAndVerifySequence, PierPassThenPlainPass)
{
  SetDome("Lunetta");
  m_processor.calls.clear();
  m_view.models.clear();
  Solve();
  // Pier records are cleared before the pier pass builds anything.
  const std::vector<std::string> expected = {"piers", "piers", "caches", "verify", "caches"};
  EXPECT_EQ(m_processor.calls, expected);
  EXPECT_TRUE(m_processor.pierPassSolved);
  EXPECT_TRUE(m_processor.springAtCorner);
  // The plain pass is what stays: no springs, results current.
  EXPECT_FALSE(m_model->Analysis.PierPass);
  double values[12] = {};
  bool flags[12] = {};
  int table = 0;
  EXPECT_EQ(ModelAPI_Attribute(kNodeEntity, 0, kNodeSpring, 0, 0, values, flags, &table), 9);
  EXPECT_TRUE(m_model->ResultsAreCurrent());
  ASSERT_EQ(m_view.models.size(), 4u);
  EXPECT_EQ(m_view.models.back(), m_model->Analysis.ModelFem.get());
  // Without piers only the plain pass runs.
  SetDome("Orvana H26-1B");
  m_processor.calls.clear();
  Solve();
  EXPECT_EQ(m_processor.calls, std::vector<std::string>{"caches"});
}

TEST_F(SolveAndVerifySequence, AFailedPierPassLeavesThePiersUnverifiedAndTheSlabSolved)
{
  SetDome("Lunetta");
  const struct {
    bool processor;
    TOrvnAnswer verify;
    std::string shown;
    std::vector<std::string> calls;
  } cases[] = {
      // The pier check could not run: its text.
      {true,
       {false, "No pier envelope."},
       "No pier envelope.",
       {"piers", "piers", "caches", "verify", "piers", "caches"}},
      {true,
       {false, ""},
       "The piers could not be checked.",
       {"piers", "piers", "caches", "verify", "piers", "caches"}},
      // Without a pier check the piers cannot be verified at all.
      {false, {}, "The piers cannot be checked: no pier check is available.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    m_model->Analysis.Processor = c.processor ? &m_processor : nullptr;
    m_processor.answer = c.verify;
    m_processor.calls.clear();
    m_messages.entries.clear();
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    EXPECT_TRUE(answer.Ok);
    EXPECT_EQ(answer.Message, c.shown);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    EXPECT_EQ(m_messages.entries[0].text, c.shown);
    EXPECT_EQ(m_processor.calls, c.calls);
    // The plain pass is what stays, solved and current.
    EXPECT_FALSE(m_model->Analysis.PierPass);
    EXPECT_TRUE(m_model->Analysis.Solved);
    EXPECT_TRUE(m_model->ResultsAreCurrent());
  }
}

TEST_F(SolveAndVerifySequence, AFailedPlainPassCountsNothingAsSolved)
{
  SetDome("Lunetta");
  Solve();
  ASSERT_TRUE(m_model->ResultsAreCurrent());
  // No concrete chosen: the analysis is refused before either pass, saying
  // so once; the pier records of the earlier run are gone.
  m_processor.calls.clear();
  m_messages.entries.clear();
  m_model->GetStandard()->ConcreteIndex = -1;
  const TOrvnAnswer answer = m_model->SolveAndVerify();
  EXPECT_FALSE(answer.Ok);
  EXPECT_FALSE(answer.Message.empty());
  EXPECT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_processor.calls, (std::vector<std::string>{"piers"}));
  EXPECT_FALSE(m_model->Analysis.Solved);
  EXPECT_EQ(m_model->Analysis.Formed, nullptr);
  EXPECT_FALSE(m_model->ResultsAreCurrent());
}

// Cancels at the n-th time it is told of a stage in a pass (the pier pass
// is the first of two), and records the stages in the order they came.
struct TCancellingProgress : IOrvnProgress {
  TCancellingProgress(int pass, EOrvnStage stage, int at) : pass(pass), stage(stage), at(at) {}
  bool Advance(EOrvnStage s, int done, int total) override
  {
    const bool begins = stages.empty() || stages.back() != s;
    if (begins)
      stages.push_back(s);
    // Each pass begins with its model.
    passes += begins && s == EOrvnStage::Model;
    if (s == EOrvnStage::Results)
      lastResults = {done, total};
    return !(passes == pass && s == stage && ++told >= at);
  }
  int pass;
  EOrvnStage stage;
  int at;
  int passes = 0;
  int told = 0;
  std::vector<EOrvnStage> stages;
  std::pair<int, int> lastResults{-1, -1};
};

// The post-processing and pier check of the program, over the process'
// slab results.
class CancelledAnalysis : public SlabAnalysis {
protected:
  CancelledAnalysis()
  {
    m_model->Analysis.Processor = &m_processor;
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    AddRack(-2, -2, 1.0, 2, 3, 20000);
    SetDome("Lunetta");
  }
  ~CancelledAnalysis() override { GetSlabResults().Bind(nullptr); }

  static int ResultFilesLeft()
  {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetSlabTempFolder()))
      count += entry.path().extension() == ".lsr";
    return count;
  }

  TOrvnPierCheck m_piers;
  TOrvnResultProcessor m_processor{GetSlabResults(), m_piers, *m_model};
};

TEST_F(CancelledAnalysis, EachStageTellsItsProgressInOrder)
{
  TCancellingProgress progress(1, EOrvnStage::Report, 1);
  m_model->Analysis.Progress = &progress;
  Solve();
  using S = EOrvnStage;
  EXPECT_EQ(progress.stages, (std::vector<S>{S::Model, S::Solve, S::Piers, S::Model, S::Solve, S::Results}));
  // The envelopes were formed while solving: the stresses are left.
  EXPECT_EQ(progress.lastResults, std::make_pair(1, 1));
  // The results are there before the first picture asks for them.
  EXPECT_FALSE(GetSlabResults().GetMoments().IsEmpty());
  EXPECT_FALSE(GetSlabResults().GetSectionStresses().IsEmpty());
  EXPECT_FALSE(m_piers.Factored.Envelopes[0].empty());
}

// Records the plain pass' solve counts as they change, and cancels once
// the count reaches `cancelAt` (0: never).
struct TSolveCounts : IOrvnProgress {
  bool Advance(EOrvnStage s, int done, int total) override
  {
    // Each pass begins with its model.
    passes += s == EOrvnStage::Model && last != EOrvnStage::Model;
    last = s;
    // The stage is told once uncounted before the solve begins.
    if (s != EOrvnStage::Solve || passes != 2 || total == 0)
      return true;
    if (counts.empty() || counts.back() != std::make_pair(done, total))
      counts.emplace_back(done, total);
    return !(cancelAt > 0 && done >= cancelAt);
  }
  int cancelAt = 0;
  int passes = 0;
  EOrvnStage last = EOrvnStage::Report;
  std::vector<std::pair<int, int>> counts;
};

// The solve's bar counts: each case solved, each case with its results
// formed, then each case added to the envelopes, of three times the cases,
// never going back. A Cancel once the cases are solved ends the solve
// before their results, one while the envelopes are formed ends it there;
// either leaves nothing behind.
TEST_F(CancelledAnalysis, TheSolveCountsItsCases)
{
  TSolveCounts counted;
  m_model->Analysis.Progress = &counted;
  Solve();
  int cases = 0;
  ASSERT_EQ(ModelAPI_NumLoadCase(&cases), 0);
  ASSERT_GT(cases, 5);
  ASSERT_FALSE(counted.counts.empty());
  for (size_t i = 0; i < counted.counts.size(); ++i) {
    EXPECT_EQ(counted.counts[i].second, 3 * cases) << i;
    if (i > 0)
      EXPECT_GT(counted.counts[i].first, counted.counts[i - 1].first) << i;
  }
  EXPECT_EQ(counted.counts.back().first, 3 * cases);
  // Solved, and no results formed yet.
  EXPECT_NE(std::find(counted.counts.begin(), counted.counts.end(), std::make_pair(cases, 3 * cases)),
            counted.counts.end());

  const std::vector<std::uint8_t> project = m_model->GetAnalysisInputKey();
  // The solve left no file of its own.
  const int othersFiles = ResultFilesLeft();
  for (const int cancelAt : {cases, 2 * cases + 2}) {
    SCOPED_TRACE(testing::Message() << "cancelled at " << cancelAt);
    TSolveCounts cancelling;
    cancelling.cancelAt = cancelAt;
    m_model->Analysis.Progress = &cancelling;
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    m_model->Analysis.Progress = nullptr;
    EXPECT_TRUE(answer.Cancelled);
    ASSERT_FALSE(cancelling.counts.empty());
    EXPECT_EQ(cancelling.counts.back().first, cancelAt);
    EXPECT_FALSE(m_model->Analysis.Solved);
    EXPECT_EQ(m_model->Analysis.Formed, nullptr);
    EXPECT_EQ(ResultFilesLeft(), othersFiles);
    EXPECT_TRUE(GetSlabResults().GetMoments().IsEmpty());
    EXPECT_TRUE(m_piers.Factored.Envelopes[0].empty());
    EXPECT_EQ(m_model->GetAnalysisInputKey(), project);
  }
}

// Without result files the solve forms the envelopes from each block of
// cases it holds: what the window, the report and the pier check read is
// what the files give to the bit, with no room asked of the disk and
// nothing added to the temporary folder. A cache emptied later is filled
// again from what the solve formed.
TEST_F(CancelledAnalysis, WithoutFilesTheEnvelopesAreTheFilesOwn)
{
  auto files = [] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GetSlabTempFolder()))
      names.insert(entry.path().filename().string());
    return names;
  };
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  TOrvnSlabResults& results = GetSlabResults();
  for (const int alternate : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "alternate loads " << alternate);
    m_model->AlternateLoads = alternate;
    m_model->SmoothMoments = alternate;
    // The files of the solve before go with the new analysis.
    std::set<std::string> before = files();
    for (const std::string& file : m_model->ResultFiles)
      before.erase(std::filesystem::path(file).filename().string());
    SetSlabFreeSpace(0);
    Solve();
    SetSlabFreeSpace(-1);
    EXPECT_TRUE(m_model->ResultsAreCurrent());
    EXPECT_TRUE(m_model->ResultFiles.empty());
    EXPECT_EQ(files(), before);
    const TOrvnDZPair dz = results.GetDZ();
    const TOrvnMomentSet moments = results.GetMoments();
    const std::vector<double> principal = results.GetPrincipalStresses();
    const TOrvnSectionStresses section = results.GetSectionStresses();
    const TOrvnPierResults A = m_piers.Factored, B = m_piers.Characteristic;
    ASSERT_FALSE(section.IsEmpty());
    ASSERT_FALSE(A.Envelopes[0].empty());

    TResultFilesRoad road;
    Solve();
    ASSERT_FALSE(m_model->ResultFile.empty());
    EXPECT_TRUE(same(results.GetDZ().Max, dz.Max) && same(results.GetDZ().Min, dz.Min));
    for (size_t e = 0; e < moments.Env.size(); ++e)
      EXPECT_TRUE(same(results.GetMoments().Env[e], moments.Env[e])) << "moments " << e;
    EXPECT_TRUE(same(results.GetPrincipalStresses(), principal));
    EXPECT_TRUE(same(results.GetSectionStresses().ConcreteMin, section.ConcreteMin));
    EXPECT_TRUE(same(results.GetSectionStresses().BarMax, section.BarMax));
    for (const auto& [read, formed] :
         {std::pair{&m_piers.Factored, &A}, std::pair{&m_piers.Characteristic, &B}}) {
      for (size_t e = 0; e < formed->Envelopes.size(); ++e)
        EXPECT_TRUE(same(read->Envelopes[e], formed->Envelopes[e])) << "pier envelope " << e;
      EXPECT_TRUE(same(read->DeadDZ, formed->DeadDZ) && same(read->WorstDZ, formed->WorstDZ));
    }
  }
  Solve();
  results.Clear();
  ASSERT_TRUE(results.GetMoments().IsEmpty());
  ASSERT_EQ(results.EnsureMoments(), 1);
  ASSERT_EQ(results.EnsureDZ(), 1);
  EXPECT_FALSE(results.GetMoments().IsEmpty());
  EXPECT_TRUE(same(results.GetDZ().Max, m_model->Analysis.Formed->DZ.Max));
}

// The envelopes the solve forms share each case's plates and pier nodes
// among the cores the process may use, each one's sums taken in the order
// of the cases: narrowed to one core, and on all of them (twice), the slab
// and pier envelopes hold the same bits. The mesh is fine enough for the
// plates and nodes to be shared.
TEST_F(CancelledAnalysis, TheEnvelopesAreTheSameOnOneCoreAndOnAll)
{
  m_model->AlternateLoads = 1;
  m_model->SmoothMoments = 1;
  m_model->SetMeshSize(0, 0.05);
  const SAffinity affinity = ReadAffinity();
  ASSERT_TRUE(affinity.read);
  struct SFormed {
    TOrvnDZPair dz;
    TOrvnMomentSet moments;
    TOrvnPierResults A, B;
  };
  auto solve = [&](const cpu_set_t& cores) {
    EXPECT_TRUE(SetAffinity(cores));
    Solve();
    EXPECT_TRUE(SetAffinity(affinity.all));
    SFormed formed;
    if (m_model->Analysis.Formed) {
      formed.dz = m_model->Analysis.Formed->DZ;
      formed.moments = m_model->Analysis.Formed->Moments;
    }
    formed.A = m_piers.Factored;
    formed.B = m_piers.Characteristic;
    return formed;
  };
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  const SFormed alone = solve(affinity.one);
  ASSERT_GT(alone.dz.Max.size(), size_t(2 * 4096 * kSlabPointsPerPlate)) << "too few plates to share";
  ASSERT_FALSE(alone.A.Envelopes[0].empty());
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(testing::Message() << "every core, run " << run);
    const SFormed shared = solve(affinity.all);
    EXPECT_TRUE(same(shared.dz.Max, alone.dz.Max) && same(shared.dz.Min, alone.dz.Min));
    for (size_t e = 0; e < alone.moments.Env.size(); ++e)
      EXPECT_TRUE(same(shared.moments.Env[e], alone.moments.Env[e])) << "moments " << e;
    for (const auto& [a, b] : {std::pair{&shared.A, &alone.A}, std::pair{&shared.B, &alone.B}}) {
      for (size_t e = 0; e < a->Envelopes.size(); ++e)
        EXPECT_TRUE(same(a->Envelopes[e], b->Envelopes[e])) << "pier envelope " << e;
      EXPECT_TRUE(same(a->DeadDZ, b->DeadDZ) && same(a->WorstDZ, b->WorstDZ));
    }
  }
}

// Cancelled at the start of each stage and within the long ones: no
// results (those of the last analysis go too), no pier verified, no result
// file, no message, the project as it was; the next analysis runs whole.
// Every build numbers the loads' cases into the project: the project is
// taken after a first analysis.
TEST_F(CancelledAnalysis, LeavesNoResultsAndTheProjectUnchanged)
{
  Solve();
  const std::vector<std::uint8_t> project = m_model->GetAnalysisInputKey();
  // The solve left no file of its own.
  const int othersFiles = ResultFilesLeft();
  using S = EOrvnStage;
  const struct {
    int pass;
    EOrvnStage stage;
    int at;
  } cases[] = {
      {1, S::Model, 1}, {1, S::Solve, 1}, {1, S::Solve, 2},   {1, S::Solve, 100}, {1, S::Piers, 1},
      {2, S::Model, 1}, {2, S::Solve, 2}, {2, S::Results, 1}, {2, S::Results, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pass " << c.pass << " stage " << int(c.stage) << " at " << c.at);
    TCancellingProgress progress(c.pass, c.stage, c.at);
    m_model->Analysis.Progress = &progress;
    m_messages.entries.clear();
    m_view.models.clear();
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    EXPECT_FALSE(answer.Ok);
    EXPECT_TRUE(answer.Cancelled);
    EXPECT_TRUE(m_messages.entries.empty());
    EXPECT_EQ(progress.told, c.at);
    EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
    EXPECT_FALSE(m_model->ResultsAreCurrent());
    EXPECT_TRUE(m_model->ResultFiles.empty());
    EXPECT_EQ(ResultFilesLeft(), othersFiles);
    EXPECT_TRUE(GetSlabResults().GetDZ().IsEmpty());
    EXPECT_TRUE(GetSlabResults().GetMoments().IsEmpty());
    EXPECT_TRUE(m_piers.Factored.Envelopes[0].empty());
    EXPECT_TRUE(m_view.models.empty() || m_view.models.back() == nullptr);
    EXPECT_EQ(m_model->GetAnalysisInputKey(), project);
  }
  m_model->Analysis.Progress = nullptr;
  Solve();
  EXPECT_TRUE(m_model->ResultsAreCurrent());
  EXPECT_FALSE(GetSlabResults().GetMoments().IsEmpty());
  EXPECT_EQ(ResultFilesLeft(), othersFiles);
}

// The pace of what an analysis tells the window: a new stage at once,
// within a stage no more than every few hundredths of a second however
// often the work tells it, the words of a stage with the next step told,
// and a Cancel kept without asking again until the next analysis.
TEST(ProgressPace, PassesAStageAtOnceAndItsStepsAtAPace)
{
  using namespace std::chrono_literals;
  SetOrvnProgressPaceInterval(-1);
  struct TTarget : IOrvnProgress {
    bool Advance(EOrvnStage, int, int) override
    {
      ++calls;
      return answer;
    }
    void Detail(const std::string& text) override { details.push_back(text); }
    int calls = 0;
    bool answer = true;
    std::vector<std::string> details;
  } target;
  IOrvnProgress* told = &target;
  TOrvnProgressPace pace(told);
  const auto start = std::chrono::steady_clock::now();
  int steps = 0;
  while (std::chrono::steady_clock::now() - start < 200ms)
    ASSERT_TRUE(pace.Advance(EOrvnStage::Solve, ++steps, 1 << 30));
  EXPECT_GT(steps, 1000);
  EXPECT_GE(target.calls, 2);
  EXPECT_LE(target.calls, 7);
  const int before = target.calls;
  EXPECT_TRUE(pace.Advance(EOrvnStage::Results, 0, 1));
  EXPECT_EQ(target.calls, before + 1);
  pace.Detail("3 of 9 load cases");
  EXPECT_TRUE(pace.Advance(EOrvnStage::Results, 0, 1));
  EXPECT_TRUE(target.details.empty());
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(pace.Advance(EOrvnStage::Results, 1, 1));
  EXPECT_EQ(target.details, std::vector<std::string>{"3 of 9 load cases"});
  target.answer = false;
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pace.Advance(EOrvnStage::Results, 1, 1));
  const int cancelled = target.calls;
  EXPECT_FALSE(pace.Advance(EOrvnStage::Model, 0, 0));
  EXPECT_EQ(target.calls, cancelled);
  pace.Reset();
  target.answer = true;
  EXPECT_TRUE(pace.Advance(EOrvnStage::Model, 0, 0));
  EXPECT_EQ(target.calls, cancelled + 1);
}

TEST(ProgressPace, WaitsAsTheUserReadsThem)
{
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "less than a minute"},  {59, "less than a minute"}, {60, "about a minute"},
               {89, "about a minute"},     {90, "about 2 minutes"},    {749, "about 12 minutes"},
               {5940, "about 99 minutes"}, {6000, "about 1.5 hours"},  {9000, "about 2.5 hours"},
               {36000, "about 10 hours"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatWaitTime(c.seconds), c.text) << c.seconds;
}

// A whole analysis at the pace the window takes it: its progress comes at
// least once a second and no more than a few dozen times in any second
// (the solver asks its stop function hundreds of thousands of times a
// second), and the solve says how many of its cases are done.
TEST_F(SolverModelBuild, TheProgressComesAtAPaceTheWindowTakes)
{
  using Clock = std::chrono::steady_clock;
  SetOrvnProgressPaceInterval(-1);
  ASSERT_EQ(m_model->Area.SetSize(16, 16), 1);
  m_model->DeadLoad = 5000;
  m_model->LiveLoad = 5000;
  AddRack(-4, -4, 1.0, 8, 8, 20000);
  m_model->SetMeshSize(0, 0.3);
  struct TTimed : IOrvnProgress {
    bool Advance(EOrvnStage stage, int, int) override
    {
      times.push_back(Clock::now());
      if (stage == EOrvnStage::Solve)
        solveDetails.push_back(detail);
      return true;
    }
    void Detail(const std::string& text) override { detail = text; }
    std::vector<Clock::time_point> times;
    std::vector<std::string> solveDetails;
    std::string detail;
  } progress;
  m_model->Analysis.Progress = &progress;
  progress.times.push_back(Clock::now());
  ASSERT_TRUE(m_model->SolveAndVerify().Ok) << m_model->Analysis.LastMessage;
  progress.times.push_back(Clock::now());
  m_model->Analysis.Progress = nullptr;
  const std::vector<Clock::time_point>& t = progress.times;
  ASSERT_GT(t.size(), 3u);
  for (size_t i = 1; i < t.size(); ++i) {
    EXPECT_LE(t[i] - t[i - 1], std::chrono::seconds(1)) << "call " << i << " of " << t.size();
    // The calls in the second from this one.
    const size_t inASecond =
        size_t(std::lower_bound(t.begin() + long(i), t.end(), t[i] + std::chrono::seconds(1)) - t.begin()) -
        i;
    EXPECT_LE(inASecond, 40u) << "from call " << i;
  }
  const std::string count = " of " + std::to_string(m_model->CountLoadCases()) + " load cases";
  EXPECT_TRUE(std::any_of(progress.solveDetails.begin(), progress.solveDetails.end(),
                          [&](const std::string& d) { return d.find(count) != std::string::npos; }))
      << count;
}

// An analysis numbers the live-load cells and the loads' cases into the
// project; one that is cancelled or fails puts back the numbers it found:
// none on a first analysis, those of the last analysis after one (here
// after the load cells changed, which would number the rack's bays anew).
// A user soil without stiffness leaves the slab on nothing: both passes
// fail with the solver's reason.
TEST_F(CancelledAnalysis, AnAnalysisThatDoesNotSucceedKeepsTheCaseNumbers)
{
  const TOrvnRack& rack = static_cast<const TOrvnRack&>(*m_model->Loads[TOrvnModel::kRackList][0]);
  auto numbers = [&] {
    return std::vector<int>{m_model->Area.Grid.FirstLoadCase, rack.FirstLoadCase, rack.EndLoadCase};
  };
  TOrvnSoil& soil = m_model->Area.GetSoil();
  ASSERT_TRUE(soil.IsUser);
  const double winkler = soil.Winkler;
  auto cancelled = [&](int pass, EOrvnStage stage, int at) {
    TCancellingProgress progress(pass, stage, at);
    m_model->Analysis.Progress = &progress;
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    m_model->Analysis.Progress = nullptr;
    return answer;
  };
  const std::function<TOrvnAnswer()> unsuccessful[] = {
      [&] { return cancelled(1, EOrvnStage::Solve, 1); },
      [&] { return cancelled(2, EOrvnStage::Results, 2); },
      [&] {
        // The section follows the soil, there and back.
        soil.Winkler = 0;
        m_model->RebuildSection(false);
        const TOrvnAnswer answer = m_model->SolveAndVerify();
        soil.Winkler = winkler;
        m_model->RebuildSection(false);
        return answer;
      },
  };
  for (bool analysedBefore : {false, true}) {
    if (analysedBefore) {
      Solve();
      ASSERT_TRUE(m_model->ResultsAreCurrent());
      ASSERT_EQ(numbers(), (std::vector<int>{1, 17, 23}));
      ASSERT_EQ(m_model->Area.Grid.SetSize(2, 2), 1);
    }
    const std::vector<std::uint8_t> project = m_model->GetAnalysisInputKey();
    const std::vector<int> before = numbers();
    EXPECT_EQ(before, (analysedBefore ? std::vector<int>{-1, 17, 23} : std::vector<int>{-1, -1, -1}));
    for (size_t i = 0; i < std::size(unsuccessful); ++i) {
      SCOPED_TRACE(testing::Message() << (analysedBefore ? "after an analysis, " : "first, ") << i);
      m_messages.entries.clear();
      const TOrvnAnswer answer = unsuccessful[i]();
      EXPECT_FALSE(answer.Ok);
      EXPECT_EQ(answer.Cancelled, i < 2);
      if (i == 2) {
        ASSERT_FALSE(m_messages.entries.empty());
        EXPECT_EQ(m_messages.entries.back().text.rfind("Problem not solved!", 0), 0u);
      }
      EXPECT_EQ(numbers(), before);
      EXPECT_EQ(m_model->GetAnalysisInputKey(), project);
    }
  }
}

} // namespace

namespace {

using namespace SlabTest;

// The whole road: the slab solved in the solver, read back through the
// filter into the slab's plate components, as the result window and the
// report read them.
class SlabResultRoad : public SlabAnalysis {
protected:
  SlabResultRoad()
  {
    RegisterResultComponents();
    RegisterSlabResultComponents();
  }
  ~SlabResultRoad() override
  {
    GetSlabResults().Bind(nullptr, nullptr);
    m_model.reset();
    FreeResultComponents();
  }
};

// Rigid settlement under 5 kPa: DZ = q / k_eff everywhere, the ground
// stress the soil's pressure -k · DZ (k of the soil, 1e7), plus the slab's
// own weight when it is included: fill 330 / 0.557² = 1063.66 Pa and
// 25000 × 0.05 Pa of concrete, which bear on the dome feet as the load
// does, amplified by k / k_eff = (0.557 / 0.128)² = 18.9357:
// (5000 + 2313.66) × 18.9357 = 138.49 kPa.
TEST_F(SlabResultRoad, RigidSettlementGroundStressAndNoMoment)
{
  const struct {
    int mud, selfWeight;
    double dz, ground; // m, Pa
  } cases[] = {
      {1, 0, -0.500e-3, 5000.0},
      {0, 0, -9.468048e-3, 94680.48},
      {0, 1, -9.468048e-3, 94680.48 + (1063.66 + 1250.0) * (0.557 / 0.128) * (0.557 / 0.128)},
  };
  m_model->DeadLoad = 5000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mud << " " << c.selfWeight);
    m_model->Area.MudSlabActive = c.mud;
    m_model->SelfWeight = c.selfWeight;
    Solve();
    TOrvnSlabResults& results = GetSlabResults();
    results.Bind(m_model.get(), m_model->Analysis.ModelFem.get());
    for (int plate = 0; plate < 400; ++plate) {
      double dz[kSlabPointsPerPlate] = {}, ground[kSlabPointsPerPlate] = {};
      double m11[kSlabPointsPerPlate] = {}, m22[kSlabPointsPerPlate] = {};
      ASSERT_EQ(results.GetPointValues(kSlabDZ, plate, dz), 1);
      ASSERT_EQ(results.GetPointValues(kSlabGroundStress, plate, ground), 1);
      ASSERT_EQ(results.GetPointValues(kSlabMoment11, plate, m11), 1);
      ASSERT_EQ(results.GetPointValues(kSlabMoment22, plate, m22), 1);
      for (int k = 0; k < kSlabPointsPerPlate; ++k) {
        ASSERT_NEAR(dz[k], c.dz, 1e-9) << plate;
        ASSERT_NEAR(ground[k], c.ground, 0.05) << plate;
        ASSERT_NEAR(m11[k], 0.0, 1e-6) << plate;
        ASSERT_NEAR(m22[k], 0.0, 1e-6) << plate;
      }
    }
  }
  EXPECT_NEAR(cases[2].ground, 138.49e3, 5);
}

// One bay of 2 x 1 m on 60 kN legs moved towards the corner of the default
// 5 x 5 m slab and towards an edge, through Solve & Verify, the extremes as
// the report reads them. The nearer the edges, the larger the settlement
// and the ground stress, up to the legs' base plates flush with them; the
// moments there are the largest of the series. (They were the mildest: the
// forces cut off at the edge lost up to half the load; legs nearer than
// their plates' half side are refused.)
TEST_F(SlabResultRoad, RacksAtTheCornerAndEdgeAreNeverMilder)
{
  const T2DRect slab = m_model->Area.GetRect();
  struct SExtremes {
    double settlement, ground, moment;
  };
  const auto solveAt = [&](double x, double y) {
    for (auto& list : m_model->Loads)
      list.clear();
    TOrvnRack& rack = AddRack(slab.x1 + x, slab.y1 + y, 1, 1, 1, 60000);
    rack.LegSpacingX = 2;
    EXPECT_TRUE(FindLoadsOffSlab(*m_model).empty());
    Solve();
    TOrvnSlabReportResults results(*m_model);
    double max = 0, min = 0;
    SExtremes e{};
    results.GetExtremes(kOrvnResultDZ, max, min);
    e.settlement = -min;
    results.GetExtremes(kOrvnResultGroundStress, max, min);
    e.ground = max;
    for (int component : {kOrvnResultMoment11, kOrvnResultMoment22}) {
      results.GetExtremes(component, max, min);
      e.moment = std::max({e.moment, std::fabs(max), std::fabs(min)});
    }
    return e;
  };
  // The legs' distance from the edges, from flush plates (0.1 m) inwards;
  // the edge series keeps the rack 1.5 m from the left edge.
  const double distances[] = {0.1, 0.13, 0.23, 0.5, 1.5};
  for (const bool corner : {true, false}) {
    SCOPED_TRACE(corner ? "corner" : "edge");
    std::vector<SExtremes> series;
    for (double d : distances)
      series.push_back(solveAt(corner ? d : 1.5, d));
    for (size_t i = 1; i < series.size(); ++i) {
      SCOPED_TRACE(distances[i]);
      EXPECT_GE(series[i - 1].settlement, series[i].settlement);
      EXPECT_GE(series[i - 1].ground, series[i].ground);
      EXPECT_GE(series[0].moment, series[i].moment);
    }
  }
}

// Bytes the process has asked of read() so far (its rchar).
double ProcessReadBytes()
{
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = -1;
  while (io >> key >> value)
    if (key == "rchar:")
      return value;
  return -1;
}

// The envelopes read each record of the result file once: reading every
// case for the settlement and the moments takes no more than the file's
// bytes. On some 80 × 80 plates (those of 0.25 m and the ones following
// the legs) the nodes pass one block of the reader (4096): the plates
// along the rows that the block boundary parts read both blocks again and
// again, which once read many times the file.
TEST_F(SlabResultRoad, EnvelopesReadEachResultRecordOnce)
{
  // The envelopes read from the result file.
  TResultFilesRoad road;
  m_model->Area.SetSize(20, 20);
  m_model->Area.Grid.SetSize(2, 2);
  m_model->SetMeshSize(0, 0.25);
  m_model->DeadLoad = 5000;
  m_model->LiveLoad = 5000;
  AddRack(-3, -3, 2.0, 1, 2, 20000);
  Solve();
  std::vector<double> xs, ys;
  ASSERT_EQ(m_model->Area.Grid.BuildMeshLines(m_model->Area.GetRect(), xs, ys), 1);
  const SOrvnMesh* mesh = m_model->Area.Grid.BuildMesh(m_model->Area.GetRect());
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(m_model->Analysis.ModelFem->GetNodes().size(), mesh->Nodes.size());
  ASSERT_GT(mesh->Nodes.size(), 4096u);
  ASSERT_NE(4096 % xs.size(), 0u) << "the block boundary parts a row";
  const double file = double(std::filesystem::file_size(m_model->ResultFile));
  TOrvnSlabResults& results = GetSlabResults();
  results.Bind(m_model.get(), m_model->Analysis.ModelFem.get());
  const double before = ProcessReadBytes();
  ASSERT_GE(before, 0);
  ASSERT_EQ(results.EnsureDZ(), 1);
  ASSERT_EQ(results.EnsureMoments(), 1);
  ASSERT_EQ(results.EnsureSectionStresses(), 1);
  const double read = ProcessReadBytes() - before;
  EXPECT_GT(read, 0);
  EXPECT_LE(read, file);
}

// A rack leg on its 0.2 m base plate in the middle of a 6 × 6 m slab of
// C25/30 (30.5 GPa), t 0.05 on a mud slab (plate h 0.07375 m, k 1e7): D =
// E h³ / 12 (1 − ν²) = 1.062e6 N·m, l = (D / k)^¼ = 0.5709 m, the edges
// 5 l away. The leg load of 10 kN spreads through the top slab over a
// square of 0.2 + t = 0.25 m; under its centre the infinite thin plate on
// Winkler soil has M = P / 4π² ∬ (ξ² + ν η²) S(ξ b / 2) S(η b / 2) / ((ξ² +
// η²)² + 1 / l⁴) dξ dη, S(x) = sin x / x, b = 0.25 m: 1918 N·m/m
// (Westergaard's (1 + ν) P / 4π (ln(l / a) + 0.6159) with the circle of
// the same area, a = 0.1410 m: 1923). Spread over its footprint the leg's
// moment converges on it as the mesh is halved (a point force's would
// grow without bound): within 5 % between 0.25 and 0.125 m (the mesh
// follows the footprint: both put two plates across it) and on it within
// 2 % at 0.0625 m. Smoothing the nodes
// around the leg (the user's option, off by default) flattens the peak
// the mesh resolves. The bay's other legs stand off the slab.
TEST_F(SlabResultRoad, RackLegMomentConvergesToThePatchLoad)
{
  constexpr double kInfinitePlate = 1918.5;
  m_model->Area.SetSize(6, 6);
  m_model->Area.MudSlabActive = 1;
  ChooseConcrete("C25/30");
  AddRack(0, 0, 6.0, 1, 1, 10000);
  auto largestMoment = [&] {
    TOrvnSlabResults& results = GetSlabResults();
    results.Bind(m_model.get(), m_model->Analysis.ModelFem.get());
    double largest = 0;
    const int plates = static_cast<int>(m_model->Analysis.ModelFem->GetPlates().size());
    for (int plate = 0; plate < plates; ++plate)
      for (int id : {kSlabMoment11, kSlabMoment22}) {
        double m[kSlabPointsPerPlate] = {};
        EXPECT_EQ(results.GetPointValues(id, plate, m), 1);
        for (double v : m)
          largest = std::max(largest, std::fabs(v));
      }
    return largest;
  };
  EXPECT_EQ(m_model->SmoothMoments, 0);
  const double meshes[] = {0.25, 0.125, 0.0625};
  double moments[3] = {};
  for (int i = 0; i < 3; ++i) {
    m_model->SetMeshSize(0, meshes[i]);
    Solve();
    moments[i] = largestMoment();
    EXPECT_NEAR(moments[i], kInfinitePlate, 0.06 * kInfinitePlate) << meshes[i];
  }
  EXPECT_NEAR(moments[1], moments[0], 0.05 * moments[1]);
  EXPECT_NEAR(moments[2], kInfinitePlate, 0.02 * kInfinitePlate);

  // The automatic mesh: 0.25 m, 1.5 m cells of 6 plates; the four plain
  // plates under the footprint and one of 0.0625 m beyond each edge in
  // plates of 0.0625 m (a quarter of the footprint), the four around its
  // centre halved again, the eight plain plates beside them halved once.
  m_model->SetMeshSize(1, 0);
  Solve();
  EXPECT_NEAR(TOrvnGrid::GetElementSize(), 0.25, 1e-12);
  EXPECT_EQ(m_model->Analysis.ModelFem->GetPlates().size(), 24u * 24u - 4u + 4u * 16u + 4u * 3u + 8u * 3u);
  const double automatic = largestMoment();
  EXPECT_NEAR(automatic, kInfinitePlate, 0.05 * kInfinitePlate);
  // Off the plain mesh's nodes the mesh follows the leg, which stays put.
  TOrvnRack& leg = dynamic_cast<TOrvnRack&>(*m_model->Loads[TOrvnModel::kRackList][0]);
  leg.OriginX = 0.07, leg.OriginY = -0.11;
  Solve();
  ExpectLoadsWhereTheUserPutThem();
  EXPECT_NEAR(largestMoment(), kInfinitePlate, 0.05 * kInfinitePlate);
  leg.OriginX = leg.OriginY = 0;
  Solve();

  // Smoothed, the same mesh shows less under the leg.
  m_model->SmoothMoments = 1;
  Solve();
  EXPECT_LT(largestMoment(), 0.95 * automatic);
}

// A warehouse rack of 2 × 2 bays of 2.7 × 1.1 m, 40 kN a leg on 0.15 m
// base plates, in the middle of a 16 × 16 m slab of the default project
// with a 0.10 m top slab: C20/25 (29 GPa), plate h = 1.2 t = 0.12 m on the
// dome feet, k = 1e7 (0.128 / 0.557)² = 528,092 N/m³, so D = 4.35e6 N·m and
// l = 1.694 m, the edges 4.7 l from the middle leg. The middle leg stands
// in all four bays: their envelope holds four times what one bay gives
// there. A leg loads its base plate spread through the top slab, a 0.25 m
// square. The infinite plate under the four legs of one bay (the Fourier
// integral of the patch load test above, summed over the legs with cos ξx
// cos ηy at their offsets from the middle leg): M11 = 14.084 and M22 =
// 14.521 kN·m/m, so 56.33 and 58.08 in the envelope. The slab, its edges
// 4.7 l away, holds 0.3 % less: meshes of 0.0625 and 0.03125 m following
// the legs give -0.29 and -0.28 % (M11), -0.19 and -0.18 % (M22). Every
// mesh, 0.25 m, 0.125 m and the automatic one, comes within 5 % of the
// infinite plate and no more than 1 % below the slab's own value, as the
// automatic mesh stands against a finer one (-0.22 and -0.12 % at 0.25 m,
// -0.03 and +0.01 % at 0.125 m here). Spread over the plate thickness
// instead (0.15 + 0.12 = 0.27 m), the 0.125 m mesh shows 1.5 % less.
TEST_F(SlabResultRoad, WarehouseLegsConvergeToTheInfinitePlate)
{
  constexpr double kM11 = 4 * 14084.0, kM22 = 4 * 14521.0;
  constexpr double kSlabM11 = (1 - 0.0028) * kM11, kSlabM22 = (1 - 0.0018) * kM22;
  m_model->Area.SetSize(16, 16);
  m_model->Section->TopThickness = 0.10;
  m_model->RebuildSection(false);
  ASSERT_NEAR(m_model->Section->PlateThickness, 0.12, 1e-12);
  ASSERT_NEAR(m_model->Area.GetEffectiveWinkler(), 528091.95, 0.01);
  ASSERT_EQ(m_model->GetStandard()->GetConcrete()->Ecm, 29e9);
  TOrvnRack& rack = AddRack(-2.7, -1.1, 1.0, 2, 2, 40000);
  rack.LegSpacingX = 2.7;
  rack.LegSpacingY = 1.1;
  rack.LegSide = 0.15;
  // The automatic mesh follows the legs, none of which stands on a node
  // of the plain one.
  for (auto [automatic, mesh] : {std::pair{0, 0.25}, {0, 0.125}, {1, 0.0}}) {
    SCOPED_TRACE(mesh);
    m_model->SetMeshSize(automatic, mesh);
    Solve();
    TOrvnSlabResults& results = GetSlabResults();
    results.Bind(m_model.get(), m_model->Analysis.ModelFem.get());
    double m11 = 0, m22 = 0;
    const int plates = static_cast<int>(m_model->Analysis.ModelFem->GetPlates().size());
    for (int plate = 0; plate < plates; ++plate) {
      double m[kSlabPointsPerPlate] = {};
      ASSERT_EQ(results.GetPointValues(kSlabMoment11, plate, m), 1);
      for (double v : m)
        m11 = std::max(m11, std::fabs(v));
      ASSERT_EQ(results.GetPointValues(kSlabMoment22, plate, m), 1);
      for (double v : m)
        m22 = std::max(m22, std::fabs(v));
    }
    EXPECT_GE(m11, 0.99 * kSlabM11);
    EXPECT_LE(m11, 1.05 * kM11);
    EXPECT_GE(m22, 0.99 * kSlabM22);
    EXPECT_LE(m22, 1.05 * kM22);
  }
}

// The refined mesh can hold more plates at a coarser size: a footprint
// whose plain plates pass 1.2 times its own step takes one halving more.
// On a 72 × 72 m slab in 10 × 10 cells, two rows of 28 bays of 0.25 m leg
// footprints (t 0.05) fit the budget with plates of 0.0735 to 0.0742 m,
// pass it from 0.0743 to 0.0766 m (a third halving level around every leg)
// and fit again beyond. Solve & Verify at 0.072 m (a million plain plates,
// the refinement past them) refuses and names the runs
// of sizes that fit, each size it prints counted back in the unit it is
// printed in; "or more" closes only a run past which every size fits.
TEST_F(SolverModelBuild, PlateBudgetRefusalNamesOnlySizesThatFit)
{
  const struct {
    const char* layout;
    double x, y; // origin of the first row; the second 4 m above it
    int bays;
    int standard;
    double metres; // a display unit in metres
    bool between;  // sizes between the runs pass the budget
  } cases[] = {
      {"two rows mid-slab", -14, -24, 28, kStandardEC2, 1, true},
      {"two rows mid-slab, feet", -14, -24, 28, kStandardCSA, 0.3048, true},
      {"two rows from the lower left corner", -36, -36, 28, kStandardEC2, 1, true},
      {"two short rows past the upper left corner", -36.5, 31.5, 14, kStandardEC2, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ResetModel(kStandardEC2);
    m_model->Area.SetSize(72, 72);
    m_model->Area.Grid.SetSize(10, 10);
    for (int row = 0; row < 2; ++row)
      AddRack(c.x, c.y + 4 * row, 1.0, 1, c.bays, 20000);
    m_model->SetMeshSize(0, 0.072);
    TAppUnitTables units;
    TPressureUnitPair pressure;
    SetUnitSystem(c.standard, units, pressure);
    SetAppUnitTables(&units);
    m_messages.entries.clear();
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    SetAppUnitTables(nullptr);
    EXPECT_FALSE(answer.Ok);
    ASSERT_EQ(m_messages.entries.size(), 1u);
    const std::string text = m_messages.entries[0].text;
    EXPECT_EQ(text.find("The refinement around the loads takes the mesh past the plate budget"), 0u) << text;
    const size_t at = text.find("Choose a coarser mesh size");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(m_model->ResultFile, "");

    // The runs as printed: "from a to b u", "a u or more" or "a u".
    const std::string unit = c.metres == 1 ? "m" : "ft";
    const std::regex run("(from ([0-9.]+) to ([0-9.]+)|([0-9.]+)) " + unit + "( or more)?");
    std::vector<std::pair<double, double>> runs; // metres; the second infinite for "or more"
    const std::string advice = text.substr(at);
    for (auto it = std::sregex_iterator(advice.begin(), advice.end(), run); it != std::sregex_iterator();
         ++it) {
      const std::smatch& m = *it;
      const double least = std::stod(m[2].matched ? m[2].str() : m[4].str()) * c.metres;
      const double most = m[5].matched ? INFINITY : m[3].matched ? std::stod(m[3].str()) * c.metres : least;
      runs.emplace_back(least, most);
    }
    ASSERT_FALSE(runs.empty()) << text;
    EXPECT_EQ(runs.size() > 1, c.between) << text;
    EXPECT_EQ(text.find(" or more. Other coarser sizes take the mesh past the budget too.") !=
                  std::string::npos,
              c.between)
        << text;
    EXPECT_TRUE(std::isinf(runs.back().second)) << text;
    for (size_t k = 0; k + 1 < runs.size(); ++k)
      EXPECT_FALSE(std::isinf(runs[k].second)) << text;

    // Each printed size fits; so do sizes far past an open run. The sizes
    // printed are coarser than the one refused, in order.
    auto fits = [&](double size) { return m_model->CheckRefinedMesh(size).empty(); };
    double previous = 0.072;
    for (const auto& [least, most] : runs) {
      EXPECT_GT(least, previous) << text;
      EXPECT_TRUE(fits(least)) << least << " in " << text;
      if (std::isfinite(most)) {
        EXPECT_TRUE(fits(most)) << most << " in " << text;
        EXPECT_TRUE(fits(std::sqrt(least * most))) << text;
        previous = most;
      } else
        for (double size : {least * 1.01, least * 1.5, least * 4, 7.2, 1000.0})
          EXPECT_TRUE(fits(size)) << size << " in " << text;
    }
    // None finer than the first fits, the refused size up; a size midway
    // between two runs passes the budget.
    for (double size : {0.072, 0.985 * runs[0].first})
      if (size < runs[0].first)
        EXPECT_FALSE(fits(size)) << size << " in " << text;
    for (size_t k = 0; k + 1 < runs.size(); ++k)
      EXPECT_FALSE(fits((runs[k].second + runs[k + 1].first) / 2)) << text;
  }
}

} // namespace
