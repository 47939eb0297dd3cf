// Section properties, in the layout of each geometry version a file may
// name (the first byte of the input picks the version).
#include <memory>

#include "foundation/SectionProps.h"
#include "fuzz/ArchiveRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  constexpr int kNewest = 0x7FFFFFFF;
  static const int kVersions[] = {0, 0x010000, 0x080215, 0x090304, kNewest};
  const int version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
  FuzzCheck::CheckRecord(
      data + 1, size - 1,
      [] {
        auto props = std::make_unique<TSectionProps>();
        for (int i = 0; i < 19; ++i)
          props->v[i] = i + 0.5;
        return props;
      },
      [version](TSectionProps& props, CArchive& ar) { props.Serialize(ar, version); },
      [](TSectionProps& props, CArchive& ar) { props.Serialize(ar, kNewest); });
  return 0;
}
