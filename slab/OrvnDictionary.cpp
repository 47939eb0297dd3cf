/*
 * Turns a solved slab model into the texts of a report: a caller registers the keys, then asks by
 * name for a value or a yes/no condition, and the matching member function formats it on the spot
 * from the model, the analysis results and the display units. Nothing is cached, so each request
 * reads the model as it then stands. Model quantities are in SI units and are multiplied by a
 * display factor just before printing, while verdicts compare the printed texts or the raw ratios.
 * Registration has to come first, since lookups go through maps that start empty. Results may be
 * absent, in which case most result texts come back empty and the checks that need them read as
 * not verified.
 */
#include "slab/OrvnDictionary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <optional>
#include <utility>

#include "femodel/FemEntity.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "slab/Model.h"
#include "slab/OrvnReportResults.h"
#include "slab/ProjectFile.h"
#include "slab/Punching.h"
#include "slab/SlabCatalogues.h"
#include "slab/SlabUnits.h"

namespace {

// Unit quantities of the application tables.
enum { qLength = 0, qForce = 3, qMoment = 4, qStress = 5, qSmallArea = 9, qWinkler = 10 };

// Stands for a quantity that does not apply or has no value, such as the thickness of an inactive
// mud slab. It holds no digit, so LeadingNumber finds nothing in it.
constexpr const char* kMissing = "---";
constexpr const char* kVerified = "Verified";
constexpr const char* kNotVerified = "Not Verified";
// A value the analysis could not give: it is never a verified 0.
constexpr const char* kNotComputed = "not computed";
// A pier combination no stress plane or column law holds.
constexpr const char* kCannotCarry = "cannot carry the load:";

// Every number the report prints: fixed notation with three significant
// digits or more, so that no value reads in exponent form.
std::string N(double v)
{
  return FormatReadable(v);
}

// A result's text; the analysis gives NaN for one it could not compute.
std::string R(double v)
{
  return std::isnan(v) ? kNotComputed : N(v);
}

std::string Fixed(double v, int decimals)
{
  return FormatFixed(v, decimals);
}

// Factor from the model's SI value to the displayed one; q is one of the quantities of the enum
// above. Print the result with sym(q) of the same q, or number and unit will disagree.
double f(int q)
{
  return GetDisplayUnitFactor(q);
}

std::string sym(int q)
{
  return GetAppUnitTables().display[q].symbol;
}

// Moments and steel areas of the slab are per unit width.
double PerWidth(int q)
{
  return GetPerWidthFactor(q);
}

// Thicknesses and settlements print in their own small unit, not in that of qLength. Values scaled
// by this factor belong with SmallLengthSymbol().
double SmallLength()
{
  return GetUnitFactor(qLength, GetSmallLengthUnit());
}

// Ground pressures have a unit apart from the material stresses; its symbol comes from
// SoilStressSymbol(), not from sym(qStress).
double SoilStress()
{
  return GetUnitFactor(qStress, GetSoilStressUnit());
}

// The number a report text starts with; none for a text without one.
std::optional<double> LeadingNumber(const std::string& text)
{
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
  // first. It stops at the first character that is no part of the number: "12.5 kN" gives 12.5,
  // while "not computed" gives none.
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && *p == ' ')
    ++p;
  if (p < end && *p == '+')
    ++p;
  double v = 0;
  if (std::from_chars(p, end, v).ec != std::errc())
    return std::nullopt;
  return v;
}

// The verdict on printed values: what the reader sees equal has not
// passed, and neither has a check whose acting value is not a number.
const char* Verdict(const std::string& acting, const std::string& allowable)
{
  // Comparing texts keeps the verdict in line with the page: 2.9999 against 3.0001 may both print
  // as 3 and then fail. Signs are ignored on both sides. An allowable value without a number
  // counts as 0, which can never exceed the acting size, so that check fails too.
  const std::optional<double> a = LeadingNumber(acting);
  if (!a)
    return kNotVerified;
  return std::fabs(LeadingNumber(allowable).value_or(0)) > std::fabs(*a) ? kVerified : kNotVerified;
}

// One line of the verification table, each value with its unit, as the
// checks differ in theirs. A check without an acting value cannot have
// passed.
std::string VerificationLine(const std::string& name, const std::string& acting, const std::string& allowable,
                             const std::string& unit)
{
  // An empty allowable value stays empty here instead of becoming a lone unit symbol.
  const std::string shownAllowable = allowable.empty() ? allowable : allowable + " " + unit;
  std::string line = name + "\t";
  // Empty means there was no result to check, as before an analysis: the row keeps its allowable
  // value but shows dashes and fails.
  if (acting.empty())
    return line + kMissing + "\t" + shownAllowable + "\t" + kNotVerified + "\r\n";
  // The unit follows numbers only, so that a text such as "not computed" does not end in "MPa".
  const std::string shownActing = LeadingNumber(acting) ? acting + " " + unit : acting;
  return line + shownActing + "\t" + shownAllowable + "\t" + Verdict(acting, allowable) + "\r\n";
}

// Pairs a report key with the member function that writes its text. The functions take no
// argument, so variants such as first and second combination need a function each.
struct SValueKey {
  const char* name;
  COrvnDictionary::ValueFunction function;
};

using D = COrvnDictionary;

// The order here is also the order of m_valueNames. Keys must be unique: a map insertion by
// emplace keeps the first entry, while the list of names would hold both. The UnitSymbol<> entries
// can be named before the template's body because that body follows in this same source file.
const SValueKey kValueKeys[] = {
  {"ORVN_B", &D::SizeX},
  {"ORVN_D", &D::SizeY},
  {"ORVN_TYPE", &D::DomeType},
  {"ORVN_PROJECT_NAME", &D::ProjectName},
  {"ORVN_PROJECT_CLIENT", &D::ProjectClient},
  {"ORVN_PROJECT_DESIGNER", &D::ProjectDesigner},
  {"ORVN_PROJECT_CODE", &D::ProjectCode},
  {"ORVN_PROJECT_DATE", &D::ProjectDate},
  {"ORVN_SOILTYPE", &D::SoilType},
  {"ORVN_KW", &D::SoilWinkler},
  {"ORVN_SOILALLOWSTRESS", &D::SoilAllowableStress},
  {"ORVN_LEANCONC_THICK", &D::MudSlabThickness},
  {"ORVN_LEANCONCRETE_TYPE", &D::MudSlabType},
  {"MIN_CONCRETE_THICKNESS", &D::TopThickness},
  {"ORVN_COMPACTED_AGGREGATE", &D::AggregateThickness},
  {"ORVN_COMPACT_AGGREG_ANGLE", &D::AggregateAngle},
  {"ORVN_CONCRETETYPE", &D::ConcreteType},
  {"ORVN_CONCRETEWARNING", &D::ConcreteWarning},
  {"ORVN_GRID", &D::Grid},
  {"ORVN_NUMROWS", &D::GridRows},
  {"ORVN_NUMCOLUMNS", &D::GridColumns},
  {"ORVN_A_CELL", &D::CellA},
  {"ORVN_B_CELL", &D::CellB},
  {"ORVN_DEADLOAD", &D::DeadLoad},
  {"TABLE_ORVNLIVE", &D::LiveLoadTable},
  {"ORVN_SELFWEIGHT", &D::SelfWeight},
  {"TABLE_ORVNRACK", &D::RackTable},
  {"TABLE_ORVNFORKLIFT", &D::ForkliftTable},
  {"ORVN_STANDARD", &D::Standard},
  {"ORVN_FEM_MODEL", &D::SolvedModel},
  {"ORVN_MAXDZ", &D::MaxDZ},
  {"ORVN_MAX_GRDSTRESS", &D::MaxGroundStress},
  {"ORVN_MAX_STRESS11", &D::MaxStress11},
  {"ORVN_MAX_STRESSCONCRETE", &D::MaxConcreteStress},
  {"ORVN_MAX_STRESSREINF", &D::MaxReinforcementStress},
  {"ORVN_TABLE_STRESS_MATERIAL", &D::MaterialStressTable},
  {"ORVN_MAX_MOMENT11", &D::MaxMoment11},
  {"ORVN_MAX_MOMENT22", &D::MaxMoment22},
  {"ORVN_MIN_MOMENT11", &D::MinMoment11},
  {"ORVN_MIN_MOMENT22", &D::MinMoment22},
  {"ORVN_ADM_GRDSTRESS", &D::AllowableGroundStress},
  {"ORVN_FLEXSTRENGTH_CONCRETE", &D::FlexuralStrength},
  {"ORVN_EXSTRENGTH_CONCRETE", &D::CompressiveStrength},
  {"ORVN_STRENGTH_REINF", &D::ReinforcementStrength},
  {"ORVN_LEAN_CONCRETE_STRESS", &D::MudSlabStress},
  {"ORVN_LEAN_CONCRETE_ALLOWSTRESS", &D::MudSlabAllowableStress},
  {"PUNCHING_ORVNRACK", &D::RackPunching},
  {"PUNCHING_ORVNFORK", &D::ForkliftPunching},
  {"ORVN_WIRENET", &D::WireNetArea},
  {"ORVN_SUBGRADEDRAG", &D::SubgradeDragArea},
  {"VERIFICATION_TABLE", &D::VerificationTable},
  {"U_LENGTH", &D::UnitSymbol<0>},
  {"U_MASS", &D::UnitSymbol<1>},
  {"U_TIME", &D::UnitSymbol<2>},
  {"U_FORCE", &D::UnitSymbol<3>},
  {"U_MOMENT", &D::UnitSymbol<4>},
  {"U_MODULUS", &D::UnitSymbol<5>},
  {"U_AREA", &D::UnitSymbol<6>},
  {"U_STATIC_MOM", &D::UnitSymbol<7>},
  {"U_INERTIA", &D::UnitSymbol<8>},
  {"U_STEEL_AREA", &D::UnitSymbol<9>},
  {"U_WINKLER", &D::UnitSymbol<10>},
  {"U_DISTRLOAD", &D::PressureSymbol},
  {"U_SMALL_LENGTH", &D::SmallLengthSymbol},
  {"U_SOIL_STRESS", &D::SoilStressSymbol},
  {"ORVN_LUNETTA_AF_R1", &D::PierAxialForce1},
  {"ORVN_LUNETTA_BM_R1", &D::PierMoment1},
  {"ORVN_LUNETTA_RF1", &D::PierRatio1},
  {"ORVN_LUNETTA_VER_RF1", &D::PierRatioVerdict1},
  {"ORVN_LUNETTA_AF_TENS", &D::PierTensionForce},
  {"ORVN_LUNETTA_SGM_CPRX", &D::PierConcreteStress},
  {"ORVN_LUNETTA_SGM_TENS", &D::PierTensileStress},
  {"ORVN_LUNETTA_SGM_TENSRF", &D::PierTensileRatio},
  {"ORVN_LUNETTA_VER_SGM_TENS", &D::PierTensileVerdict},
  {"ORVN_LUNETTA_AF_R2", &D::PierAxialForce2},
  {"ORVN_LUNETTA_BM_R2", &D::PierMoment2},
  {"ORVN_LUNETTA_RF2", &D::PierRatio2},
  {"ORVN_LUNETTA_VER_RF2", &D::PierRatioVerdict2},
  {"ORVN_LUNETTA_M_I_MAX", &D::PierResistingMoment},
  {"ORVN_LUNETTA_AF_BK1", &D::BucklingAxialForce1},
  {"ORVN_LUNETTA_BM_BK1", &D::BucklingMoment1},
  {"ORVN_LUNETTA_VER_BK1", &D::BucklingVerdict1},
  {"ORVN_LUNETTA_AF_BK2", &D::BucklingAxialForce2},
  {"ORVN_LUNETTA_BM_BK2", &D::BucklingMoment2},
  {"ORVN_LUNETTA_VER_BK2", &D::BucklingVerdict2},
  {"ORVN_LUNETTA_LIM_SLENDERNESS", &D::PierSlenderness},
  {"WARNING_LUNETTA_SLENDERNESS", &D::PierSlendernessWarning},
  {"ORVN_LUNETTA_RO_WARNING", &D::PierBarRatio},
  {"ORVN_LUNETTA_CSA_P_RMAX", &D::PierMaxAxialResistance},
};

// The same pairing for conditions, whose functions return bool instead of text.
struct SConditionKey {
  const char* name;
  COrvnDictionary::ConditionFunction function;
};

// B_PRESENT and D_PRESENT hold for every model, since a slab has both plan sides. The rest depend
// on the loads, the standard, the mud slab or the pier.
const SConditionKey kConditionKeys[] = {
  {"B_PRESENT", &D::Always},
  {"D_PRESENT", &D::Always},
  {"ORVNLIVEPRESENT", &D::LiveLoadPresent},
  {"RACKPRESENT", &D::RackPresent},
  {"LOADCONCENTRATED", &D::ConcentratedPresent},
  {"FORKLIFTPRESENT", &D::ForkliftPresent},
  {"LEANCONCRETEPRESENT", &D::MudSlabPresent},
  {"CSA_PRESENT", &D::CsaPresent},
  {"LUNETTAPRESENT", &D::LunettaPresent},
  {"LUNETTA_LOWSLENDERNESS", &D::LunettaLowSlenderness},
};

// The mud-slab classes of the sub-base page, by cylinder strength (MPa).
struct SMudSlabClass {
  double strength;
  const char* name;
};
const SMudSlabClass kMudSlabClasses[] = {{12, "C12/15"}, {15, "C15/18"}, {16, "C16/20"},
                                         {20, "C20/25"}, {25, "C25/30"}, {28, "C28/35"}};

// PierRecord hands this out by reference when there are no results, so it must live as long as the
// program; a local object would leave the caller with a dangling reference.
const SOrvnPierReport kNoPierResults;

} // namespace

// Both pointers are borrowed: they are stored as given and the destructor does not delete them, so
// they must outlive this object. Either may be null: lookups then fail for want of a model, and
// pressures fall back to N/m².
COrvnDictionary::COrvnDictionary(TOrvnModel* model, const TPressureUnitPair* pressure)
    : m_model(model), m_pressure(pressure)
{
}

COrvnDictionary::~COrvnDictionary() = default;

void COrvnDictionary::RegisterValueKeys()
{
  // A second call does nothing. Without this guard the map would stay the same but m_valueNames
  // would list every key twice.
  if (!m_values.empty())
    return;
  for (const SValueKey& key : kValueKeys) {
    m_values.emplace(key.name, key.function);
    m_valueNames.emplace_back(key.name);
  }
}

void COrvnDictionary::RegisterConditionKeys()
{
  // Same guard as for the value keys: the names are appended, so filling twice would duplicate
  // them.
  if (!m_conditions.empty())
    return;
  for (const SConditionKey& key : kConditionKeys) {
    m_conditions.emplace(key.name, key.function);
    m_conditionNames.emplace_back(key.name);
  }
}

// False means the key is unknown, was not registered yet, or there is no model; text is then left
// as it was. True with an empty text is different: the key is known but has nothing to say, for
// example a result before the analysis. The model check here is what lets the value functions use
// m_model without testing it.
bool COrvnDictionary::GetValueText(const std::string& key, std::string& text)
{
  const auto it = m_values.find(key);
  if (it == m_values.end() || !m_model)
    return false;
  text = (this->*(it->second))();
  return true;
}

bool COrvnDictionary::GetCondition(const std::string& name)
{
  // An unknown name reads as false, the same as a condition that does not hold, so a misspelt name
  // gives no sign of itself.
  const auto it = m_conditions.find(name);
  return it != m_conditions.end() && m_model && (this->*(it->second))();
}

bool COrvnDictionary::IsUserText(const std::string& key)
{
  // These keys print names and references held as text in the model, not numbers or phrases built
  // here. The list is separate from kValueKeys and matches by exact spelling, so a key renamed
  // there has to be renamed here as well.
  static const char* const kUserTexts[] = {"ORVN_PROJECT_NAME", "ORVN_PROJECT_CLIENT", "ORVN_PROJECT_DESIGNER",
                                           "ORVN_PROJECT_CODE", "ORVN_SOILTYPE",       "ORVN_CONCRETETYPE"};
  return std::find(std::begin(kUserTexts), std::end(kUserTexts), key) != std::end(kUserTexts);
}

double COrvnDictionary::PressureFactor() const
{
  // Without a pressure unit the factor is 1, which leaves the value in N/m²; PressureSymbol falls
  // back to that same unit, and the two must change together.
  return m_pressure ? m_pressure->factor : 1.0;
}

// Project, slab and soil ----------------------------------------------------

std::string COrvnDictionary::SizeX() const
{
  return N(f(qLength) * m_model->Area.SizeX);
}

std::string COrvnDictionary::SizeY() const
{
  return N(f(qLength) * m_model->Area.SizeY);
}

std::string COrvnDictionary::DomeType() const
{
  // The pier takes the place of the dome's name only when it is slender enough for LunettaPresent.
  // A stockier pier is in the model too, yet the dome's name prints.
  if (LunettaPresent())
    return "Lunetta - Height " + Fixed(f(qLength) * m_model->Lunetta.Height, 1) + " " + sym(qLength);
  return m_model->Area.GetDome().Name;
}

std::string COrvnDictionary::ProjectName() const
{
  return m_model->ProjectName;
}

std::string COrvnDictionary::ProjectClient() const
{
  return m_model->Client;
}

std::string COrvnDictionary::ProjectDesigner() const
{
  return m_model->Engineer;
}

std::string COrvnDictionary::ProjectCode() const
{
  return m_model->ProjectReference;
}

std::string COrvnDictionary::ProjectDate() const
{
  const std::time_t t = static_cast<std::time_t>(m_model->Date);
  std::tm local{};
  // localtime_r fills a caller's buffer, unlike localtime with its shared one. It returns null
  // when the time cannot be broken down, and the date is then left blank.
  if (!localtime_r(&t, &local))
    return {};
  char text[128];
  // strftime returns the length written, or 0 if the buffer is too small, which makes the string
  // empty instead of reading unfinished characters. The month's short name follows the C locale in
  // force.
  const size_t n = std::strftime(text, sizeof text, "%d %b %Y", &local);
  return std::string(text, n);
}

std::string COrvnDictionary::SoilType() const
{
  return m_model->Area.GetSoil().Name;
}

std::string COrvnDictionary::SoilWinkler() const
{
  // Asks for three digits explicitly, as SolvedModel does for the same modulus, so that the two
  // places show it alike.
  return FormatReadable(f(qWinkler) * m_model->Area.GetSoil().Winkler, 3);
}

std::string COrvnDictionary::SoilAllowableStress() const
{
  return N(SoilStress() * m_model->Area.GetSoil().AllowableStress);
}

std::string COrvnDictionary::MudSlabThickness() const
{
  return m_model->Area.MudSlabActive ? N(SmallLength() * m_model->Area.MudSlabThickness) : kMissing;
}

std::string COrvnDictionary::MudSlabType() const
{
  const TOrvnArea& area = m_model->Area;
  if (!area.MudSlabActive)
    return kMissing;
  // Under CSA the strength itself is printed with its unit; the class names below belong to the
  // other standard.
  if (m_model->Standard == kStandardCSA)
    return N(f(qStress) * area.MudSlabStrength) + " " + sym(qStress);
  // From Pa to MPa, the unit of the class table. The tolerance in the comparison lets a strength
  // that went through a unit conversion still find its class.
  const double s = area.MudSlabStrength / 1000000;
  for (const SMudSlabClass& c : kMudSlabClasses)
    if (std::fabs(s - c.strength) < 1e-9)
      return c.name;
  // A strength outside the table gets a name built from an estimated cube strength: 30 MPa gives
  // 30 / 0.83 + 0.42 = 36.57, rounded to 37, hence "C30/37".
  return "C" + Fixed(s, 0) + "/" + Fixed(s / 0.83 + 0.42, 0);
}

std::string COrvnDictionary::TopThickness() const
{
  // The section is optional in the model, so every use of it is guarded; without one the text is
  // empty.
  return m_model->Section ? N(SmallLength() * m_model->Section->TopThickness) : std::string();
}

std::string COrvnDictionary::AggregateThickness() const
{
  return m_model->Area.AggregateActive ? N(SmallLength() * m_model->Area.AggregateThickness) : kMissing;
}

std::string COrvnDictionary::AggregateAngle() const
{
  return m_model->Area.AggregateActive ? N(m_model->Area.SpreadAngle) : kMissing;
}

std::string COrvnDictionary::ConcreteType() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  // Two steps may fail here, no standard chosen or no concrete within it, and both end in an empty
  // name.
  const TOrvnConcrete* concrete = standard ? standard->GetConcrete() : nullptr;
  return concrete ? concrete->Name : std::string();
}

std::string COrvnDictionary::ConcreteWarning() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  const TOrvnConcrete* concrete = standard ? standard->GetConcrete() : nullptr;
  // The limit is 20 MPa in Pa and applies whatever the standard. Exactly 20 MPa passes without the
  // warning; a missing concrete gives none either.
  return concrete && concrete->Fck < 20000000 ? "(*** Material not allowed by Standard)" : "";
}

std::string COrvnDictionary::Standard() const
{
  switch (m_model->Standard) {
  case kStandardEC2:
    return "EuroCode2";
  case kStandardCSA:
    return "CSA";
  default:
    return {};
  }
}

// Load-cell grid -------------------------------------------------------------

namespace {
struct SCellSize {
  std::string a, b;
};
// A cell's side is the number of divisions along it times their step: 4 divisions of 0.5 m make 2
// m. The sides therefore come from the divisions of the slab's actual rectangle, and both are
// returned as text ready to print.
SCellSize CellSize(const TOrvnArea& area)
{
  int nx = 0, ny = 0;
  double dx = 0, dy = 0;
  area.Grid.GetDivisions(area.GetRect(), nx, ny, dx, dy);
  return {N(nx * f(qLength) * dx), N(ny * f(qLength) * dy)};
}
} // namespace

std::string COrvnDictionary::Grid() const
{
  const SCellSize cell = CellSize(m_model->Area);
  const TOrvnGrid& grid = m_model->Area.Grid;
  // Columns come before rows, matching A along X and B along Y. The tab separates the two sides
  // into report columns.
  return "[" + std::to_string(grid.Cols) + " x " + std::to_string(grid.Rows) + "]: A = " + cell.a + "\tB = " + cell.b;
}

std::string COrvnDictionary::GridRows() const
{
  return std::to_string(m_model->Area.Grid.Rows);
}

std::string COrvnDictionary::GridColumns() const
{
  return std::to_string(m_model->Area.Grid.Cols);
}

std::string COrvnDictionary::CellA() const
{
  return CellSize(m_model->Area).a;
}

std::string COrvnDictionary::CellB() const
{
  return CellSize(m_model->Area).b;
}

// Loads ----------------------------------------------------------------------

double COrvnDictionary::SelfWeightPerArea() const
{
  // Weight per plan area in N/m²: the dome's fill plus the topping, where 0.05 m adds 25000 x 0.05
  // = 1250. Without a section only the fill counts. The model's SelfWeight switch is not consulted
  // here, so the friction formulas that call this keep the weight even when the switch is off.
  const double top = m_model->Section ? m_model->Section->TopThickness : 0;
  return m_model->Area.GetDome().GetFillWeightPerArea() + 25000 * top;
}

std::string COrvnDictionary::SelfWeight() const
{
  // Unlike SelfWeightPerArea, the printed value obeys the switch and reads 0 when the self weight
  // is off.
  return N(m_model->SelfWeight ? PressureFactor() * SelfWeightPerArea() : 0.0);
}

std::string COrvnDictionary::DeadLoad() const
{
  return N(PressureFactor() * m_model->DeadLoad);
}

std::string COrvnDictionary::LiveLoadTable() const
{
  const TOrvnGrid& grid = m_model->Area.Grid;
  // LC1 is the dead load and each grid cell has one case after it, so a grid of 3 x 2 cells prints
  // LC2÷LC7. The two escaped bytes are the division sign in UTF-8; the hexadecimal escape ends at
  // the L because L is no hexadecimal digit.
  return "[LC2\xC3\xB7LC" + std::to_string(1 + grid.Cols * grid.Rows) + "]\tLive Load:\t" +
         N(PressureFactor() * m_model->LiveLoad) + " " + PressureSymbol();
}

std::string COrvnDictionary::RackTable() const
{
  std::string text;
  for (const auto& load : m_model->Loads[TOrvnModel::kRackList]) {
    // The lists hold base-class pointers; an entry of another type is passed over instead of being
    // read as a rack.
    const auto* rack = dynamic_cast<const TOrvnRack*>(load.get());
    if (!rack)
      continue;
    // FirstLoadCase counts from 0 and EndLoadCase is one past the last, so only the first needs
    // the 1 added: cases 7 up to 9 exclusive print as LC8÷LC9. A rack with a single case still
    // prints as a range.
    text += "[LC" + std::to_string(rack->FirstLoadCase + 1) + "\xC3\xB7LC" + std::to_string(rack->EndLoadCase) +
            "]\tLeg load (Live load):\t" + N(f(qForce) * rack->LegLoad) + " " + sym(qForce) + "\r\n";
    text += "\tLeg side:\t" + N(f(qLength) * rack->LegSide) + " " + sym(qLength) + "\r\n";
    text += "\tLeg distance (Cx*Cy):\t" + N(f(qLength) * rack->LegSpacingX) + "*" +
            N(f(qLength) * rack->LegSpacingY) + " " + sym(qLength) + "\r\n";
  }
  return text;
}

std::string COrvnDictionary::ForkliftTable() const
{
  std::string text;
  for (const auto& load : m_model->Loads[TOrvnModel::kWheelList]) {
    const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(load.get());
    if (!wheel)
      continue;
    // A wheel load has one case for all its wheels, so there is no range. The load printed is that
    // of a single wheel, not the sum.
    text += "[LC" + std::to_string(wheel->FirstLoadCase + 1) + "]\tSingle wheel (Live load):\t" +
            N(f(qForce) * wheel->WheelLoad) + " " + sym(qForce) + "\r\n";
    text += "\tTyre dimensions (Tx*Ty):\t" + N(f(qLength) * wheel->TyreX) + "*" + N(f(qLength) * wheel->TyreY) +
            " " + sym(qLength) + "\r\n";
    // Rows lie along Y and columns along X, so the row distance is the Y spacing.
    text += "\tRow distance:\t" + N(f(qLength) * wheel->WheelSpacingY) + " " + sym(qLength) + "\r\n";
    text += "\tColumn distance:\t" + N(f(qLength) * wheel->WheelSpacingX) + " " + sym(qLength) + "\r\n";
  }
  return text;
}

// Results ----------------------------------------------------------------------

double COrvnDictionary::Minimum(int component) const
{
  // GetExtremes gives both ends at once and this keeps one. m_results is used without a test, so
  // callers must check HasResults first; they do so in the same expression or by an early return.
  double max = 0, min = 0;
  m_results->GetExtremes(component, max, min);
  return min;
}

double COrvnDictionary::Maximum(int component) const
{
  double max = 0, min = 0;
  m_results->GetExtremes(component, max, min);
  return max;
}

namespace {
bool HasResults(const IOrvnReportResults* results)
{
  // Two separate states count as none: no results object at all, and one that has not been filled.
  return results && results->HasResults();
}
} // namespace

namespace {
// "LC3" for one case, "LC3÷LC7" for several, as the load tables number
// them (cases counted from 0, printed from 1).
std::string CaseRange(int first, int end)
{
  const std::string from = "LC" + std::to_string(first + 1);
  // One past the last case counted from 0 is the same number as the last case counted from 1, so
  // end prints as it is.
  return end - first > 1 ? from + "\xC3\xB7LC" + std::to_string(end) : from;
}
} // namespace

// Describes the solved model in words, one tab-separated line per topic: mesh, subgrade, load
// cases and the way the envelopes add up. It needs both the results and the finite element model;
// if either is missing it returns an empty text.
std::string COrvnDictionary::SolvedModel() const
{
  TModelFem* fem = m_model->Analysis.ModelFem.get();
  if (!HasResults(m_results) || !fem)
    return {};
  std::string text;
  const auto line = [&text](const char* name, const std::string& value) {
    text += std::string(name) + "\t" + value + "\r\n";
  };

  // The plates as the solver had them: their count and the plan sides of
  // the smallest and the largest.
  struct SSides {
    // The smallest starts at infinity and the largest at zero so that the first real plate
    // replaces both. Plates are ranked by plan area, and the sides kept are those of that one
    // plate, not a mix of extremes.
    double x = 0, y = 0;
  } smallest{INFINITY, INFINITY}, largest;
  size_t plates = 0;
  for (const TPlate* plate : fem->GetPlates()) {
    // The plan sides are those of the box around the nodes, found with inverted limits. A null
    // plate or one without nodes leaves them inverted, and the test after the loop then drops it
    // along with plates of no width.
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (int i = 0; plate && i < plate->GetNodeCount(); ++i)
      if (const TNode* node = plate->GetNode(i)) {
        const T3DPoint p = node->GetPosition();
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
    if (!(x1 > x0 && y1 > y0))
      continue;
    ++plates;
    const SSides sides{x1 - x0, y1 - y0};
    if (sides.x * sides.y < smallest.x * smallest.y)
      smallest = sides;
    if (sides.x * sides.y > largest.x * largest.y)
      largest = sides;
  }
  // Only plates with a real extent are counted, whereas the nodes are all those of the model.
  line("Finite elements",
       std::to_string(plates) + " plates, " + std::to_string(fem->GetNodes().size()) + " nodes");
  if (plates > 0) {
    // Sides alike but for the conversion's last bits (1 ft plates of
    // 0.3048 m) read alike.
    const auto side = [](double metres) {
      char text[32];
      // Nine significant digits drop the noise of the conversion before the final rounding.
      // Printing and reading back both follow the same C locale, so the decimal separator survives
      // the round trip.
      std::snprintf(text, sizeof text, "%.9g", f(qLength) * metres);
      return N(std::strtod(text, nullptr));
    };
    const auto shown = [&side](const SSides& s) { return side(s.x) + " x " + side(s.y); };
    // The comparison is between the printed texts, so a uniform mesh shows one pair of sides
    // instead of "from ... to ..." with equal ends.
    const std::string a = shown(smallest), b = shown(largest);
    line("Plate sides", (a == b ? a : "from " + a + " to " + b) + " " + sym(qLength));
  }

  // The soil as the plates bear on it: on a mud slab the whole plan bears,
  // otherwise the share of the plan under the dome feet (spread by the
  // aggregate).
  const TOrvnArea& area = m_model->Area;
  // k is what the plates rest on, soil is the ground's own modulus. With soil at 50 and k at 20
  // MN/m³ the line explains the difference as a share of 20 / 50 = 0.4. The test for a positive
  // soil value protects that division.
  const double soil = area.GetSoil().Winkler, k = area.GetEffectiveWinkler();
  std::string modulus = FormatReadable(f(qWinkler) * k, 3) + " " + sym(qWinkler);
  if (soil > 0 && !ReadAlike(k, soil, 3))
    modulus += " = the soil's " + FormatReadable(f(qWinkler) * soil, 3) + " " + sym(qWinkler) + " x " +
               FormatReadable(k / soil, 3) + ", the share of the plan bearing on it";
  line("Subgrade modulus of the model", modulus);

  // The load cases, numbered as the load tables number them.
  std::string cases = "LC1 dead load";
  // Holds the highest case number reached, not a sum, and starts at 1 for the dead load. Live
  // cells in cases 1 up to 7 exclusive raise it to 7, and racks up to 9 exclusive raise it to 9.
  int count = 1;
  const TOrvnGrid& grid = area.Grid;
  // The live-load cells are listed only if the load is not zero and cases were given to them; a
  // negative first case keeps them out.
  if (m_model->LiveLoad != 0 && grid.FirstLoadCase >= 0) {
    count = std::max(count, grid.FirstLoadCase + grid.Cols * grid.Rows);
    cases += "; " + CaseRange(grid.FirstLoadCase, grid.FirstLoadCase + grid.Cols * grid.Rows) +
             " live load, one case per load cell";
  }
  // The wording is picked by the list's index, so these two texts must stay in the order of the
  // lists in m_model->Loads.
  const char* kinds[] = {" racks, one case per bay", " wheel loads, one case per load"};
  for (size_t kind = 0; kind < 2; ++kind) {
    // One range is built for a whole list, from its lowest first case to its highest end. Loads
    // with an empty or negative range do not take part, and -1 marks a list where none did.
    int first = -1, end = -1;
    for (const auto& load : m_model->Loads[kind])
      if (load->EndLoadCase > load->FirstLoadCase && load->FirstLoadCase >= 0) {
        first = first < 0 ? load->FirstLoadCase : std::min(first, load->FirstLoadCase);
        end = std::max(end, load->EndLoadCase);
      }
    if (first >= 0) {
      cases += "; " + CaseRange(first, end) + kinds[kind];
      count = std::max(count, end);
    }
  }
  line("Load cases", std::to_string(count) + ": " + cases);

  // What the envelopes add up at each point, so that a number can be
  // checked by hand from the cases. The slab's own weight is no load case:
  // the ground stress adds it, the settlement is that of the cases alone.
  const bool alternate = m_model->AlternateLoads != 0;
  std::string settlement =
      alternate ? "at each point, the dead load's settlement (LC1) plus the larger of two sums: that of the "
                  "live-load cells that push the point down, and that of the rack bays and wheel loads that "
                  "push it down"
                : "at each point, the dead load's settlement (LC1) plus that of every other load case that "
                  "pushes the point down, all of them at once";
  // The extra settlement is weight over modulus: 3000 N/m² on 30000000 N/m³ gives 0.0001 m, or 0.1
  // mm. If k is not positive the sentence is left out, since there is nothing to divide by. The
  // quoted weight comes from SelfWeightPerArea directly, as this branch already knows the switch
  // is on.
  if (!m_model->SelfWeight)
    settlement += "; the self weight is off: neither the settlement nor the ground stress holds it";
  else if (k > 0)
    settlement += "; without the self weight (" + N(PressureFactor() * SelfWeightPerArea()) + " " +
                  PressureSymbol() + "), which would settle the slab a further " +
                  N(SmallLength() * SelfWeightPerArea() / k) + " " + SmallLengthSymbol() +
                  " everywhere; the ground stress includes it";
  line("Settlement", settlement);
  line("Moments",
       std::string("at each point and in each direction, the dead load's moment (LC1) plus ") +
           (alternate
                ? "the larger of two sums, the live-load cells' and the rack bays' and wheel loads', each of "
                  "the cases that bend the point the same way"
                : "every other load case that bends the point the same way, all of them at once") +
           "; sagging and hogging summed apart, the larger in size shown" +
           (m_model->SmoothMoments ? "; hogging moments smoothed along the mesh lines" : ""));
  return text;
}

std::string COrvnDictionary::MaxDZ() const
{
  // Downward displacement is negative, so the greatest settlement is the minimum of the component;
  // it prints with its sign.
  return HasResults(m_results) ? R(SmallLength() * Minimum(kOrvnResultDZ)) : std::string();
}

std::string COrvnDictionary::MaxGroundStress() const
{
  // The soil's pressure, positive as its allowable value is.
  return HasResults(m_results) ? R(SoilStress() * Maximum(kOrvnResultGroundStress)) : std::string();
}

std::string COrvnDictionary::MaxStress11() const
{
  // The largest tension from bending, which the CSA branch of the verification table sets against
  // FlexuralStrength.
  return HasResults(m_results) ? R(f(qStress) * Maximum(kOrvnResultFlexuralStress)) : std::string();
}

std::string COrvnDictionary::MaxConcreteStress() const
{
  // Compression is negative here, so the worst value is the minimum and prints negative.
  // VerificationTable turns the sign around for its own row.
  return HasResults(m_results) ? R(f(qStress) * Minimum(kOrvnResultConcreteStress)) : std::string();
}

std::string COrvnDictionary::MaxReinforcementStress() const
{
  return HasResults(m_results) ? R(f(qStress) * Maximum(kOrvnResultReinforcementStress)) : std::string();
}

std::string COrvnDictionary::MaxMoment11() const
{
  // Moments are per unit width of slab and need PerWidth rather than the plain moment factor.
  return HasResults(m_results) ? R(PerWidth(qMoment) * Maximum(kOrvnResultMoment11)) : std::string();
}

std::string COrvnDictionary::MaxMoment22() const
{
  return HasResults(m_results) ? R(PerWidth(qMoment) * Maximum(kOrvnResultMoment22)) : std::string();
}

std::string COrvnDictionary::MinMoment11() const
{
  return HasResults(m_results) ? R(PerWidth(qMoment) * Minimum(kOrvnResultMoment11)) : std::string();
}

std::string COrvnDictionary::MinMoment22() const
{
  return HasResults(m_results) ? R(PerWidth(qMoment) * Minimum(kOrvnResultMoment22)) : std::string();
}

// Works out the material stresses again for the extreme moments in both directions, so that each
// moment stands beside the stresses it causes. Without results or a section there is nothing to
// compute and the table is empty.
std::string COrvnDictionary::MaterialStressTable() const
{
  if (!HasResults(m_results) || !m_model->Section)
    return {};
  const struct {
    const char* name;
    double moment;
  } lines[] = {{"X-X min", Minimum(kOrvnResultMoment11)},
               {"X-X max", Maximum(kOrvnResultMoment11)},
               {"Y-Y min", Minimum(kOrvnResultMoment22)},
               {"Y-Y max", Maximum(kOrvnResultMoment22)}};
  const TOrvnStandard* standard = m_model->GetStandard();
  const int type = standard ? standard->GetStandardType() : 0;
  // One solver object serves the successive moments and is passed to each ComputeStresses call.
  TOrvnCrackedStripSolver solver;
  std::string text;
  for (const auto& line : lines) {
    // Reset for every moment so that no stress of the previous line can remain. Of the four
    // entries the table prints those at index 1 and 2.
    double s[4] = {};
    T2DPoint points[4];
    if (!m_model->Section->ComputeStresses(type, m_model->TopNet, m_model->BottomNet, line.moment, s, points,
                                           solver)) {
      // Eurocode 2 has an answer for every moment but none; one it cannot
      // find is said, not left out.
      if (type == kStandardEC2 && line.moment != 0)
        text += std::string(line.name) + "\t" + N(PerWidth(qMoment) * line.moment) + "\t" + kNotComputed +
                "\t" + kNotComputed + "\r\n";
      // Under the other standards a moment without an answer simply has no row, and a zero moment
      // has none under Eurocode 2 either.
      continue;
    }
    text += std::string(line.name) + "\t" + N(PerWidth(qMoment) * line.moment) + "\t" + N(f(qStress) * s[1]) + "\t" +
            N(f(qStress) * s[2]) + "\r\n";
  }
  return text;
}

// Allowable values and checks ------------------------------------------------

std::string COrvnDictionary::AllowableGroundStress() const
{
  return N(SoilStress() * m_model->Area.GetSoil().AllowableStress);
}

std::string COrvnDictionary::FlexuralStrength() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  const TOrvnConcrete* c = standard ? standard->GetConcrete() : nullptr;
  // A partial factor of zero would make the quotient infinite; the text stays empty instead and
  // the check that reads it fails.
  return c && c->Gamma != 0 ? N(f(qStress) * c->Fctk / c->Gamma) : std::string();
}

std::string COrvnDictionary::CompressiveStrength() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  const TOrvnConcrete* c = standard ? standard->GetConcrete() : nullptr;
  // The limit is a fixed share of the cylinder strength: 25 MPa allows 0.45 x 25 = 11.25 MPa.
  // Gamma plays no part here.
  return c ? N(f(qStress) * 0.45 * c->Fck) : std::string();
}

// Design strength in Pa. CSA multiplies by a resistance factor and the other branch divides by
// Gamma: 450 / 1.15 = 391 MPa. 0 stands for no steel or no usable Gamma; callers that divide by
// the result must test for it.
double COrvnDictionary::DesignSteelStrength() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  const TOrvnSteel* s = standard ? standard->GetSteel() : nullptr;
  if (!s)
    return 0;
  if (standard->GetStandardType() == kStandardCSA)
    return kCsaPhiSteel * s->Fyk;
  return s->Gamma != 0 ? s->Fyk / s->Gamma : 0;
}

std::string COrvnDictionary::ReinforcementStrength() const
{
  return N(f(qStress) * DesignSteelStrength());
}

// Bending of the mud slab where it projects from a foot: the ground pressure on a trapezoid
// between the foot's side b and the module's side M turns about the foot's edge. With M = 0.5, b =
// 0.1, t = 0.1 m and 50000 Pa the area is 0.06 m², the force 3000 N and the lever 0.122 m; over a
// section modulus of 0.000833 m³ that makes 0.44 MPa.
std::string COrvnDictionary::MudSlabStress() const
{
  if (!HasResults(m_results))
    return {};
  const TOrvanaObject& dome = m_model->Area.GetDome();
  const double M = dome.ModuleX, b = dome.BearingWidth, t = m_model->Area.MudSlabThickness;
  const double sigmaG = std::fabs(Maximum(kOrvnResultGroundStress));
  // Distance of the trapezoid's centroid from its short side b, that is its depth (M - b) / 2
  // times (b + 2M) / (3 (b + M)). It exceeds half the depth because the trapezoid widens outwards.
  const double e = ((M - b) / 2) / ((b + M) * 1.5) * (b / 2 + M);
  const double A = (M + b) * (M - b) / 4;
  const double P = sigmaG * A;
  // Section modulus of a strip as wide as the module. It is zero without a thickness, and the
  // stress is then left empty instead of dividing by it.
  const double W = t * t * M / 6;
  return W > 0 ? N(f(qStress) * P * e / W) : std::string();
}

std::string COrvnDictionary::MudSlabAllowableStress() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  // The standard in force decides how the strength of the mud slab turns into an allowable
  // tension, so the result changes with the standard even if the slab does not.
  return standard ? N(f(qStress) * standard->GetTensileStrength(m_model->Area.MudSlabStrength))
                  : std::string();
}

double COrvnDictionary::ActiveWireArea() const
{
  // Area per unit width of the meshes that count against shrinkage: under CSA the top one alone,
  // otherwise top and bottom together. Inactive meshes add nothing, so 0 is a normal answer and
  // must be tested before dividing.
  double as = m_model->TopNet.Active ? m_model->TopNet.GetAreaPerLength() : 0;
  if (!CsaPresent() && m_model->BottomNet.Active)
    as += m_model->BottomNet.GetAreaPerLength();
  return as;
}

std::string COrvnDictionary::WireNetArea() const
{
  return N(PerWidth(qSmallArea) * ActiveWireArea());
}

// Steel needed to drag half the slab towards its middle against friction: friction x L x weight /
// (2 x strength). With 0.5, 20 m, 3000 N/m² and 391 MPa this is 30000 / 782000000 = 0.0000384 m²
// per metre, or 38 mm²/m.
std::string COrvnDictionary::SubgradeDragArea() const
{
  const double fyd = DesignSteelStrength();
  // The longer plan side governs, since the friction to overcome grows with the length.
  const double L = std::max(m_model->Area.SizeX, m_model->Area.SizeY);
  if (fyd <= 0)
    return {};
  return N(PerWidth(qSmallArea) * m_model->SubgradeFriction * L * SelfWeightPerArea() / (2 * fyd));
}

// Gathers the checks in one table, each row a name, the acting value, the allowable one and the
// verdict. The rows depend on the standard and the model: the steel row is left out under CSA, the
// mud-slab row needs an active mud slab, and the punching row needs a load with a check.
std::string COrvnDictionary::VerificationTable() const
{
  const bool csa = CsaPresent();
  const std::string stress = sym(qStress);
  std::string text =
      VerificationLine("Ground Stress", MaxGroundStress(), AllowableGroundStress(), SoilStressSymbol());
  // Eurocode 2 limits the compression: the acting value is its size.
  const std::string compression =
      HasResults(m_results) ? R(-f(qStress) * Minimum(kOrvnResultConcreteStress)) : std::string();
  // CSA compares the concrete's bending tension with its flexural strength, the other branch its
  // compression with the compressive limit. Both the acting and the allowable value must switch
  // together.
  text += VerificationLine("Concrete Flexural Stress", csa ? MaxStress11() : compression,
                           csa ? FlexuralStrength() : CompressiveStrength(), stress);
  if (!csa)
    text += VerificationLine("Steel Flexural Stress", MaxReinforcementStress(), ReinforcementStrength(), stress);
  if (MudSlabPresent())
    text += VerificationLine("Concrete Mud Slab Stress", MudSlabStress(), MudSlabAllowableStress(), stress);
  // Without an active mesh nothing takes the shrinkage.
  const double as = ActiveWireArea();
  // The friction formula of SubgradeDragArea solved for the stress in the steel actually present:
  // 30000 / (2 x 0.00015 m²/m) = 100 MPa. It uses the same longer side and the same weight, so the
  // two results agree on which slab has enough steel.
  const double L = std::max(m_model->Area.SizeX, m_model->Area.SizeY);
  const std::string shrinkage =
      as > 0 ? N(f(qStress) * m_model->SubgradeFriction * L * SelfWeightPerArea() / (2 * as))
             : std::string();
  text += VerificationLine("Shrinkage Steel Stress", shrinkage, ReinforcementStrength(), stress);
  // The most used of the punching checks speaks for them all.
  const SPunching* governing = nullptr;
  double worst = -1;
  // Held in a local because governing points into it; looping over a temporary would leave that
  // pointer dangling when the row is written.
  const std::vector<SPunching> checks = PunchingChecks();
  for (const SPunching& check : checks) {
    // A check with no resistance counts as infinitely used, so it governs instead of dropping out.
    // The start at -1 lets even an unloaded check be chosen, and the strict comparison keeps the
    // first of equals.
    const double use = check.resistance > 0 ? check.acting / check.resistance : HUGE_VAL;
    if (use > worst) {
      worst = use;
      governing = &check;
    }
  }
  if (governing) {
    text += VerificationLine("Punching " + governing->name, N(f(qForce) * governing->acting),
                             N(f(qForce) * governing->resistance), sym(qForce));
  }
  return text;
}

// How far from the loaded area the punching perimeter runs: half the thickness under CSA, one and
// a half times it otherwise. A slab of 0.05 m gives 0.025 and 0.075 m. InteriorPerimeter has the
// same two distances built into its formulas, so a change here must be made there too.
double COrvnDictionary::PunchingControlDistance() const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  if (!standard || !m_model->Section)
    return 0;
  const double h = m_model->Section->TopThickness;
  return standard->GetStandardType() == kStandardCSA ? h / 2 : 1.5 * h;
}

double COrvnDictionary::InteriorPerimeter(double sideX, double sideY) const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  if (!standard || !m_model->Section)
    return 0;
  const double h = m_model->Section->TopThickness;
  // At h / 2 from the sides the four rounded corners together make one circle of length pi x h.
  // For a leg of 0.1 x 0.1 m and h = 0.05 m that is 0.4 + 0.157 = 0.557 m; the other formula gives
  // 0.4 + 0.471 = 0.871 m.
  if (standard->GetStandardType() == kStandardCSA)
    return 2 * (sideX + sideY) + std::numbers::pi * h;
  // The loaded rectangle rounded at 1.5 h from its sides.
  return 2 * (sideX + sideY) + 2 * std::numbers::pi * 1.5 * h;
}

// Punching force in N that the topping can take around a loaded rectangle. With a cut, the
// perimeter is the cut's length; without one it is the full interior perimeter. The sides still
// matter with a cut under CSA, where their ratio enters the strength. 0 means no section or no
// usable concrete, which callers treat as infinite use.
double COrvnDictionary::PunchingResistance(double sideX, double sideY, const SOrvnControlPerimeter* cut) const
{
  const TOrvnStandard* standard = m_model->GetStandard();
  const TOrvnConcrete* c = standard ? standard->GetConcrete() : nullptr;
  if (!c || !m_model->Section)
    return 0;
  const double h = m_model->Section->TopThickness;
  if (standard->GetStandardType() == kStandardCSA)
    return CsaPunchingResistance(c->Fck, h, sideX, sideY, cut);
  if (c->Gamma == 0)
    return 0;
  // Fck is the cylinder strength already.
  const double tau = 0.25 * 0.7 * Ec2MeanTensileStrength(c->Fck) / c->Gamma;
  // Thickness in metres: 0.1 gives 1.5, and from 0.6 on the factor stays at 1.
  const double k = std::max(1.6 - h, 1.0);
  // Steel per metre times the module's width over the module's section.
  double rho = 0;
  // Only the top mesh counts. The region is a pointer that may be null, and then the ratio stays
  // zero, which lowers the resistance but does not stop the check.
  if (TOrvnRegion* region = m_model->Section->GetOrvnRegion(); region && m_model->TopNet.Active) {
    // These two calls are made for what they leave in the region, before its sizes and its area
    // are read; keep this order.
    region->GetOutline();
    region->ComputeProperties();
    double height = 0, width = 0, top = 0, pier = 0;
    region->GetSizes(height, width, top, pier);
    // A mesh of 0.00015 m²/m over a module 0.5 m wide with a section of 0.02 m² gives 0.00375. The
    // cap at 0.015 limits what extra steel can add.
    const double ac = region->GetArea();
    if (ac > 0)
      rho = std::min(m_model->TopNet.GetAreaPerLength() * width / ac, 0.015);
  }
  // Resistance per metre of perimeter, taken on the full thickness h. The bracket goes from 1.2
  // without steel to 1.2 + 40 x 0.015 = 1.8 at the cap.
  const double v = tau * k * (1.2 + 40 * rho) * h;
  const double u = cut ? cut->Length : InteriorPerimeter(sideX, sideY);
  return v * u;
}

// Two-way shear resistance in N, with fc in Pa and lengths in metres. A free function that reads
// no model, so it depends on its arguments alone.
double CsaPunchingResistance(double fc, double d, double sideX, double sideY,
                             const SOrvnControlPerimeter* cut)
{
  const double shorter = std::min(sideX, sideY), longer = std::max(sideX, sideY);
  // Written as a negated test so that NaN is refused along with zero and negative values. The
  // longer side needs no test of its own.
  if (!(fc > 0 && d > 0 && shorter > 0))
    return 0;
  // Two-way shear on normal-density concrete (lambda 1), the strength's
  // root taken at most 8 MPa.
  const double root = std::min(std::sqrt(fc / 1e6), 8.0) * 1e6;
  const double factor = kCsaPhiConcrete * root;
  // The critical section follows the loaded rectangle at d/2, its corners
  // rounded, as the Eurocode check rounds its own; free edges stop it.
  const double bo = cut ? cut->Length : 2 * (sideX + sideY) + std::numbers::pi * d;
  // Sides of the loaded area that still have slab around them: a check without a cut counts as
  // interior with 4, an edge has 3 and a corner 2.
  const double alpha = !cut || cut->Kind == EOrvnPerimeter::Interior ? 4
                       : cut->Kind == EOrvnPerimeter::Edge           ? 3
                                                                     : 2;
  if (!(bo > 0))
    return 0;
  // The smallest of three limits applies. The first depends on the shape: a square gives 0.57 and
  // a ratio of 4 gives 0.285, so the constant 0.38 governs up to a ratio of 2 unless the second,
  // which falls as the perimeter grows, is lower. The size reduction below starts without a jump,
  // at 1.3 / 1.3 = 1 for 0.3 m, and is 0.93 at 0.4 m.
  double vc = factor * std::min({(1 + 2 / (longer / shorter)) * 0.19, alpha * d / bo + 0.19, 0.38});
  // Deep slabs lose strength with their size.
  if (d > 0.3)
    vc *= 1.3 / (1 + d);
  return vc * bo * d;
}

namespace {

const char* PerimeterKind(EOrvnPerimeter kind)
{
  return kind == EOrvnPerimeter::Interior ? "interior" : kind == EOrvnPerimeter::Edge ? "edge" : "corner";
}

// The bounds of some of the loaded rectangles.
T2DRect BoundsOf(const std::vector<T2DRect>& areas, const std::vector<size_t>& which)
{
  // Starts from the first member, so which must not be empty; it is called for groups of two or
  // more.
  T2DRect b = areas[which.front()];
  for (size_t i : which)
    b = T2DRect(std::min(b.x1, areas[i].x1), std::min(b.y1, areas[i].y1), std::max(b.x2, areas[i].x2),
                std::max(b.y2, areas[i].y2));
  return b;
}

} // namespace

// Builds the punching checks, at most one per rack and one per wheel load. Each loaded rectangle
// is grouped with those whose perimeters overlap, every group is checked on its shared perimeter,
// and each load keeps the check that uses most of its resistance. Racks are grouped together
// across the whole slab, wheel loads one at a time.
std::vector<COrvnDictionary::SPunching> COrvnDictionary::PunchingChecks() const
{
  const T2DRect slab = m_model->Area.GetRect();
  const double distance = PunchingControlDistance();
  // Of a load's checks the one that uses its resistance most; the first of
  // equals.
  const auto use = [](const SPunching& c) { return c.resistance > 0 ? c.acting / c.resistance : HUGE_VAL; };
  // The strict comparison lets an earlier check stand when a later one is equally used. A
  // resistance of zero counts as infinite use and so displaces any finite one.
  const auto keepWorse = [&use](std::optional<SPunching>& kept, SPunching check) {
    if (!kept || use(check) > use(*kept))
      kept = std::move(check);
  };
  // The loaded rectangles of a list's loads (one per leg or wheel), the
  // load each belongs to and the force it carries. Rectangles whose
  // perimeters overlap share one; a lone one that the slab's edges cut has
  // its own; a lone whole one is the load's interior check.
  struct SLoaded {
    // Three parallel lists, one entry per rectangle: the same index gives its area, its load and
    // its force. They must be filled together.
    std::vector<T2DRect> areas;
    std::vector<size_t> load;
    std::vector<double> force;
  };
  // worst and whole are indexed by the numbers in loaded.load and must already be large enough for
  // the highest of them. sides supplies the true sides of a load's single rectangle; member is the
  // word used in the report for several of them.
  const auto checkAreas = [&](const SLoaded& loaded, std::vector<std::optional<SPunching>>& worst,
                              std::vector<bool>& whole, const char* member, const auto& sides) {
    for (const std::vector<size_t>& group : GroupOverlappingPerimeters(loaded.areas, distance)) {
      std::vector<T2DRect> areas;
      double acting = 0;
      for (size_t i : group) {
        areas.push_back(loaded.areas[i]);
        // Rectangles that share a perimeter push through it together, so their forces add.
        acting += loaded.force[i];
      }
      const SOrvnControlPerimeter cut = GetControlPerimeter(areas, slab, distance);
      const size_t first = loaded.load[group.front()];
      // A lone rectangle clear of the edges is only noted here. The caller builds that check once
      // per load from the nominal sides, instead of repeating it for each identical leg or wheel.
      if (group.size() == 1 && cut.Kind == EOrvnPerimeter::Interior) {
        whole[first] = true;
        continue;
      }
      double sx = 0, sy = 0;
      if (group.size() == 1) {
        sides(first, sx, sy);
      } else {
        // For a group the sides are those of the box around all its members. They serve the shape
        // ratio; the perimeter itself comes from the cut.
        const T2DRect b = BoundsOf(loaded.areas, group);
        sx = b.GetWidth(), sy = b.GetHeight();
      }
      // Reads for instance "edge, 2 legs together" and is printed by PunchingTable beside the
      // perimeter's length.
      std::string where = PerimeterKind(cut.Kind);
      if (group.size() > 1)
        where += std::string(", ") + std::to_string(group.size()) + " " + member + " together";
      // The name is left empty because the same check may go to several loads; each caller fills
      // in its own afterwards.
      const SPunching check{{}, acting, PunchingResistance(sx, sy, &cut), cut.Length, where};
      // A perimeter shared by several loads is each one's check.
      for (size_t k = 0; k < group.size(); ++k)
        if (k == 0 || loaded.load[group[k]] != loaded.load[group[k - 1]])
          keepWorse(worst[loaded.load[group[k]]], check);
    }
  };

  std::vector<SPunching> checks;
  // Racks: every leg on its base plate, carrying the leg load of each bay
  // it stands under. Away from the edges each rack keeps its one check of a
  // leg of the most bays (1, 2, or 4 from three bays on).
  std::vector<const TOrvnRack*> racks;
  for (const auto& load : m_model->Loads[TOrvnModel::kRackList])
    if (const auto* rack = dynamic_cast<const TOrvnRack*>(load.get()))
      racks.push_back(rack);
  // Collects the legs of all racks before any grouping, so that neighbouring racks whose legs
  // stand close can share a perimeter.
  SLoaded legs;
  for (size_t r = 0; r < racks.size(); ++r) {
    const TOrvnRack& rack = *racks[r];
    const double half = rack.LegSide / 2;
    // Legs stand at the corners of the bays, so there is one more line of them than bays each way:
    // 2 x 3 bays have 3 x 4 legs.
    for (int k = 0; k <= rack.BayRows; ++k)
      for (int l = 0; l <= rack.BayCols; ++l) {
        const double x = rack.OriginX + l * rack.LegSpacingX, y = rack.OriginY + k * rack.LegSpacingY;
        // Bays meeting at a leg: 1 at a corner, 2 along a side, 4 inside. With a single row of
        // bays no leg line counts as inner in that direction, so the middle legs carry 2.
        const int bays = (k > 0 && k < rack.BayRows ? 2 : 1) * (l > 0 && l < rack.BayCols ? 2 : 1);
        legs.areas.emplace_back(x - half, y - half, x + half, y + half);
        legs.load.push_back(r);
        legs.force.push_back(bays * rack.LegLoad);
      }
  }
  std::vector<std::optional<SPunching>> worst(racks.size());
  std::vector<bool> whole(racks.size(), false);
  // Legs are square, hence one value for both sides.
  checkAreas(legs, worst, whole, "legs",
             [&racks](size_t r, double& sx, double& sy) { sx = sy = racks[r]->LegSide; });
  for (size_t r = 0; r < racks.size(); ++r) {
    const TOrvnRack& rack = *racks[r];
    std::optional<SPunching> check;
    if (whole[r]) {
      int n = rack.BayRows * rack.BayCols;
      if (n > 2)
        n = 4;
      check = SPunching{{},
                        n * rack.LegLoad,
                        PunchingResistance(rack.LegSide, rack.LegSide),
                        InteriorPerimeter(rack.LegSide, rack.LegSide),
                        "interior"};
    }
    // The interior check is already in place and yields only to one that is more heavily used.
    if (worst[r])
      keepWorse(check, *worst[r]);
    if (check) {
      // The number is the rack's place among the racks. The name's beginning is what PunchingTable
      // selects on, so it must keep matching the text passed by RackPunching.
      check->name = "Rack " + std::to_string(r + 1);
      checks.push_back(std::move(*check));
    }
  }

  // Wheel loads: the tyre prints as entered, both sides; the wheels of one
  // load act together, those of different loads do not.
  size_t number = 0;
  for (const auto& load : m_model->Loads[TOrvnModel::kWheelList]) {
    const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(load.get());
    if (!wheel)
      continue;
    // A fresh set for each wheel load keeps its wheels from being grouped with those of another.
    // All carry index 0, which is why the two vectors below have a single entry.
    SLoaded tyres;
    std::vector<T2DPoint> centres;
    wheel->GetWheelCentres(centres);
    for (const T2DPoint& c : centres) {
      tyres.areas.emplace_back(c.x - wheel->TyreX / 2, c.y - wheel->TyreY / 2, c.x + wheel->TyreX / 2,
                               c.y + wheel->TyreY / 2);
      tyres.load.push_back(0);
      tyres.force.push_back(wheel->WheelLoad);
    }
    std::vector<std::optional<SPunching>> worstWheel(1);
    std::vector<bool> wholeWheel(1, false);
    // The sides are passed in the order X, Y as entered; a tyre need not be square.
    checkAreas(tyres, worstWheel, wholeWheel, "wheels", [wheel](size_t, double& sx, double& sy) {
      sx = wheel->TyreX;
      sy = wheel->TyreY;
    });
    std::optional<SPunching> check;
    if (wholeWheel[0])
      check = SPunching{{},
                        wheel->WheelLoad,
                        PunchingResistance(wheel->TyreX, wheel->TyreY),
                        InteriorPerimeter(wheel->TyreX, wheel->TyreY),
                        "interior"};
    if (worstWheel[0])
      keepWorse(check, *worstWheel[0]);
    if (check) {
      // The number advances only when a check comes out, so a load without wheel centres leaves no
      // gap in the numbering.
      check->name = "ForkLift " + std::to_string(++number);
      checks.push_back(std::move(*check));
    }
  }
  return checks;
}

// Writes two lines per check whose name starts with kind: forces with verdict, then the perimeter
// they rest on. The checks are worked out afresh on each call.
std::string COrvnDictionary::PunchingTable(const char* kind) const
{
  std::string text;
  for (const SPunching& check : PunchingChecks()) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (check.name.rfind(kind, 0) != 0)
      continue;
    const std::string acting = N(f(qForce) * check.acting),
                      resistance = N(f(qForce) * check.resistance);
    // The verdict gets the numbers without units, the very texts shown in the row, so two forces
    // that print alike do not pass.
    text += check.name + ":\t" + acting + " " + sym(qForce) + "\t" + resistance + " " + sym(qForce) + "\t" +
            Verdict(acting, resistance) + "\r\n";
    // What the resistance was taken on, for a check by hand.
    text += "\tcontrol perimeter " + check.where + ", u = " + N(f(qLength) * check.perimeter) + " " +
            sym(qLength) + "\r\n";
  }
  return text;
}

std::string COrvnDictionary::RackPunching() const
{
  return PunchingTable("Rack ");
}

std::string COrvnDictionary::ForkliftPunching() const
{
  return PunchingTable("ForkLift ");
}

// Unit symbols -----------------------------------------------------------------

template <int Q> std::string COrvnDictionary::UnitSymbol() const
{
  // Q is an index into the display table, fixed at compile time so that each unit can be a plain
  // member function in kValueKeys. A new quantity needs its own entry there.
  return sym(Q);
}

std::string COrvnDictionary::SmallLengthSymbol() const
{
  return GetSmallLengthUnit().symbol;
}

std::string COrvnDictionary::SoilStressSymbol() const
{
  return GetSoilStressUnit().symbol;
}

std::string COrvnDictionary::PressureSymbol() const
{
  // The bytes are a superscript two in UTF-8, as the rest of the report's special characters are.
  return m_pressure ? m_pressure->display.symbol : std::string("N/m\xC2\xB2");
}

// Lunetta piers ----------------------------------------------------------------

const SOrvnPierReport& COrvnDictionary::PierRecord(bool factored) const
{
  // factored picks one of two sets of pier results. The reference belongs to the results object or
  // to the static empty record, so it must not be kept beyond the current call.
  return m_results ? m_results->GetPierResults(factored) : kNoPierResults;
}

const SOrvnPierReport& COrvnDictionary::RatioRecord() const
{
  // The use ratios come from the factored set under CSA and from the unfactored one otherwise,
  // whereas the buckling rows read the factored set under either standard.
  return PierRecord(m_model->Standard == kStandardCSA);
}

namespace {
std::string Defined(const std::optional<double>& v, double factor)
{
  // Tells a value that does not exist, shown as dashes, from one that is truly 0.
  return v ? N(factor * *v) : kMissing;
}

// What the solver leaves in place of a nought, against what the row
// carries: a moment below this share of the pier's axial force times its
// diameter plus the moment itself is round-off, and so is an axial force
// whose lever moment is below it.
constexpr double kPierRowRoundOff = 1e-9;

// The comparison includes equality so that a row of zeros, with scale 0, also counts as nought.
bool IsRowRoundOff(double moment, double scale)
{
  return std::fabs(moment) <= kPierRowRoundOff * scale;
}

// Combination i's axial force and moment as the row prints them.
std::pair<double, double> PierRow(const SOrvnPierReport& r, int i, double diameter)
{
  // The local N hides the formatting function of that name, so numbers cannot be formatted in
  // here. The axial force is multiplied by the diameter to compare it in moment units. With 100000
  // N and 0.3 m the scale is 30000, so a moment of 0.000001 N·m is below the limit of 0.00003 and
  // prints as 0.
  const double N = r.AxialForce[i], M = r.Moment[i];
  const double scale = std::fabs(N) * diameter + std::fabs(M);
  return {IsRowRoundOff(N * diameter, scale) ? 0.0 : N, IsRowRoundOff(M, scale) ? 0.0 : M};
}

// A combination the check never formed (no compressed pier, or no moment
// for the moment combination) leaves all its fields at their start.
bool CombinationExists(const SOrvnPierReport& r, int i)
{
  // The optional fields are tested for being set, not for their value: a ratio of exactly 0 still
  // makes the combination exist.
  return r.AxialForce[i] != 0 || r.Moment[i] != 0 || r.Ratio[i] || r.BucklingResistance[i] ||
         r.CannotCarry[i];
}

// Only what exists prints: an absent combination leaves its row empty.
std::string IfExists(const SOrvnPierReport& r, int i, std::string text)
{
  // The text is built by the caller before this test runs, so the expression passed in must itself
  // cope with an absent combination.
  return CombinationExists(r, i) ? text : std::string();
}
} // namespace

std::string COrvnDictionary::PierAxialForce1() const
{
  // The axial force and moment rows of this section come from the unfactored set; index 0 is the
  // first combination and index 1 the second.
  const SOrvnPierReport& b = PierRecord(false);
  return IfExists(b, 0, N(f(qForce) * PierRow(b, 0, m_model->Lunetta.Diameter).first));
}

std::string COrvnDictionary::PierMoment1() const
{
  const SOrvnPierReport& b = PierRecord(false);
  return IfExists(b, 0, N(f(qMoment) * PierRow(b, 0, m_model->Lunetta.Diameter).second));
}

std::string COrvnDictionary::PierAxialForce2() const
{
  const SOrvnPierReport& b = PierRecord(false);
  return IfExists(b, 1, N(f(qForce) * PierRow(b, 1, m_model->Lunetta.Diameter).first));
}

std::string COrvnDictionary::PierMoment2() const
{
  const SOrvnPierReport& b = PierRecord(false);
  return IfExists(b, 1, N(f(qMoment) * PierRow(b, 1, m_model->Lunetta.Diameter).second));
}

std::string COrvnDictionary::PierRatio(int i) const
{
  const SOrvnPierReport& r = RatioRecord();
  // Three outcomes for a combination that exists: its ratio, the statement that no law holds the
  // load, or, when neither was recorded, that it was not computed.
  return IfExists(r, i, r.Ratio[i] ? N(*r.Ratio[i]) : r.CannotCarry[i] ? kCannotCarry : kNotComputed);
}

std::string COrvnDictionary::PierRatioVerdict(int i) const
{
  const std::optional<double>& r = RatioRecord().Ratio[i];
  // A missing ratio fails, whatever the reason. A ratio of exactly 1 passes here, and the raw
  // value is compared, unlike in Verdict where equal printed values fail.
  return IfExists(RatioRecord(), i, r && *r <= 1 ? kVerified : kNotVerified);
}

std::string COrvnDictionary::PierRatio1() const
{
  return PierRatio(0);
}

std::string COrvnDictionary::PierRatio2() const
{
  return PierRatio(1);
}

std::string COrvnDictionary::PierRatioVerdict1() const
{
  return PierRatioVerdict(0);
}

std::string COrvnDictionary::PierRatioVerdict2() const
{
  return PierRatioVerdict(1);
}

std::string COrvnDictionary::PierTensionForce() const
{
  // Round-off against the largest axial force of the pier's rows.
  const SOrvnPierReport& b = PierRecord(false);
  const double T = b.TensionForce;
  // The tension's own size is part of the scale, so a real tension is kept even when both axial
  // forces are zero, while a residue beside large forces reads 0.
  const double scale = std::fabs(T) + std::max(std::fabs(b.AxialForce[0]), std::fabs(b.AxialForce[1]));
  return N(f(qForce) * (IsRowRoundOff(T, scale) ? 0.0 : T));
}

std::string COrvnDictionary::PierConcreteStress() const
{
  return Defined(PierRecord(false).ConcreteStress, f(qStress));
}

std::string COrvnDictionary::PierTensileStress() const
{
  return Defined(PierRecord(false).TensileStress, f(qStress));
}

std::string COrvnDictionary::PierTensileRatio() const
{
  return Defined(PierRecord(false).TensileRatio, 1);
}

std::string COrvnDictionary::PierTensileVerdict() const
{
  // Three answers: no ratio or one above 1 fails, a ratio above 0 up to 1 passes but is reported
  // as tension in the concrete, and one of 0 or less is plainly verified.
  const std::optional<double>& r = PierRecord(false).TensileRatio;
  if (!r || *r > 1)
    return kNotVerified;
  return *r > 0 ? "Tension in concrete" : kVerified;
}

std::string COrvnDictionary::PierResistingMoment() const
{
  // Printed without a test for presence, so when there are no results it shows the start value of
  // the empty record.
  return N(f(qMoment) * PierRecord(true).ResistingMoment);
}

std::string COrvnDictionary::BucklingAxialForce1() const
{
  // The buckling rows read the factored set, so their forces can differ from those of the ratio
  // rows for the same combination.
  const SOrvnPierReport& a = PierRecord(true);
  return IfExists(a, 0, N(f(qForce) * PierRow(a, 0, m_model->Lunetta.Diameter).first));
}

std::string COrvnDictionary::BucklingMoment1() const
{
  const SOrvnPierReport& a = PierRecord(true);
  return IfExists(a, 0, N(f(qMoment) * PierRow(a, 0, m_model->Lunetta.Diameter).second));
}

std::string COrvnDictionary::BucklingAxialForce2() const
{
  const SOrvnPierReport& a = PierRecord(true);
  return IfExists(a, 1, N(f(qForce) * PierRow(a, 1, m_model->Lunetta.Diameter).first));
}

std::string COrvnDictionary::BucklingMoment2() const
{
  const SOrvnPierReport& a = PierRecord(true);
  return IfExists(a, 1, N(f(qMoment) * PierRow(a, 1, m_model->Lunetta.Diameter).second));
}

std::string COrvnDictionary::BucklingVerdict(int i) const
{
  // A combination passes only on the resistance its own check found.
  const SOrvnPierReport& a = PierRecord(true);
  // Empty for an absent combination, to match the force and moment rows, which are then blank as
  // well.
  if (!CombinationExists(a, i))
    return {};
  const std::optional<double>& mr = a.BucklingResistance[i];
  // No resistance found and a resistance of zero both fail; the second test also keeps the
  // division below from a zero divisor.
  if (!mr || *mr == 0)
    return kNotVerified;
  // Signs are dropped, since only the sizes count: 30 against 40 gives 0.75 and passes, and
  // equality passes too.
  return std::fabs(a.Moment[i]) / std::fabs(*mr) <= 1 ? kVerified : kNotVerified;
}

std::string COrvnDictionary::BucklingVerdict1() const
{
  return BucklingVerdict(0);
}

std::string COrvnDictionary::BucklingVerdict2() const
{
  return BucklingVerdict(1);
}

std::string COrvnDictionary::PierSlenderness() const
{
  // Depends on the pier being there, not on its slenderness, so the two figures also print for a
  // pier below the buckling limit, where they show why that analysis was left out.
  if (!m_model->Lunetta.Present)
    return {};
  return "Slenderness of Lunetta: " + Fixed(m_model->Lunetta.GetSlenderness(), 0) +
         "\r\nLimit Slenderness of Lunetta for buckling analysis: " + Fixed(m_model->SlendernessLimit, 0) +
         "\r\n\r\n";
}

std::string COrvnDictionary::PierSlendernessWarning() const
{
  // The tiny allowance of about 0.00000012 makes a slenderness equal to the limit trigger the
  // warning as well, even if rounding left it a last bit below.
  if (!m_model->Lunetta.Present || !(m_model->Lunetta.GetSlenderness() > m_model->MaxSlenderness - std::ldexp(1.0, -23)))
    return {};
  return "Warning: Slenderness of Lunetta exceed limits of " + Fixed(m_model->MaxSlenderness, 0) + "\r\n\r\n";
}

std::string COrvnDictionary::PierBarRatio() const
{
  const TOrvnLunettaPart& pier = m_model->Lunetta;
  // The diameter divides further down, so a pier without one stops here.
  if (!pier.Present || pier.Diameter <= 0)
    return {};
  // A plain pier has no bar whose ratio or limits could be reported.
  if (!(pier.Flags & TOrvnLunettaPart::kReinforced))
    return "None";
  // Brings the bar's diameter to the length unit of the pier's. With a unit factor of 1, a bar of
  // 16 becomes 0.016, and in a pier of 0.3 the ratio is 0.000256 / 0.09 = 0.0028, which draws the
  // first warning.
  const double bar = pier.BarDiameter * GetBaseUnitInverse(qLength) / 1000;
  const double rho = (std::numbers::pi * bar * bar / 4) / (std::numbers::pi * pier.Diameter * pier.Diameter / 4);
  // The text is rounded to four decimals but the limits are tested on the full value, so 0.00996
  // prints as 0.0100 and still carries the reduction note.
  std::string text = Fixed(rho, 4);
  if (rho < 0.005)
    text += " [Warning: reinforcement below limits of 0.005]";
  else if (rho < 0.01)
    text += " [Warning: reduction applied (<0.01)]";
  return text;
}

std::string COrvnDictionary::PierMaxAxialResistance() const
{
  return N(f(qForce) * PierRecord(true).MaxAxialResistance);
}

// Conditions -------------------------------------------------------------------

bool COrvnDictionary::LiveLoadPresent() const
{
  // Tests for a value other than zero, the same condition under which SolvedModel lists the
  // live-load cases.
  return m_model->LiveLoad != 0;
}

bool COrvnDictionary::RackPresent() const
{
  return !m_model->Loads[TOrvnModel::kRackList].empty();
}

bool COrvnDictionary::ConcentratedPresent() const
{
  // True when either list has an entry, so it can head a section that covers racks and wheel loads
  // together.
  return RackPresent() || ForkliftPresent();
}

bool COrvnDictionary::ForkliftPresent() const
{
  return !m_model->Loads[TOrvnModel::kWheelList].empty();
}

bool COrvnDictionary::MudSlabPresent() const
{
  return m_model->Area.MudSlabActive != 0;
}

bool COrvnDictionary::CsaPresent() const
{
  // Without a standard this is false, so the callers take their other branch, and the allowable
  // values there come out empty or zero.
  const TOrvnStandard* standard = m_model->GetStandard();
  return standard && standard->GetStandardType() == 2;
}

bool COrvnDictionary::LunettaPresent() const
{
  // The pier counts as present only once its slenderness reaches the limit for the buckling
  // analysis; equality is enough, so 15 against a limit of 15 is present.
  return m_model->Lunetta.Present && m_model->SlendernessLimit <= m_model->Lunetta.GetSlenderness();
}

bool COrvnDictionary::LunettaLowSlenderness() const
{
  // The complement for a pier that exists: with a numeric slenderness, one of the two conditions
  // holds and not both. Keep the comparisons opposite, or a pier at the limit would appear in both
  // report sections or in neither.
  return m_model->Lunetta.Present && m_model->SlendernessLimit > m_model->Lunetta.GetSlenderness();
}
