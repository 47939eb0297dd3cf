// The slab report end to end: a default project solved through the solver
// library, its template filled through the rich-edit back end, the export
// read by LibreOffice. A uniform load on a slab over Winkler soil settles it
// rigidly, so settlement and ground stress are q / k and q by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "SlabAnalysisFixture.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "rcsection/DomainServices.h"
#include "rcsection/PierCapacityCheck.h"
#include "reports/CalcMachineRichEditReport.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnPictureKeys.h"
#include "slab/OrvnSlabReportResults.h"
#include "slab/PierVerification.h"
#include "slab/ProjectFile.h"
#include "slab/SlabUnits.h"
#include "support/ScratchFolder.h"

namespace {

constexpr double kPsf = 9.80665 * 0.4536 / (0.3048 * 0.3048); // Pa

class SlabReport : public SlabTest::SlabAnalysis {
protected:
  ~SlabReport() override
  {
    if (m_model)
      m_model->Analysis.Processor = nullptr;
    SetCurvatureSurfaceFactory(nullptr);
    SetAppUnitTables(nullptr);
  }

  // A Lunetta project of the standard, dead load 5 kPa, whose solve runs the
  // pier checks into `piers`.
  void LunettaProject(int standard, const std::string& concrete)
  {
    RegisterResistanceDomainServices();
    ResetModel(standard);
    ChooseConcrete(concrete);
    SetDome("Lunetta");
    ASSERT_TRUE(m_model->Lunetta.Present);
    m_model->DeadLoad = 5000;
    processor = std::make_unique<TOrvnResultProcessor>(slabResults, piers, *m_model);
    m_model->Analysis.Processor = processor.get();
  }

  // Solves the project, fills the standard's template and answers the
  // text LibreOffice reads from the export.
  std::string Report(int standard)
  {
    Solve();
    SetUnitSystem(standard, units, pressure);
    SetAppUnitTables(&units);
    TOrvnSlabReportResults results(*m_model, &piers);
    auto dictionary = std::make_unique<COrvnDictionary>(m_model.get(), &pressure);
    dictionary->SetResults(&results);
    CCalcMachine_RichEditReport report;
    report.Attach(std::move(dictionary));
    const std::string name = standard == kStandardCSA ? kOrvnTemplateCSA : kOrvnTemplateEC2;
    EXPECT_TRUE(report.FillTemplate(std::string(MIRANDEL_SOURCE_DIR) + "/resources/RTFOrvn/" + name));
    const std::string dir = folder.Path();
    EXPECT_TRUE(report.SaveRtfFile(dir + "/report.rtf"));
    const std::string command = "cd '" + dir + "' && soffice --headless -env:UserInstallation=file://" + dir +
                                "/profile --convert-to txt:Text report.rtf >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir + "/report.txt");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  static void ExpectHas(const std::string& text, const std::vector<std::string>& lines)
  {
    for (const std::string& line : lines)
      EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* left : {"%", "#if", "#else", "#endif"})
      EXPECT_EQ(text.find(left), std::string::npos) << left;
    // Every number in fixed notation.
    static const std::regex exponent(R"(\d[eE][-+]?\d)");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, exponent)) << found.str();
  }

  TestSupport::ScratchFolder folder;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  TOrvnSlabResults slabResults;
  TOrvnPierCheck piers;
  std::unique_ptr<TOrvnResultProcessor> processor;
};

TEST_F(SlabReport, EurocodeDefaultProject)
{
  // User3: k = 1e7 N/m³, 200 kPa; q = 5 kPa settles 0.5 mm.
  m_model->DeadLoad = 5000;
  m_model->Area.MudSlabActive = 1;
  const std::string text = Report(kStandardEC2);
  ExpectHas(text,
            {"Largest settlement\t-0.500 mm", "Ground Stress\t0.00500 MPa\t0.200 MPa\tVerified",
             // The slab settles rigidly: its bending is round-off, reported as none.
             "Concrete Flexural Stress\t0.00 MPa\t9.00 MPa\tVerified",
             "Steel Flexural Stress\t0.00 MPa\t391.30 MPa\tVerified",
             "Concrete Mud Slab Stress\t0.0513 MPa\t1.10 MPa\tVerified",
             "Shrinkage Steel Stress\t40.91 MPa\t391.30 MPa\tVerified", "Welded mesh area\t2.83 cm²/m",
             "Steel for the subgrade drag\t0.296 cm²/m", "Design flexural strength\t1.03 MPa",
             "Subgrade modulus k\t0.0100 N/mm³", "[4 x 4]: A = 1.25\tB = 1.25", "Formwork\tOrvana H26-1B",
             // The model solved: plates of 5 t = 0.25 m, five to a 1.25 m
             // cell: 20 x 20 plates, 21 x 21 nodes; on the mud slab the
             // soil's own modulus; the self weight off.
             "Finite elements\t400 plates, 441 nodes\n", "Plate sides\t0.250 x 0.250 m\n",
             "Subgrade modulus of the model\t0.0100 N/mm³\n", "Load cases\t1: LC1 dead load\n",
             "Settlement\tat each point, the dead load's settlement (LC1) plus that of every other load case "
             "that pushes the point down, all of them at once; the self weight is off: neither the "
             "settlement nor the ground stress holds it\n"});
}

TEST_F(SlabReport, CsaDefaultProjectInFPS)
{
  ResetModel(kStandardCSA);
  m_model->DeadLoad = 100 * kPsf;
  m_model->Area.MudSlabActive = 1;
  const std::string text = Report(kStandardCSA);
  ExpectHas(text, {"Largest settlement\t-0.00694 in", "Ground Stress\t100.00 psf\t2500.00 psf\tVerified",
                   "Allowable ground stress\t2500.00 psf",
                   "Concrete Mud Slab Stress\t6.90 psi\t327.56 psi\tVerified",
                   "Shrinkage Steel Stress\t8873.56 psi\t61640.00 psi\tVerified",
                   "Top slab thickness\t2.00 in", "[4 x 4]: A = 4.00\tB = 4.00",
                   // 1 ft plates, four to a 4 ft cell of the 16 ft slab,
                   // in the project's units.
                   "Finite elements\t256 plates, 289 nodes\n", "Plate sides\t1.00 x 1.00 ft\n",
                   "Subgrade modulus of the model\t100.000 pci\n"});
  EXPECT_EQ(text.find("Steel Flexural Stress"), std::string::npos);
}

// Without a sub-base the slab's own weight reaches the soil through the
// dome feet as the 5 kPa do: -(5000 + 1063.66 + 25000 × 0.05) × (0.557 /
// 0.128)² = -138.49 kPa, which a soil of 120 kPa does not bear. A rack of
// 2 × 2 bays on 40 kN legs punches through the 0.05 m slab without top
// mesh: 160 kN against 30.49 kN.
TEST_F(SlabReport, FailedChecksReachTheReport)
{
  m_model->DeadLoad = 5000;
  m_model->Area.MudSlabActive = 0;
  m_model->SelfWeight = 1;
  GetSoilEntry(m_model->Area.SoilIndex).AllowableStress = 120000;
  // The plates bear on the dome feet alone: k (0.128 / 0.557)² = 0.0528 k.
  // The self weight of 1063.66 + 25000 × 0.05 = 2313.66 Pa is no load
  // case: over that modulus it settles the slab 4.38 mm more.
  ExpectHas(
      Report(kStandardEC2),
      {"Ground Stress\t0.138 MPa\t0.120 MPa\tNot Verified",
       "Subgrade modulus of the model\t0.000528 N/mm³ = the soil's 0.0100 N/mm³ x 0.0528, the share of the "
       "plan bearing on it\n",
       "Settlement\tat each point, the dead load's settlement (LC1) plus that of every other load case "
       "that pushes the point down, all of them at once; without the self weight (2.31 kN/m²), which "
       "would settle the slab a further 4.38 mm everywhere; the ground stress includes it\n"});

  m_model->TopNet.Active = 0;
  AddRack(-1, -1, 1.0, 2, 2, 40000);
  ExpectHas(Report(kStandardEC2),
            {"Load\tActing\tResistance\tResult", "Rack 1:\t160.00 kN\t30.49 kN\tNot Verified",
             "Punching Rack 1\t160.00 kN\t30.49 kN\tNot Verified",
             // A case per bay of the 2 x 2 rack; the plain 0.25 m plates
             // halved three times around the legs.
             "Load cases\t5: LC1 dead load; LC2\xC3\xB7LC5 racks, one case per bay\n",
             "Plate sides\tfrom 0.0312 x 0.0312 to 0.250 x 0.250 m\n"});
}

// The model block says in words what the envelopes add up, and the
// numbers beside it are those sums: a 20 kN wheel in the middle of the
// default slab under 5 kPa; under the wheel the largest settlement is the
// dead load's settlement there (9.47 mm) plus the wheel's alone, each case
// read back on its own, where the words once said "the largest of the load
// cases".
TEST_F(SlabReport, TheModelBlockSaysWhatItsEnvelopesAddUp)
{
  SlabTest::TResultFilesRoad road;
  m_model->DeadLoad = 5000;
  AddWheel(0, 0, 20000);
  const std::string text = Report(kStandardEC2);
  const int node = NodeAt(0, 0);
  const double dead = Dz(node, 0), wheel = Dz(node, 1);
  EXPECT_NEAR(dead, -9.468e-3, 1e-6);
  EXPECT_LT(wheel, -1e-3);
  ExpectHas(
      text,
      {"Settlement\tat each point, the dead load's settlement (LC1) plus that of every other load case "
       "that pushes the point down, all of them at once",
       "Moments\tat each point and in each direction, the dead load's moment (LC1) plus every other load "
       "case that bends the point the same way, all of them at once; sagging and hogging summed apart, "
       "the larger in size shown",
       "Largest settlement\t" + FormatReadable(1000 * (dead + wheel)) + " mm"});
}

// Without a mesh the cracked strip of Eurocode 2 has no answer for the
// moments a rack makes: the concrete and steel stresses are not computed,
// and neither check reads as verified (it read "0.00 MPa ... Verified").
TEST_F(SlabReport, StressesWithoutAMeshAreNotComputed)
{
  m_model->DeadLoad = 5000;
  m_model->Area.MudSlabActive = 1;
  m_model->TopNet.Active = 0;
  m_model->BottomNet.Active = 0;
  AddRack(-1, -1, 1.0, 1, 1, 20000);
  ExpectHas(Report(kStandardEC2), {"Concrete Flexural Stress\tnot computed\t9.00 MPa\tNot Verified",
                                   "Steel Flexural Stress\tnot computed\t391.30 MPa\tNot Verified",
                                   "\tnot computed\tnot computed\n"});
}

// Every default pier carries -q × 0.57² = -1,624.5 N under 5 kPa with no end
// moment (λ 10: the stocky-pier block of the template). Eurocode 2:
// σc = -1,624.5 / (π 0.06²) = -0.1436 MPa, ratio 0.1436 / (0.7 × 0.45 × 20) =
// 0.0228; buckling of 1.3 N without moment holds. CSA A23.3: Nf = 1.25 ×
// -1,624.5 = -2,030.6 N, ratio 0.0340 against Pr,max 59,729.5 N (0.65 f'c). The report
// prints kN and MPa, or lbf (0.4536 × 9.80665 N); three figures at least.
TEST_F(SlabReport, LunettaPierChecks)
{
  constexpr double kLbf = 0.4536 * 9.80665;
  // The figures above are rounded: each value allows their rounding and
  // the report's own.
  struct Value {
    const char* key;
    double expected, tolerance;
  };
  struct Case {
    int standard;
    const char* concrete;
    std::vector<std::string> lines; // of the report
    std::vector<Value> values;
    std::vector<const char*> verified;
  };
  const Case cases[] = {
      {kStandardEC2,
       "C20/25",
       {"1\t-1.62\t0.00\t0.0228 Verified", "Concrete stress\t-0.144 MPa", "Reinforcement ratio\tNone"},
       {{"ORVN_LUNETTA_AF_R1", -1.6245, 0.0051},
        {"ORVN_LUNETTA_SGM_CPRX", -0.1436, 0.0051},
        {"ORVN_LUNETTA_RF1", 0.0228, 0.0051},
        {"ORVN_LUNETTA_AF_BK1", -1.3 * 1.6245, 0.0051}},
       {"ORVN_LUNETTA_VER_RF1", "ORVN_LUNETTA_VER_BK1"}},
      {kStandardCSA,
       "C25",
       {"0.0340 Verified"},
       {{"ORVN_LUNETTA_AF_BK1", -2030.6 / kLbf, 0.05 / kLbf + 0.0051},
        {"ORVN_LUNETTA_CSA_P_RMAX", 59729.5 / kLbf, 0.5 / kLbf + 0.0051},
        {"ORVN_LUNETTA_RF1", 0.0340, 0.00051}},
       {"ORVN_LUNETTA_VER_RF1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.concrete);
    LunettaProject(c.standard, c.concrete);
    const std::string report = Report(c.standard);
    ExpectHas(report, c.lines);
    // No pier bends: the moment combination was never formed and the
    // default pier has no bar.
    EXPECT_EQ(report.find("2\t0.00\t0.00"), std::string::npos);
    EXPECT_EQ(report.find("Warning: reinforcement"), std::string::npos);

    TOrvnSlabReportResults results(*m_model, &piers);
    COrvnDictionary dictionary(m_model.get(), &pressure);
    dictionary.RegisterValueKeys();
    dictionary.SetResults(&results);
    auto text = [&](const char* key) {
      std::string value;
      EXPECT_TRUE(dictionary.GetValueText(key, value)) << key;
      return value;
    };
    for (const Value& v : c.values)
      EXPECT_NEAR(std::atof(text(v.key).c_str()), v.expected, v.tolerance) << v.key;
    for (const char* key : c.verified)
      EXPECT_EQ(text(key), "Verified") << key;
  }
}

// A plain pier takes no tension: a load whose eccentricity M / |N| reaches
// the pier's radius (0.06 m) has no stress plane in it. With the limit
// slenderness below the default pier's 10 its end moments count, and under
// 5 kPa and a 20 kN wheel every compressed pier bends beyond its edge: the
// report says the pier cannot carry the load, where it printed "---".
TEST_F(SlabReport, PlainPierBeyondEquilibriumCannotCarryTheLoad)
{
  LunettaProject(kStandardEC2, "C20/25");
  m_model->SlendernessLimit = 5;
  AddWheel(-1.0, -1.0, 20000);
  const std::string report = Report(kStandardEC2);
  const size_t table = report.find("Combination\tN (kN)\tM (kNm)\tRatio");
  ASSERT_NE(table, std::string::npos);
  for (const char* row : {"\n1\t", "\n2\t"}) {
    SCOPED_TRACE(row + 1);
    const size_t at = report.find(row, table);
    ASSERT_NE(at, std::string::npos);
    const std::string line = report.substr(at + 3, report.find('\n', at + 3) - at - 3);
    char* end = nullptr;
    const double N = std::strtod(line.c_str(), &end), M = std::strtod(end, &end);
    EXPECT_LT(N, 0);
    EXPECT_GE(M / std::fabs(N), 0.06) << line;
    EXPECT_EQ(std::string(end), "\tcannot carry the load: Not Verified") << line;
  }
}

} // namespace

namespace {

// The report reads the pier check's records as they stand: filled by a
// pier pass, undefined (so not verified) once a pass cleared them.
TEST(SlabReportPiers, ReadsTheRecordsOfThePierCheck)
{
  TOrvnModel model;
  TOrvnSlabReportResults results(model);
  EXPECT_FALSE(results.GetPierResults(true).Ratio[0].has_value());

  TOrvnPierCheck check;
  TPierCheckResults& a = check.Factored.Results;
  a.AxialForce1 = -2030.6;
  a.AxialForce2 = -1500;
  a.Moment1 = 12.5;
  a.Moment2 = -7.25;
  a.Ratio1 = 0.0442;
  a.Ratio2 = 1.2;
  a.TensionForce = 300;
  a.ConcreteStress = -4.5e6;
  a.TensileRatio = 0.25;
  a.ResistingMoments = {std::optional<double>(250.0), std::optional<double>(100.0)};
  a.MaxAxialResistance = 45946;
  check.Characteristic.Results.AxialForce1 = -1400;
  results.SetPierCheck(&check);
  // The records count only for a project with results.
  EXPECT_EQ(results.GetPierResults(true).AxialForce[0], 0);
  model.Analysis.ModelFem = std::make_unique<TModelFem>();

  const SOrvnPierReport& factored = results.GetPierResults(true);
  EXPECT_EQ(factored.AxialForce[0], -2030.6);
  EXPECT_EQ(factored.AxialForce[1], -1500);
  EXPECT_EQ(factored.Moment[0], 12.5);
  EXPECT_EQ(factored.Moment[1], -7.25);
  EXPECT_EQ(factored.Ratio[0], 0.0442);
  EXPECT_EQ(factored.Ratio[1], 1.2);
  EXPECT_EQ(factored.TensionForce, 300);
  EXPECT_EQ(factored.ConcreteStress, -4.5e6);
  EXPECT_FALSE(factored.TensileStress.has_value());
  EXPECT_EQ(factored.TensileRatio, 0.25);
  // Combination 1 governs: 7.25 / 100 against 12.5 / 250.
  EXPECT_EQ(factored.ResistingMoment, 100);
  EXPECT_EQ(factored.BucklingResistance[0], 250);
  EXPECT_EQ(factored.BucklingResistance[1], 100);
  EXPECT_EQ(factored.MaxAxialResistance, 45946);
  EXPECT_EQ(results.GetPierResults(false).AxialForce[0], -1400);

  check.Clear();
  const SOrvnPierReport& cleared = results.GetPierResults(true);
  EXPECT_FALSE(cleared.Ratio[0].has_value());
  EXPECT_FALSE(cleared.Ratio[1].has_value());
  EXPECT_EQ(cleared.AxialForce[0], 0);
}

} // namespace
