// Reads arbitrary bytes as a stored winged-edge solid or mesh, chosen by the
// class identifier in the bytes, then walks what was read: a damaged file
// may be refused with an archive exception, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "SolidArchiveInput.h"
#include "platform/core/Archive.h"
#include "sections/WEdgeMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const SolidArchiveInput input(data, size);
  if (!input.valid)
    return 0;
  try {
    CArchive ar(input.bytes);
    auto solid = ReadObjectById<TWEdgeSolid>(ar, RUNTIME_CLASS(TWEdgeSolid));
    const T3DBox box = solid->GetBoundingBox();
    T2DRect rect;
    solid->GetBoundingRect(rect, nullptr);
    TPolygonArray boundary;
    solid->GetBoundaryPolygons(boundary);
    std::unique_ptr<TWEdgeSolid> copy(solid->CreateCopy(nullptr));
    if (solid->GetVertexCount() > 0 && solid->GetVertexCount() < 2000) {
      T3DFrame frame;
      SetFrameOrigin(frame, ScaleVector3D(0.5, box.min.Add(box.max)));
      std::vector<std::vector<T2DPoint>> section;
      solid->GetPlaneSection(frame, section);
      solid->CutByPlane(frame);
    }
    CArchive out;
    copy->Serialize(out);
  } catch (const CArchiveException&) {
  }
  return 0;
}
