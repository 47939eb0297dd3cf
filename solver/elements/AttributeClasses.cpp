#include "solver/elements/AttributeClasses.h"

#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeTable.h"

namespace Tarq {

namespace {

const AttributeClassInfo* g_rows[kAttributeRowCount] = {};

struct Row {
  int entityType;
  int kindFlags;
};

// Rows 1 to 25: entity type and kind flags.
constexpr Row kRows[kAttributeRowCount] = {
    {kNodeEntity, kLoadPass | kStiffnessPass},
    {kBeamEntity, kElementSupport},
    {kBeamEntity, kElementSupport},
    {kBeamEntity, kLoadPass},
    {kBeamEntity, kLoadPass},
    {kBeamEntity, kLoadPass},
    {kBeamEntity, kLoadPass},
    {kBrickEntity, kElementSupport},
    {kBrickEntity, kLoadPass},
    {kNodeEntity, kLoadPass | kStiffnessPass | kPatternPass | kConstraintPass},
    {kNodeEntity, kLoadPass},
    {kNodeEntity, kStiffnessPass},
    {kNodeEntity, kDampingPass},
    {kNodeEntity, kMassPass},
    {kNodeEntity, kLoadPass | kStiffnessPass | kPatternPass | kConstraintPass},
    {kPlateEntity, kElementSupport},
    {kPlateEntity, kElementSupport},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
    {kPlateEntity, kLoadPass},
};

constexpr int kU = kUnusedKind, kE = kStoredOnElement;
constexpr int kNodeKinds[7] = {kNodeFreedomRow, kNodeStiffnessRow, kNodeStiffnessRow, kNodeMassRow,
                               kNodeMassRow,    kNodeForceRow,     kNodeTempRow};
constexpr int kBeamKinds[12] = {kE,
                                kE,
                                kBeamSupportRow,
                                kBeamEndReleaseRow,
                                kBeamPreTensionRow,
                                kBeamPointForceRow,
                                kBeamDistForceRow,
                                kBeamTempGradRow,
                                kU,
                                kU,
                                kU,
                                kU};
constexpr int kPlateKinds[13] = {kE,
                                 kE,
                                 kEdgeSupportRow,
                                 kPlateSupportRow,
                                 kPlateEdgeForceRow,
                                 kPlateFaceForceRow,
                                 kPlatePointForceRow,
                                 kPlateTempGradRow,
                                 kPlatePreStressRow,
                                 kPlEdgeConvectionRow,
                                 kPlEdgeRadiationRow,
                                 kPlEdgeHeatFluxRow,
                                 kPlateHeatSourceRow};
constexpr int kBrickKinds[6] = {kBrickSupportRow, kBrickFaceForceRow, kU, kU, kU, kU};

void RegisterRow(int row)
{
  g_rows[row] = AttributeClassInfo::Register(NewAttributeTable, kRows[row].entityType, kRows[row].kindFlags);
}

} // namespace

void RegisterGenericAttributeClass()
{
  RegisterRow(kGenericNodeRow);
}

void RegisterAttributeClasses()
{
  for (int row = kGenericNodeRow + 1; row < kAttributeRowCount; ++row)
    RegisterRow(row);
}

const AttributeClassInfo* AttributeClassOfRow(int row)
{
  return row >= 0 && row < kAttributeRowCount ? g_rows[row] : nullptr;
}

void ForgetAttributeRows()
{
  for (auto& row : g_rows)
    row = nullptr;
}

int KindCodeCount(int entityType)
{
  switch (entityType) {
  case kNodeEntity:
    return 7;
  case kBeamEntity:
    return 12;
  case kPlateEntity:
    return 13;
  case kBrickEntity:
    return 6;
  default:
    return 0;
  }
}

int KindCodeRow(int entityType, int code)
{
  if (code < 0 || code >= KindCodeCount(entityType))
    return kUnusedKind;
  switch (entityType) {
  case kNodeEntity:
    return kNodeKinds[code];
  case kBeamEntity:
    return kBeamKinds[code];
  case kPlateEntity:
    return kPlateKinds[code];
  default:
    return kBrickKinds[code];
  }
}

} // namespace Tarq
