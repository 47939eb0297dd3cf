// Loading and saving the model as a Straus7 text exchange file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/TarqSolver.h"
#include "solver/core/Trace.h"
#include "solver/elements/FemEntities.h"
#include "solver/io/StreamFilterSt7.h"

using namespace Tarq;

TARQ_API int ModelAPI_Load(const char* path, int)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    std::ifstream in;
    if (path != nullptr)
      in.open(path, std::ios::binary);
    if (!in.is_open()) {
      PrintOut("\r\nExchange file not opened: %s\r\n", path != nullptr ? path : "(none)");
      return kErrFileRead;
    }
    // The default filter replaces the cases itself and puts everything
    // back when it refuses the file.
    return ApiModel().Read(in, nullptr) ? kOk : kErrFileRead;
  });
}

namespace Tarq {

namespace {

// The node counts the exchange file has a record for: Beam (two, a third
// one is the reference node), Tri3 Quad4 Tri6 Quad8 Quad9, Tetra4 Wedge6
// Hexa8.
bool HasRecordFor(const TFemElement& element)
{
  const size_t n = element.nodes.size();
  switch (element.GetElementFamily()) {
  case kBeamFamily:
    return n >= 2;
  case kPlateFamily:
    return n == 3 || n == 4 || n == 6 || n == 8 || n == 9;
  default:
    return n == 4 || n == 6 || n == 8;
  }
}

// What the reader would refuse is not written: 16 for a property the file
// has no record for or an element without a property, 7 for one naming a node that does not exist or with a
// node count no record takes, 5 for a coordinate that is not a number.
int WritableCode(const TFemModel& model)
{
  const int nodes = Count(model.nodes);
  for (const auto& node : model.nodes)
    if (!std::isfinite(node->x) || !std::isfinite(node->y) || !std::isfinite(node->z))
      return kErrFileWrite;
  if (!TStreamFilterSt7::HoldsEveryProperty(model))
    return kErrProperty;
  const int properties[] = {Count(model.beamProperties), Count(model.plateProperties),
                            Count(model.brickProperties)};
  for (int type = kBeamFamily; type <= kBrickFamily; ++type)
    for (int i = 0; i < model.GetElementCount(type); ++i) {
      const TFemElement* element = model.GetElement(type, i);
      if (element == nullptr)
        return kErrEntityIndex;
      if (element->propertyIndex < 0 || element->propertyIndex >= properties[type - kBeamFamily])
        return kErrProperty;
      if (!element->HasValidReferences(nodes, properties[type - kBeamFamily]) || !HasRecordFor(*element))
        return kErrEntityIndex;
    }
  for (const auto& beam : model.beams)
    if (beam->referenceNode >= nodes)
      return kErrEntityIndex;
  return kOk;
}

} // namespace

int SaveExchangeFile(TFemModel& model, const char* path)
{
  if (path == nullptr || *path == '\0')
    return kErrFileWrite;
  if (const int code = WritableCode(model)) {
    PrintOut("\r\nExchange file not written: %s\r\n",
             code == kErrProperty ? "a property it cannot hold" : "an element or node it cannot hold");
    return code;
  }
  // Written beside the target and renamed over it only when whole, so
  // that a failed write never leaves a cut file in its place; a link or a
  // device at the path is not the caller's model file to replace.
  int error = 0;
  if (!ReplaceFile(
          path, [&](std::ostream& out) { return model.Write(out, nullptr); }, &error)) {
    PrintOut("\r\nExchange file not written: %s%s%s\r\n", path, error != 0 ? ": " : "",
             error != 0 ? SystemCause(error).c_str() : "");
    return kErrFileWrite;
  }
  return kOk;
}

} // namespace Tarq

TARQ_API int ModelAPI_Save(const char* path, int)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    return SaveExchangeFile(ApiModel(), path);
  });
}
