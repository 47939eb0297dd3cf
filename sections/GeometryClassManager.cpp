/*
 * Keeps one process-wide table of class records for geometry, in which a class is identified by
 * its position, and registers it as manager 2 together with the framework manager. Positions whose
 * classes are defined elsewhere start with placeholder records, which SetGeometryClass replaces
 * later. The table is the shared state: registration hands it over, a replacement changes it first
 * and then refreshes a manager already registered, and lookups read it directly. Replacements
 * therefore work before or after registration.
 */
#include "sections/GeometryClassManager.h"

#include <array>
#include <memory>

#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "platform/core/RuntimeClass.h"
#include "sections/HollowRegions.h"
#include "sections/LippedRegions.h"

namespace {

// Records of classes that other libraries provide: the name only, no
// factory, so that an identifier naming one creates nothing.
#define GEOMETRY_PLACEHOLDER(name) const CRuntimeClass placeholder##name = {#name, 0xFFFF, nullptr, nullptr};
// The order of these definitions has no effect; the position of a class is set by the table below.
GEOMETRY_PLACEHOLDER(TArc)
GEOMETRY_PLACEHOLDER(TText)
GEOMETRY_PLACEHOLDER(TBuildLine)
GEOMETRY_PLACEHOLDER(TBuildCircle)
GEOMETRY_PLACEHOLDER(TBuildPoint)
GEOMETRY_PLACEHOLDER(TClothoid)
GEOMETRY_PLACEHOLDER(TLine)
GEOMETRY_PLACEHOLDER(TOleEntity)
GEOMETRY_PLACEHOLDER(TPolycurve)
GEOMETRY_PLACEHOLDER(TWorkPlane)
GEOMETRY_PLACEHOLDER(TRegionEntity)
GEOMETRY_PLACEHOLDER(TWEdgeSolid)
GEOMETRY_PLACEHOLDER(TWEdgeMesh)
GEOMETRY_PLACEHOLDER(TEllipse)
GEOMETRY_PLACEHOLDER(TBSpline)
GEOMETRY_PLACEHOLDER(TCircle)
#undef GEOMETRY_PLACEHOLDER

std::array<const CRuntimeClass*, kGeometryClassCount>& Table()
{
  // The position order is a file format.
  static std::array<const CRuntimeClass*, kGeometryClassCount> table = {
      &placeholderTArc,
      &placeholderTText,
      &placeholderTBuildLine,
      &placeholderTBuildCircle,
      &placeholderTBuildPoint,
      &placeholderTClothoid,
      &placeholderTLine,
      &placeholderTOleEntity,
      &placeholderTPolycurve,
      &placeholderTWorkPlane,
      &placeholderTRegionEntity,
      RUNTIME_CLASS(TClonePart),
      &placeholderTWEdgeSolid,
      &placeholderTWEdgeMesh,
      RUNTIME_CLASS(TPart),
      RUNTIME_CLASS(TCircularSolidRegion),
      RUNTIME_CLASS(TCircularHollowRegion),
      RUNTIME_CLASS(TRectSolidRegion),
      RUNTIME_CLASS(TRectHollowRegion),
      RUNTIME_CLASS(TSimplexCRegion),
      RUNTIME_CLASS(TSimplexTRegion),
      RUNTIME_CLASS(TSimplexLRegion),
      RUNTIME_CLASS(TLipChannelRegion),
      RUNTIME_CLASS(TTopHatChannelRegion),
      RUNTIME_CLASS(TIRegion),
      RUNTIME_CLASS(TTRegion),
      RUNTIME_CLASS(TZRegion),
      RUNTIME_CLASS(TRectLRegion),
      RUNTIME_CLASS(TCruciformRegion),
      RUNTIME_CLASS(TGenRegion),
      RUNTIME_CLASS(TTrapezoidSolidRegion),
      RUNTIME_CLASS(TTrapezoidHollowRegion),
      RUNTIME_CLASS(TTriangleSolidRegion),
      RUNTIME_CLASS(TTriangleHollowRegion),
      &placeholderTEllipse,
      &placeholderTBSpline,
      &placeholderTCircle,
  };
  // Built on the first call and returned by reference, so a replacement stays in force for later
  // calls.
  return table;
}

} // namespace

void CreateGeometryClassManager()
{
  RegisterClassManager(kGeometryManagerNumber, kGeometryClassVersion, Table());
  RegisterClassManager(CreateFrameworkClassManager());
}

void EnsureGeometryClassManager()
{
  // Testing manager 2 is enough, because manager 1 is registered in the same call.
  if (!GetClassManager(kGeometryManagerNumber))
    CreateGeometryClassManager();
}

int SetGeometryClass(int position, const CRuntimeClass* cls)
{
  // A null record is refused too, so a position that held a record keeps one.
  if (position < 0 || position >= kGeometryClassCount || !cls)
    return 0;
  // The table changes even when no manager exists yet, so one created later starts with the real
  // class.
  Table()[position] = cls;
  if (TClassManager* manager = GetClassManager(kGeometryManagerNumber))
    manager->SetClassTable(Table());
  return 1;
}

const CRuntimeClass* GetGeometryClass(int position)
{
  // Null here means a position out of range; a class not yet replaced yields its placeholder.
  if (position < 0 || position >= kGeometryClassCount)
    return nullptr;
  return Table()[position];
}
