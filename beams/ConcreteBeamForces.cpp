// The concrete beam's forces: what the post-processed moment components and
// the section checks read of it, its combination values with the reduced
// moment, the governing force record at an abscissa and the resistance
// diagrams along it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "beams/ConcreteBeam.h"
#include "femodel/CombiManager.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/ExtBeamData.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/SuperBeam.h"
#include "foundation/TraceOutput.h"
#include "foundation/Units.h"
#include "materials/SteelCover.h"
#include "platform/core/MessageSink.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/SectionSolver.h"
#include "rcsection/ShearResistance.h"
#include "femodel/FemViewSetting.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

constexpr int kFirstForceId = 5; // "Taglio V1"
constexpr int kMomentM1Id = 6;
constexpr int kMomentM2Id = 8;
constexpr int kAxialForceId = 9;
const double kPi = std::acos(-1.0);

using TRow = std::array<double, 6>;

// How the current solver's moments stand to those the design reads: +1 the
// same, -1 opposite, 0 not known (the worse side is taken).
int DesignMomentSense()
{
  const TFilterFem* filter = GetCurrentFilterFem();
  return filter ? filter->GetDesignMomentSense() : 1;
}

TCombiManager* CurrentCases()
{
  TModelFem* model = GetCurrentModelFem();
  return model ? model->GetLoadCaseManager(1) : nullptr;
}

// Restores the current case of the load-case manager on every way out.
class TCaseGuard {
public:
  explicit TCaseGuard(TCombiManager* cases) : m_cases(cases)
  {
    if (m_cases) {
      m_kind = m_cases->GetCurrentKind();
      m_index = m_cases->GetCurrentIndex();
    }
  }
  ~TCaseGuard()
  {
    if (m_cases) {
      m_cases->SetCurrentKind(m_kind);
      m_cases->SetCurrentIndex(m_index);
    }
  }
  TCaseGuard(const TCaseGuard&) = delete;
  TCaseGuard& operator=(const TCaseGuard&) = delete;

private:
  TCombiManager* m_cases;
  int m_kind = 0;
  int m_index = 0;
};

// The design-code component bound to the beam, when the model has a
// current design code and the component is one of that kind.
TPostBeamValue* BoundVerificationComponent(const TElementValue& component, TConcreteBeam& beam)
{
  if (!(component.m_flags & cfPostProcessed) || !GetModelReferenceRule())
    return nullptr;
  auto* value = dynamic_cast<TPostBeamValue*>(const_cast<TElementValue*>(&component));
  if (!value || !value->SetBeam(&beam))
    return nullptr;
  return value;
}

TConcreteSection* ConcreteSectionOf(const TBeam& beam)
{
  return dynamic_cast<TConcreteSection*>(beam.GetSection());
}

// The stations of a resistance diagram written to the shared buffers:
// abscissas in the display length unit, values scaled for the drawing.
int WriteStation(int i, double x, double first, double second)
{
  auto& b = GetResultBuffers();
  if (i >= SResultBuffers::kStations)
    return 0;
  b.stations[i] = x * GetDisplayUnitFactor(uqLength);
  b.upper[i] = first;
  b.lower[i] = second;
  return 1;
}

double DiagramScale(const TBeamValue* c, const CFemViewSetting& settings)
{
  return std::fabs(settings.BeamResultStyle.DiagramScale * GetDisplayUnitFactor(c->m_unitKind));
}

IConcreteCheckBeam* AsCheckBeam(TConcreteBeam& beam)
{
  return &beam;
}

} // namespace

// ------------------------------------------------------- the beam's answers

IConcreteBeam* TConcreteBeam::GetLinkedMember()
{
  return dynamic_cast<TConcreteBeam*>(TPostBeam::GetLinkedMember());
}

double TConcreteBeam::GetEndWidth(int end) const
{
  // The start's support reaches forwards, the end's backwards.
  return std::fabs(GetEndZone(end).SupportLength);
}

double TConcreteBeam::GetSectionHeight(double angle) const
{
  return DepthAlong({-std::sin(angle), std::cos(angle)});
}

double TConcreteBeam::GetPlaneDepth() const
{
  return DepthAlong(GetSectionPlane());
}

double TConcreteBeam::DepthAlong(const T2DPoint& direction) const
{
  return SectionDepthAlong(*this, direction);
}

double TConcreteBeam::GetCover() const
{
  const TConcreteSection* section = ConcreteSectionOf(*this);
  const TSteelCover* cover = section ? section->GetCover() : nullptr;
  return cover ? cover->GetCover(0) : 0.0;
}

int TConcreteBeam::AcceptsRedistribution()
{
  // Concrete records answer no: the moments are shifted, not redistributed.
  return 0;
}

double TConcreteBeam::GetChainAbscissa(double x, const IConcreteBeam* beam) const
{
  return TPostBeam::GetChainAbscissa(x, dynamic_cast<const TConcreteBeam*>(beam));
}

IConcreteBeam* TConcreteBeam::GetAdjacentBeam(int side, int* touchingEnd)
{
  return dynamic_cast<TConcreteBeam*>(TPostBeam::GetAdjacentBeam(side, touchingEnd));
}

bool TConcreteBeam::IsBendingAboutStrongAxis() const
{
  return ::IsBendingAboutStrongAxis(*this);
}

void* TConcreteBeam::GetDesignData()
{
  // The check reads the data through its own interface, which stands for
  // the record of the current code.
  if (!dynamic_cast<TExtConcreteBeamData*>(GetExtBeamData()))
    return nullptr;
  m_checkData.beam = this;
  return static_cast<IBeamDesignData*>(&m_checkData);
}

void TConcreteBeam::SCheckData::ConfigureSolver(TSectionSolver& solver)
{
  if (auto* record = dynamic_cast<TExtConcreteBeamData*>(beam->GetExtBeamData()))
    record->SetSolverReference(beam, [&solver](bool use, const T2DPoint& direction) {
      solver.SetReferenceDirection(use, direction);
    });
}

double TConcreteBeam::GetSectionAngle() const
{
  if (IsPillar())
    return GetRollAngle();
  // The turn that brings the plane's direction up: a roll between quarter
  // turns is drawn as the design takes it, not as the drawing's own snap
  // would round it.
  const T2DPoint plane = GetSectionPlane();
  return std::atan2(plane.x, plane.y);
}

int TConcreteBeam::GetBendingSign() const
{
  // Without forces neither side can be taken for the tension side.
  if (!std::isfinite(m_sectionAbscissa))
    return 0;
  // The local moment turned to the vertical's sense and to the solver's:
  // sagging positive. A solver whose sense is not known leaves both sides.
  const int sense = DesignMomentSense();
  if (sense == 0)
    return 0;
  int sign = 1;
  const int local = MapComponentToLocal(kVerticalMomentId, &sign);
  sign *= sense;
  double a = 0, b = 0;
  if (!TPostBeam::GetComponentAt(local, m_sectionAbscissa, &a, &b))
    return 0;
  const double hi = std::max(sign * a, sign * b), lo = std::min(sign * a, sign * b);
  if (lo >= 0 && hi > 0)
    return 1;
  if (hi <= 0 && lo < 0)
    return -1;
  return 0;
}

int TConcreteBeam::MapComponentToLocal(int component, int* sign) const
{
  return ::MapComponentToLocal(*this, component, sign);
}

// ------------------------------------------------------------- the forces

int TConcreteBeam::GetComponentAt(const TElementValue& component, double x, double& value,
                                  double& second) const
{
  if (const TSuperBeam* chain = GetSuperBeam())
    return chain->GetComponentAt(component, x, value, second);
  auto* self = const_cast<TConcreteBeam*>(this);
  if (TPostBeamValue* bound = BoundVerificationComponent(component, *self))
    return bound->GetValuesAt(x, &value, &second, 0);
  return TPostBeam::GetComponentAt(component, x, value, second);
}

int TConcreteBeam::GetComponentExtremes(const TElementValue& component, int which, double& value,
                                        double& position) const
{
  if (const TSuperBeam* chain = GetSuperBeam())
    return chain->GetComponentExtremes(component, which, value, position);
  auto* self = const_cast<TConcreteBeam*>(this);
  if (TPostBeamValue* bound = BoundVerificationComponent(component, *self))
    return bound->GetExtreme(which, &value, &position, 0);
  if (component.m_id == kVerticalMomentId || component.m_id == kVerticalShearId)
    if (const TElementValue* local = TBeamValue::Get(MapComponentToLocal(component.m_id, nullptr)))
      return TPostBeam::GetComponentExtremes(*local, which, value, position);
  return TPostBeam::GetComponentExtremes(component, which, value, position);
}

int TConcreteBeam::GetEnvelopeValuesAt(double x, std::vector<std::array<double, 6>>& values) const
{
  if (const TSuperBeam* chain = GetSuperBeam())
    return chain->GetEnvelopeValuesAt(x, values);
  return TBeam::GetEnvelopeValuesAt(x, values);
}

int TConcreteBeam::GetCombinationValues(const TElementValue& component, double x,
                                        std::array<double, 6> out[4]) const
{
  if (const TSuperBeam* chain = GetSuperBeam())
    return chain->GetCombinationValues(component, x, out);
  if (IsPillar() || component.m_id != kVerticalMomentId)
    return TBeam::GetCombinationValues(component, x, out);
  const int local = MapComponentToLocal(kVerticalMomentId, nullptr);
  const TElementValue* localValue = TBeamValue::Get(local);
  if (!localValue)
    return TBeam::GetCombinationValues(component, x, out);
  TBeam::GetCombinationValues(*localValue, x, out);

  TCombiManager* cases = CurrentCases();
  TCaseGuard guard(cases);
  if (cases) {
    const int envelope = cases->GetCurrentEnvelope();
    cases->SetCurrentKind(2);
    cases->SetCurrentIndex(envelope);
  }
  TBeamValue_BMRid* reduced = TBeamValue_BMRid::Instance();
  double vmax = 0, vmin = 0;
  if (reduced && reduced->SetBeam(const_cast<TConcreteBeam*>(this)) &&
      reduced->GetValuesAt(x, &vmax, &vmin, 0)) {
    const size_t column = size_t(local - kFirstForceId);
    out[0][column] = out[1][column] = vmax;
    out[2][column] = out[3][column] = vmin;
  }
  return 1;
}

namespace {

// The distinct force records of the current envelope at x that the design
// search weighs: the rows of the vertical moment, of the moment across the
// design plane and of the axial force, less what the beam's design data
// leaves out (a beam without data for the current code leaves nothing
// out); a pillar's rows of both moments and the axial force.
std::vector<TRow> CandidateRecords(TConcreteBeam& beam, double x)
{
  std::array<TRow, 12> rows{};
  const int m2 =
      beam.MapComponentToLocal(kVerticalMomentId, nullptr) == kMomentM1Id ? kMomentM2Id : kMomentM1Id;
  int leftOut = 0;
  if (auto* record = dynamic_cast<TExtConcreteBeamData*>(beam.GetExtBeamData())) {
    double in[6] = {}, copy[6];
    record->TransformForces(beam, in, copy, &leftOut);
  }
  auto fill = [&](int first, int id) {
    if (const TElementValue* c = TBeamValue::Get(id))
      beam.GetCombinationValues(*c, x, &rows[size_t(first)]);
  };
  if (beam.IsPillar()) {
    fill(0, kMomentM1Id);
    fill(4, kMomentM2Id);
    fill(8, kAxialForceId);
  } else {
    fill(0, kVerticalMomentId);
    if (!(leftOut & (0x2 | 0x8)))
      fill(4, m2);
    if (!(leftOut & 0x10))
      fill(8, kAxialForceId);
  }
  std::vector<TRow> unique;
  for (const TRow& row : rows)
    if (std::find(unique.begin(), unique.end(), row) == unique.end())
      unique.push_back(row);
  return unique;
}

// The largest of a record's stress ratios by the checker, 0 when nothing
// can be rated. The checker reads the record in the beam's local axes, the
// moments in the in-house solver's sense: M1 along the section's x, M2
// along its y. A record of a solver whose sense is not known is rated both
// ways, the worse kept.
double RateRecord(TExtSectionData& checker, const TRow& row)
{
  double ratio = 0;
  auto take = [&](double value, double limit) {
    // A zero limit measures nothing; neither inf nor NaN may become the ratio.
    if (!(limit != 0) || !std::isfinite(value) || !std::isfinite(limit))
      return;
    const double r = std::fabs(value / limit);
    if (std::isfinite(r))
      ratio = std::max(ratio, r);
  };
  const int sense = DesignMomentSense();
  for (const int turn : {1, -1}) {
    if (sense != 0 && turn != sense)
      continue;
    TRow read = row;
    read[1] *= turn;
    read[3] *= turn;
    double s1, s2, l1, l2;
    if (!checker.GetExtremeValues(read.data(), &s1, &s2, &l1, &l2))
      continue;
    take(s1, l1);
    take(s2, l2);
  }
  return ratio;
}

// The shown forces of one record split by the design plane (a unit
// direction in section coordinates): the moment along it (sagging
// positive in the solver's sense) and across it (positive where it
// compresses the side the plane's left normal points to), as the checker
// splits them, and the shears that are their slopes.
struct SPlaneSplit {
  double along = 0, across = 0, shear = 0, shearAcross = 0;
};

SPlaneSplit SplitByPlane(const TRow& row, const T2DPoint& p)
{
  SPlaneSplit s;
  s.along = row[1] * p.x + row[3] * p.y;
  s.across = row[3] * p.x - row[1] * p.y;
  s.shear = row[0] * p.x + row[2] * p.y;
  s.shearAcross = row[2] * p.x - row[0] * p.y;
  return s;
}

// Whether a value across the plane counts beside the one along it: as the
// checker takes a moment across, and above what rounding leaves of a
// force the beam does not carry.
bool CountsAcross(double across, double along, int quantity)
{
  return std::fabs(across) > 1e-4 * std::fabs(along) &&
         std::fabs(across) > 1e-6 * GetBaseUnitInverse(quantity);
}

bool CarriesForceAcross(const SPlaneSplit& s)
{
  return CountsAcross(s.across, s.along, uqMoment) || CountsAcross(s.shearAcross, s.shear, uqForce);
}

// The force records of the current case at x that the design weighs: an
// envelope's distinct governing records, the one record of a load case or
// a combination.
std::vector<TRow> ShownRecords(TConcreteBeam& beam, double x)
{
  const TCombiManager* cases = CurrentCases();
  if (cases && cases->GetCurrentKind() == 2)
    return CandidateRecords(beam, x);
  TRow row{};
  if (!beam.GetResultsAt(row.data(), x))
    return {};
  return {row};
}

// The side of the plane a moment compresses in the design's sense: 1 the
// side the direction points to, -1 the other, 0 either (no moment, or a
// solver whose sense is not known).
int CompressedSide(double moment)
{
  const int sense = DesignMomentSense();
  // What rounding leaves of no moment (at a free end) takes neither side.
  if (sense == 0 || std::fabs(moment) <= 1e-6 * GetBaseUnitInverse(uqMoment))
    return 0;
  return sense * moment > 0 ? 1 : -1;
}

// The shear rating of a record with the bars and stirrups laid out at its
// abscissa: each shear against the resistance of its own plane, the plane's
// tension side that of the moment there, (V / VRd)^2 + (V' / VRd')^2 under
// the root. -1 when the checker gives no shear resistance.
double RateShear(TExtSectionData& checker, const TConcreteBeam& beam, const TRow& row)
{
  auto* shear = dynamic_cast<TXS_ShearChecker*>(&checker);
  const TFilterFem* filter = GetCurrentFilterFem();
  if (!shear || (filter && !filter->GivesBeamShears()))
    return -1;
  const T2DPoint plane = beam.GetSectionPlane();
  const SPlaneSplit s = SplitByPlane(row, plane);
  const T2DPoint across(-plane.y, plane.x);
  double inPlane = 0, acrossPlane = 0;
  // Where the record bends nothing (a free end) the beam's bending next to
  // it tells the tension side, as the plane's own resistance takes it.
  const int side = CompressedSide(s.along);
  const bool known = shear->GetShearResistanceIn(plane, side != 0 ? side : beam.GetBendingSign(), 0, inPlane);
  const bool knownAcross = shear->GetShearResistanceIn(across, CompressedSide(s.across), 1, acrossPlane);
  auto part = [](double v, bool measured, double resistance) {
    v = std::fabs(v);
    if (v == 0 || !measured)
      return 0.0;
    // A plane that resists nothing fails under any shear.
    return resistance > 0 ? v / resistance : std::numeric_limits<double>::infinity();
  };
  if (!known && !knownAcross)
    return -1;
  return std::hypot(part(s.shear, known, inPlane), part(s.shearAcross, knownAcross, acrossPlane));
}

// Of the records at x, each side's hardest rating among those that load the
// section that way (a record of no value in the plane loads both sides)
// and the largest value in the plane among them: what the plane's
// resistance drawn against the shown values must be for them to read the
// rating. False when no record loads the section across its plane.
struct SSideRatings {
  double worst[2] = {0, 0}, value[2] = {0, 0};
  bool across = false;

  // The value in the plane of the quantity (moment or force) and the side
  // it loads (0 both).
  void Take(double inPlane, int quantity, int side, double rating, bool acrossPlane)
  {
    across = across || acrossPlane;
    if (!(rating > 0))
      return;
    // What rounding leaves of no value counts as none.
    const double shown = std::fabs(inPlane) > 1e-6 * GetBaseUnitInverse(quantity) ? std::fabs(inPlane) : 0;
    for (const int k : {0, 1})
      if (side == 0 || side == (k == 0 ? 1 : -1)) {
        worst[k] = std::max(worst[k], rating);
        value[k] = std::max(value[k], shown);
      }
  }
  // Side k's resistance in the plane: the rating read off the largest value
  // shown; 0 where only forces across the plane act and fail the section;
  // unchanged where they act and it holds.
  void Apply(double& positive, double& negative) const
  {
    for (const int k : {0, 1}) {
      if (!(worst[k] > 0))
        continue;
      double& resistance = k == 0 ? positive : negative;
      const double sign = k == 0 ? 1.0 : -1.0;
      if (value[k] > 0)
        resistance = sign * value[k] / worst[k];
      else if (worst[k] > 1)
        resistance = 0;
    }
  }
};

} // namespace

int TConcreteBeam::FindGoverningForcesAt(double x, double* out)
{
  TConcreteSection* section = ConcreteSectionOf(*this);
  if (!section)
    return 256;
  TDesignCodeScope scope(section, AsCheckBeam(*this), nullptr);
  TExtSectionData* checker = scope.GetChecker();
  const TCombiManager* cases = CurrentCases();
  if (!cases || cases->GetCurrentKind() != 2)
    return 1;
  const std::vector<TRow> records = CandidateRecords(*this, x);
  GetRodPositionsAt(x, true, false);
  if (!checker)
    return 0;
  double ratio = 0;
  for (const TRow& row : records)
    if (const double r = RateRecord(*checker, row); r > ratio) {
      ratio = r;
      if (out)
        std::copy(row.begin(), row.end(), out);
    }
  return 0;
}

bool TConcreteBeam::IsRolledOffQuarterTurn() const
{
  if (IsPillar())
    return false;
  const double quarter = kPi / 2;
  const double off = std::remainder(GetRotationAngle(), quarter);
  return std::fabs(off) > 1e-6;
}

namespace {

// What the output says of a beam's checks, each once for the beam: its
// Italian and English words.
enum EStatement { stBothMoments = 1, stBothShears = 2, stLSection = 4, stConcreteShear = 8, stAngle = 16 };

const char* StatementText(EStatement which, bool italian)
{
  switch (which) {
  case stBothMoments:
    return italian ? "Trave %d: flessione verificata con entrambi i momenti insieme (flessione deviata); "
                     "\"Mom.Res.\" \xC3\xA8 il momento nel piano di progetto che la sezione sopporta con il "
                     "momento trasversale nella proporzione delle forze mostrate (0 dove il solo momento "
                     "trasversale supera la sezione)\r\n"
                   : "Beam %d: bending checked with both moments together (biaxial bending); \"Mom.Res.\" "
                     "is the moment of the design plane the section bears with the moment across it in the "
                     "proportion of the forces shown (0 where the moment across alone exceeds the "
                     "section)\r\n";
  case stBothShears:
    return italian
               ? "Trave %d: taglio verificato nei due piani con (V/VRd)^2 + "
                 "(V\xE2\x8A\xA5/VRd\xE2\x8A\xA5)^2 "
                 "<= 1, ciascun taglio contro la resistenza del proprio piano; \"Taglio Res.\" \xC3\xA8 la "
                 "resistenza nel piano di progetto ridotta dal taglio trasversale\r\n"
               : "Beam %d: shear checked in both planes with (V/VRd)^2 + (V\xE2\x8A\xA5/VRd\xE2\x8A\xA5)^2 "
                 "<= 1, each shear against its own plane's resistance; \"Taglio Res.\" is the resistance "
                 "of the design plane reduced by the shear across it\r\n";
  case stLSection:
    return italian ? "Trave %d: sezione a L: con il solo momento nel piano di progetto verificata vincolata "
                     "lateralmente, come la T delle stesse misure (asse neutro perpendicolare al piano); con "
                     "un momento trasversale verificata libera, sul proprio contorno con entrambi i "
                     "momenti\r\n"
                   : "Beam %d: L section: with the moment of the design plane alone checked restrained "
                     "sideways, as the T of the same size (neutral axis across the plane); with a moment "
                     "across the plane checked free, on its own outline with both moments\r\n";
  case stAngle:
    return italian
               ? "Trave %d: sezione angolare verificata libera sul proprio contorno (asse neutro non "
                 "vincolato); con il solo momento nel piano di progetto le barre sono prese sulla linea del "
                 "piano, con un momento trasversale dove sono\r\n"
               : "Beam %d: angle section checked free on its own outline (neutral axis not restrained); "
                 "with the moment of the design plane alone the bars are taken on the plane's line, with a "
                 "moment across it where they are\r\n";
  default:
    return italian ? "Trave %d: senza staffe \"Taglio Res.\" \xC3\xA8 la resistenza del calcestruzzo VRd,c, "
                     "dalle barre tese dove \xC3\xA8 letta\r\n"
                   : "Beam %d: without stirrups \"Taglio Res.\" is the concrete's resistance VRd,c, from the "
                     "bars in tension where it is read\r\n";
  }
}

} // namespace

void TConcreteBeam::StateDesignAssumption(int which)
{
  if (IsPillar() || (m_assumptionsStated & which))
    return;
  m_assumptionsStated |= which;
  PrintMessage(StatementText(EStatement(which), Platform::GetTraceLanguage() == Platform::ELanguage::Italian),
               GetNumber() + 1);
}

void TConcreteBeam::StateDesignAssumptions()
{
  if (IsRolledOffQuarterTurn())
    StateDesignAssumption(stBothMoments);
  const TSection* section = GetSection();
  const TRegion* region = section ? section->GetRegion() : nullptr;
  const int type = region ? region->GetTypeCode() : -1;
  if (type == REGION_RECT_L_LEFT || type == REGION_RECT_L_RIGHT)
    StateDesignAssumption(stLSection);
  else if (type == REGION_L)
    StateDesignAssumption(stAngle);
}

bool TConcreteBeam::GetResistanceWithBothMomentsAt(TExtSectionData& checker, double x, double& sagging,
                                                   double& hogging)
{
  // A pillar has no design plane: its resistances stay as they are.
  if (IsPillar())
    return false;
  const std::vector<TRow> records = ShownRecords(*this, x);
  GetRodPositionsAt(x, true, false);
  const T2DPoint plane = GetSectionPlane();
  SSideRatings sides;
  for (const TRow& row : records) {
    const SPlaneSplit s = SplitByPlane(row, plane);
    const int sense = DesignMomentSense();
    const double along = (sense == 0 ? 1 : sense) * s.along;
    sides.Take(along, uqMoment, CompressedSide(s.along), RateRecord(checker, row),
               CountsAcross(s.across, s.along, uqMoment));
  }
  if (!sides.across)
    return false;
  sides.Apply(sagging, hogging);
  return true;
}

bool TConcreteBeam::GetShearResistanceWithBothShearsAt(TExtSectionData& checker, double x, double& positive,
                                                       double& negative)
{
  if (IsPillar())
    return false;
  const std::vector<TRow> records = ShownRecords(*this, x);
  GetRodPositionsAt(x, true, false);
  PrepareSectionStirrupsAt(x);
  const T2DPoint plane = GetSectionPlane();
  SSideRatings sides;
  for (const TRow& row : records) {
    const SPlaneSplit s = SplitByPlane(row, plane);
    const double rating = RateShear(checker, *this, row);
    sides.Take(s.shear, uqForce,
               s.shear > 0   ? 1
               : s.shear < 0 ? -1
                             : 0,
               rating, CountsAcross(s.shearAcross, s.shear, uqForce));
  }
  if (!sides.across)
    return false;
  sides.Apply(positive, negative);
  return true;
}

double TConcreteBeam::RateSectionAt(TExtSectionData& checker, double x)
{
  const std::vector<TRow> records = ShownRecords(*this, x);
  if (records.empty())
    return -1;
  GetRodPositionsAt(x, true, false);
  PrepareSectionStirrupsAt(x);
  const T2DPoint plane = GetSectionPlane();
  double rating = 0;
  for (const TRow& row : records) {
    const SPlaneSplit s = SplitByPlane(row, plane);
    if (CountsAcross(s.across, s.along, uqMoment))
      StateDesignAssumption(stBothMoments);
    if (CountsAcross(s.shearAcross, s.shear, uqForce))
      StateDesignAssumption(stBothShears);
    rating = std::max({rating, RateRecord(checker, row), RateShear(checker, *this, row)});
  }
  return rating;
}

std::vector<double> TConcreteBeam::GetDesignStations()
{
  const double length = GetLength();
  std::vector<double> stations, more;
  constexpr int kParts = 24;
  for (int i = 0; i <= kParts; ++i)
    stations.push_back(length * i / kParts);
  CollectRodBreakPoints(more, true);
  stations.insert(stations.end(), more.begin(), more.end());
  GetHangerGroupBounds(more, true);
  stations.insert(stations.end(), more.begin(), more.end());
  // Where the forces peak between the result stations.
  for (const int id : {5, 6, 7, 8})
    if (const TElementValue* component = TBeamValue::Get(id))
      for (const int which : {0, 1}) {
        double value = 0, position = -1;
        if (TPostBeam::GetComponentExtremes(*component, which, value, position))
          stations.push_back(position);
      }
  // The checks begin and end at the supports' calculation limits.
  const double from = std::max(0.0, GetEndZone(0).SupportOffset),
               to = length - std::max(0.0, GetEndZone(1).SupportOffset);
  std::vector<double> kept;
  for (const double x : stations)
    if (std::isfinite(x) && x >= from - 1e-9 * length && x <= to + 1e-9 * length)
      kept.push_back(std::clamp(x, 0.0, length));
  std::sort(kept.begin(), kept.end());
  kept.erase(
      std::unique(kept.begin(), kept.end(), [&](double a, double b) { return b - a <= 1e-9 * length; }),
      kept.end());
  return kept;
}

int TConcreteBeam::GetDesignRating(double& rating)
{
  rating = 0;
  TConcreteSection* section = ConcreteSectionOf(*this);
  if (!section || IsPillar())
    return 0;
  const TFilterFem* filter = GetCurrentFilterFem();
  const std::vector<double> stations = GetDesignStations();
  TDesignCodeScope scope(section, AsCheckBeam(*this), nullptr);
  TExtSectionData* checker = scope.GetChecker();
  if (!checker)
    return 0;
  bool rated = false;
  for (const double x : stations)
    if (const double r = RateSectionAt(*checker, x); r >= 0) {
      rating = std::max(rating, r);
      rated = true;
    }
  if (!rated)
    return 0;
  // Results without shears leave the shear unchecked.
  return filter && !filter->GivesBeamShears() ? 2 : 1;
}

// ------------------------------------------------------ resistance diagrams

namespace {

// Calls `take` (x, first, second) at every station of a diagram with the
// section's checker current: the resisting moments at the bar stations, or
// the shear resistances at the stirrup stations (without stirrups, the bar
// stations), where the checker can give them. Where the shown forces load
// the section across its design plane, the plane's resistances are those
// that read their rating with both moments or both shears, with stations
// in between where they change. False without a concrete section.
template <class Take> bool ForEachResistance(TBeam& beam, bool shear, Take take)
{
  auto* concrete = dynamic_cast<TConcreteBeam*>(&beam);
  TConcreteSection* section = concrete ? ConcreteSectionOf(*concrete) : nullptr;
  if (!section)
    return false;
  TDesignCodeScope scope(section, AsCheckBeam(*concrete), nullptr);
  std::vector<double> stations;
  if (shear)
    concrete->GetHangerGroupBounds(stations, true);
  const bool stirrups = !stations.empty();
  if (!stirrups)
    concrete->CollectRodBreakPoints(stations, true);
  const double length = concrete->GetLength();
  constexpr int kParts = 12;
  std::vector<double> between;
  for (int i = 1; i < kParts && !stations.empty(); ++i) {
    const double x = length * i / kParts;
    if (std::none_of(stations.begin(), stations.end(),
                     [&](double s) { return std::fabs(s - x) < 1e-6 * length; }))
      between.push_back(x);
  }
  // The concrete's shear resistance takes the bars in tension, which change
  // along the beam with the moment; so does the resistance with forces
  // across the plane.
  bool refine = concrete->IsRolledOffQuarterTurn() || (shear && !stirrups);
  for (size_t i = 0; i < between.size() && !refine; ++i)
    for (const TRow& row : ShownRecords(*concrete, between[i]))
      refine = refine || CarriesForceAcross(SplitByPlane(row, concrete->GetSectionPlane()));
  if (refine) {
    stations.insert(stations.end(), between.begin(), between.end());
    std::stable_sort(stations.begin(), stations.end());
  }
  if (shear && !stirrups && !stations.empty())
    concrete->StateDesignAssumption(stConcreteShear);
  for (double x : stations) {
    double first, second;
    // The shear resistance takes its depth from the bars at x as well.
    concrete->GetRodPositionsAt(x, true, false);
    if (shear) {
      concrete->PrepareSectionStirrupsAt(x);
      // A resistance the checker cannot give is not drawn as zero.
      if (!section->QueryCheckerPair(&first, &second))
        continue;
      if (scope.GetChecker() &&
          concrete->GetShearResistanceWithBothShearsAt(*scope.GetChecker(), x, first, second))
        concrete->StateDesignAssumption(stBothShears);
    } else {
      section->QueryChecker(&first, &second, -1);
      if (scope.GetChecker() &&
          concrete->GetResistanceWithBothMomentsAt(*scope.GetChecker(), x, first, second))
        concrete->StateDesignAssumption(stBothMoments);
    }
    take(x, first, second);
  }
  return true;
}

} // namespace

int ResistingMomentValues(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  const double f = DiagramScale(c, settings);
  int n = 0;
  *count = 0;
  if (auto* concrete = dynamic_cast<TConcreteBeam*>(&beam))
    concrete->StateDesignAssumptions();
  if (!ForEachResistance(beam, false,
                         [&](double x, double m1, double m2) { n += WriteStation(n, x, f * m1, f * m2); }))
    return 0;
  *count = n;
  // Sagging positive, drawn in the design plane as the design moments are.
  return cfSectionPlane | 0x45;
}

int ResistingMomentRange(TBeamValue*, TBeam& beam, double* max, double* min)
{
  const double g = GetDisplayUnitFactor(uqMoment);
  return ForEachResistance(beam, false, [&](double, double m1, double m2) {
    *max = std::max(*max, g * m1);
    *min = std::min(*min, g * m2);
  });
}

int ShearResistanceValues(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  const double f = DiagramScale(c, settings);
  double s = 1;
  if (!settings.EvaluationFlag) {
    s = (c->m_flags & cfReverseSign) ? -1 : 1;
    if (c->m_flags & cfOrientationSign)
      s *= beam.GetOrientationSign();
  }
  int n = 0;
  *count = 0;
  if (!ForEachResistance(beam, true, [&](double x, double w1, double w2) {
        n += WriteStation(n, x, f * w1 * s, f * w2 * s);
      }))
    return 0;
  *count = n;
  return 0x45;
}

int ShearResistanceRange(TBeamValue*, TBeam& beam, double* max, double* min)
{
  return ForEachResistance(beam, true, [&](double, double w1, double w2) {
    *max = std::max(*max, w1);
    *min = std::min(*min, w2);
  });
}

void RegisterResistanceComponents()
{
  if (!TBeamValue::Get(24)) {
    TBeamValue* moment = TBeamValue::Create(-1, "Mom.Res.", 24, 0xFFFF, uqMoment, 0);
    SetResultValuesCallback(moment, ResistingMomentValues);
    SetResultRangeCallback(moment, ResistingMomentRange);
  }
  if (!TBeamValue::Get(25)) {
    TBeamValue* shear = TBeamValue::Create(-1, "Taglio Res.", 25, 0xFFFF, uqForce, 0);
    SetResultValuesCallback(shear, ShearResistanceValues);
    SetResultRangeCallback(shear, ShearResistanceRange);
  }
}

TBeamValue_BMRid* RegisterBeamValueBMRid(int parent, const char* name, int code, int colour, int quantity,
                                         int flags)
{
  // The class holds its own place in the registry.
  if (code != kReducedMomentId)
    return nullptr;
  return TBeamValue_BMRid::Create(parent, name, colour, quantity, flags);
}
