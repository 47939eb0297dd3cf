#include "foundation/WindowPlacement.h"

#include "platform/core/Archive.h"
#include "platform/core/Profile.h"

namespace {

// Placements live in the application's profile unless a caller installs
// another store.
class TApplicationProfileStore : public TProfileBinaryStore {
public:
  bool GetProfileBinary(const std::string& section, const std::string& entry,
                        std::vector<std::uint8_t>& bytes) override
  {
    return Platform::GetProfileBinary(section, entry, bytes);
  }
  bool WriteProfileBinary(const std::string& section, const std::string& entry,
                          const std::vector<std::uint8_t>& bytes) override
  {
    return Platform::WriteProfileBinary(section, entry, bytes.data(), bytes.size());
  }
};

TApplicationProfileStore g_profileStore;
TProfileBinaryStore* g_store = &g_profileStore;

} // namespace

const char* const placementEntry = "WindowPlacement";

std::vector<std::uint8_t> TWindowPlacement::ToBytes() const
{
  CArchive ar;
  ar << static_cast<std::uint32_t>(byteSize) << flags << showCmd << minX << minY << maxX << maxY << left
     << top << right << bottom;
  return ar.Bytes();
}

std::optional<TWindowPlacement> TWindowPlacement::FromBytes(const std::vector<std::uint8_t>& bytes)
{
  if (bytes.size() != byteSize)
    return std::nullopt;
  CArchive ar(bytes);
  std::uint32_t length = 0;
  TWindowPlacement p;
  ar >> length >> p.flags >> p.showCmd >> p.minX >> p.minY >> p.maxX >> p.maxY >> p.left >> p.top >>
      p.right >> p.bottom;
  if (length != byteSize || p.right <= p.left || p.bottom <= p.top)
    return std::nullopt;
  return p;
}

TProfileBinaryStore* SetPlacementStore(TProfileBinaryStore* store)
{
  TProfileBinaryStore* previous = g_store;
  g_store = store ? store : &g_profileStore;
  return previous;
}

std::string ResizeDialogSection(const std::string& name)
{
  return "ResizeDlg\\" + name;
}

bool SaveWindowPlacement(const std::string& section, const TWindowPlacement& placement)
{
  return g_store && g_store->WriteProfileBinary(section, placementEntry, placement.ToBytes());
}

std::optional<TWindowPlacement> LoadWindowPlacement(const std::string& section)
{
  std::vector<std::uint8_t> bytes;
  if (!g_store || !g_store->GetProfileBinary(section, placementEntry, bytes))
    return std::nullopt;
  return TWindowPlacement::FromBytes(bytes);
}
