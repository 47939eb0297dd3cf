/*
 * Computes two vertical-moment diagrams of concrete beams, one with hogging peaks rounded over the
 * supports, the other redistributed and shifted along the beam, and supplies both through
 * callbacks. A callback resolves the drawn beam to its concrete beam, binds it with SetBeam and
 * lets DrawDiagram or DiagramRange read the values. The component object keeps that binding (the
 * beam and its member), so SetBeam must come before any reading, and the next binding replaces it.
 * Rounded values leave their component in the design's sense; the redistributed ones stay in the
 * local sense and are turned when drawn.
 */
#include "results/PostBeamValues.h"

#include <algorithm>
#include <cmath>

#include "femodel/Beam.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "results/DesignComponents.h"
#include "results/ValueCallbacks.h"

namespace {

// The arc cosine of 0.5 is pi/3, so three times it is pi.
const double kPi = 3.0 * std::acos(0.5);
// An absolute tolerance in the sign tests of the shifted diagram and, multiplied by a unit factor,
// the small step taken either side of an inner support.
constexpr double kEpsilon = 1.1920928955078125e-07; // 2^-23

TConcreteBeamResolver g_resolver = nullptr;

bool IsEnvelope()
{
  // For any other kind GetMemberValuesAt copies the upper value to the lower, so the two curves
  // start from one value.
  return CurrentCaseKind() == 2;
}

using SupportData = SSupportData;

// Lower moment at x where the parabola over the support would lie, as the
// change to apply to the lower moment: 0 unless it cuts a hogging peak.
double Parabola(const SupportData& d, double t, double face)
{
  // Counts the sides that have a positive width. The default of -1 and a width of zero both drop
  // out, so n ends as 0, 1 or 2 and the means below never divide by zero.
  int n = 0;
  double widths = 0.0, shears = 0.0, moments = 0.0;
  for (const SSupportSide* s : {&d.before, &d.after})
    if (s->width > 0.0) {
      ++n;
      widths += s->width;
      shears += std::fabs(s->shear);
      moments += s->moment;
    }
  if (n == 0)
    return 0.0;
  const double q = widths > 0.0 ? shears / widths : 0.0;
  const double meanMoment = moments / n, meanWidth = widths / n;
  // At t = 0, the support face, this is the face moment, and it follows a parabola from there.
  // With widths of 0.2, shears of 50 and -50 and moments of -30 on both sides, q is 250, and t =
  // 0.2 gives 5 - 10 - 30 = -35. If the moment at x is -40, the result is -40 + 35 = -5.
  const double m = q * t * t / 2.0 - (q * widths / n) * t + face + (meanMoment - face) * t / meanWidth;
  return (m < 0.0 && m > d.atX) ? d.atX - m : 0.0;
}

// The sign that turns a beam's local vertical moment to the design's
// sense, sagging positive: the mapping's turn and the solver's moment
// sense (a sense that cannot be told leaves the solver's own).
double DesignSign(const IConcreteBeam* beam)
{
  int sign = 1;
  MapDesignComponent(kVerticalMomentId, beam->GetRotationAngle(), &sign);
  const TFilterFem* filter = GetCurrentFilterFem();
  if (filter && filter->GetDesignMomentSense() < 0)
    sign = -sign;
  return sign;
}

// An upper and a lower value turned by the sign: a turned sign makes the
// lower one the upper.
void Turn(double sign, double* upper, double* lower)
{
  // With a negative sign the pair 30 and -10 becomes 10 and -30, so upper stays the larger of the
  // two.
  if (sign < 0) {
    const double u = *upper;
    *upper = -*lower;
    *lower = -u;
  }
}

// The two values of a local moment at x turned by the sign.
void TurnedAt(IConcreteBeam* beam, int component, double sign, double x, double* upper, double* lower)
{
  beam->GetComponentAt(component, x, upper, lower);
  Turn(sign, upper, lower);
}

// The lower moment at x in the design's sense (hogging negative).
double LowerMoment(IConcreteBeam* beam, int component, double sign, double x)
{
  double upper = 0.0, lower = 0.0;
  TurnedAt(beam, component, sign, x, &upper, &lower);
  return lower;
}

// Reads the value in the beam's local sense, with no turn by the design sign; LowerMoment is the
// turned counterpart.
double Lower(IConcreteBeam* beam, int component, double x)
{
  double upper = 0.0, lower = 0.0;
  beam->GetComponentAt(component, x, &upper, &lower);
  return lower;
}

double Upper(IConcreteBeam* beam, int component, double x)
{
  double upper = 0.0, lower = 0.0;
  beam->GetComponentAt(component, x, &upper, &lower);
  return upper;
}

// Of the two values at x, the one of larger magnitude (the lower on a tie).
double Governing(IConcreteBeam* beam, int component, double x)
{
  double upper = 0.0, lower = 0.0;
  beam->GetComponentAt(component, x, &upper, &lower);
  return std::fabs(upper) > std::fabs(lower) ? upper : lower;
}

// The diagram of a post-processed component at the beam's stations (read
// into the shared buffers) and the extra ones, in display units: drawn as
// "Momento Vert." is, sagging positive in the beam's design plane. The
// component's values are turned by `sign` to that sense.
int DrawDiagram(TPostBeamValue* c, IConcreteBeam* concrete, double sign, int n, const double* extra,
                int extraCount, int* count, const CFemViewSetting& settings)
{
  const TBeamValue* moment =
      TBeamValue::Get(MapDesignComponent(kVerticalMomentId, concrete->GetRotationAngle()));
  // The extra stations go into the same fixed-size buffer, so the total is checked before anything
  // is written.
  if (!moment || n + extraCount > SResultBuffers::kStations)
    return 0;
  auto& b = GetResultBuffers();
  for (int i = 0; i < extraCount; ++i)
    b.stations[n++] = extra[i];
  // The extras were appended at the end and have to be merged into ascending order along the beam.
  std::sort(b.stations, b.stations + n);
  const auto& style = settings.BeamResultStyle;
  // The absolute value drops a negative DiagramScale, since the direction of the curve is settled
  // by Turn alone.
  const double scale = std::fabs(style.DiagramScale * GetDisplayUnitFactor(moment->m_unitKind));
  const double lengthFactor = GetDisplayUnitFactor(0);
  for (int i = 0; i < n; ++i) {
    double upper = 0.0, lower = 0.0;
    // The component expects the abscissa in the beam's own length unit, so it is read before the
    // station is converted to display units below.
    c->GetValuesAt(b.stations[i], &upper, &lower, 1);
    Turn(sign, &upper, &lower);
    b.upper[i] = scale * upper;
    b.lower[i] = scale * lower;
    b.stations[i] *= lengthFactor;
  }
  *count = n;
  // The values were already turned by `sign`, so the flags for a reversed sign and a turned plane
  // are taken out of those copied from the moment component.
  return (style.BeamDisplayMode == 1 ? rfGradedLine : rfDiagram) | Verify(style.verification) |
         (moment->m_flags & ~(cfReverseSign | cfTurnedPlane)) | cfSectionPlane | rfBothCurves;
}

// The component's range, its values turned by `sign` as they are drawn.
int DiagramRange(TPostBeamValue* c, IConcreteBeam* concrete, double sign, double* max, double* min)
{
  const TBeamValue* moment =
      TBeamValue::Get(MapDesignComponent(kVerticalMomentId, concrete->GetRotationAngle()));
  const double factor = GetDisplayUnitFactor(moment ? moment->m_unitKind : -1);
  // Binding comes first because GetExtreme reads the bound beam. Its result is not tested: with
  // nothing written, high and low stay 0.
  c->SetBeam(concrete);
  double high = 0.0, low = 0.0, position = 0.0;
  c->GetExtreme(1, &high, &position, 0);
  c->GetExtreme(0, &low, &position, 0);
  // The extremes are turned as a pair, so for a negative sign the local minimum supplies the
  // maximum. The caller's range is then only widened, never narrowed, which lets it gather several
  // beams.
  Turn(sign, &high, &low);
  *max = std::max(*max, high * factor);
  *min = std::min(*min, low * factor);
  return 1;
}

int RoundedMomentValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  auto* self = dynamic_cast<TBeamValue_BMV*>(c);
  IConcreteBeam* concrete = ResolveConcreteBeam(beam);
  if (!self || self->m_id != kRoundedMomentId || !concrete)
    return 0;
  self->SetBeam(concrete);
  int n = 0;
  if (!ReadBeam(beam, &n))
    return 0;
  double extra[2];
  int extraCount = 0;
  const double length = concrete->GetLength();
  // The rounding begins at the support faces, so each face becomes a station of its own. A width
  // of 0 has no face apart from the beam's end and adds nothing.
  if (concrete->GetEndWidth(0) != 0.0)
    extra[extraCount++] = concrete->GetEndWidth(0);
  if (concrete->GetEndWidth(1) != 0.0)
    extra[extraCount++] = length - concrete->GetEndWidth(1);
  // Its values are read in the design's sense already.
  return DrawDiagram(self, concrete, 1.0, n, extra, extraCount, count, settings);
}

int RoundedMomentRange(TBeamValue* c, TBeam& beam, double* max, double* min)
{
  auto* self = dynamic_cast<TBeamValue_BMV*>(c);
  IConcreteBeam* concrete = ResolveConcreteBeam(beam);
  if (!self || self->m_id != kRoundedMomentId || !concrete)
    return 0;
  // GetExtreme of this component applies the design sign itself, hence the plain 1.0; another turn
  // would undo it.
  return DiagramRange(self, concrete, 1.0, max, min);
}

int ReducedMomentValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  auto* self = dynamic_cast<TBeamValue_BMRid*>(c);
  IConcreteBeam* concrete = ResolveConcreteBeam(beam);
  if (!self || self->m_id != kReducedMomentId || !concrete)
    return 0;
  self->SetBeam(concrete);
  if (!self->RedistributionFlag()) {
    // The plain vertical moment, drawn as "Momento Vert." is.
    TBeamValue* vertical = TBeamValue::Get(kVerticalMomentId);
    return vertical ? DesignComponentValue(vertical, beam, count, settings) : 0;
  }
  int n = 0;
  if (!ReadBeam(beam, &n))
    return 0;
  double shift = 0.0;
  // Reads the beam bound above, so it cannot come before SetBeam.
  self->GetShiftLength(&shift);
  const double length = concrete->GetLength();
  double high = 0.0, highAt = 0.0, low = 0.0, lowAt = 0.0;
  self->GetExtreme(1, &high, &highAt, 0);
  self->GetExtreme(0, &low, &lowAt, 0);
  self->SetBeam(concrete);
  // Where the shifted diagram bends: a shift in from each end and a shift
  // either side of the extremes.
  double extra[6];
  // Six places suffice: two for the ends and up to two for each of the two extremes.
  int extraCount = 0;
  if (length > shift) {
    extra[extraCount++] = shift;
    extra[extraCount++] = length - shift;
  }
  // With length 5, shift 0.4 and an extreme at 2.5, this adds 2.1 and 2.9. An extreme at 0 adds
  // only 0.4, which repeats the end station; a repeated station just gives the same point twice.
  for (double at : {highAt, lowAt}) {
    if (at == 0.0 && length == 0.0)
      continue;
    if (at - shift > 0.0)
      extra[extraCount++] = at - shift;
    if (at + shift < length)
      extra[extraCount++] = at + shift;
  }
  // Its values are the local moment's, as the design records read them.
  return DrawDiagram(self, concrete, DesignSign(concrete), n, extra, extraCount, count, settings);
}

int ReducedMomentRange(TBeamValue* c, TBeam& beam, double* max, double* min)
{
  auto* self = dynamic_cast<TBeamValue_BMRid*>(c);
  IConcreteBeam* concrete = ResolveConcreteBeam(beam);
  if (!self || self->m_id != kReducedMomentId || !concrete)
    return 0;
  // This component's extremes are in the local sense, so the design sign is passed on, as it is
  // for the diagram.
  return DiagramRange(self, concrete, DesignSign(concrete), max, min);
}

} // namespace

void SetConcreteBeamResolver(TConcreteBeamResolver resolver)
{
  g_resolver = resolver;
}

IConcreteBeam* ResolveConcreteBeam(TBeam& beam)
{
  // Until a resolver is set, each beam resolves to null and the four callbacks return 0.
  return g_resolver ? g_resolver(beam) : nullptr;
}

// Base component -------------------------------------------------------------

TPostBeamValue::TPostBeamValue(int id) : TBeamValue(id)
{
  m_flags = cfPostProcessed;
}

int TPostBeamValue::SetBeam(IConcreteBeam*)
{
  // The base binds nothing, and its readers below leave their outputs untouched, so callers must
  // give those a starting value as DrawDiagram and DiagramRange do.
  return 0;
}
int TPostBeamValue::GetValuesAt(double, double*, double*, int)
{
  return 0;
}
int TPostBeamValue::GetExtreme(int, double*, double*, int)
{
  return 0;
}

int TPostBeamValue::VerticalMoment() const
{
  // Needs a bound beam, since m_beam is used without a test. The sign of the mapping is not
  // returned here; DesignSign supplies it.
  return MapDesignComponent(kVerticalMomentId, m_beam->GetRotationAngle());
}

// Vertical moment with support rounding --------------------------------------

TBeamValue_BMV::TBeamValue_BMV() : TPostBeamValue(kRoundedMomentId) {}

TBeamValue_BMV* TBeamValue_BMV::Create(int group, const char* names, int colour, int unit, int flags)
{
  auto* c = new TBeamValue_BMV();
  c->Describe(group, names, colour, unit, flags);
  SetResultValuesCallback(c, RoundedMomentValue);
  SetResultRangeCallback(c, RoundedMomentRange);
  return c;
}

TBeamValue_BMV* TBeamValue_BMV::Instance()
{
  // The cast gives null both when the id has no component and when the component is of another
  // class.
  return dynamic_cast<TBeamValue_BMV*>(Get(kRoundedMomentId));
}

int TBeamValue_BMV::GetValuesAt(double x, double* upper, double* lower, int)
{
  return m_member ? GetMemberValuesAt(x, upper, lower) : 0;
}

int TBeamValue_BMV::GetMemberValuesAt(double x, double* upper, double* lower)
{
  if (!m_beam)
    return 0;
  // Along a chain the member is read at the chain abscissa, as the extremes are.
  const double at = IsChainMember() ? m_member->GetChainAbscissa(x, m_beam) : x;
  // Zero or negative, and zero away from the supports. Taking it off below therefore raises the
  // lower moment: -40 with a rounding of -5 becomes -35, the height of the parabola.
  const double rounding = GetSupportRounding(at);
  // Sagging positive, so that the rounding takes the hogging peaks
  // whichever way the beam's axes are turned.
  TurnedAt(m_member, VerticalMoment(), DesignSign(m_beam), at, upper, lower);
  if (!IsEnvelope())
    *lower = *upper;
  *lower -= rounding;
  return 1;
}

int TBeamValue_BMV::GetExtreme(int which, double* value, double* position, int)
{
  if (!m_beam)
    return 0;
  // The extremes in the design's sense: a turned sign swaps them.
  const double sign = DesignSign(m_beam);
  // Under a negative sign the design's maximum is the negated local minimum: for a local range of
  // -50 to 20, asking for which = 1 fetches -50 and returns 50 before rounding.
  const int r = m_beam->GetComponentExtremes(VerticalMoment(), sign < 0 ? 1 - which : which, value, position);
  *value *= sign;
  *value -= GetSupportRounding(IsChainMember() ? m_member->GetChainAbscissa(*position, m_beam) : *position);
  return r;
}

int TBeamValue_BMV::GetEndSupportData(int side, double x, SSupportData* d)
{
  *d = SSupportData();
  if (!m_member)
    return 0;
  IConcreteBeam* member = m_member;
  const int moment = MapDesignComponent(kVerticalMomentId, member->GetRotationAngle());
  const int shear = MapDesignComponent(kVerticalShearId, member->GetRotationAngle());
  const double sign = DesignSign(member);
  const double length = member->GetLength();
  d->atX = LowerMoment(member, moment, sign, x);
  // The end width is also the abscissa of the support face, measured from the start for side 0 and
  // back from the length for side 1.
  const double w = member->GetEndWidth(side);
  if (side == 0)
    d->after = {LowerMoment(member, moment, sign, w), Upper(member, shear, 0.0), w};
  else
    d->before = {LowerMoment(member, moment, sign, length - w), Lower(member, shear, length), w};
  // The adjacent beam's face replaces the member's on the same side.
  int touching = 0;
  // A neighbour that touches with its opposite end fills the side still empty, so the parabola
  // averages two faces. One that touches with the same end overwrites the member's entry, and a
  // single side remains. Its moments are read with the member's component and sign to keep both
  // sides in one sense.
  if (IConcreteBeam* next = member->GetAdjacentBeam(side, &touching)) {
    const double wa = next->GetEndWidth(touching);
    if (touching == 0)
      d->after = {LowerMoment(next, moment, sign, wa), Upper(next, shear, 0.0), wa};
    else
      d->before = {LowerMoment(next, moment, sign, next->GetLength() - wa),
                   Lower(next, shear, next->GetLength()), wa};
  }
  return 1;
}

int TBeamValue_BMV::GetInnerSupportData(double pos, double lo, double hi, double x, SSupportData* d)
{
  *d = SSupportData();
  if (!m_member)
    return 0;
  IConcreteBeam* member = m_member;
  const int moment = MapDesignComponent(kVerticalMomentId, member->GetRotationAngle());
  const int shear = MapDesignComponent(kVerticalShearId, member->GetRotationAngle());
  const double sign = DesignSign(member);
  // The shear jumps at the support node, so it is read a tiny step before and after pos rather
  // than at pos itself.
  const double e = kEpsilon * GetBaseUnitInverse(0);
  d->atX = LowerMoment(member, moment, sign, x);
  // For pos 5, lo 4.8 and hi 5.3 the two widths are 0.2 and 0.3.
  d->before = {LowerMoment(member, moment, sign, lo), Lower(member, shear, pos - e), pos - lo};
  d->after = {LowerMoment(member, moment, sign, hi), Upper(member, shear, pos + e), hi - pos};
  return 1;
}

double TBeamValue_BMV::GetSupportRounding(double x)
{
  if (!m_member)
    return 0.0;
  IConcreteBeam* member = m_member;
  const double length = member->GetLength();
  const double a0 = member->GetEndWidth(0);
  const double aL = length - member->GetEndWidth(1);

  // End supports are tested first. With length 6 and end widths of 0.3 the faces lie at 0.3 and
  // 5.7, so x = 5.8 falls in side 1 at a distance of 0.1 from its face.
  if (x < a0 || x > aL) {
    const int side = x < a0 ? 0 : 1;
    SupportData d;
    GetEndSupportData(side, x, &d);
    return side == 0 ? Parabola(d, a0 - x, d.after.moment) : Parabola(d, x - aL, d.before.moment);
  }

  double term = 0.0;
  if (!member->HasSuperBeam())
    return term;
  for (int k = 0; k < member->GetInnerSupportCount(); ++k) {
    double pos = 0.0, before = 0.0, after = 0.0;
    if (!member->GetInnerSupport(k, &pos, &before, &after) || (before == 0.0 && after == 0.0))
      continue;
    const double lo = pos - before, hi = pos + after;
    // Both faces belong to the support. Where two supports overlap, the later one in the list sets
    // the term, because the loop does not stop at the first match.
    if (x < lo || x > hi)
      continue;
    SupportData d;
    GetInnerSupportData(pos, lo, hi, x, &d);
    // The distance runs from the nearer side's face towards the node, so each half has its own
    // face moment as the start of the parabola.
    term = x >= pos ? Parabola(d, hi - x, d.after.moment) : Parabola(d, x - lo, d.before.moment);
  }
  return term;
}

// Redistributed and shifted vertical moment ----------------------------------

TBeamValue_BMRid::TBeamValue_BMRid() : TPostBeamValue(kReducedMomentId) {}

TBeamValue_BMRid* TBeamValue_BMRid::Create(int group, const char* names, int colour, int unit, int flags)
{
  auto* c = new TBeamValue_BMRid();
  c->Describe(group, names, colour, unit, flags);
  SetResultValuesCallback(c, ReducedMomentValue);
  SetResultRangeCallback(c, ReducedMomentRange);
  return c;
}

TBeamValue_BMRid* TBeamValue_BMRid::Instance()
{
  return dynamic_cast<TBeamValue_BMRid*>(Get(kReducedMomentId));
}

int TBeamValue_BMRid::SetBeam(IConcreteBeam* beam)
{
  if (!Bind(beam))
    return 0;
  // The answer comes from the member, so the beams of a chain share one decision.
  m_redistribution = m_member->AcceptsRedistribution();
  return 1;
}

int TBeamValue_BMRid::GetValuesAt(double x, double* upper, double* lower, int)
{
  if (!m_member)
    return 0;
  // Without redistribution the bound beam's own values pass through unshifted.
  if (!m_redistribution)
    return m_beam->GetComponentAt(VerticalMoment(), x, upper, lower);
  return GetShiftedValuesAt(x, upper, lower);
}

// The support rounding is off for this component: its term is 0.
int TBeamValue_BMRid::GetRedistributedValuesAt(double x, double* upper, double* lower, int chain)
{
  if (!m_beam)
    return 0;
  const int moment = VerticalMoment();
  const double p0 = m_member->GetEndPercentage(0), pL = m_member->GetEndPercentage(1);
  if (p0 == 0.0 && pL == 0.0) {
    m_member->GetComponentAt(moment, x, upper, lower);
    if (!IsEnvelope())
      *lower = *upper;
    return 1;
  }
  const double length = m_member->GetLength();
  (chain ? m_member : m_beam)->GetComponentAt(moment, x, upper, lower);
  // Each end gives up its percentage of the larger of its two values, whose sign is kept: -100 at
  // 10 percent gives -10.
  const double r0 = Governing(m_member, moment, 0.0) * p0 / 100.0;
  const double rL = Governing(m_member, moment, length) * pL / 100.0;
  // With chain set, x already runs along the member. Otherwise it belongs to the bound beam and is
  // converted, because the correction line spans the whole member.
  const double at = (!chain && IsChainMember()) ? m_member->GetChainAbscissa(x, m_beam) : x;
  // The correction runs in a straight line between the ends. With r0 = -10 and rL = -12 it is -11
  // at mid-length, so a span moment of 40 rises to 51 while an end moment of -100 falls back to
  // -90.
  const double s = r0 + (at / length) * (rL - r0);
  *upper -= s;
  *lower -= s;
  return 1;
}

int TBeamValue_BMRid::GetShiftLength(double* shift)
{
  const double depth = m_beam->GetPlaneDepth() - m_beam->GetCover();
  const double alpha = m_beam->GetReductionAngle();
  // Stirrups at or past the vertical leave the floor of 0.2.
  const double sine = std::sin(alpha);
  // This is 0.9 (1 - cot alpha). An angle of pi/2 gives 0.9, and pi/4 gives 0, which the lower
  // bound below lifts to 0.2. With a depth of 0.45 after cover, the shifts are 0.405 and 0.09.
  const double factor = sine > 0.0 ? 0.9 * (1.0 - std::cos(alpha) / sine) : 0.0;
  *shift = depth * std::max(factor, 0.2);
  return 1;
}

int TBeamValue_BMRid::GetShiftedValuesAt(double x, double* upper, double* lower)
{
  *upper = *lower = 0.0;
  if (!m_member)
    return 0;
  // The extremes of this diagram along the member.
  IConcreteBeam* const beam = m_beam;
  // The binding is saved because SetBeam and GetExtreme below work on the object's own fields. The
  // whole member is bound for a moment, so that the extremes and their positions refer to it and
  // not to one beam of the chain.
  IConcreteBeam* const member = m_member;
  const int flag = m_redistribution, factor = m_factor;
  double high = 0.0, highAt = 0.0, low = 0.0, lowAt = 0.0;
  SetBeam(member);
  GetExtreme(1, &high, &highAt, 0);
  GetExtreme(0, &low, &lowAt, 0);
  m_beam = beam;
  m_member = member;
  m_redistribution = flag;
  m_factor = factor;

  const double length = m_member->GetLength();
  double shift = 0.0;
  GetShiftLength(&shift);
  // Outputs are still 0 here, so a member shorter than two shifts yields zero values with a return
  // of 0.
  if (2.0 * shift > length)
    return 0;
  const double at = IsChainMember() ? m_member->GetChainAbscissa(x, m_beam) : x;
  // The window one shift either side of the point, cut off at the member's ends so that no sample
  // falls outside it.
  const double lo = std::max(at - shift, 0.0), hi = std::min(at + shift, length);
  double u[3], l[3];
  const double where[3] = {at, lo, hi};
  for (int i = 0; i < 3; ++i)
    GetRedistributedValuesAt(where[i], &u[i], &l[i], 1);

  double top = 0.0, bottom = 0.0;
  // The upper curve is widened only where the moment at the point itself is not negative;
  // elsewhere it stays 0. The lower curve follows the mirrored rule.
  if (u[0] >= -kEpsilon) {
    top = std::max({u[0], u[1], u[2]});
    // A peak between the three samples would be missed. For a window of 1.6 to 2.4 with samples
    // 70, 60 and 78, a maximum of 80 at 2.3 lifts the result to 80.
    if (lo <= highAt && highAt <= hi && top < high)
      top = high;
  }
  if (l[0] <= kEpsilon) {
    bottom = std::min({l[0], l[1], l[2]});
    if (lo <= lowAt && lowAt <= hi && low < bottom)
      bottom = low;
  }
  *upper = m_factor * top;
  *lower = m_factor * bottom;
  return 1;
}

int TBeamValue_BMRid::GetExtreme(int which, double* value, double* position, int)
{
  if (!m_beam)
    return 0;
  const int moment = VerticalMoment();
  if (!m_redistribution)
    return m_beam->GetComponentExtremes(moment, which, value, position);
  const double p0 = m_member->GetEndPercentage(0), pL = m_member->GetEndPercentage(1);
  if (p0 == 0.0 && pL == 0.0)
    return m_beam->GetComponentExtremes(moment, which, value, position);

  double c = m_beam->GetRotationAngle();
  // Brings a negative angle into the range 0 to 2 pi for the test below: -pi/2 becomes 3 pi/2,
  // which lies between 3 pi/4 and 7 pi/4.
  if (c < 0.0)
    c += 2.0 * kPi;
  const bool up = (c >= 3.0 * kPi / 4.0 && c < 7.0 * kPi / 4.0) || !IsEnvelope();
  const double length = m_beam->GetLength();
  double v = 0.0, at = 0.0, u = 0.0, l = 0.0;
  m_beam->GetComponentExtremes(moment, which, &v, &at);
  // An extreme exactly at an end stays where it is, and only its value takes the redistribution.
  if (at == 0.0 || at == length) {
    GetRedistributedValuesAt(at, &u, &l, 0);
  } else if (!m_member->HasSuperBeam()) {
    const double memberLength = m_member->GetLength();
    const double r0 = (up ? Upper(m_member, moment, 0.0) : Lower(m_member, moment, 0.0)) * p0 / 100.0;
    const double rL =
        (up ? Upper(m_member, moment, memberLength) : Lower(m_member, moment, memberLength)) * pL / 100.0;
    const double s = (rL - r0) / memberLength;
    if (at + s < 0.0)
      at = 0.0;
    else if (at + s > length)
      at = length;
    GetRedistributedValuesAt(at, &u, &l, 0);
  } else {
    GetRedistributedValuesAt(at, &u, &l, 1);
  }
  *position = at;
  *value = m_factor * (which == 1 ? u : l);
  return 1;
}

int TBeamValue_BMRid::GetEndShears(double* first, double* second, int)
{
  // The end-shear correction is off in this program.
  *first = *second = 0.0;
  return 0;
}

int TBeamValue_BMRid::IsShiftApplicable(IConcreteBeam* beam, double* shift, double* length)
{
  IConcreteBeam* const previous = m_beam;
  IConcreteBeam* const previousMember = m_member;
  const int flag = m_redistribution, factor = m_factor;
  if (!SetBeam(beam))
    return 0;
  if (!m_redistribution)
    return 1;
  *shift = *length = 0.0;
  GetShiftLength(shift);
  *length = m_member->GetLength();
  m_beam = previous;
  m_member = previousMember;
  m_redistribution = flag;
  m_factor = factor;
  // The comparison is strict: a shift of 0.4 gives 0 on a member of 0.8 and 1 on a member of 0.81.
  return 2.0 * *shift < *length ? 1 : 0;
}

int TBeamValue_BMV::SetBeam(IConcreteBeam* beam)
{
  if (!Bind(beam))
    return 0;
  m_member->AcceptsRedistribution(); // asked as the record expects; the answer is not needed here
  return 1;
}

int TPostBeamValue::Bind(IConcreteBeam* beam)
{
  m_factor = 1;
  m_beam = beam;
  IConcreteBeam* linked = beam ? beam->GetLinkedMember() : nullptr;
  // A beam without a link is its own member, so m_member is null only when m_beam is. The readers
  // rely on this when they test just one of the two.
  m_member = linked ? linked : beam;
  return beam != nullptr;
}
