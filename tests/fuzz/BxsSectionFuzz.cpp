// A Straus7 beam cross-section file as any disk may hand it over: counts
// that lie, plates of any corner count, cut anywhere, numbers of any bits.
#include <cstdint>

#include "filters/BxsSectionFile.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "sections/PolygonalRegions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  for (int keep : {0, 1}) {
    const int mode = TRegion::s_alignToPrincipalAxes;
    const auto region = ReadBxsSectionData(data, size, keep);
    FuzzCheck::Require(TRegion::s_alignToPrincipalAxes == mode);
    if (!region)
      continue;
    // What is read is a region whose first contour is an outline.
    const TPolygonArray* outline = region->GetOutline();
    FuzzCheck::Require(outline && !outline->empty() && (*outline)[0] && (*outline)[0]->m_solid == 1);
  }
  return 0;
}
