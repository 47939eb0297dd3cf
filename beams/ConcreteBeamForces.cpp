// The concrete beam's forces: what the post-processed moment components and
// the section checks read of it, its combination values with the reduced
// moment, the governing force record at an abscissa and the resistance
// diagrams along it.
#include <algorithm>
#include <cfloat>
#include <cmath>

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
#include "rcsection/ConcreteSection.h"
#include "rcsection/SectionSolver.h"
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

void TConcreteBeam::StateDesignAssumptions()
{
  if (m_assumptionsStated || IsPillar())
    return;
  m_assumptionsStated = true;
  const int number = GetNumber() + 1;
  if (IsRolledOffQuarterTurn())
    PrintMessage("Trave %d: sezione ruotata fuori dai quarti di giro, verificata con entrambi i momenti "
                 "insieme; \"Mom.Res.\" nel piano di progetto con il momento trasversale della "
                 "combinazione pi\xC3\xB9 gravosa\r\n",
                 number);
  const TSection* section = GetSection();
  const TRegion* region = section ? section->GetRegion() : nullptr;
  const int type = region ? region->GetTypeCode() : -1;
  if (type == REGION_L || type == REGION_RECT_L_LEFT || type == REGION_RECT_L_RIGHT)
    PrintMessage("Trave %d: sezione a L verificata come vincolata lateralmente (asse neutro perpendicolare "
                 "al piano di progetto)\r\n",
                 number);
}

bool TConcreteBeam::GetResistanceWithBothMomentsAt(TExtSectionData& checker, double x, double& sagging,
                                                   double& hogging)
{
  const TCombiManager* cases = CurrentCases();
  if (!IsRolledOffQuarterTurn() || !cases || cases->GetCurrentKind() != 2)
    return false;
  int sign = 1;
  const int local = MapComponentToLocal(kVerticalMomentId, &sign);
  const int sense = DesignMomentSense();
  // Each side from the record that rates hardest among those bending the
  // beam that way; a record of a solver whose sense is not known bends it
  // both ways.
  double worst[2] = {0, 0}, moment[2] = {0, 0};
  const std::vector<TRow> records = CandidateRecords(*this, x);
  GetRodPositionsAt(x, true, false);
  for (const TRow& row : records) {
    const double m = sign * (sense == 0 ? 1 : sense) * row[size_t(local - kFirstForceId)];
    if (m == 0)
      continue;
    const double r = RateRecord(checker, row);
    if (!(r > 0))
      continue;
    for (const int side : {0, 1}) {
      const double along = side == 0 ? m : -m;
      if ((along > 0 || sense == 0) && r > worst[side]) {
        worst[side] = r;
        moment[side] = std::fabs(m);
      }
    }
  }
  if (worst[0] > 0)
    sagging = moment[0] / worst[0];
  if (worst[1] > 0)
    hogging = -moment[1] / worst[1];
  return worst[0] > 0 || worst[1] > 0;
}

// ------------------------------------------------------ resistance diagrams

namespace {

// Calls `take` (x, first, second) at every station of a diagram with the
// section's checker current: the resisting moments at the bar stations, or
// the shear resistances at the stirrup stations where the checker can give
// them. False without a concrete section.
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
  else
    concrete->CollectRodBreakPoints(stations, true);
  // A rolled section resists with the moment across its plane that the
  // forces bring along, which varies along the beam: stations in between.
  const bool rolled = !shear && !stations.empty() && concrete->IsRolledOffQuarterTurn();
  if (rolled) {
    const double length = concrete->GetLength();
    constexpr int kParts = 12;
    for (int i = 1; i < kParts; ++i) {
      const double x = length * i / kParts;
      if (std::none_of(stations.begin(), stations.end(),
                       [&](double s) { return std::fabs(s - x) < 1e-6 * length; }))
        stations.push_back(x);
    }
    std::stable_sort(stations.begin(), stations.end());
  }
  for (double x : stations) {
    double first, second;
    // The shear resistance takes its depth from the bars at x as well.
    concrete->GetRodPositionsAt(x, true, false);
    if (shear) {
      concrete->PrepareSectionStirrupsAt(x);
      // A resistance the checker cannot give is not drawn as zero.
      if (!section->QueryCheckerPair(&first, &second))
        continue;
    } else {
      section->QueryChecker(&first, &second, -1);
      if (rolled && scope.GetChecker())
        concrete->GetResistanceWithBothMomentsAt(*scope.GetChecker(), x, first, second);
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
