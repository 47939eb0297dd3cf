// The slab report's keys against numbers worked out by hand from the
// default projects: a slab on a uniform load settles rigidly by q / k, so
// the extremes of the fake analysis below are closed-form values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/Units.h"
#include "slab/Model.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnReportResults.h"
#include "slab/ProjectFile.h"
#include "slab/SlabCatalogues.h"

namespace {

constexpr double kPsf = 9.80665 * 0.4536 / (0.3048 * 0.3048); // Pa
constexpr double kPci = 9.80665 * 0.4536 / (0.0254 * 0.0254 * 0.0254); // N/m³

class FakeResults : public IOrvnReportResults {
public:
  bool HasResults() const override { return solved; }
  void GetExtremes(int component, double& max, double& min) const override
  {
    const auto it = extremes.find(component);
    max = it == extremes.end() ? 0 : it->second.first;
    min = it == extremes.end() ? 0 : it->second.second;
  }
  const SOrvnPierReport& GetPierResults(bool factored) const override { return factored ? a : b; }

  bool solved = true;
  std::map<int, std::pair<double, double>> extremes;
  SOrvnPierReport a, b;
};

// The default project of a standard, as a new project starts, with the
// user soil "User3" and the first material of each list.
class SlabReportKeys : public ::testing::Test {
protected:
  SlabReportKeys()
  {
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
  }
  ~SlabReportKeys() override { SetAppUnitTables(nullptr); }

  // The section made before the defaults are set, as the dialog does, or
  // after them.
  void MakeProject(int standard, bool sectionFirst = true)
  {
    model.Standard = standard;
    model.Area.SoilIndex = 10;
    if (sectionFirst)
      model.RebuildSection(true);
    model.SetDefaultValues();
    if (!sectionFirst)
      model.RebuildSection(true);
    model.TopNet = TOrvnWireNet(6, standard == kStandardCSA ? 0.152 : 0.2);
    model.BottomNet = TOrvnWireNet(6, 0.2);
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    SetUnitSystem(standard, units, pressure);
    SetAppUnitTables(&units);
    dictionary.RegisterValueKeys();
    dictionary.RegisterConditionKeys();
    dictionary.SetResults(&results);
  }

  // The rigid settlement under a uniform load q on the soil of modulus k.
  void SettleRigidly(double q, double k)
  {
    results.extremes[kOrvnResultDZ] = {-q / k, -q / k};
    results.extremes[kOrvnResultGroundStress] = {q, q};
  }

  std::string Text(const std::string& key)
  {
    std::string text = "untouched";
    EXPECT_TRUE(dictionary.GetValueText(key, text)) << key;
    return text;
  }

  std::string Line(const std::string& table, const std::string& name)
  {
    const size_t at = table.find(name + "\t");
    if (at == std::string::npos)
      return {};
    return table.substr(at, table.find("\r\n", at) - at);
  }

  TOrvnModel model;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  FakeResults results;
  COrvnDictionary dictionary{&model, &pressure};
};

TEST_F(SlabReportKeys, RegistersEveryKeyOnceInOrder)
{
  MakeProject(kStandardEC2);
  dictionary.RegisterValueKeys();
  const auto& names = dictionary.GetValueKeyNames();
  ASSERT_EQ(names.size(), 89u);
  EXPECT_EQ(names.front(), "ORVN_B");
  EXPECT_EQ(names[29], "ORVN_FEM_MODEL");
  EXPECT_EQ(names[30], "ORVN_MAXDZ");
  EXPECT_EQ(names[50], "VERIFICATION_TABLE");
  EXPECT_EQ(names[63], "U_SMALL_LENGTH");
  EXPECT_EQ(names[64], "U_SOIL_STRESS");
  EXPECT_EQ(names.back(), "ORVN_LUNETTA_CSA_P_RMAX");
  const auto& conditions = dictionary.GetConditionNames();
  ASSERT_EQ(conditions.size(), 10u);
  EXPECT_EQ(conditions.front(), "B_PRESENT");
  EXPECT_EQ(conditions.back(), "LUNETTA_LOWSLENDERNESS");
  // Names are compared with case; an unknown key leaves the text alone.
  std::string text = "kept";
  EXPECT_FALSE(dictionary.GetValueText("orvn_b", text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(dictionary.GetCondition("csa_present"));
}

TEST_F(SlabReportKeys, EurocodeProjectInSIUnits)
{
  MakeProject(kStandardEC2);
  model.DeadLoad = 5000;
  model.Area.MudSlabActive = 1;
  SettleRigidly(5000, 1e7);
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"ORVN_B", "5.00"},
      {"ORVN_MAXDZ", "-0.500"}, // mm
      {"ORVN_WIRENET", "2.83"},
      {"ORVN_SUBGRADEDRAG", "0.296"},
      {"ORVN_FLEXSTRENGTH_CONCRETE", "1.03"},
      {"ORVN_KW", "0.0100"},
      {"ORVN_GRID", "[4 x 4]: A = 1.25\tB = 1.25"},
      {"ORVN_NUMROWS", "4"},
      {"ORVN_SOILTYPE", "User3"},
      {"ORVN_TYPE", "Orvana H26-1B"},
      {"ORVN_CONCRETETYPE", "C20/25"},
      {"ORVN_CONCRETEWARNING", ""},
      {"ORVN_STANDARD", "EuroCode2"},
      {"ORVN_DEADLOAD", "5.00"},
      {"ORVN_LEANCONCRETE_TYPE", "C12/15"},
      {"ORVN_COMPACTED_AGGREGATE", "---"},
      {"U_FORCE", "kN"},
      {"U_STEEL_AREA", "cm²"},
      {"U_DISTRLOAD", "kN/m²"},
      {"ORVN_LUNETTA_LIM_SLENDERNESS", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(c.key), c.text) << c.key;

  const std::string table = Text("VERIFICATION_TABLE");
  EXPECT_EQ(Line(table, "Ground Stress"), "Ground Stress\t0.00500 MPa\t0.200 MPa\tVerified");
  // The mud slab's bending by hand: 51,296.9 Pa.
  EXPECT_EQ(Line(table, "Concrete Mud Slab Stress"),
            "Concrete Mud Slab Stress\t0.0513 MPa\t1.10 MPa\tVerified");
  EXPECT_EQ(Line(table, "Shrinkage Steel Stress"), "Shrinkage Steel Stress\t40.91 MPa\t391.30 MPa\tVerified");
  EXPECT_NE(Line(table, "Steel Flexural Stress"), "");
}

TEST_F(SlabReportKeys, CsaProjectInFPSUnits)
{
  MakeProject(kStandardCSA);
  model.Area.SetSize(16 * 0.3048, 16 * 0.3048);
  model.DeadLoad = 100 * kPsf;
  model.Area.MudSlabActive = 1;
  GetSoilEntry(10).Winkler = 100 * kPci;
  GetSoilEntry(10).AllowableStress = 2500 * kPsf;
  SettleRigidly(model.DeadLoad, 100 * kPci);
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"ORVN_MAXDZ", "-0.00694"}, // in
      {"ORVN_GRID", "[4 x 4]: A = 4.00\tB = 4.00"},
      {"ORVN_STANDARD", "CSA"},
      {"ORVN_DEADLOAD", "100.00"},
      {"U_DISTRLOAD", "psf"},
      {"ORVN_KW", "100.000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(c.key), c.text) << c.key;

  const std::string table = Text("VERIFICATION_TABLE");
  // The soil's pressure in psf, as typed, and positive as its limit.
  EXPECT_EQ(Line(table, "Ground Stress"), "Ground Stress\t100.00 psf\t2500.00 psf\tVerified");
  EXPECT_EQ(Line(table, "Concrete Mud Slab Stress"),
            "Concrete Mud Slab Stress\t6.90 psi\t327.56 psi\tVerified");
  EXPECT_EQ(Line(table, "Shrinkage Steel Stress"),
            "Shrinkage Steel Stress\t8873.56 psi\t61640.00 psi\tVerified");
  EXPECT_EQ(table.find("Steel Flexural Stress"), std::string::npos);
}

TEST_F(SlabReportKeys, SoilModulusInBothUnitSystems)
{
  // Loose sand, 4.8e6 N/m³: 0.0048 N/mm³ and 17.6827 pci.
  for (const auto& [standard, text] :
       {std::pair{kStandardEC2, "0.00480"}, std::pair{kStandardCSA, "17.683"}}) {
    MakeProject(standard);
    model.Area.SoilIndex = 0;
    EXPECT_EQ(Text("ORVN_SOILTYPE"), "Loose Sand");
    EXPECT_EQ(Text("ORVN_KW"), text);
  }
}

TEST_F(SlabReportKeys, LoadTables)
{
  MakeProject(kStandardEC2);
  model.LiveLoad = 10000;
  EXPECT_EQ(Text("TABLE_ORVNLIVE"), "[LC2\xC3\xB7LC17]\tLive Load:\t10.00 kN/m\xC2\xB2");
  EXPECT_TRUE(dictionary.GetCondition("ORVNLIVEPRESENT"));
  EXPECT_FALSE(dictionary.GetCondition("RACKPRESENT"));
  EXPECT_FALSE(dictionary.GetCondition("LOADCONCENTRATED"));

  // Punching of a rack with the top mesh off: ρ = 0, so by hand
  // fctm of C20/25 = 0.30 × 20^(2/3) = 2.2104 MPa (EN 1992-1-1 Table 3.1:
  // 2.2), τ = 0.25 × 0.7 fctm / 1.5, k = 1.55, V = τ k 1.2 h (4 × 0.2 + 3π h)
  // = 30.49 kN.
  model.TopNet.Active = 0;
  auto rack = std::make_unique<TOrvnRack>();
  rack->BayRows = 1;
  rack->BayCols = 2;
  rack->LegLoad = 20000;
  rack->LegSide = 0.2;
  model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  EXPECT_EQ(Text("PUNCHING_ORVNRACK"),
            "Rack 1:\t40.00 kN\t30.49 kN\tNot Verified\r\n\tcontrol perimeter interior, u = 1.27 m\r\n");
  EXPECT_TRUE(dictionary.GetCondition("RACKPRESENT"));
  EXPECT_TRUE(dictionary.GetCondition("LOADCONCENTRATED"));

  // Bays enter with 1, 2 or (from three on) 4 legs' load.
  const struct {
    int rows, cols;
    const char* load;
  } bays[] = {{1, 1, "20.00"}, {2, 1, "40.00"}, {2, 2, "80.00"}, {3, 5, "80.00"}};
  for (const auto& b : bays) {
    auto& r = static_cast<TOrvnRack&>(*model.Loads[TOrvnModel::kRackList][0]);
    r.BayRows = b.rows;
    r.BayCols = b.cols;
    EXPECT_EQ(Text("PUNCHING_ORVNRACK").substr(0, 16), std::string("Rack 1:\t") + b.load + " kN") << b.rows << b.cols;
  }
}

TEST_F(SlabReportKeys, PunchingReinforcementCountsTheModuleWidth)
{
  MakeProject(kStandardEC2);
  auto rack = std::make_unique<TOrvnRack>();
  rack->LegLoad = 20000;
  model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  TOrvnRegion* region = model.Section->GetOrvnRegion();
  ASSERT_NE(region, nullptr);
  region->GetOutline();
  region->ComputeProperties();
  double height = 0, width = 0, top = 0, pier = 0;
  region->GetSizes(height, width, top, pier);
  ASSERT_GT(region->GetArea(), 0);
  // Steel per metre times the module width over the module's section.
  const double rho = std::min(model.TopNet.GetAreaPerLength() * width / region->GetArea(), 0.015);
  const double fctm = 0.3 * std::pow(20, 2.0 / 3.0) * 1e6; // C20/25, Table 3.1
  const double h = 0.05;
  const double v = 0.25 * 0.7 * fctm / 1.5 * 1.55 * (1.2 + 40 * rho) * h * (0.8 + 3 * M_PI * h);
  char expected[128];
  // At least the 30.49 kN without steel: above the 20 kN acting.
  std::snprintf(expected, sizeof expected,
                "Rack 1:\t20.00 kN\t%.2f kN\tVerified\r\n\tcontrol perimeter interior, u = 1.27 m\r\n",
                v / 1000);
  EXPECT_EQ(Text("PUNCHING_ORVNRACK"), expected);
  EXPECT_GT(rho, 0.0);
}

// Punching fails where the action exceeds the resistance, in its own table
// and in the verification table, which shows the most used check. With the
// top mesh off the resistance of a 0.2 m leg plate or tyre is 30.49 kN (see
// LoadTables); a rack of 2 × 2 bays of 40 kN legs acts with 160 kN.
TEST_F(SlabReportKeys, PunchingVerdicts)
{
  MakeProject(kStandardEC2);
  model.TopNet.Active = 0;
  EXPECT_EQ(Text("VERIFICATION_TABLE").find("Punching"), std::string::npos);

  auto wheel = std::make_unique<TOrvnConcentrated>();
  wheel->WheelLoad = 20000;
  model.Loads[TOrvnModel::kWheelList].push_back(std::move(wheel));
  EXPECT_EQ(Text("PUNCHING_ORVNFORK"),
            "ForkLift 1:\t20.00 kN\t30.49 kN\tVerified\r\n\tcontrol perimeter interior, u = 1.27 m\r\n");
  EXPECT_EQ(Line(Text("VERIFICATION_TABLE"), "Punching ForkLift 1"),
            "Punching ForkLift 1\t20.00 kN\t30.49 kN\tVerified");
  // A tyre of 0.2 × 0.15 m on its footprint as entered, either way round:
  // u = 2 (0.2 + 0.15) + 3π h = 1.1712 m, V = τ k 1.2 h u = 28.09 kN.
  for (auto [x, y] : {std::pair{0.2, 0.15}, std::pair{0.15, 0.2}}) {
    auto& tyre = static_cast<TOrvnConcentrated&>(*model.Loads[TOrvnModel::kWheelList][0]);
    tyre.TyreX = x, tyre.TyreY = y;
    EXPECT_EQ(Text("PUNCHING_ORVNFORK"),
              "ForkLift 1:\t20.00 kN\t28.09 kN\tVerified\r\n\tcontrol perimeter interior, u = 1.17 m\r\n")
        << x << " " << y;
  }
  auto& tyre = static_cast<TOrvnConcentrated&>(*model.Loads[TOrvnModel::kWheelList][0]);
  tyre.TyreX = tyre.TyreY = 0.2;

  const struct {
    double legLoad;
    const char* rack;
    const char* governing;
  } cases[] = {
      {40000, "Rack 1:\t160.00 kN\t30.49 kN\tNot Verified\r\n\tcontrol perimeter interior, u = 1.27 m\r\n",
       "Punching Rack 1\t160.00 kN\t30.49 kN\tNot Verified"},
      // 4 × 7.6225 kN prints as the resistance: not verified
      {7622.5, "Rack 1:\t30.49 kN\t30.49 kN\tNot Verified\r\n\tcontrol perimeter interior, u = 1.27 m\r\n",
       "Punching Rack 1\t30.49 kN\t30.49 kN\tNot Verified"},
      // 4 × 2.5 kN is used less than the wheel: the wheel governs
      {2500, "Rack 1:\t10.00 kN\t30.49 kN\tVerified\r\n\tcontrol perimeter interior, u = 1.27 m\r\n",
       "Punching ForkLift 1\t20.00 kN\t30.49 kN\tVerified"},
  };
  auto rack = std::make_unique<TOrvnRack>();
  rack->BayRows = rack->BayCols = 2;
  TOrvnRack& r = *rack;
  model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legLoad);
    r.LegLoad = c.legLoad;
    EXPECT_EQ(Text("PUNCHING_ORVNRACK"), c.rack);
    const std::string table = Text("VERIFICATION_TABLE");
    const size_t at = table.find("Punching ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(table.substr(at, table.find("\r\n", at) - at), c.governing);
    // One line speaks for all the punching checks.
    EXPECT_EQ(table.find("Punching ", at + 1), std::string::npos);
  }
}

// Eurocode 2 punching takes fctm of the concrete's cylinder strength, as
// EN 1992-1-1 Table 3.1 lists it (rounded there to 0.1 MPa), the formula
// changing above C50/60. A 20 kN wheel on 0.2 × 0.2 m, top mesh off:
// V = 0.25 × 0.7 fctm / 1.5 × 1.55 × 1.2 h (0.8 + 3π h), h = 0.05 m.
TEST_F(SlabReportKeys, PunchingTakesTheTablesMeanTensileStrength)
{
  MakeProject(kStandardEC2);
  model.TopNet.Active = 0;
  auto wheel = std::make_unique<TOrvnConcentrated>();
  wheel->WheelLoad = 20000;
  wheel->TyreX = wheel->TyreY = 0.2;
  model.Loads[TOrvnModel::kWheelList].push_back(std::move(wheel));
  TOrvnStandard& standard = *model.GetStandard();
  auto find = [&](const std::string& name) {
    for (size_t i = 0; i < standard.Concretes.size(); ++i)
      if (standard.Concretes[i]->Name == name)
        return int(i);
    return -1;
  };
  const struct {
    const char* concrete;
    double fck;  // MPa, for the user's concrete
    double fctm; // MPa, Table 3.1
  } cases[] = {{"C20/25", 0, 2.2}, {"C30/37", 0, 2.9}, {"User", 45, 3.8},
               {"User", 60, 4.4},  {"User", 70, 4.6},  {"User", 90, 5.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.concrete << " " << c.fck);
    standard.ConcreteIndex = find(c.concrete);
    ASSERT_GE(standard.ConcreteIndex, 0);
    if (c.fck > 0)
      standard.GetConcrete()->Fck = c.fck * 1e6;
    const std::string line = Text("PUNCHING_ORVNFORK");
    ASSERT_EQ(line.rfind("ForkLift 1:\t20.00 kN\t", 0), 0u) << line;
    const double printed = std::stod(line.substr(std::strlen("ForkLift 1:\t20.00 kN\t")));
    const double perFctm = 0.25 * 0.7 / 1.5 * 1.55 * 1.2 * 0.05 * (0.8 + 3 * M_PI * 0.05) * 1e3; // kN per MPa
    EXPECT_NEAR(printed, perFctm * c.fctm, perFctm * 0.05 + 0.005);
  }
}

// CSA A23.3 resists punching with its own two-way shear, phi_c 0.65 in it:
// vc = min((1 + 2/beta_c) 0.19, 4 d/b_o + 0.19, 0.38) phi_c sqrt(f'c), times
// 1300/(1000 + d) beyond d = 300 mm, sqrt(f'c) at most 8 MPa, on the loaded
// rectangle's perimeter at d/2 (corners rounded: b_o = 2(a + b) + pi d),
// d the top slab. By hand, f'c 25 MPa: phi_c sqrt(f'c) = 3.25 MPa.
// The same project read in F.P.S. gives the same forces and verdicts.
TEST_F(SlabReportKeys, CsaPunchingIsTheStandardsTwoWayShear)
{
  const struct {
    double fc, d, a, b;
    const char* line;
    const char* perimeter; // m
  } cases[] = {
      // b_o = 914.16 mm, 0.38 governs: 1.235 MPa × b_o × d = 112.90 kN
      {25e6, 0.1, 0.15, 0.15, "ForkLift 1:\t120.00 kN\t112.90 kN\tNot Verified\r\n", "0.914"},
      // beta_c 4: 0.285 × 3.25 = 0.92625 MPa on b_o = 1314.16 mm: 121.72 kN
      {25e6, 0.1, 0.4, 0.1, "ForkLift 1:\t120.00 kN\t121.72 kN\tVerified\r\n", "1.31"},
      // b_o = 4314.16 mm: 400/b_o + 0.19 = 0.28272, 0.91883 MPa: 396.40 kN
      {25e6, 0.1, 1.0, 1.0, "ForkLift 1:\t120.00 kN\t396.40 kN\tVerified\r\n", "4.31"},
      // d = 400 mm: 1.235 × 1300/1400 MPa on b_o = 1856.64 mm: 851.67 kN
      {25e6, 0.4, 0.15, 0.15, "ForkLift 1:\t120.00 kN\t851.67 kN\tVerified\r\n", "1.86"},
      // 80 MPa counts as 64: 0.38 × 0.65 × 8 = 1.976 MPa: 180.64 kN
      {80e6, 0.1, 0.15, 0.15, "ForkLift 1:\t120.00 kN\t180.64 kN\tVerified\r\n", "0.914"},
  };
  MakeProject(kStandardCSA);
  auto wheel = std::make_unique<TOrvnConcentrated>();
  TOrvnConcentrated& tyre = *wheel;
  model.Loads[TOrvnModel::kWheelList].push_back(std::move(wheel));
  tyre.WheelLoad = 120000;
  // One wheel: two 1 m tyres 1 m apart would share their perimeter.
  tyre.WheelCols = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    model.GetStandard()->GetConcrete()->Fck = c.fc;
    model.Section->TopThickness = c.d;
    tyre.TyreX = c.a, tyre.TyreY = c.b;
    SetUnitSystem(kStandardEC2, units, pressure);
    const std::string si = Text("PUNCHING_ORVNFORK");
    EXPECT_EQ(si, c.line + ("\tcontrol perimeter interior, u = " + std::string(c.perimeter) + " m\r\n"));
    SetUnitSystem(kStandardCSA, units, pressure);
    const std::string fps = Text("PUNCHING_ORVNFORK");
    double siActing = 0, siResistance = 0, fpsActing = 0, fpsResistance = 0;
    ASSERT_EQ(std::sscanf(si.c_str(), "ForkLift 1:\t%lf kN\t%lf kN", &siActing, &siResistance), 2);
    ASSERT_EQ(std::sscanf(fps.c_str(), "ForkLift 1:\t%lf lbf\t%lf lbf", &fpsActing, &fpsResistance), 2)
        << fps;
    const double lbf = 0.4536 * 9.80665 / 1000; // kN
    EXPECT_NEAR(fpsActing * lbf, siActing, 0.006);
    EXPECT_NEAR(fpsResistance * lbf, siResistance, 0.006);
    const auto verdict = [](const std::string& text) {
      const size_t end = text.find("\r\n");
      return text.substr(text.rfind('\t', end), end - text.rfind('\t', end));
    };
    EXPECT_EQ(verdict(fps), verdict(si));
  }
}

// The punching line's numbers: acting and resistance (kN), the perimeter's
// words and its length (m), from "Name:\t… kN\t… kN\t…\r\n\tcontrol
// perimeter <where>, u = … m\r\n".
struct SPunchingLine {
  double acting = 0, resistance = 0, u = 0;
  std::string where;
};
SPunchingLine ReadPunchingLine(const std::string& text)
{
  SPunchingLine line;
  const size_t tab = text.find(":\t");
  const size_t perimeter = text.find("\tcontrol perimeter ");
  const size_t u = text.find(", u = ", perimeter);
  if (tab == std::string::npos || perimeter == std::string::npos || u == std::string::npos ||
      std::sscanf(text.c_str() + tab, ":\t%lf kN\t%lf kN", &line.acting, &line.resistance) != 2 ||
      std::sscanf(text.c_str() + u, ", u = %lf m", &line.u) != 1)
    ADD_FAILURE() << text;
  else
    line.where = text.substr(perimeter + 19, u - perimeter - 19);
  return line;
}

// At the slab's free edges the control perimeter stops at them, running to
// them at right angles (EN 1992-1-1 6.4.2 and Figure 6.15): by hand, with a
// the side of the loaded square, r = 1.5 h = 0.075 m its distance and c the
// loaded square's distance from the edge, interior u = 4a + 2πr, edge
// u = 3a + 2c + πr, corner u = 2a + cx + cy + πr/2; loads whose perimeters
// overlap share the perimeter of their hull, against their sum. On the
// default 5 x 5 m slab, top mesh off, the resistance per metre of
// perimeter is τ k 1.2 h = 30.49 kN / 1.2712 m (see LoadTables). Racks of
// one 2 x 1 m bay on 60 kN legs are checked at their worst leg.
TEST_F(SlabReportKeys, Ec2PunchingOnThePerimeterThatExists)
{
  MakeProject(kStandardEC2);
  model.TopNet.Active = 0;
  const T2DRect slab = model.Area.GetRect();
  const double a = 0.2, r = 0.075, pi = M_PI;
  const double v = 0.25 * 0.7 * 0.3 * std::pow(20, 2.0 / 3.0) * 1e6 / 1.5 * 1.55 * 1.2 * 0.05; // N/m
  const struct {
    const char* name;
    int wheels;  // a wheel group's wheels along x, 0.3 m apart; 0 for racks
    double x, y; // the first wheel's centre or leg, from the slab's lower left corner
    double acting, u;
    const char* where;
  } cases[] = {
      {"tyre in the middle", 1, 2.5, 2.5, 20, 4 * a + 2 * pi * r, "interior"},
      {"tyre 0.08 m from an edge", 1, 0.18, 2.5, 20, 4 * a + 2 * pi * r, "interior"},
      {"tyre 0.05 m from an edge", 1, 0.15, 2.5, 20, 3 * a + 2 * 0.05 + pi * r, "edge"},
      {"tyre flush with an edge", 1, 2.5, 0.1, 20, 3 * a + pi * r, "edge"},
      {"tyre flush with a corner", 1, 0.1, 0.1, 20, 2 * a + pi * r / 2, "corner"},
      {"tyre near a corner", 1, 0.15, 0.12, 20, 2 * a + 0.05 + 0.02 + pi * r / 2, "corner"},
      {"two tyres 0.1 m apart", 2, 2.5, 2.5, 40, 2 * (2 * a + 0.1) + 2 * a + 2 * pi * r,
       "interior, 2 wheels together"},
      {"two tyres flush with an edge", 2, 2.5, 0.1, 40, (2 * a + 0.1) + 2 * a + pi * r,
       "edge, 2 wheels together"},
      {"rack in the middle", 0, 2, 2, 60, 4 * a + 2 * pi * r, "interior"},
      {"rack, plates flush with a corner", 0, 0.1, 0.1, 60, 2 * a + pi * r / 2, "corner"},
      {"rack, plates flush with an edge", 0, 1.5, 0.1, 60, 3 * a + pi * r, "edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& list : model.Loads)
      list.clear();
    std::string text;
    if (c.wheels > 0) {
      auto wheel = std::make_unique<TOrvnConcentrated>();
      wheel->OriginX = slab.x1 + c.x, wheel->OriginY = slab.y1 + c.y;
      wheel->WheelCols = c.wheels, wheel->WheelRows = 1;
      wheel->WheelSpacingX = 0.3;
      wheel->WheelLoad = 20000;
      model.Loads[TOrvnModel::kWheelList].push_back(std::move(wheel));
      text = Text("PUNCHING_ORVNFORK");
    } else {
      auto rack = std::make_unique<TOrvnRack>();
      rack->OriginX = slab.x1 + c.x, rack->OriginY = slab.y1 + c.y;
      rack->LegSpacingX = 2, rack->LegSpacingY = 1;
      rack->LegLoad = 60000;
      model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
      text = Text("PUNCHING_ORVNRACK");
    }
    const SPunchingLine line = ReadPunchingLine(text);
    EXPECT_EQ(line.where, c.where) << text;
    EXPECT_NEAR(line.acting, c.acting, 1e-9);
    EXPECT_NEAR(line.u, c.u, 0.01 * c.u) << text;
    EXPECT_NEAR(line.resistance, v * c.u / 1000, 0.01 * v * c.u / 1000) << text;
  }
  // Away from every edge the interior check is exactly the one before.
  EXPECT_NEAR(v * (4 * a + 2 * pi * r), 30.49e3, 5);

  // Two racks back to back, their legs' plates 0.1 m apart: each pair of
  // legs shares one perimeter (0.2 x 0.5 m rounded) against 2 x 60 kN, and
  // both racks name it.
  for (auto& list : model.Loads)
    list.clear();
  for (double y : {-1.0, 0.3}) {
    auto rack = std::make_unique<TOrvnRack>();
    rack->OriginX = 0, rack->OriginY = y;
    rack->LegSpacingX = 2, rack->LegSpacingY = 1;
    rack->LegLoad = 60000;
    model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  }
  const std::string racks = Text("PUNCHING_ORVNRACK");
  const double shared = 2 * (a + 0.5) + 2 * pi * r;
  for (const std::string name : {"Rack 1", "Rack 2"}) {
    const size_t at = racks.find(name + ":");
    ASSERT_NE(at, std::string::npos) << racks;
    const SPunchingLine line = ReadPunchingLine(racks.substr(at));
    EXPECT_EQ(line.where, "interior, 2 legs together");
    EXPECT_NEAR(line.acting, 120, 1e-9);
    EXPECT_NEAR(line.u, shared, 0.01 * shared);
    EXPECT_NEAR(line.resistance, v * shared / 1000, 0.01 * v * shared / 1000);
  }
}

// CSA A23.3 13.3.3.3 and 13.3.4.1: at a free edge the critical section at
// d/2 runs to the edge at right angles and alpha_s drops from 4 to 3, at a
// corner to 2. A square tyre of 1 m, d 0.1 m, f'c 25 MPa: phi_c sqrt(f'c)
// = 3.25 MPa; by hand, r = d/2 = 0.05 m:
//   interior b_o = 4a + 2πr = 4.3142 m, 4 d/b_o + 0.19 = 0.28272: 396.40 kN
//   edge     b_o = 3a + πr  = 3.1571 m, 3 d/b_o + 0.19 = 0.28502: 292.45 kN
//   corner   b_o = 2a + πr/2 = 2.0785 m, 2 d/b_o + 0.19 = 0.28622: 193.35 kN
// and a 0.15 m tyre flush with a corner, where 0.38 governs: 1.235 MPa on
// b_o = 0.3785 m: 46.75 kN.
TEST_F(SlabReportKeys, CsaPunchingOnThePerimeterThatExists)
{
  MakeProject(kStandardCSA);
  SetUnitSystem(kStandardEC2, units, pressure);
  model.GetStandard()->GetConcrete()->Fck = 25e6;
  model.Section->TopThickness = 0.1;
  const T2DRect slab = model.Area.GetRect();
  const double pi = M_PI, d = 0.1, r = 0.05;
  const auto resistance = [&](double alpha, double bo) {
    return std::min(alpha * d / bo + 0.19, 0.38) * 3.25e6 * bo * d / 1000; // kN
  };
  const struct {
    double a, x, y; // tyre side; centre from the slab's lower left corner
    double alpha, bo;
    const char* where;
  } cases[] = {
      {1.0, 2.4, 2.4, 4, 4 * 1.0 + 2 * pi * r, "interior"},
      {1.0, 0.5, 2.4, 3, 3 * 1.0 + pi * r, "edge"},
      {1.0, 0.5, 0.5, 2, 2 * 1.0 + pi * r / 2, "corner"},
      {0.15, 0.075, 0.075, 2, 2 * 0.15 + pi * r / 2, "corner"},
  };
  auto wheel = std::make_unique<TOrvnConcentrated>();
  TOrvnConcentrated& tyre = *wheel;
  model.Loads[TOrvnModel::kWheelList].push_back(std::move(wheel));
  tyre.WheelRows = tyre.WheelCols = 1;
  tyre.WheelLoad = 120000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    tyre.TyreX = tyre.TyreY = c.a;
    tyre.OriginX = slab.x1 + c.x, tyre.OriginY = slab.y1 + c.y;
    const SPunchingLine line = ReadPunchingLine(Text("PUNCHING_ORVNFORK"));
    EXPECT_EQ(line.where, c.where);
    EXPECT_NEAR(line.u, c.bo, 0.01 * c.bo);
    const double hand = resistance(c.alpha, c.bo);
    EXPECT_NEAR(line.resistance, hand, 0.01 * hand);
  }
  EXPECT_NEAR(resistance(4, 4 + pi * d), 396.40, 0.01);
  EXPECT_NEAR(resistance(3, 3 + pi * d / 2), 292.45, 0.01);
  EXPECT_NEAR(resistance(2, 2 + pi * d / 4), 193.35, 0.01);
  EXPECT_NEAR(resistance(2, 0.3 + pi * d / 4), 46.75, 0.01);
}

TEST_F(SlabReportKeys, WithoutResultsNothingIsVerified)
{
  MakeProject(kStandardEC2);
  model.Area.MudSlabActive = 1;
  results.solved = false;
  EXPECT_EQ(Text("ORVN_MAXDZ"), "");
  EXPECT_EQ(Text("ORVN_TABLE_STRESS_MATERIAL"), "");
  const std::string table = Text("VERIFICATION_TABLE");
  for (const char* name : {"Ground Stress", "Concrete Flexural Stress", "Steel Flexural Stress",
                           "Concrete Mud Slab Stress"}) {
    const std::string line = Line(table, name);
    EXPECT_EQ(line.substr(line.find('\t'), 5), "\t---\t") << name;
    EXPECT_EQ(line.substr(line.rfind('\t')), "\tNot Verified") << name;
  }
  // The shrinkage needs no analysis.
  EXPECT_EQ(Line(table, "Shrinkage Steel Stress"), "Shrinkage Steel Stress\t40.91 MPa\t391.30 MPa\tVerified");
}

// A component the analysis could not compute everywhere has no extremes
// (NaN): its keys say so, and its check is not verified, whichever way
// round the numbers would have fallen.
TEST_F(SlabReportKeys, ValuesNotComputedAreNeverVerified)
{
  MakeProject(kStandardEC2);
  SettleRigidly(5000, 1e7);
  const double nan = std::nan("");
  results.extremes[kOrvnResultConcreteStress] = {nan, nan};
  results.extremes[kOrvnResultReinforcementStress] = {nan, nan};
  EXPECT_EQ(Text("ORVN_MAX_STRESSCONCRETE"), "not computed");
  EXPECT_EQ(Text("ORVN_MAX_STRESSREINF"), "not computed");
  const std::string table = Text("VERIFICATION_TABLE");
  EXPECT_EQ(Line(table, "Concrete Flexural Stress"),
            "Concrete Flexural Stress\tnot computed\t9.00 MPa\tNot Verified");
  EXPECT_EQ(Line(table, "Steel Flexural Stress"),
            "Steel Flexural Stress\tnot computed\t391.30 MPa\tNot Verified");
  EXPECT_EQ(Line(table, "Ground Stress"), "Ground Stress\t0.00500 MPa\t0.200 MPa\tVerified");
}

TEST_F(SlabReportKeys, OnlyActiveMeshesCount)
{
  MakeProject(kStandardEC2);
  model.DeadLoad = 5000;
  SettleRigidly(5000, 1e7);
  // One mesh of the two carries twice the stress: 2 × 40.9135 MPa.
  const struct {
    int top, bottom;
    const char* area;
    const char* shrinkage;
  } cases[] = {
      {1, 1, "2.83", "Shrinkage Steel Stress\t40.91 MPa\t391.30 MPa\tVerified"},
      {1, 0, "1.41", "Shrinkage Steel Stress\t81.83 MPa\t391.30 MPa\tVerified"},
      {0, 0, "0.00", "Shrinkage Steel Stress\t---\t391.30 MPa\tNot Verified"},
  };
  for (const auto& c : cases) {
    model.TopNet.Active = c.top;
    model.BottomNet.Active = c.bottom;
    EXPECT_EQ(Text("ORVN_WIRENET"), c.area);
    EXPECT_EQ(Line(Text("VERIFICATION_TABLE"), "Shrinkage Steel Stress"), c.shrinkage);
  }
}

TEST_F(SlabReportKeys, EqualPrintedValuesAreNotVerified)
{
  MakeProject(kStandardEC2);
  // 0.2 MPa allowable; an acting 0.19996 prints as 0.200 too.
  results.extremes[kOrvnResultGroundStress] = {199960, 0};
  EXPECT_EQ(Line(Text("VERIFICATION_TABLE"), "Ground Stress"),
            "Ground Stress\t0.200 MPa\t0.200 MPa\tNot Verified");
  results.extremes[kOrvnResultGroundStress] = {199000, 0};
  EXPECT_EQ(Line(Text("VERIFICATION_TABLE"), "Ground Stress"),
            "Ground Stress\t0.199 MPa\t0.200 MPa\tVerified");
}

// Every value of a verification line in fixed notation with at least
// three significant digits and its unit: small ground stresses read as
// numbers, in the soil's unit (MPa, psf) and positive as the allowable
// value is, and what is zero up to round-off reads 0.00.
TEST_F(SlabReportKeys, VerificationValuesKeepThreeFiguresInFixedNotation)
{
  const struct {
    int standard;
    double groundStress; // Pa, the soil's pressure
    const char* line;
  } cases[] = {
      {kStandardEC2, 7312.4, "Ground Stress\t0.00731 MPa\t0.200 MPa\tVerified"},
      {kStandardEC2, 123456, "Ground Stress\t0.123 MPa\t0.200 MPa\tVerified"},
      {kStandardEC2, 42, "Ground Stress\t0.0000420 MPa\t0.200 MPa\tVerified"},
      {kStandardEC2, 4.2e-3, "Ground Stress\t0.00000000420 MPa\t0.200 MPa\tVerified"},
      {kStandardEC2, 0, "Ground Stress\t0.00 MPa\t0.200 MPa\tVerified"},
      {kStandardCSA, 7312.4, "Ground Stress\t152.72 psf\t2500.00 psf\tVerified"},
      {kStandardCSA, 345.0, "Ground Stress\t7.21 psf\t2500.00 psf\tVerified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MakeProject(c.standard);
    GetSoilEntry(10).AllowableStress = c.standard == kStandardCSA ? 2500 * kPsf : 200000;
    results.extremes[kOrvnResultGroundStress] = {c.groundStress, 0};
    EXPECT_EQ(Line(Text("VERIFICATION_TABLE"), "Ground Stress"), c.line);
    // The key the report's text prints as the table does.
    const std::string line = c.line;
    const size_t acting = line.find('\t') + 1;
    EXPECT_EQ(Text("ORVN_MAX_GRDSTRESS") + " " + Text("U_SOIL_STRESS"),
              line.substr(acting, line.find('\t', acting) - acting));
  }
  // A zero stress field and the strengths beside it.
  MakeProject(kStandardEC2);
  results.extremes[kOrvnResultConcreteStress] = {0, 0};
  results.extremes[kOrvnResultReinforcementStress] = {0, 0};
  const std::string table = Text("VERIFICATION_TABLE");
  EXPECT_EQ(Line(table, "Concrete Flexural Stress"),
            "Concrete Flexural Stress\t0.00 MPa\t9.00 MPa\tVerified");
  EXPECT_EQ(Line(table, "Steel Flexural Stress"), "Steel Flexural Stress\t0.00 MPa\t391.30 MPa\tVerified");
}

// The CSA defaults do not depend on the order in which the program sets
// them: made before the defaults or after, the section has the top slab of
// 2 in. By hand: self weight 330 / 0.557² + 25000 × 0.0508 = 2333.66 Pa,
// shrinkage stress μ L w / (2 As) = 2 × 4.8768 × 2333.66 / (2 × π 0.003² /
// 0.152) = 61.182 MPa = 8873.56 psi (with 0.05 m it would be 8797.51),
// against φs fy = 0.85 × 500 MPa = 61,640 psi.
TEST_F(SlabReportKeys, CsaDefaultsInEitherOrder)
{
  for (bool sectionFirst : {true, false}) {
    SCOPED_TRACE(sectionFirst);
    MakeProject(kStandardCSA, sectionFirst);
    EXPECT_EQ(model.Section->TopThickness, 0.0508);
    EXPECT_EQ(Text("MIN_CONCRETE_THICKNESS"), "2.00"); // in
    EXPECT_EQ(Line(Text("VERIFICATION_TABLE"), "Shrinkage Steel Stress"),
              "Shrinkage Steel Stress\t8873.56 psi\t61640.00 psi\tVerified");
  }
}

TEST_F(SlabReportKeys, MudSlabClassNames)
{
  MakeProject(kStandardEC2);
  model.Area.MudSlabActive = 1;
  const struct {
    double mpa;
    const char* text;
  } cases[] = {{12, "C12/15"}, {15, "C15/18"}, {16, "C16/20"}, {20, "C20/25"},
               {25, "C25/30"}, {28, "C28/35"}, {14, "C14/17"}, {30, "C30/37"}};
  for (const auto& c : cases) {
    model.Area.MudSlabStrength = c.mpa * 1e6;
    EXPECT_EQ(Text("ORVN_LEANCONCRETE_TYPE"), c.text) << c.mpa;
  }
  model.Area.MudSlabActive = 0;
  EXPECT_EQ(Text("ORVN_LEANCONCRETE_TYPE"), "---");
  EXPECT_EQ(Text("ORVN_LEANCONC_THICK"), "---");
  model.GetStandard()->GetConcrete()->Fck = 16e6;
  EXPECT_EQ(Text("ORVN_CONCRETEWARNING"), "(*** Material not allowed by Standard)");
}

TEST_F(SlabReportKeys, LunettaPier)
{
  MakeProject(kStandardEC2);
  EXPECT_FALSE(dictionary.GetCondition("LUNETTAPRESENT"));
  EXPECT_FALSE(dictionary.GetCondition("LUNETTA_LOWSLENDERNESS"));
  EXPECT_EQ(Text("ORVN_LUNETTA_RO_WARNING"), "");

  model.Lunetta.Present = 1;
  // A plain pier (the default) has no bar to report.
  EXPECT_EQ(Text("ORVN_LUNETTA_RO_WARNING"), "None");
  model.Lunetta.Flags |= TOrvnLunettaPart::kReinforced;
  // ρ = (6 mm / D)²: 0.0025 at 0.12 m, 0.01 at 0.06 m, 0.0069 for 5 mm.
  const struct {
    double diameter;
    int bar;
    const char* text;
  } ratios[] = {{0.12, 6, "0.0025 [Warning: reinforcement below limits of 0.005]"},
                {0.06, 5, "0.0069 [Warning: reduction applied (<0.01)]"},
                {0.06, 6, "0.0100"}};
  for (const auto& r : ratios) {
    model.Lunetta.Diameter = r.diameter;
    model.Lunetta.BarDiameter = r.bar;
    EXPECT_EQ(Text("ORVN_LUNETTA_RO_WARNING"), r.text);
  }
  // Slenderness 0.3 / (0.06 / 4) = 20 against the limit 25.
  EXPECT_TRUE(dictionary.GetCondition("LUNETTA_LOWSLENDERNESS"));
  EXPECT_FALSE(dictionary.GetCondition("LUNETTAPRESENT"));
  model.SlendernessLimit = 20;
  EXPECT_TRUE(dictionary.GetCondition("LUNETTAPRESENT"));
  EXPECT_EQ(Text("ORVN_TYPE"), "Lunetta - Height 0.3 m");
}

TEST_F(SlabReportKeys, PierVerdicts)
{
  MakeProject(kStandardEC2);
  // Buckling passes only on that combination's own non-zero resistance.
  const struct {
    std::optional<double> resistance;
    double moment;
    const char* verdict;
  } buckling[] = {{std::nullopt, 1, "Not Verified"}, {0.0, 0, "Not Verified"}, {2.0, 1, "Verified"},
                  {2.0, -2, "Verified"},             {2.0, -3, "Not Verified"}};
  for (const auto& c : buckling) {
    results.a.BucklingResistance[1] = c.resistance;
    results.a.Moment[1] = c.moment;
    EXPECT_EQ(Text("ORVN_LUNETTA_VER_BK2"), c.verdict) << c.moment;
  }
  // A formed combination without its resistance is not verified.
  results.a.AxialForce[0] = -1000;
  EXPECT_EQ(Text("ORVN_LUNETTA_VER_BK1"), "Not Verified");

  // Ratios and the tension check. A formed combination without its ratio
  // says why: the pier cannot carry the load, or the ratio could not be
  // computed; neither is verified.
  results.b.AxialForce[0] = -1000;
  EXPECT_EQ(Text("ORVN_LUNETTA_RF1"), "not computed");
  EXPECT_EQ(Text("ORVN_LUNETTA_VER_RF1"), "Not Verified");
  results.b.CannotCarry[0] = true;
  EXPECT_EQ(Text("ORVN_LUNETTA_RF1"), "cannot carry the load:");
  EXPECT_EQ(Text("ORVN_LUNETTA_VER_RF1"), "Not Verified");
  results.b.CannotCarry[0] = false;
  results.b.Ratio[0] = 0.5;
  EXPECT_EQ(Text("ORVN_LUNETTA_RF1"), "0.500");
  EXPECT_EQ(Text("ORVN_LUNETTA_VER_RF1"), "Verified");
  const struct {
    std::optional<double> ratio;
    const char* verdict;
  } tension[] = {{std::nullopt, "Not Verified"}, {0.0, "Verified"}, {0.5, "Tension in concrete"}, {1.5, "Not Verified"}};
  for (const auto& c : tension) {
    results.b.TensileRatio = c.ratio;
    EXPECT_EQ(Text("ORVN_LUNETTA_VER_SGM_TENS"), c.verdict);
  }
}

// The solver leaves round-off where a pier does not bend: judged against
// what its row carries (the axial force times the pier's diameter, plus
// the moment), it prints as nought, while a small real moment beside a
// small force prints as it is. The same holds for an axial force beside a
// moment, and for the tension force beside the compression.
TEST_F(SlabReportKeys, PierRowsPrintRoundOffAsNought)
{
  MakeProject(kStandardEC2);
  model.Lunetta.Present = 1;
  model.Lunetta.Diameter = 0.12;
  const struct {
    double axial, moment; // N, Nm
    const char* axialText;
    const char* momentText;
  } rows[] = {
      // A user's slender plain pier: 4e-15 kNm beside -3.85 kN.
      {-3850, 4e-12, "-3.85", "0.00"},
      {-3850, -4e-12, "-3.85", "0.00"},
      // Beside a force a thousand times larger, still round-off.
      {-3.85e6, 3e-7, "-3850.00", "0.00"},
      // Real moments: 0.01 Nm is 2e-5 of N·D = 462 Nm.
      {-3850, 0.01, "-3.85", "0.0000100"},
      {-1.2, 2e-9, "-0.00120", "0.00000000000200"},
      // A moment with no axial force, and a force's round-off beside it.
      {0, 1500, "0.00", "1.50"},
      {-1e-12, 600, "0.00", "0.600"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.axial) + " N, " + std::to_string(row.moment) + " Nm");
    for (SOrvnPierReport* record : {&results.a, &results.b}) {
      *record = SOrvnPierReport();
      record->AxialForce[0] = record->AxialForce[1] = row.axial;
      record->Moment[0] = record->Moment[1] = row.moment;
      record->Ratio[0] = record->Ratio[1] = 0.5;
    }
    for (const char* key :
         {"ORVN_LUNETTA_AF_R1", "ORVN_LUNETTA_AF_R2", "ORVN_LUNETTA_AF_BK1", "ORVN_LUNETTA_AF_BK2"})
      EXPECT_EQ(Text(key), row.axialText) << key;
    for (const char* key :
         {"ORVN_LUNETTA_BM_R1", "ORVN_LUNETTA_BM_R2", "ORVN_LUNETTA_BM_BK1", "ORVN_LUNETTA_BM_BK2"})
      EXPECT_EQ(Text(key), row.momentText) << key;
  }
  results.b.AxialForce[0] = -3850;
  const struct {
    double tension; // N
    const char* text;
  } tensions[] = {{3e-12, "0.00"}, {-3e-12, "0.00"}, {150, "0.150"}, {2e-3, "0.00000200"}};
  for (const auto& c : tensions) {
    results.b.TensionForce = c.tension;
    EXPECT_EQ(Text("ORVN_LUNETTA_AF_TENS"), c.text) << c.tension;
  }
}

// A combination the checks never formed (no compressed pier, no moment)
// prints nothing: not "0.00 0.00 0.00 Verified" for a pier nobody bent.
TEST_F(SlabReportKeys, AbsentPierCombinationsPrintNothing)
{
  for (int standard : {kStandardEC2, kStandardCSA}) {
    SCOPED_TRACE(standard);
    MakeProject(standard);
    results.a = results.b = SOrvnPierReport();
    results.a.AxialForce[0] = results.b.AxialForce[0] = -1624.5;
    results.a.Ratio[0] = results.b.Ratio[0] = 0.0228;
    results.a.BucklingResistance[0] = 10;
    // The first combination exists, its zero moment included.
    for (const char* key :
         {"ORVN_LUNETTA_AF_R1", "ORVN_LUNETTA_BM_R1", "ORVN_LUNETTA_AF_BK1", "ORVN_LUNETTA_BM_BK1"})
      EXPECT_NE(Text(key), "") << key;
    EXPECT_EQ(Text("ORVN_LUNETTA_BM_R1").substr(0, 4), "0.00");
    EXPECT_EQ(Text("ORVN_LUNETTA_VER_RF1"), "Verified");
    EXPECT_EQ(Text("ORVN_LUNETTA_VER_BK1"), "Verified");
    for (const char* key :
         {"ORVN_LUNETTA_AF_R2", "ORVN_LUNETTA_BM_R2", "ORVN_LUNETTA_RF2", "ORVN_LUNETTA_VER_RF2",
          "ORVN_LUNETTA_AF_BK2", "ORVN_LUNETTA_BM_BK2", "ORVN_LUNETTA_VER_BK2"})
      EXPECT_EQ(Text(key), "") << key;
  }
}

} // namespace
