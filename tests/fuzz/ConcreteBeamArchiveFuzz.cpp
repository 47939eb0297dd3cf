// A concrete beam's own part of its record, with its stirrup lists, after
// the post-processing beam's part of a fixed beam. The first byte chooses
// the file version (current, before support lengths, before relative
// stirrup ranges). A refused beam keeps nothing of what it read; one that
// reads stores and reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

std::unique_ptr<TConcreteBeam> Fresh()
{
  auto beam = std::make_unique<TConcreteBeam>();
  beam->m_startNode = 0;
  beam->m_endNode = 1;
  beam->m_length = 5.0;
  return beam;
}

// The fixed beam's record without its own part (which for a beam without
// stirrups is 252 bytes), in the layout of the version: the linked member
// and the half-section word, its last two ints, came later.
std::vector<std::uint8_t> BasePart(int version)
{
  CArchive out;
  Fresh()->Serialize(out);
  std::vector<std::uint8_t> b = out.Bytes();
  b.resize(b.size() - 252);
  if (version <= kHalfSectionAfter)
    b.resize(b.size() - 4);
  if (version <= kLinkedMemberAfter)
    b.resize(b.size() - 4);
  return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return 0;
  EnsureMaterialClassManager();
  static const int versions[] = {0x091215, 0x050915, 0x050214};
  const int version = versions[data[0] % 3];
  std::vector<std::uint8_t> record = BasePart(version);
  record.insert(record.end(), data + 1, data + size);
  const auto read = [version](TConcreteBeam& beam, CArchive& ar) {
    TClassFileVersionScope scope;
    if (ar.IsLoading())
      GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
    beam.Serialize(ar);
  };
  const auto reload = [](TConcreteBeam& beam, CArchive& ar) { beam.Serialize(ar); };
  FuzzCheck::CheckRecord(record.data(), record.size(), Fresh, read, reload);
  return 0;
}
