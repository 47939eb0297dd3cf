// A section position's record: the entity part, the member's identifier
// and the relative abscissa. A refused record leaves the position as it
// was; one that reads keeps its identifier apart from any member, holds
// an abscissa within [0, 1], and stores and reads back to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "detailing/PosSection.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const auto make = [] { return std::make_unique<TPosSection>(); };
  const auto read = [](TPosSection& position, CArchive& ar) { position.Serialize(ar); };
  FuzzCheck::CheckRecord(data, size, make, read, read);

  TPosSection position;
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    position.Serialize(in);
  } catch (const CArchiveException&) {
    return 0;
  }
  FuzzCheck::Require(position.GetMember() == nullptr);
  const double x = position.GetRelativeAbscissa();
  FuzzCheck::Require(std::isfinite(x) && x >= 0 && x <= 1);
  // Nothing to link against: the position stays unlinked.
  position.Notify(5, 0, 0);
  FuzzCheck::Require(position.GetMember() == nullptr);
  return 0;
}
