// Reads arbitrary bytes as one stirrup shape by class identifier (the
// multiple stirrup included), in the current layout or in the two older ones
// (formula texts in place of the hook type; A2 stored four times over), then
// places, measures, copies and writes what was read. A damaged shape may be
// refused with an archive exception, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ClassManager.h"
#include "fuzz/QuietMessages.h"
#include "materials/MaterialClassManager.h"
#include "materials/StirrupShapes.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    RegisterStirrupShapes();
    return true;
  }();
  (void)registered;
  if (size == 0)
    return 0;
  static const int versions[3] = {kMaterialClassVersion, 0x051008, 0x050829};
  const int version = versions[data[0] % 3];
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  FuzzCheck::QuietMessages quiet;
  TClassFileVersionScope scope;
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  std::unique_ptr<TShapeHanger> shape;
  try {
    CArchive ar(bytes);
    shape = ReadObjectById<TShapeHanger>(ar, RUNTIME_CLASS(TShapeHanger));
  } catch (const CArchiveException&) {
    return 0;
  }
  ResetClassFileVersions();

  TSection rectangle(std::make_unique<TRectSolidRegion>());
  rectangle.GetRegion()->SetDimensions(0.5, 0.4, 0, 0, 0, 0);
  TSection disc(std::make_unique<TCircularSolidRegion>());
  disc.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  for (const TSection* section : {&rectangle, &disc}) {
    shape->PlaceOnSection(section);
    (void)shape->GetLength();
    T2DRect extent;
    shape->GetExtent(extent, 1.0, 0);
    shape->GetExtent(extent, 1.0, 1);
  }
  std::unique_ptr<TShapeHanger> copy = shape->Clone();
  CArchive out;
  WriteObjectById(out, copy ? *copy : *shape);
  return 0;
}
