// Class manager 4: the persistent identifiers of the materials, the stirrup
// shapes and properties, and the section, part, beam and report classes.
#pragma once

struct CRuntimeClass;

constexpr int kMaterialManagerNumber = 4;
constexpr int kMaterialClassVersion = 0x091215;
constexpr int kMaterialClassCount = 66;

// Positions of the classes this library and its neighbours provide.
enum {
  MATERIAL_POS_CONCRETE_BEAM = 0,
  MATERIAL_POS_STEEL_ROD = 1,
  MATERIAL_POS_STEEL_ROD_PROPERTY = 2,
  MATERIAL_POS_STEEL_HANGER_PROPERTY = 3,
  MATERIAL_POS_EMPTY_1 = 15,
  MATERIAL_POS_EMPTY_2 = 28,
  MATERIAL_POS_CONCRETE = 45,
  MATERIAL_POS_REINFORCEMENT = 46,
};

// Builds and registers manager 4 with its 64 positions. Classes that other
// libraries provide hold name-only records until they put their own in, so
// that a file naming them is refused rather than half-read; positions 15
// and 28 are empty.
void CreateMaterialClassManager();
void EnsureMaterialClassManager();

// Puts a real class record at a position, in the table and in the
// registered manager. 0 for a position out of range or an empty position.
int SetMaterialClass(int position, const CRuntimeClass* cls);
// The record at a position (placeholder or real), or null.
const CRuntimeClass* GetMaterialClass(int position);
