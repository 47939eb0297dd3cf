#include "solver/core/ApiModelAccess.h"

#include <cstring>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"

namespace Tarq {

bool IsConnectableCount(int family, int count)
{
  switch (family) {
  case kBeamFamily:
    return count == 2 || count == 3;
  case kPlateFamily:
    return count == 3 || count == 4 || count == 6 || count == 8 || count == 9;
  case kBrickFamily:
    return count == 4 || count == 6 || count == 8;
  default:
    return false;
  }
}

int CheckAttributeCase(const TFemModel& model, const TFemAttribute& attribute)
{
  if (const auto* load = dynamic_cast<const TFemCaseAttr*>(&attribute))
    return load->loadCase >= 0 && load->loadCase < Count(model.loadCases) ? kOk : kErrLoadCase;
  const int freedomCases = Count(model.freedomCases);
  if (const auto* restraint = dynamic_cast<const TFemNodeFreedom*>(&attribute))
    return restraint->freedomCase >= 0 && restraint->freedomCase < freedomCases ? kOk : kErrLoadCase;
  if (const auto* release = dynamic_cast<const TFemBeamEndRelease*>(&attribute))
    return release->freedomCase >= -1 && release->freedomCase < freedomCases ? kOk : kErrLoadCase;
  return kOk;
}

TFemModel& ApiModel()
{
  return *ApiState::Instance().Model();
}

PropertyList* PropertyTableOf(TFemModel& model, int type)
{
  switch (type) {
  case kBeamFamily:
    return &model.beamProperties;
  case kPlateFamily:
    return &model.plateProperties;
  case kBrickFamily:
    return &model.brickProperties;
  default:
    return nullptr;
  }
}

int EntityCount(const TFemModel& model, int type)
{
  if (type == 0)
    return static_cast<int>(model.nodes.size());
  if (type == 4)
    return static_cast<int>(model.links.size());
  return type >= kBeamFamily && type <= kBrickFamily ? model.GetElementCount(type) : -1;
}

TFemElement* ElementAt(const TFemModel& model, int type, int index)
{
  return type >= kBeamFamily && type <= kBrickFamily ? model.GetElement(type, index) : nullptr;
}

int CopyName(const std::string& name, char* buffer, int length)
{
  const int n = static_cast<int>(name.size());
  if (buffer != nullptr && length > 0) {
    const int copied = n < length ? n : length - 1;
    std::memcpy(buffer, name.data(), static_cast<size_t>(copied));
    buffer[copied] = '\0';
  }
  return n >= length ? kErrTruncated : kOk;
}

} // namespace Tarq
