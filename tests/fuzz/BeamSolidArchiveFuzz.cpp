// Reads arbitrary bytes as a stored beam solid (the winged-edge solid, then
// the length), then copies, measures and stores what was read: a damaged
// file may be refused with an archive exception, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "femodel/BeamSolid.h"
#include "SolidArchiveInput.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const SolidArchiveInput input(data, size);
  if (!input.valid)
    return 0;
  try {
    CArchive ar(input.bytes);
    TBeamSolid solid;
    solid.Serialize(ar);
    std::unique_ptr<TBeamSolid> copy(solid.Clone());
    T2DRect rect;
    copy->GetSolid().GetBoundingRect(rect, nullptr);
    CArchive out;
    copy->Serialize(out);
  } catch (const CArchiveException&) {
  }
  return 0;
}
