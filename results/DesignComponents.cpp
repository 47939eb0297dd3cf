#include "results/DesignComponents.h"

#include <cmath>

#include "femodel/Beam.h"
#include "femodel/FemViewSetting.h"
#include "results/PostBeamValues.h"
#include "results/ValueCallbacks.h"

namespace {

TMemberStateSource g_stateSource = nullptr;

// The beam force component a design component stands for on this beam, or
// none. The mapping's sign is not applied: the force readers sign by flags.
TBeamValue* LocalComponent(const TBeamValue* c, TBeam& beam)
{
  if (c->m_id < kVerticalShearId || c->m_id > kHorizontalMomentId)
    return nullptr;
  IConcreteBeam* concrete = ResolveConcreteBeam(beam);
  return concrete ? TBeamValue::Get(MapDesignComponent(c->m_id, concrete->GetRotationAngle())) : nullptr;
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
  TBeamValue* local = LocalComponent(c, beam);
  return local ? BeamForceValue(local, beam, count, settings) : 0;
}

int DesignComponentRange(TBeamValue* c, TBeam& beam, double* max, double* min)
{
  TBeamValue* local = LocalComponent(c, beam);
  return local ? BeamForceRange(local, beam, max, min) : 0;
}

void SetMemberStateSource(TMemberStateSource source) { g_stateSource = source; }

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
