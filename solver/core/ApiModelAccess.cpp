/*
 * Checks what callers hand to the exports and reaches the model's tables by type code. The checks
 * answer a result code and leave the model unchanged, so an export can run them first and store
 * only what passed. Property records go further: they are applied to a copy, inspected there, and
 * applied to the real property only if the numbers it would keep are finite. The lookups answer
 * null or -1 for a type they do not know.
 */
#include "solver/core/ApiModelAccess.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiState.h"
#include "solver/core/Failures.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/Trace.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/ValueTable.h"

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

// Tests the attribute's class by dynamic_cast, one kind after another. The two table checks return
// only on failure, so an attribute that also carries a load case goes on to have that checked. A
// class matching no branch has nothing to verify here and passes.
int CheckAttributeReferences(const TFemModel& model, const TFemAttribute& attribute)
{
  // A system the model does not hold would leave a support or spring in
  // axes nobody gave it; 0 is the global one, turned by nothing.
  auto system = [&](int index) {
    // With three systems held, 0, 1 and 2 pass while 3 and -1 answer 7; 0 passes even when the
    // list is empty.
    return index == 0 || (index > 0 && index < Count(model.coordSystems)) ? kOk : kErrEntityIndex;
  };
  // A table the model does not hold would scale a temperature or an
  // ambient value by nothing when the analysis reads it.
  auto table = [&](int index, bool noneAllowed) {
    return (noneAllowed && index == -1) || (index >= 0 && index < Count(model.valueTables));
  };
  if (const auto* temperature = dynamic_cast<const TFemNodeTemp*>(&attribute))
    if (!table(temperature->tableIndex, true))
      return kErrTableIndex;
  if (const auto* convection = dynamic_cast<const TFemPlEdgeConvection*>(&attribute))
    if (!table(convection->tableIndex, true))
      return kErrTableIndex;
  if (const auto* load = dynamic_cast<const TFemCaseAttr*>(&attribute))
    return load->loadCase >= 0 && load->loadCase < Count(model.loadCases) ? kOk : kErrLoadCase;
  const int freedomCases = Count(model.freedomCases);
  if (const auto* restraint = dynamic_cast<const TFemNodeFreedom*>(&attribute)) {
    // Unlike a beam end release, a restraint must name one real freedom case: -1 is refused.
    if (restraint->freedomCase < 0 || restraint->freedomCase >= freedomCases)
      return kErrLoadCase;
    if (const int code = system(restraint->coordSys))
      return code;
    // A tied node moves as its side: a value or axes of its own would make
    // a constraint on freedoms the tie takes.
    if ((restraint->enforcedMask != 0 || restraint->coordSys != 0) &&
        model.tieIndex.IsTied(model, restraint->entityIndex)) {
      // The index counts from zero but the message counts from one, so index 4 is shown as node 5.
      ReportFailure(EntityFailure(ModelAPI_FailureTiedValue, kNodeEntity, restraint->entityIndex), {},
                    "\r\nNodo %d legato al lato di una piastra: non ammette uno spostamento imposto n\xE9 un "
                    "vincolo in assi propri.",
                    restraint->entityIndex + 1);
      return kErrNodeTie;
    }
    return kOk;
  }
  if (const auto* axes = dynamic_cast<const TFemNodeAxisValues*>(&attribute))
    return system(axes->coordSys);
  if (const auto* release = dynamic_cast<const TFemBeamEndRelease*>(&attribute))
    return release->freedomCase >= -1 && release->freedomCase < freedomCases ? kOk : kErrLoadCase;
  return kOk;
}

int CheckTimeTable(int count, const int* steps, const double* increments)
{
  // A count of 0 is an empty list and needs no arrays, so null pointers are refused only with a
  // positive count.
  if (count < 0 || count > kMaxTablePoints || (count > 0 && (steps == nullptr || increments == nullptr)))
    return kErrEntityIndex;
  for (int i = 0; i < count; ++i)
    if (steps[i] < 0 || !std::isfinite(increments[i]) || !(increments[i] > 0.0))
      return kErrEntityIndex;
  return kOk;
}

// Assigns out only after the checks, so a refused call leaves the caller's pointer as it was. A
// count of 0 gives an empty table that still carries its kind in tag.
int MakeValueTable(int kind, int count, const double* x, const double* y, std::unique_ptr<ValueTable>& out)
{
  if (kind < 0 || kind > 6)
    return kErrTableKind;
  if (count < 0 || count > kMaxTablePoints || (count > 0 && (x == nullptr || y == nullptr)))
    return kErrEntityIndex;
  if (count > 0 && (!AllFinite(x, count) || !AllFinite(y, count)))
    return kErrUnknown;
  out = std::make_unique<ValueTable>();
  out->tag = kind;
  out->points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    out->points.emplace_back(x[i], y[i]);
  return kOk;
}

bool AllFinite(const double* values, int count)
{
  return std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

// The record must hold five values. The index is checked first, so a bad index together with an
// infinite acceleration answers 23. Whether the model holds that table is not tested here.
int CheckLoadCaseData(const double* data)
{
  // data[4] names a value table, or none with -1.
  if (!IsWholeIn(data[4], -1.0, INT_MAX))
    return kErrTableIndex;
  return AllFinite(data, 4) ? kOk : kErrUnknown;
}

int SetPropertyRecords(TFemProperty& property, const double* section, const double* material,
                       void (*apply)(TFemProperty&, const double*, const double*, int), int sectionType)
{
  auto* elastic = dynamic_cast<TElasticProperty*>(&property);
  if (elastic == nullptr)
    return kErrProperty;
  if (section == nullptr && material == nullptr)
    return kErrUnknown;
  if (material != nullptr && !elastic->MaterialFits(material))
    return kErrProperty;
  // The test is on what the property would keep, not on the raw records, so the setters run on a
  // copy first. A refusal then has nothing to undo.
  std::unique_ptr<TFemProperty> trial = property.Clone();
  apply(*trial, section, material, sectionType);
  double kept[kMaterialRecordSize] = {}, shape[kSectionRecordSize] = {};
  const auto& tried = static_cast<const TElasticProperty&>(*trial);
  tried.GetMaterial(kept);
  tried.GetSection(shape);
  if (!AllFinite(kept, kMaterialRecordSize) || !AllFinite(shape, kSectionRecordSize))
    return kErrUnknown;
  apply(property, section, material, sectionType);
  return kOk;
}

void ApplyPlateRecords(TFemProperty& property, const double* section, const double* material, int)
{
  // The cast is unchecked: SetPropertyRecords establishes an elastic property, not a plate, so the
  // caller must pair this function with a plate property.
  auto& plate = static_cast<TPlateElasticProperty&>(property);
  if (material != nullptr)
    plate.SetMaterial(material);
  if (section != nullptr)
    plate.SetSection(section);
}

void ApplyBeamRecords(TFemProperty& property, const double* section, const double* material, int sectionType)
{
  auto& beam = static_cast<TBeamElasticProperty&>(property);
  // The shape's dimensions go in ahead of the material, and the section record last. The section
  // array must reach index 16.
  if (section != nullptr)
    beam.section.SetSection(sectionType, section[11], section[12], section[13], section[14], section[15],
                            section[16]);
  if (material != nullptr)
    beam.SetMaterial(material);
  if (section != nullptr)
    beam.SetSection(section);
}

void ApplyBrickRecords(TFemProperty& property, const double*, const double* material, int)
{
  if (material != nullptr)
    static_cast<TElasticProperty&>(property).SetMaterial(material);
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

// The -1 for an unknown type also makes ApiCheck::Index refuse whatever position is tested against
// it.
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

// An eight-letter name with length 8 gets 7 letters and the zero, and answers 8; it needs length
// 9. With a null buffer nothing is copied, yet the answer still compares the name with length.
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
