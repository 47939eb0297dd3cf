// A drawing file read into a drawing that holds a line of its own: read
// whole or refused with the drawing unchanged; a drawing read is stored
// and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/OleEntity.h"
#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Construction.h"
#include "cad/entities/Ellipse.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/RegionEntity.h"
#include "cad/entities/Text.h"
#include "cad/entities/WorkPlane.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  static const bool classes = [] {
    EnsureGeometryClassManager();
    // Every class the program places, as it does at start-up.
    SetGeometryClass(GEOMETRY_POS_OLE_ENTITY, RUNTIME_CLASS(TOleEntity));
    SetGeometryClass(GEOMETRY_POS_LINE, RUNTIME_CLASS(TLine));
    SetGeometryClass(GEOMETRY_POS_CIRCLE, RUNTIME_CLASS(TCircle));
    SetGeometryClass(GEOMETRY_POS_ARC, RUNTIME_CLASS(TArc));
    SetGeometryClass(GEOMETRY_POS_ELLIPSE, RUNTIME_CLASS(TEllipse));
    SetGeometryClass(GEOMETRY_POS_BSPLINE, RUNTIME_CLASS(TBSpline));
    SetGeometryClass(GEOMETRY_POS_TEXT, RUNTIME_CLASS(TText));
    SetGeometryClass(GEOMETRY_POS_BUILD_LINE, RUNTIME_CLASS(TBuildLine));
    SetGeometryClass(GEOMETRY_POS_BUILD_CIRCLE, RUNTIME_CLASS(TBuildCircle));
    SetGeometryClass(GEOMETRY_POS_BUILD_POINT, RUNTIME_CLASS(TBuildPoint));
    SetGeometryClass(GEOMETRY_POS_WORK_PLANE, RUNTIME_CLASS(TWorkPlane));
    SetGeometryClass(GEOMETRY_POS_CLOTHOID, RUNTIME_CLASS(TClothoid));
    SetGeometryClass(GEOMETRY_POS_REGION_ENTITY, RUNTIME_CLASS(TRegionEntity));
    SetGeometryClass(GEOMETRY_POS_POLYCURVE, RUNTIME_CLASS(TPolycurve));
    return true;
  }();
  (void)classes;
  TCadDocument document;
  auto* own = new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 1, 0), -1);
  document.AddEntity(own);
  try {
    CArchive ar(std::vector<std::uint8_t>(data, data + size));
    LoadDrawing(document, ar);
  } catch (const CArchiveException&) {
    if (document.FindEntity(own->GetId()) != own || document.GetRootPart()->GetEntityCount(1) != 1)
      std::abort();
    return 0;
  }
  CArchive out;
  try {
    document.Store(out);
  } catch (const CArchiveException&) {
    return 0; // an entity whose class the managers no longer name
  }
  TCadDocument again;
  CArchive in(out.Bytes());
  LoadDrawing(again, in);
  return 0;
}
