// A drawing file read into a drawing that holds a line of its own: read
// whole or refused with the drawing unchanged; a drawing read is stored
// and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/entities/Line.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  // Every class the program places, as it does at start-up.
  static const bool classes = [] {
    PlaceDrawingClasses();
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
