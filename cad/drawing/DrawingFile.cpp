#include "cad/drawing/DrawingFile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/OleEntity.h"
#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Construction.h"
#include "cad/entities/Ellipse.h"
#include "cad/entities/Entity1D.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/RegionEntity.h"
#include "cad/entities/Text.h"
#include "cad/entities/WorkPlane.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "sections/GeometryClassManager.h"

namespace {

// A link must be answered by the curve it names: a one-sided one would
// outlive that curve. Refused curves are unlinked, so deleting them follows
// no link.
bool LinksAnswered(const std::vector<TEntity*>& entities)
{
  std::vector<TEntity1D*> curves;
  bool answered = true;
  for (TEntity* entity : entities)
    if (auto* curve = dynamic_cast<TEntity1D*>(entity)) {
      curves.push_back(curve);
      const TEntity1D* next = curve->GetNextCurve();
      const TEntity1D* previous = curve->GetPreviousCurve();
      if ((next && next->GetPreviousCurve() != curve) || (previous && previous->GetNextCurve() != curve))
        answered = false;
    }
  if (!answered)
    for (TEntity1D* curve : curves)
      curve->Connect(nullptr, 2);
  return answered;
}

} // namespace

void LoadDrawing(TCadDocument& document, CArchive& ar)
{
  document.Load(ar, LinksAnswered);
}

bool SaveDrawingFile(TCadDocument& document, const std::string& path, std::string& error)
{
  CArchive ar;
  try {
    document.Store(ar);
  } catch (const CArchiveException&) {
    error = "Il disegno contiene un oggetto che non si può salvare.";
    return false;
  }
  // The program's one way of writing a file: a marked, locked temporary of
  // its own beside the drawing, renamed over it once whole, so that a failed
  // or killed save leaves the old drawing and every other file there.
  std::string message;
  int cause = 0;
  if (!Platform::WriteWholeFile(path, ar.Bytes(), message, &cause)) {
    error = "Impossibile scrivere il file \"" + path + "\"" +
            Platform::CauseOf(cause, Platform::ELanguage::Italian) + ".";
    return false;
  }
  document.SetModified(false);
  return true;
}

bool OpenDrawingFile(TCadDocument& document, const std::string& path, std::string& error)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Impossibile aprire il file \"" + path + "\".";
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    CArchive ar(std::move(bytes));
    LoadDrawing(document, ar);
  } catch (const CArchiveException&) {
    error = "Il file \"" + path + "\" non è un disegno valido o è danneggiato.";
    return false;
  }
  return true;
}

void PlaceDrawingClasses()
{
  EnsureGeometryClassManager();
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
}
