// The table-backed attribute classes registered at load, and the kind
// codes of the exported attribute functions that name them.
#pragma once

namespace Tarq {

struct AttributeClassInfo;

// Registration rows in start-up order; row 0 is the node table that no
// class of its own uses.
enum AttributeRow {
  kGenericNodeRow,
  kBeamSupportRow,
  kBeamEndReleaseRow,
  kBeamPointForceRow,
  kBeamDistForceRow,
  kBeamTempGradRow,
  kBeamPreTensionRow,
  kBrickSupportRow,
  kBrickFaceForceRow,
  kNodeFreedomRow,
  kNodeForceRow,
  kNodeStiffnessRow,
  kNodeDampingRow,
  kNodeMassRow,
  kNodeTempRow,
  kPlateSupportRow,
  kEdgeSupportRow,
  kPlateEdgeForceRow,
  kPlateFaceForceRow,
  kPlatePointForceRow,
  kPlateTempGradRow,
  kPlatePreStressRow,
  kPlEdgeHeatFluxRow,
  kPlEdgeConvectionRow,
  kPlEdgeRadiationRow,
  kPlateHeatSourceRow,
  kAttributeRowCount
};

// Row 0, registered right after the interface state.
void RegisterGenericAttributeClass();
// Rows 1 to 25.
void RegisterAttributeClasses();
// Null before the row is registered (and after unload).
const AttributeClassInfo* AttributeClassOfRow(int row);
void ForgetAttributeRows();

// Kind codes of the exported functions per entity type (nodes 7, beams 12,
// plates 13, bricks 6): the row of the class a code creates, or one of:
constexpr int kStoredOnElement = -1; // beam and plate kinds 0 and 1
constexpr int kUnusedKind = -2;
int KindCodeCount(int entityType);
int KindCodeRow(int entityType, int code);

} // namespace Tarq
