#include "solver/core/ApiModelAccess.h"

#include <cstring>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Property.h"

namespace Tarq {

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
