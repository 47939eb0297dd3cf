// Slab results from a solver filter with hand values on 2 × 2 plates (3 × 3
// nodes, numbered as the solver model numbers them), read through the
// slab's plate components as the result window reads them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/Units.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/Dome.h"
#include "slab/Model.h"
#include "slab/ProjectFile.h"
#include "slab/Results.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kPoints = 5;

// Every point of every case holds what the test puts in; the values the
// slab must not read (other record columns) are noise.
class HandFilter : public TFilterFem {
public:
  static constexpr double kNoise = 98765.0;

  int ReadPlateResults(TPlate* plate, int kind, int component, int, int where, int, int* count, int* stride,
                       double* values) override
  {
    const int c = CurrentCase();
    ++plateReads;
    caseVisits += c != lastCase;
    lastCase = c;
    if (c == failCase && (failKind < 0 || kind == failKind))
      return 0;
    const size_t base = size_t(kPoints * plate->GetNumber());
    if (kind == 5 && where == 2) {
      *count = kPoints;
      *stride = 6;
      for (int k = 0; k < kPoints; ++k)
        for (int j = 0; j < 6; ++j)
          values[6 * k + j] = j == 2 ? dz[size_t(c)][base + size_t(k)] : kNoise;
      return 1;
    }
    if (kind == 3 && where == 3) {
      // One moment at the corners, or (component -1) their whole rows: xx,
      // yy, zz, xy, yz, zx.
      const int width = component == -1 ? 6 : 1;
      *count = 4;
      *stride = width;
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < width; ++j)
          values[width * k + j] = Pick(moments[size_t(c)][base + 1 + size_t(k)], width == 1 ? component : j);
      return 1;
    }
    if (kind == 3 && where == 1) {
      // xx, yy, zz, xy, yz, zx at the centroid.
      const SOrvnMomentTriple& t = moments[size_t(c)][base];
      const double record[6] = {t.Mxx, t.Myy, kNoise, t.Mxy, kNoise, kNoise};
      *count = 6;
      *stride = 1;
      std::copy(record, record + 6, values);
      return 1;
    }
    return 0;
  }

  int ReadNodeResults(TNode* node, int, double* values) override
  {
    const int c = CurrentCase();
    if (c == failCase)
      return 0;
    const SOrvnNodeTriple& t = nodes[size_t(c)][size_t(node->GetNumber())];
    const double record[6] = {kNoise, kNoise, t.DZ, t.RX, t.RY, kNoise};
    std::copy(record, record + 6, values);
    return 1;
  }

  static double Pick(const SOrvnMomentTriple& t, int position)
  {
    return position == 0 ? t.Mxx : position == 1 ? t.Myy : position == 3 ? t.Mxy : kNoise;
  }
  static int CurrentCase() { return GetCurrentModelFem()->GetLoadCaseManager(1)->GetCurrentFlatIndex(); }

  std::vector<std::vector<double>> dz;                 // [case][5p + k]
  std::vector<std::vector<SOrvnMomentTriple>> moments; // [case][5p + k]
  std::vector<std::vector<SOrvnNodeTriple>> nodes;     // [case][node]
  int failCase = -1;
  int failKind = -1;
  int plateReads = 0;
  // Plate reads of a case after reads of another.
  int caseVisits = 0;
  int lastCase = -1;
};

class SlabResults : public ::testing::Test {
protected:
  SlabResults()
  {
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
    RegisterResultComponents();
    RegisterSlabResultComponents();
    model.Standard = kStandardEC2;
    model.RebuildSection(true);
    model.SetDefaultValues();
    model.Area.DomeIndex = DomeIndex("Orvana H26-1B");
    model.RebuildSection(false);
  }
  ~SlabResults() override
  {
    GetSlabResults().Bind(nullptr, nullptr);
    fem.reset();
    SetCurrentModelFem(nullptr);
    FreeResultComponents();
    ReleaseSlabStandards();
  }

  static int DomeIndex(const char* name)
  {
    const TDomeCatalogue& list = GetDomeCatalogue();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->Name == name)
        return int(i);
    ADD_FAILURE() << name;
    return 0;
  }

  // The nx × ny grid of nodes and its plates, `cases` load cases, every
  // value zero until the test sets it.
  void MakeFem(int cases, int nx = 3, int ny = 3)
  {
    std::vector<T2DRect> plates;
    for (int row = 0; row + 1 < ny; ++row)
      for (int col = 0; col + 1 < nx; ++col)
        plates.emplace_back(col, row, col + 1, row + 1);
    MakeFem(cases, plates);
  }

  // The plates given, row by row; their corners numbered by y, then x.
  void MakeFem(int cases, const std::vector<T2DRect>& plates)
  {
    fem = std::make_unique<TModelFem>();
    fem->Init("slab");
    fem->SetOwnershipMask(fmNodes | fmPlates);
    std::map<std::pair<double, double>, int> corners;
    for (const T2DRect& r : plates)
      for (const auto& [x, y] : {std::pair{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}})
        corners.emplace(std::pair{y, x}, 0);
    for (auto& [at, number] : corners) {
      number = int(fem->GetNodes().size());
      auto* node = new TNode(at.second, at.first, 0);
      node->SetNumber(number);
      fem->GetNodes().push_back(node);
    }
    for (const T2DRect& r : plates) {
      auto* plate = new TPlate(4, 0);
      plate->GetNodeIndices() = {corners[{r.y1, r.x1}], corners[{r.y1, r.x2}], corners[{r.y2, r.x2}],
                                 corners[{r.y2, r.x1}]};
      plate->SetNumber(int(fem->GetPlates().size()));
      fem->GetPlates().push_back(plate);
    }
    auto owned = std::make_unique<HandFilter>();
    filter = owned.get();
    fem->SetFilter(std::move(owned), 1);
    TCombiManager* manager = fem->GetLoadCaseManager(1);
    for (int c = 0; c < cases; ++c)
      manager->AddLoadCase("LC");
    manager->SetCurrentFlatIndex(0);
    const size_t points = size_t(kPoints) * fem->GetPlates().size();
    filter->dz.assign(size_t(cases), std::vector<double>(points, 0.0));
    filter->moments.assign(size_t(cases), std::vector<SOrvnMomentTriple>(points));
    filter->nodes.assign(size_t(cases), std::vector<SOrvnNodeTriple>(fem->GetNodes().size()));
    GetSlabResults().Bind(&model, fem.get());
  }

  // Live load on two cells (cases 1 and 2) and a rack of one bay (case 3).
  void TwoCellsAndARackBay()
  {
    model.LiveLoad = 1000;
    model.Area.Grid.Cols = 2;
    model.Area.Grid.Rows = 1;
    auto rack = std::make_unique<TOrvnRack>();
    rack->FirstLoadCase = 3;
    rack->EndLoadCase = 4;
    model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  }

  void SetPlateDZ(int c, int plate, double value)
  {
    for (int k = 0; k < kPoints; ++k)
      filter->dz[size_t(c)][size_t(kPoints * plate + k)] = value;
  }
  void SetMoments(int c, SOrvnMomentTriple t)
  {
    for (auto& m : filter->moments[size_t(c)])
      m = t;
  }

  // The component's five values on the plate, as the result window gets
  // them; empty when it draws nothing.
  std::vector<double> Values(int id, int plate) { return Values(id, plate, fem.get()); }
  // A plate of that number outside any model when `from` is null.
  std::vector<double> Values(int id, int plate, TModelFem* from)
  {
    CFemViewSetting view;
    int count = -1;
    TPlate outside(4, 0);
    outside.SetNumber(plate);
    TPlate& shown = from != nullptr ? *from->GetPlates()[size_t(plate)] : outside;
    const int flags = TPlateValue::Get(id)->Evaluate(shown, &count, view);
    if (flags == 0)
      return {};
    EXPECT_EQ(flags, rfPlain | rfColours);
    EXPECT_EQ(count, kPoints);
    const double* v = GetResultBuffers().values;
    return {v, v + count};
  }

  TOrvnModel model;
  std::unique_ptr<TModelFem> fem;
  HandFilter* filter = nullptr;
};

// Dead load -1 mm everywhere; case 1 lifts plate 0 by 0.2 mm and pushes the
// others 0.5 mm down; case 2 pushes everything 0.3 mm down; case 3 pushes
// plate 0 down 0.4 mm and lifts the others 0.1 mm.
void SetSettlements(const std::function<void(int, int, double)>& set)
{
  for (int p = 0; p < 4; ++p) {
    set(0, p, -1e-3);
    set(1, p, p == 0 ? 2e-4 : -5e-4);
    set(2, p, -3e-4);
    set(3, p, p == 0 ? -4e-4 : 1e-4);
  }
}

TEST_F(SlabResults, SettlementEnvelopeAndGroundStress)
{
  MakeFem(4);
  SetSettlements([&](int c, int p, double v) { SetPlateDZ(c, p, v); });
  model.LiveLoad = 5000;
  model.Area.Grid.Cols = model.Area.Grid.Rows = 1;
  auto rack = std::make_unique<TOrvnRack>();
  rack->FirstLoadCase = 2;
  rack->EndLoadCase = 4;
  model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  const double ks = model.Area.GetSoil().Winkler;
  ASSERT_EQ(ks, 1e7);

  // Plain: the dead load with every downward (upward) contribution.
  // Alternate: live cells {1}, rack cases {2, 3}; the dead load with the
  // worse of the two groups: plate 0 min(0, -0.3 - 0.4), the others
  // min(-0.5, -0.3), upward max(0.2, 0) and max(0, 0.1).
  const struct {
    const char* name;
    int alternate;
    double min0, minOther, max0, maxOther;
  } cases[] = {
      {"all cases", 0, -1.7e-3, -1.8e-3, -0.8e-3, -0.9e-3},
      {"alternate loads", 1, -1.7e-3, -1.5e-3, -0.8e-3, -0.9e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.AlternateLoads = c.alternate;
    GetSlabResults().Bind(&model, fem.get());
    for (int p = 0; p < 4; ++p) {
      const double min = p == 0 ? c.min0 : c.minOther;
      const double max = p == 0 ? c.max0 : c.maxOther;
      const std::vector<double> dz = Values(kSlabDZ, p);
      ASSERT_EQ(dz.size(), 5u);
      for (double v : dz)
        EXPECT_NEAR(v, min, 1e-12);
      EXPECT_NEAR(GetSlabResults().GetDZ().Max[size_t(5 * p)], max, 1e-12);
      // The soil's pressure: positive where the slab presses it.
      for (double v : Values(kSlabGroundStress, p))
        EXPECT_NEAR(v, -1e7 * min, 1e-6);
      double hi = -DBL_MAX, lo = DBL_MAX;
      EXPECT_EQ(
          TPlateValue::Get(kSlabGroundStress)->GetElementExtremes(*fem->GetPlates()[size_t(p)], &hi, &lo), 1);
      EXPECT_NEAR(hi, -1e7 * min, 1e-6);
      EXPECT_NEAR(lo, -1e7 * min, 1e-6);
    }
    // The case made current by the window is where it was.
    EXPECT_EQ(fem->GetLoadCaseManager(1)->GetCurrentFlatIndex(), 0);
  }
}

TEST_F(SlabResults, AlternateLoadsWithoutLiveLoadOrLoadsGiveTheDeadLoad)
{
  MakeFem(4);
  SetSettlements([&](int c, int p, double v) { SetPlateDZ(c, p, v); });
  model.LiveLoad = 0;
  model.AlternateLoads = 1;
  GetSlabResults().Bind(&model, fem.get());
  for (int p = 0; p < 4; ++p)
    for (double v : Values(kSlabDZ, p))
      EXPECT_DOUBLE_EQ(v, -1e-3);
}

// Self weight in Pa whatever the display units: "Orvana H26-1B" fills
// 330 N per 0.557 m × 0.557 m = 1063.66 Pa, the 0.05 m top slab 1250 Pa.
// Without a sub-base it bears on the 0.128 m feet like the other loads, so
// the soil sees it amplified by (0.557 / 0.128)² = 18.9357:
// 94680 + 2313.66 × 18.9357 = 138,491 Pa of pressure.
TEST_F(SlabResults, SelfWeightOfTheGroundStressIsInPascal)
{
  MakeFem(1);
  for (int p = 0; p < 4; ++p)
    SetPlateDZ(0, p, -9.468e-3);
  model.SelfWeight = 1;
  ASSERT_EQ(model.Section->TopThickness, 0.05);
  TPressureUnitPair pressure;
  const TAppUnitTables saved = GetAppUnitTables();
  for (int standard : {kStandardEC2, kStandardCSA}) {
    SCOPED_TRACE(standard);
    SetUnitSystem(standard, GetAppUnitTables(), pressure);
    EXPECT_NEAR(GetDisplayUnitFactor(0), standard == kStandardEC2 ? 1 : 1 / 0.3048, 1e-9);
    GetSlabResults().Bind(&model, fem.get());
    const std::vector<double> v = Values(kSlabGroundStress, 3);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], 138.49e3, 5);
    EXPECT_NEAR(v[4], 94680 + (1063.66 + 1250) * (0.557 / 0.128) * (0.557 / 0.128), 0.05);
  }
  GetAppUnitTables() = saved;
}

// The amplification of the self weight follows the bearing: 1 on a mud
// slab; through 0.3 m of aggregate at 60° the feet widen to 0.128 + 2 × 0.3
// / tan 60° = 0.4744 m, (0.557 / 0.4744)² = 1.3785; without the flag none.
TEST_F(SlabResults, SelfWeightReachesTheSoilAsTheOtherLoads)
{
  MakeFem(1);
  for (int p = 0; p < 4; ++p)
    SetPlateDZ(0, p, -1e-3);
  const double weight = 1063.66 + 1250;
  const double widened = 0.128 + 2 * 0.3 / std::sqrt(3.0);
  const struct {
    const char* name;
    int selfWeight, mudSlab, aggregate;
    double stress;
  } cases[] = {
      {"mud slab", 1, 1, 0, 10000 + weight},
      {"aggregate", 1, 0, 1, 10000 + weight * (0.557 / widened) * (0.557 / widened)},
      {"no self weight", 0, 0, 0, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.SelfWeight = c.selfWeight;
    model.Area.MudSlabActive = c.mudSlab;
    model.Area.AggregateActive = c.aggregate;
    GetSlabResults().Bind(&model, fem.get());
    for (double v : Values(kSlabGroundStress, 0))
      EXPECT_NEAR(v, c.stress, 0.05);
  }
}

// Dead load (100, 50, 10), case 1 (200, -30, 5), case 2 (-400, 20, -8)
// (Mxx, Myy, Mxy, N·m/m), the same at every point.
TEST_F(SlabResults, MomentEnvelopesCarryTheirConcomitants)
{
  MakeFem(3);
  SetMoments(0, {100, 50, 10});
  SetMoments(1, {200, -30, 5});
  SetMoments(2, {-400, 20, -8});
  model.AlternateLoads = 0;
  GetSlabResults().Bind(&model, fem.get());
  ASSERT_EQ(GetSlabResults().EnsureMoments(), 1);
  const TOrvnMomentSet& m = GetSlabResults().GetMoments();
  const struct {
    int entry;
    double mxx, myy, mxy;
  } expected[] = {
      {TOrvnMomentSet::kMxxPos, 300, 20, 15}, {TOrvnMomentSet::kMxxNeg, -300, 70, 2},
      {TOrvnMomentSet::kMyyPos, -300, 70, 2}, {TOrvnMomentSet::kMyyNeg, 300, 20, 15},
      {TOrvnMomentSet::kMxyPos, 300, 20, 15}, {TOrvnMomentSet::kMxyNeg, -300, 70, 2},
  };
  for (const auto& e : expected)
    for (size_t i = 0; i < 20; ++i) {
      SCOPED_TRACE(e.entry);
      EXPECT_DOUBLE_EQ(m.Env[size_t(e.entry)][i].Mxx, e.mxx);
      EXPECT_DOUBLE_EQ(m.Env[size_t(e.entry)][i].Myy, e.myy);
      EXPECT_DOUBLE_EQ(m.Env[size_t(e.entry)][i].Mxy, e.mxy);
    }

  // Mxx +300 and -300: equal magnitudes show the negative envelope, drawn
  // with the sign of the range (negated): +300, range -300 .. +300.
  // Myy +70 against +20: +70 governs, shown -70, range -70 .. -20 (below
  // zero for a purely positive Myy), so the map agrees with its legend.
  const struct {
    int id;
    double value, max, min;
  } shown[] = {{kSlabMoment11, 300, 300, -300}, {kSlabMoment22, -70, -20, -70}};
  for (const auto& s : shown) {
    SCOPED_TRACE(s.id);
    for (double v : Values(s.id, 2))
      EXPECT_DOUBLE_EQ(v, s.value);
    double hi = -DBL_MAX, lo = DBL_MAX;
    ASSERT_EQ(TPlateValue::Get(s.id)->GetElementExtremes(*fem->GetPlates()[2], &hi, &lo), 1);
    EXPECT_DOUBLE_EQ(hi, s.max);
    EXPECT_DOUBLE_EQ(lo, s.min);
    EXPECT_GE(s.value, lo);
    EXPECT_LE(s.value, hi);
  }
}

// A case whose value is zero (of either sign) goes into neither envelope:
// what the first case left there stays bit for bit, a negative zero too.
TEST_F(SlabResults, ZeroValuesLeaveTheEnvelopesAsTheyAre)
{
  MakeFem(3);
  model.AlternateLoads = 0;
  SetMoments(0, {-0.0, 5, -0.0});
  SetMoments(1, {0.0, 0.0, 0.0});
  SetMoments(2, {-0.0, -0.0, 0.0});
  for (int p = 0; p < 4; ++p) {
    SetPlateDZ(0, p, -0.0);
    SetPlateDZ(1, p, 0.0);
    SetPlateDZ(2, p, -0.0);
  }
  GetSlabResults().Bind(&model, fem.get());
  ASSERT_EQ(GetSlabResults().EnsureMoments(), 1);
  ASSERT_EQ(GetSlabResults().EnsureDZ(), 1);
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (size_t i = 0; i < 20; ++i) {
    for (const auto& e : GetSlabResults().GetMoments().Env) {
      EXPECT_TRUE(same(e[i].Mxx, -0.0)) << i;
      EXPECT_TRUE(same(e[i].Myy, 5.0)) << i;
      EXPECT_TRUE(same(e[i].Mxy, -0.0)) << i;
    }
    EXPECT_TRUE(same(GetSlabResults().GetDZ().Max[i], -0.0)) << i;
    EXPECT_TRUE(same(GetSlabResults().GetDZ().Min[i], -0.0)) << i;
  }
}

// Alternate loads: live cells {1, 2} and rack cases {3}; the governing of
// the two groups (with its concomitants) goes on the dead load.
TEST_F(SlabResults, AlternateMomentEnvelopesTakeTheWorseGroup)
{
  MakeFem(4);
  SetMoments(0, {100, 50, 10});
  SetMoments(1, {200, -30, 5});
  SetMoments(2, {150, -60, 1});
  SetMoments(3, {300, 40, -7});
  TwoCellsAndARackBay();
  model.AlternateLoads = 1;
  GetSlabResults().Bind(&model, fem.get());
  ASSERT_EQ(GetSlabResults().EnsureMoments(), 1);
  const TOrvnMomentSet& m = GetSlabResults().GetMoments();
  // Mxx > 0: live 350 (-90, 6) against rack 300 (40, -7): live.
  // Myy < 0: live -90 against rack none (0): live (350, -90, 6).
  // Myy > 0: live none (0, 0, 0) against rack (300, 40, -7): rack.
  // Mxy < 0: rack (300, 40, -7).
  const struct {
    int entry;
    SOrvnMomentTriple t;
  } expected[] = {
      {TOrvnMomentSet::kMxxPos, {450, -40, 16}}, {TOrvnMomentSet::kMxxNeg, {100, 50, 10}},
      {TOrvnMomentSet::kMyyPos, {400, 90, 3}},   {TOrvnMomentSet::kMyyNeg, {450, -40, 16}},
      {TOrvnMomentSet::kMxyPos, {450, -40, 16}}, {TOrvnMomentSet::kMxyNeg, {400, 90, 3}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.entry);
    EXPECT_DOUBLE_EQ(m.Env[size_t(e.entry)][7].Mxx, e.t.Mxx);
    EXPECT_DOUBLE_EQ(m.Env[size_t(e.entry)][7].Myy, e.t.Myy);
    EXPECT_DOUBLE_EQ(m.Env[size_t(e.entry)][7].Mxy, e.t.Mxy);
  }
}

// Corner k of plate p holds 10p + k (Mxx < 0 envelope) and 100 + 10p + k
// (Myy < 0). A node takes the last plate's value; rows smooth left to
// right and columns bottom to top, each node with its already smoothed
// neighbour.
TEST_F(SlabResults, SmoothingAlongRowsAndColumns)
{
  MakeFem(1);
  TOrvnMomentSet set;
  set.Prepare(4);
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 4; ++k) {
      set.Env[TOrvnMomentSet::kMxxNeg][size_t(5 * p + 1 + k)].Mxx = 10 * p + k;
      set.Env[TOrvnMomentSet::kMyyNeg][size_t(5 * p + 1 + k)].Myy = 100 + 10 * p + k;
      set.Env[TOrvnMomentSet::kMyyNeg][size_t(5 * p + 1 + k)].Mxx = 7; // concomitant, kept
    }
  ASSERT_EQ(SmoothMoments(*fem, set), 1);
  // Nodes before smoothing (Mxx): row 0: node 0 plate 0 corner 0 (0),
  // node 1 plate 1 corner 0 (10), node 2 plate 1 corner 1 (11).
  // Row 1: node 3 plate 2 corner 0 (20), node 4 plate 3 corner 0 (30),
  // node 5 plate 3 corner 1 (31). Row 2: 23, 33, 32.
  // Smoothed row 1: (20 + 30)/2 = 25, (2·30 + 25 + 31)/4 = 29, (31 + 29)/2 = 30.
  const auto& mxx = set.Env[TOrvnMomentSet::kMxxNeg];
  EXPECT_DOUBLE_EQ(mxx[5 * 3 + 1].Mxx, 29); // plate 3, corner 0 = node 4
  EXPECT_DOUBLE_EQ(mxx[5 * 3 + 2].Mxx, 30); // node 5
  EXPECT_DOUBLE_EQ(mxx[5 * 2 + 1].Mxx, 25); // plate 2, corner 0 = node 3
  // Row 0: 0, 10, 11 -> 5, (20 + 5 + 11)/4 = 9, (11 + 9)/2 = 10.
  EXPECT_DOUBLE_EQ(mxx[5 * 0 + 1].Mxx, 5);
  EXPECT_DOUBLE_EQ(mxx[5 * 0 + 2].Mxx, 9);
  EXPECT_DOUBLE_EQ(mxx[5 * 1 + 2].Mxx, 10);
  // Plate 0's centroid: mean of nodes 0, 1, 4, 3 = (5 + 9 + 29 + 25)/4.
  EXPECT_DOUBLE_EQ(mxx[0].Mxx, 17);
  // Column 1 (nodes 1, 4, 7) of Myy: plate 1 corner 0 (110), plate 3
  // corner 0 (130), plate 3 corner 3 (133): 120, (260 + 120 + 133)/4 =
  // 128.25, (133 + 128.25)/2 = 130.625.
  const auto& myy = set.Env[TOrvnMomentSet::kMyyNeg];
  EXPECT_DOUBLE_EQ(myy[5 * 1 + 1].Myy, 120);
  EXPECT_DOUBLE_EQ(myy[5 * 3 + 1].Myy, 128.25);
  EXPECT_DOUBLE_EQ(myy[5 * 3 + 4].Myy, 130.625);
  EXPECT_DOUBLE_EQ(myy[5 * 3 + 1].Mxx, 7);
}

TEST_F(SlabResults, SmoothingARowOfTwoNodes)
{
  MakeFem(1, 2, 2);
  const double a = 3, b = 11;
  TOrvnMomentSet set;
  set.Prepare(1);
  // Plate corners 0, 1 are nodes 0, 1; corners 3, 2 are nodes 2, 3.
  const double corners[4] = {a, b, b, a};
  for (int k = 0; k < 4; ++k)
    set.Env[TOrvnMomentSet::kMxxNeg][size_t(1 + k)].Mxx = corners[k];
  ASSERT_EQ(SmoothMoments(*fem, set), 1);
  EXPECT_DOUBLE_EQ(set.Env[TOrvnMomentSet::kMxxNeg][1].Mxx, (a + b) / 2);
  EXPECT_DOUBLE_EQ(set.Env[TOrvnMomentSet::kMxxNeg][2].Mxx, (a + 3 * b) / 4);
}

// A refined mesh smooths as its plain grid does: each node's neighbours
// are read a plain plate away, between the nodes of the finer plates. 1 m
// plates in a row, the middle one halved (its middle row's line ends at
// the hanging nodes on the plain plates' sides); every node holds x² + 10 y
// (Mxx), 10 x + y² (Myy).
TEST_F(SlabResults, SmoothingARefinedMeshReadsAPlainPlateAway)
{
  auto fill = [](TOrvnMomentSet& set, const std::vector<TPlate*>& plates, const std::vector<TNode*>& nodes) {
    set.Prepare(int(plates.size()));
    for (size_t p = 0; p < plates.size(); ++p)
      for (int k = 0; k < 4; ++k) {
        const T3DPoint at = nodes[size_t(plates[p]->GetNodeIndices()[size_t(k)])]->GetPosition();
        set.Env[TOrvnMomentSet::kMxxNeg][5 * p + 1 + size_t(k)].Mxx = at.x * at.x + 10 * at.y;
        set.Env[TOrvnMomentSet::kMyyNeg][5 * p + 1 + size_t(k)].Myy = 10 * at.x + at.y * at.y;
      }
  };
  // Smoothed Mxx and Myy at the node at (x, y).
  auto smoothedAt = [&](double x, double y) {
    TOrvnMomentSet set;
    fill(set, fem->GetPlates(), fem->GetNodes());
    EXPECT_EQ(SmoothMoments(*fem, set), 1);
    for (size_t p = 0; p < fem->GetPlates().size(); ++p)
      for (int k = 0; k < 4; ++k) {
        const T3DPoint at =
            fem->GetNodes()[size_t(fem->GetPlates()[p]->GetNodeIndices()[size_t(k)])]->GetPosition();
        if (at.x == x && at.y == y)
          return std::pair{set.Env[TOrvnMomentSet::kMxxNeg][5 * p + 1 + size_t(k)].Mxx,
                           set.Env[TOrvnMomentSet::kMyyNeg][5 * p + 1 + size_t(k)].Myy};
      }
    ADD_FAILURE() << "no node at " << x << ", " << y;
    return std::pair{0.0, 0.0};
  };
  MakeFem(1, 4, 2);
  std::map<double, std::pair<double, double>> plain;
  for (double x : {0, 1, 2, 3})
    plain[x] = smoothedAt(x, 0);
  MakeFem(
      1,
      {{0, 0, 1, 1}, {1, 0, 1.5, 0.5}, {1.5, 0, 2, 0.5}, {2, 0, 3, 1}, {1, 0.5, 1.5, 1}, {1.5, 0.5, 2, 1}});
  for (double x : {0, 1, 2, 3}) {
    SCOPED_TRACE(x);
    EXPECT_DOUBLE_EQ(smoothedAt(x, 0).first, plain[x].first);
  }
  // Row y = 0: 0 → (0 + 1) / 2 = 0.5; 1 → (2 + 0.5 + 4) / 4 = 1.625; 1.5
  // reads x = 0.5 (the smoothed 0.5 and 1.625: 1.0625) and x = 2.5 (4 and
  // 9: 6.5): (4.5 + 1.0625 + 6.5) / 4.
  EXPECT_DOUBLE_EQ(smoothedAt(1.5, 0).first, (4.5 + 1.0625 + 6.5) / 4);
  // Row y = 0.5 (its ends on the plain plates' sides; row y = 0 smoothed
  // before it): 1 reads x = 0 within the plain plate ((0.5 + 10) / 2) and
  // x = 2 on the smaller plates (9): (2 · 6 + 5.25 + 9) / 4; 1.5 reads the
  // plain plates' middles: (0.5 + 1.625 + 11 + 10) / 4 and (row y = 0's
  // 4.65625 and 6.828125, 19, 14) / 4.
  EXPECT_DOUBLE_EQ(smoothedAt(1, 0.5).first, (2 * 6 + 5.25 + 9) / 4);
  EXPECT_DOUBLE_EQ(smoothedAt(1.5, 0.5).first,
                   (2 * 7.25 + (0.5 + 1.625 + 11 + 10) / 4 + (4.65625 + 6.828125 + 19 + 14) / 4) / 4);
  // Column x = 1.5, a plain plate tall: 0 → (15 + 16) / 2 = 15.5; 0.5 has
  // no neighbour on the slab; 1 reads y = 0: (16 + 15.5) / 2.
  EXPECT_DOUBLE_EQ(smoothedAt(1.5, 0).second, 15.5);
  EXPECT_DOUBLE_EQ(smoothedAt(1.5, 0.5).second, 15.25);
  EXPECT_DOUBLE_EQ(smoothedAt(1.5, 1).second, (16 + 15.5) / 2);
}

// The smoothed values reach Moment-11 when the flag is set; a single load
// at plate 0's first corner spreads to its neighbours.
TEST_F(SlabResults, SmoothFlagSmoothsTheShownMoments)
{
  MakeFem(2);
  filter->moments[1][1].Mxx = -800; // plate 0, corner 0 = node 0
  for (int smooth : {0, 1}) {
    SCOPED_TRACE(smooth);
    model.SmoothMoments = smooth;
    GetSlabResults().Bind(&model, fem.get());
    const std::vector<double> v = Values(kSlabMoment11, 0);
    ASSERT_EQ(v.size(), 5u);
    // Node 0: (-800 + 0)/2 = -400, node 1: (2·0 - 400 + 0)/4 = -100.
    EXPECT_DOUBLE_EQ(v[1], smooth ? 400 : 800);
    EXPECT_DOUBLE_EQ(v[2], smooth ? 100 : 0);
  }
}

// One strip moment +1 kN·m/m and one -1 kN·m/m at every point; t =
// 0.0728571 m. Section stresses by hand (cracked transformed section,
// python, n = 15, five Ø6 per mesh, covers 0.02 and 0.01 m): concrete
// -2.710 / -3.498 MPa, bars 121.78 / 154.66 MPa. Principal stress 6M/t² =
// 1.130334 MPa.
TEST_F(SlabResults, StressesDoNotDependOnWhichWasAskedFirst)
{
  MakeFem(1);
  SetMoments(0, {-1000, 1000, 0});
  model.Section->PlateThickness = 0.05 * (1.475 + (1.4 - 1.475) * 2.5e7 / 1.05e8);
  model.TopNet = TOrvnWireNet(6, 0.2);
  model.BottomNet = TOrvnWireNet(6, 0.2);
  const int orders[][3] = {
      {kSlabPrincipalStress, kSlabSectionStress, kSlabReinforcementStress},
      {kSlabSectionStress, kSlabReinforcementStress, kSlabPrincipalStress},
      {kSlabReinforcementStress, kSlabMoment11, kSlabPrincipalStress},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0]);
    GetSlabResults().Bind(&model, fem.get());
    for (int id : order)
      ASSERT_EQ(Values(id, 1).size(), 5u);
    for (double v : Values(kSlabPrincipalStress, 1))
      EXPECT_NEAR(v, 1.130334e6, 1);
    for (double v : Values(kSlabSectionStress, 1))
      EXPECT_NEAR(v, -3.498e6, 0.002e6);
    for (double v : Values(kSlabReinforcementStress, 1))
      EXPECT_NEAR(v, 154.66e6, 0.01e6);
  }
  // Under CSA A23.3 the section gives no stresses.
  model.Standard = kStandardCSA;
  GetSlabResults().Bind(&model, fem.get());
  for (double v : Values(kSlabSectionStress, 0))
    EXPECT_EQ(v, 0);
}

TEST_F(SlabResults, FailedReadShowsNothingUntilTheNextSolve)
{
  MakeFem(3);
  SetSettlements([&](int c, int p, double v) {
    if (c < 3)
      SetPlateDZ(c, p, v);
  });
  SetMoments(0, {100, 50, 10});
  filter->failCase = 2;
  filter->failKind = 5;
  GetSlabResults().Bind(&model, fem.get());
  for (int id : {kSlabDZ, kSlabGroundStress})
    EXPECT_TRUE(Values(id, 0).empty()) << id;
  EXPECT_TRUE(GetSlabResults().GetDZ().IsEmpty());
  double hi = -DBL_MAX, lo = DBL_MAX;
  EXPECT_EQ(TPlateValue::Get(kSlabDZ)->GetElementExtremes(*fem->GetPlates()[0], &hi, &lo), 0);
  // Not read again for every plate drawn.
  const int reads = filter->plateReads;
  EXPECT_TRUE(Values(kSlabDZ, 1).empty());
  EXPECT_EQ(filter->plateReads, reads);
  // The moments read on.
  EXPECT_EQ(Values(kSlabMoment11, 0).size(), 5u);
  EXPECT_EQ(fem->GetLoadCaseManager(1)->GetCurrentFlatIndex(), 0);
  // The next solve empties the caches; readable results come back.
  filter->failCase = -1;
  ClearSlabResultCaches();
  const std::vector<double> dz = Values(kSlabDZ, 0);
  ASSERT_EQ(dz.size(), 5u);
  EXPECT_NEAR(dz[0], -1.3e-3, 1e-12);
}

// Preparing reads every case once for both envelopes (its settlement read
// and two moment reads a plate, one case after the other), with the values
// the caches read on their own; a settlement read that fails still leaves
// the moments shown.
TEST_F(SlabResults, PreparingReadsEachCaseOnce)
{
  TwoCellsAndARackBay();
  for (int alternate : {0, 1}) {
    SCOPED_TRACE(alternate);
    model.AlternateLoads = alternate;
    MakeFem(4);
    SetSettlements([&](int c, int p, double v) { SetPlateDZ(c, p, v); });
    for (int c = 0; c < 4; ++c)
      SetMoments(c, {100.0 * (c % 3) - 120, 50.0 - 30 * c, 10.0 * c - 15});
    ASSERT_EQ(GetSlabResults().Prepare(nullptr), 1);
    EXPECT_EQ(filter->plateReads, 4 * 4 * 3);
    EXPECT_EQ(filter->caseVisits, 4);
    const std::vector<double> dz = Values(kSlabDZ, 0), m11 = Values(kSlabMoment11, 1);
    ClearSlabResultCaches();
    EXPECT_EQ(Values(kSlabDZ, 0), dz);
    EXPECT_EQ(Values(kSlabMoment11, 1), m11);
    ASSERT_EQ(dz.size(), 5u);

    ClearSlabResultCaches();
    filter->failCase = 2;
    filter->failKind = 5;
    EXPECT_EQ(GetSlabResults().Prepare(nullptr), 0);
    EXPECT_TRUE(GetSlabResults().GetDZ().IsEmpty());
    EXPECT_EQ(Values(kSlabMoment11, 1), m11);
  }
}

// The caches follow the analysis of the model they are bound to: a new
// solve is read afresh, the same one is not read again.
TEST_F(SlabResults, CachesFollowTheModelsAnalysis)
{
  MakeFem(1);
  for (int p = 0; p < 4; ++p)
    SetPlateDZ(0, p, -1e-3);
  model.Analysis.ModelFem = std::move(fem);
  GetSlabResults().Bind(&model);
  EXPECT_DOUBLE_EQ(Values(kSlabDZ, 0, model.Analysis.ModelFem.get()).at(0), -1e-3);
  SetPlateDZ(0, 0, -2e-3);
  const int reads = filter->plateReads;
  EXPECT_DOUBLE_EQ(Values(kSlabDZ, 0, model.Analysis.ModelFem.get()).at(0), -1e-3);
  EXPECT_EQ(filter->plateReads, reads);
  ++model.Analysis.Generation;
  EXPECT_DOUBLE_EQ(Values(kSlabDZ, 0, model.Analysis.ModelFem.get()).at(0), -2e-3);
  model.Analysis.Release();
  EXPECT_TRUE(Values(kSlabDZ, 0, nullptr).empty());
}

// The result window binds at every picture and the report at its first
// extreme: binding the analysis that is already bound reads nothing again,
// in either form; another model, or a model given from outside, is read
// afresh.
TEST_F(SlabResults, BindingTheSameAnalysisAgainKeepsItsEnvelopes)
{
  MakeFem(1);
  for (int p = 0; p < 4; ++p)
    SetPlateDZ(0, p, -1e-3);
  SetMoments(0, {100, 50, 10});
  model.Analysis.ModelFem = std::move(fem);
  TModelFem* own = model.Analysis.ModelFem.get();
  GetSlabResults().Bind(&model);
  ASSERT_EQ(Values(kSlabDZ, 0, own).size(), 5u);
  ASSERT_EQ(Values(kSlabMoment11, 0, own).size(), 5u);
  SetPlateDZ(0, 0, -2e-3);
  const int reads = filter->plateReads;
  for (TModelFem* given : {static_cast<TModelFem*>(nullptr), own, static_cast<TModelFem*>(nullptr)}) {
    GetSlabResults().Bind(&model, given);
    EXPECT_FALSE(GetSlabResults().GetMoments().IsEmpty());
    EXPECT_DOUBLE_EQ(Values(kSlabDZ, 0, own).at(0), -1e-3);
    EXPECT_EQ(Values(kSlabMoment22, 0, own).size(), 5u);
  }
  EXPECT_EQ(filter->plateReads, reads);

  TOrvnModel other;
  GetSlabResults().Bind(&other);
  EXPECT_TRUE(GetSlabResults().GetMoments().IsEmpty());
  GetSlabResults().Bind(&model);
  EXPECT_DOUBLE_EQ(Values(kSlabDZ, 0, own).at(0), -2e-3);
  EXPECT_GT(filter->plateReads, reads);
}

// Pier nodes 0 and 8 (springs in the solver model). Node 0: dead (DZ -1,
// RX 2, RY -1)·1e-3, case 1 (-0.5, -1, 0.4)·1e-3, case 2 (0.2, 0.3,
// -0.2)·1e-3. Forces on the Lunetta module 0.57 × 0.57 m on k = 1e7 (mud
// slab): 3.249e6 N/m; end moments 3·E·I/(t/2 + H)·R with E 30 GPa, D 0.12,
// t 0.05, H 0.3: 3 × 939,584 = 2,818,752 N·m per radian.
TEST_F(SlabResults, PierForcesFromTheNodeEnvelopes)
{
  model.Area.DomeIndex = DomeIndex("Lunetta");
  model.Area.MudSlabActive = 1;
  model.RebuildSection(false);
  MakeFem(3);
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(0, 9), 0);
  for (int n = 0; n < 9; ++n) {
    double xyz[3] = {double(n % 3), double(n / 3), 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
  }
  for (int n : {0, 8}) {
    double values[12] = {1e5, 1e5, 0};
    bool flags[12] = {true, true, false};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(0, n, 2, 0, 0, values, flags, 0, &id), 0);
  }
  EXPECT_TRUE(IsSolverPierNode(8));
  EXPECT_FALSE(IsSolverPierNode(4));
  filter->nodes[0][0] = {-1e-3, 2e-3, -1e-3};
  filter->nodes[1][0] = {-5e-4, -1e-3, 4e-4};
  filter->nodes[2][0] = {2e-4, 3e-4, -2e-4};
  for (int c = 0; c < 3; ++c) {
    filter->nodes[size_t(c)][8] = {-1e-3, 0, 0};
    filter->nodes[size_t(c)][4] = {-9, -9, -9}; // not a pier
  }
  // The standard's chosen concrete, with the modulus of C20/25 (30 GPa).
  auto setModulus = [&] {
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    ASSERT_NE(model.GetStandard()->GetConcrete(), nullptr);
    model.GetStandard()->GetConcrete()->Ecm = 30e9;
  };
  const double cell = 0.57 * 0.57 * 1e7;
  const double spring = 3 * 30e9 * std::numbers::pi * std::pow(0.12, 4) / 64 / (0.025 + 0.3);

  const struct {
    int standard;
    double limit;
    double gammaG;
    double rotation; // the spring factor: 0 for a stocky pier
  } cases[] = {
      {kStandardEC2, 25, 1.3, 0},     // λ = 0.3 / 0.03 = 10 ≤ 25
      {kStandardEC2, 10, 1.3, 0},     // at the limit
      {kStandardEC2, 5, 1.3, spring}, // slender
      {kStandardCSA, 5, 1.25, spring},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard * 100 + c.limit);
    model.Standard = c.standard;
    setModulus();
    model.SlendernessLimit = c.limit;
    TOrvnPierResults A, B;
    ASSERT_EQ(BuildEnvelopes(model, *fem, A, B), 1);
    const double g = c.gammaG, q = 1.5;
    // Dead load with case 1 (DZ, RX, RY < 0 or >= 0 as case 1 or 2 has it).
    const SOrvnNodeTriple dead{-1e-3, 2e-3, -1e-3}, one{-5e-4, -1e-3, 4e-4}, two{2e-4, 3e-4, -2e-4};
    const struct {
      int index;
      const SOrvnNodeTriple& live;
    } entries[] = {{0, one}, {1, two}, {2, one}, {3, two}, {4, two}, {5, one}};
    for (const auto& e : entries) {
      SCOPED_TRACE(e.index);
      const SOrvnNodeTriple& b = B.Envelopes[size_t(e.index)][0];
      const SOrvnNodeTriple& a = A.Envelopes[size_t(e.index)][0];
      EXPECT_NEAR(b.DZ, cell * (dead.DZ + e.live.DZ), 1e-6);
      EXPECT_NEAR(b.RX, c.rotation * (dead.RX + e.live.RX), 1e-6);
      EXPECT_NEAR(b.RY, c.rotation * (dead.RY + e.live.RY), 1e-6);
      EXPECT_NEAR(a.DZ, cell * (g * dead.DZ + q * e.live.DZ), 1e-6);
      EXPECT_NEAR(a.RY, c.rotation * (g * dead.RY + q * e.live.RY), 1e-6);
      EXPECT_EQ(B.Envelopes[size_t(e.index)][4].DZ, 0); // not a pier node
    }
    // Node 8 carries -1 mm in every case: -3,249 N × 3 cases in B[0].
    EXPECT_NEAR(B.Envelopes[0][8].DZ, -3 * 3249, 1e-6);
    EXPECT_NEAR(B.Envelopes[1][8].DZ, -3249, 1e-6);
    EXPECT_NEAR(A.DeadDZ[0], g * -1e-3, 1e-15);
    EXPECT_NEAR(A.WorstDZ[0], g * -1e-3 - 1.5 * 5e-4, 1e-15);
    EXPECT_NEAR(GetSustainedRatio(A, 0), g / (g + 0.75), 1e-12);
  }
  EXPECT_EQ(GetSustainedRatio(TOrvnPierResults(), 0), 0.0);
  TOrvnPierResults A, B;
  BuildEnvelopes(model, *fem, A, B);
  EXPECT_EQ(GetSustainedRatio(A, 4), 0.0); // no pier: 0 / 0
  EXPECT_EQ(GetSustainedRatio(A, 9), 0.0); // outside
  EXPECT_EQ(GetSustainedRatio(A, -1), 0.0);
  // A failed read fails the pass.
  filter->failCase = 1;
  EXPECT_EQ(BuildEnvelopes(model, *fem, A, B), 0);
  EXPECT_EQ(fem->GetLoadCaseManager(1)->GetCurrentFlatIndex(), 0);
  ModelAPI_Close();
}

} // namespace
