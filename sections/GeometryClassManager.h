// The geometry class manager: the persistent identifiers of the CAD
// entities, the solids, the parts and the parametric section regions.
#pragma once

#include <cstdint>

struct CRuntimeClass;

constexpr int kGeometryManagerNumber = 2;
// 0x080216: texts of the drawing store themselves.
constexpr int kGeometryClassVersion = 0x080216;
constexpr int kGeometryClassCount = 37;

// Positions of the classes whose records other libraries provide.
enum {
  GEOMETRY_POS_ARC = 0,
  GEOMETRY_POS_TEXT = 1,
  GEOMETRY_POS_BUILD_LINE = 2,
  GEOMETRY_POS_BUILD_CIRCLE = 3,
  GEOMETRY_POS_BUILD_POINT = 4,
  GEOMETRY_POS_CLOTHOID = 5,
  GEOMETRY_POS_LINE = 6,
  GEOMETRY_POS_OLE_ENTITY = 7,
  GEOMETRY_POS_POLYCURVE = 8,
  GEOMETRY_POS_WORK_PLANE = 9,
  GEOMETRY_POS_REGION_ENTITY = 10,
  GEOMETRY_POS_CLONE_PART = 11,
  GEOMETRY_POS_PART = 14,
  GEOMETRY_POS_ELLIPSE = 34,
  GEOMETRY_POS_BSPLINE = 35,
  // Appended: files of older versions never name it.
  GEOMETRY_POS_CIRCLE = 36,
};

// Builds and registers manager 2 with its 37 positions, and manager 1.
// Positions whose classes live elsewhere hold records that carry the class
// name but cannot create an object, so a file naming them is refused.
void CreateGeometryClassManager();

// Puts a real class record at a position (TPart, TClonePart, ...), in the
// table and in the registered manager. 0 for a position out of range.
int SetGeometryClass(int position, const CRuntimeClass* cls);

// The record at a position (placeholder or real), or null.
const CRuntimeClass* GetGeometryClass(int position);

// Creates the managers once for the process when they are not registered.
void EnsureGeometryClassManager();
