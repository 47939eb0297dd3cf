// One solved project read in S.I. and in F.P.S. units: every number of
// every report key, and every result map's extremes, must be the same
// quantity once converted by hand (1 ft = 0.3048 m, 1 lbf = 0.4536 kg ×
// 9.80665 m/s², the program's pound). The slab's moments and steel areas
// are per unit width, so they convert as force and as length.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "SlabAnalysisFixture.h"
#include "foundation/Units.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnSlabReportResults.h"
#include "slab/PierVerification.h"
#include "slab/ProjectFile.h"
#include "slab/SlabUnits.h"

namespace {

constexpr double kFt = 0.3048, kIn = 0.0254;
constexpr double kLbf = 0.4536 * 9.80665;

// What one unit of S.I. display gives in F.P.S. display, by kind:
// 1 a pure number, L length (m, ft), l small length (mm, in), F force
// (kN, lbf), M moment (kNm, lbfft), S stress (MPa, psi), G soil stress
// (MPa, psf), K subgrade modulus (N/mm³, pci), P distributed load (kN/m²,
// psf), W moment per width (kNm/m, lbfft/ft), A steel per width (cm²/m,
// ft²/ft).
double Conversion(char kind)
{
  const double psi = kLbf / (kIn * kIn), psf = kLbf / (kFt * kFt);
  switch (kind) {
  case 'L':
    return 1 / kFt;
  case 'l':
    return 0.001 / kIn;
  case 'F':
    return 1000 / kLbf;
  case 'M':
    return 1000 / (kLbf * kFt);
  case 'S':
    return 1e6 / psi;
  case 'G':
    return 1e6 / psf;
  case 'K':
    return 1e9 / (kLbf / (kIn * kIn * kIn));
  case 'P':
    return 1000 / psf;
  case 'W':
    return 1000 / kLbf;
  case 'A':
    return 1e-4 / (kFt * kFt) * kFt;
  default:
    return 1;
  }
}

std::vector<double> Numbers(const std::string& text)
{
  static const std::regex number(R"(-?\d+(\.\d+)?)");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

// Each number as printed keeps three figures: both prints round.
void ExpectSameQuantity(double si, double fps, char kind, const std::string& where)
{
  const double expected = si * Conversion(kind);
  EXPECT_NEAR(fps, expected, 0.01 * std::fabs(expected) + 0.006) << where << " (" << kind << ")";
}

class UnitSystems : public SlabTest::SlabAnalysis {
protected:
  ~UnitSystems() override { SetAppUnitTables(nullptr); }

  // A project with every part the report describes: mud slab, aggregate,
  // live load, a rack and a wheel.
  void MakeProject(int standard)
  {
    ResetModel(standard);
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 3000;
    m_model->SelfWeight = 1;
    m_model->Area.MudSlabActive = 1;
    m_model->Area.AggregateActive = 1;
    AddRack(-1.5, -1.5, 1.0, 1, 2, 20000).LegSide = 0.1;
    TOrvnConcentrated& wheel = AddWheel(1.2, 1.0, 15000);
    wheel.TyreX = 0.15, wheel.TyreY = 0.2;
    Solve();
  }

  // The texts of every key in the system of `unitStandard`.
  std::map<std::string, std::string> Texts(int unitStandard)
  {
    SetUnitSystem(unitStandard, units, pressure);
    SetAppUnitTables(&units);
    TOrvnSlabReportResults results(*m_model, &piers);
    COrvnDictionary dictionary(m_model.get(), &pressure);
    dictionary.RegisterValueKeys();
    dictionary.SetResults(&results);
    std::map<std::string, std::string> texts;
    for (const std::string& key : dictionary.GetValueKeyNames())
      EXPECT_TRUE(dictionary.GetValueText(key, texts[key])) << key;
    return texts;
  }

  TAppUnitTables units;
  TPressureUnitPair pressure;
  TOrvnPierCheck piers;
};

// The kinds of the numbers of each key, in the order they are printed;
// "u" marks a unit symbol, "=" a text that no unit touches (names, date).
const std::map<std::string, std::string>& KeyKinds(bool csa)
{
  static const std::map<std::string, std::string> common = {
      {"ORVN_B", "L"},
      {"ORVN_D", "L"},
      {"ORVN_TYPE", "="},
      {"ORVN_PROJECT_NAME", "="},
      {"ORVN_PROJECT_CLIENT", "="},
      {"ORVN_PROJECT_DESIGNER", "="},
      {"ORVN_PROJECT_CODE", "="},
      {"ORVN_PROJECT_DATE", "="},
      {"ORVN_SOILTYPE", "="},
      {"ORVN_KW", "K"},
      {"ORVN_SOILALLOWSTRESS", "G"},
      {"ORVN_LEANCONC_THICK", "l"},
      {"MIN_CONCRETE_THICKNESS", "l"},
      {"ORVN_COMPACTED_AGGREGATE", "l"},
      {"ORVN_COMPACT_AGGREG_ANGLE", "1"},
      {"ORVN_CONCRETEWARNING", "="},
      {"ORVN_GRID", "11LL"},
      {"ORVN_NUMROWS", "1"},
      {"ORVN_NUMCOLUMNS", "1"},
      {"ORVN_A_CELL", "L"},
      {"ORVN_B_CELL", "L"},
      {"ORVN_DEADLOAD", "P"},
      {"TABLE_ORVNLIVE", "11P"},
      {"ORVN_SELFWEIGHT", "P"},
      {"TABLE_ORVNRACK", "11FLLL"},
      {"TABLE_ORVNFORKLIFT", "1FLLLL"},
      {"ORVN_STANDARD", "="},
      // Plates and nodes, the smallest and largest plate's sides, the
      // modulus (the soil's, on the mud slab), the case count and the
      // cases of the dead load, live-load cells, rack bays and wheel, the
      // dead load's case the settlement adds to, the self weight and the
      // settlement it adds, the dead load's case the moments add to.
      {"ORVN_FEM_MODEL", "11LLLLK11111111Pl1"},
      {"ORVN_MAXDZ", "l"},
      {"ORVN_MAX_GRDSTRESS", "G"},
      {"ORVN_MAX_STRESS11", "S"},
      {"ORVN_MAX_STRESSCONCRETE", "S"},
      {"ORVN_MAX_STRESSREINF", "S"},
      {"ORVN_MAX_MOMENT11", "W"},
      {"ORVN_MAX_MOMENT22", "W"},
      {"ORVN_MIN_MOMENT11", "W"},
      {"ORVN_MIN_MOMENT22", "W"},
      {"ORVN_ADM_GRDSTRESS", "G"},
      {"ORVN_FLEXSTRENGTH_CONCRETE", "S"},
      {"ORVN_EXSTRENGTH_CONCRETE", "S"},
      {"ORVN_STRENGTH_REINF", "S"},
      {"ORVN_LEAN_CONCRETE_STRESS", "S"},
      {"ORVN_LEAN_CONCRETE_ALLOWSTRESS", "S"},
      // The load's number, acting, resistance, the control perimeter.
      {"PUNCHING_ORVNRACK", "1FFL"},
      {"PUNCHING_ORVNFORK", "1FFL"},
      {"ORVN_WIRENET", "A"},
      {"ORVN_SUBGRADEDRAG", "A"},
      {"U_LENGTH", "u"},
      {"U_MASS", "u"},
      {"U_TIME", "u"},
      {"U_FORCE", "u"},
      {"U_MOMENT", "u"},
      {"U_MODULUS", "u"},
      {"U_AREA", "u"},
      {"U_STATIC_MOM", "u"},
      {"U_INERTIA", "u"},
      {"U_STEEL_AREA", "u"},
      {"U_WINKLER", "u"},
      {"U_DISTRLOAD", "u"},
      {"U_SMALL_LENGTH", "u"},
      {"U_SOIL_STRESS", "u"},
      // Without piers: the pier keys print nothing, or a zero.
      {"ORVN_LUNETTA_AF_R1", ""},
      {"ORVN_LUNETTA_BM_R1", ""},
      {"ORVN_LUNETTA_RF1", ""},
      {"ORVN_LUNETTA_VER_RF1", ""},
      {"ORVN_LUNETTA_AF_TENS", "F"},
      {"ORVN_LUNETTA_SGM_CPRX", ""},
      {"ORVN_LUNETTA_SGM_TENS", ""},
      {"ORVN_LUNETTA_SGM_TENSRF", ""},
      {"ORVN_LUNETTA_VER_SGM_TENS", ""},
      {"ORVN_LUNETTA_AF_R2", ""},
      {"ORVN_LUNETTA_BM_R2", ""},
      {"ORVN_LUNETTA_RF2", ""},
      {"ORVN_LUNETTA_VER_RF2", ""},
      {"ORVN_LUNETTA_M_I_MAX", "M"},
      {"ORVN_LUNETTA_AF_BK1", ""},
      {"ORVN_LUNETTA_BM_BK1", ""},
      {"ORVN_LUNETTA_VER_BK1", ""},
      {"ORVN_LUNETTA_AF_BK2", ""},
      {"ORVN_LUNETTA_BM_BK2", ""},
      {"ORVN_LUNETTA_VER_BK2", ""},
      {"ORVN_LUNETTA_LIM_SLENDERNESS", ""},
      {"WARNING_LUNETTA_SLENDERNESS", ""},
      {"ORVN_LUNETTA_RO_WARNING", ""},
      {"ORVN_LUNETTA_CSA_P_RMAX", "F"}};
  static std::map<std::string, std::string> ec2, csaKinds;
  if (ec2.empty()) {
    ec2 = csaKinds = common;
    ec2["ORVN_CONCRETETYPE"] = "=";
    ec2["ORVN_LEANCONCRETE_TYPE"] = "=";
    // Ground, concrete, steel, mud slab, shrinkage, the governing punching.
    ec2["ORVN_TABLE_STRESS_MATERIAL"] = "WSSWSSWSSWSS";
    ec2["VERIFICATION_TABLE"] = "GGSSSSSSSS1FF";
    csaKinds["ORVN_CONCRETETYPE"] = "=";
    csaKinds["ORVN_LEANCONCRETE_TYPE"] = "S";
    csaKinds["ORVN_TABLE_STRESS_MATERIAL"] = "";
    csaKinds["VERIFICATION_TABLE"] = "GGSSSSSS1FF";
  }
  return csa ? csaKinds : ec2;
}

TEST_F(UnitSystems, EveryKeyGivesTheSameQuantityInBothSystems)
{
  for (const int standard : {kStandardEC2, kStandardCSA}) {
    SCOPED_TRACE(standard == kStandardCSA ? "CSA A23.3" : "Eurocode 2");
    MakeProject(standard);
    const auto si = Texts(kStandardEC2);
    const auto fps = Texts(kStandardCSA);
    const auto& kinds = KeyKinds(standard == kStandardCSA);
    for (const auto& [key, siText] : si) {
      SCOPED_TRACE(key + ": \"" + siText + "\" / \"" + fps.at(key) + "\"");
      const auto kind = kinds.find(key);
      ASSERT_NE(kind, kinds.end()) << "a key the table does not know";
      const std::string& fpsText = fps.at(key);
      static const std::regex exponent(R"(\d[eE][-+]?\d)");
      for (const std::string* text : {&siText, &fpsText})
        EXPECT_FALSE(std::regex_search(*text, exponent)) << "exponent form";
      if (kind->second == "u")
        continue;
      if (kind->second == "=") {
        EXPECT_EQ(siText, fpsText);
        continue;
      }
      const std::vector<double> a = Numbers(siText), b = Numbers(fpsText);
      ASSERT_EQ(a.size(), kind->second.size());
      ASSERT_EQ(b.size(), kind->second.size());
      for (size_t i = 0; i < a.size(); ++i)
        ExpectSameQuantity(a[i], b[i], kind->second[i], key + " #" + std::to_string(i));
    }
  }
}

} // namespace
