#include "results/DesignComponents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "femodel/Beam.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "results/PostBeamValues.h"
#include "results/ValueCallbacks.h"

namespace {

TMemberStateSource g_stateSource = nullptr;

// The flag of values of the moment across the design plane, turned by the
// mapping's sign: a beam draws them in the plane across its design plane,
// each on the side it stretches.
constexpr int kAcrossSectionPlane = 0x200000;

// The beam force component a design component stands for on this beam, or
// none; sign: the mapping's, and for a moment the solver's sense as well.
TBeamValue* LocalComponent(const TBeamValue* c, TBeam& beam, int* sign = nullptr)
{
  if (c->m_id < kVerticalShearId || c->m_id > kHorizontalMomentId)
    return nullptr;
  IConcreteBeam* concrete = ResolveConcreteBeam(beam);
  if (!concrete)
    return nullptr;
  TBeamValue* local = TBeamValue::Get(MapDesignComponent(c->m_id, concrete->GetRotationAngle(), sign));
  const TFilterFem* filter = GetCurrentFilterFem();
  // A sense that cannot be told leaves the solver's own.
  if (sign && filter && (c->m_id == kVerticalMomentId || c->m_id == kHorizontalMomentId) &&
      filter->GetDesignMomentSense() < 0)
    *sign = -*sign;
  return local;
}

// The vertical components are drawn in the beam's design plane, positive
// (sagging) values on the side sagging stretches; the horizontal moment in
// the plane across it, on the side it stretches; the horizontal shear in
// its local component's plane.
bool InDesignPlane(const TBeamValue* c)
{
  return c->m_id == kVerticalMomentId || c->m_id == kVerticalShearId;
}

bool Turned(const TBeamValue* c)
{
  return InDesignPlane(c) || c->m_id == kHorizontalMomentId;
}

int StateValue(TBeam& beam)
{
  switch (g_stateSource ? g_stateSource(beam) : -1) {
  case 2:
  case 3:
    return 2;
  case 4:
  case 5:
    return 1;
  default:
    return 0;
  }
}

} // namespace

int DesignComponentValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  int sign = 1;
  TBeamValue* local = LocalComponent(c, beam, &sign);
  const int flags = local ? BeamForceValue(local, beam, count, settings) : 0;
  if (!flags || !Turned(c))
    return flags;
  // The local values without their own display sign, turned to the
  // vertical's sense: sagging positive.
  const double turn = sign * DisplaySign(local, beam, settings);
  auto& b = GetResultBuffers();
  for (int i = 0; i < *count; ++i) {
    b.upper[i] *= turn;
    b.lower[i] *= turn;
    // The upper curve keeps the larger value.
    if (b.upper[i] < b.lower[i])
      std::swap(b.upper[i], b.lower[i]);
  }
  return (flags & ~(cfReverseSign | cfTurnedPlane)) |
         (InDesignPlane(c) ? cfSectionPlane : kAcrossSectionPlane);
}

int DesignComponentRange(TBeamValue* c, TBeam& beam, double* max, double* min)
{
  int sign = 1;
  TBeamValue* local = LocalComponent(c, beam, &sign);
  if (!local)
    return 0;
  if (!Turned(c))
    return BeamForceRange(local, beam, max, min);
  double hi = -DBL_MAX, lo = DBL_MAX;
  const int answer = BeamForceRange(local, beam, &hi, &lo);
  if (hi < lo)
    return answer;
  *max = std::max(*max, sign > 0 ? hi : -lo);
  *min = std::min(*min, sign > 0 ? lo : -hi);
  return answer;
}

void SetMemberStateSource(TMemberStateSource source)
{
  g_stateSource = source;
}

int MemberStateValue(TBeamValue*, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  auto& b = GetResultBuffers();
  const double v = StateValue(beam) * std::fabs(settings.BeamResultStyle.DiagramScale);
  *count = 2;
  b.stations[0] = 0.0;
  b.stations[1] = beam.GetLength();
  b.upper[0] = b.upper[1] = b.lower[0] = b.lower[1] = v;
  return rfGradedLine;
}

int MemberStateVerification(TBeamValue*, TBeam& beam, int*, const CFemViewSetting&)
{
  const double state = StateValue(beam);
  return MarkSolidVertices(beam, [state](const T3DPoint&, double& value) {
    value = state;
    return 1;
  });
}

int MemberStateRange(TBeamValue*, TBeam&, double* max, double* min)
{
  *max = 2.0;
  *min = 0.0;
  return 0;
}

int* GetMemberStateColours()
{
  static int colours[3] = {-1, -1, -1};
  if (colours[0] == -1) {
    colours[0] = 0x00FFFF; // yellow
    colours[1] = 0x00FF00; // green
    colours[2] = 0x0000FF; // red
  }
  return colours;
}

int MemberStateLegend(TBeamValue*, std::vector<std::string>& texts, std::vector<int>& colours)
{
  const int* stateColours = GetMemberStateColours();
  const char* const names[] = {"Da verificare", "Verificato", "Non verificato"};
  for (int i = 0; i < 3; ++i) {
    texts.emplace_back(names[i]);
    colours.push_back(stateColours[i]);
  }
  return 1;
}
