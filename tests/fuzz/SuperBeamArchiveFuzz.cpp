// A post-beam's super-beam record: the first byte picks the framework's
// file version (the marker layout), the rest is the record. A record that
// reads is stored again and reads back the same; a refused one leaves the
// super-beam as it was.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ArchiveRoundTrip.h"
#include "femodel/SuperBeam.h"
#include "foundation/ClassManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  static const bool ready = [] {
    RegisterClassManager(CreateFrameworkClassManager());
    return true;
  }();
  (void)ready;
  static const int versions[] = {0x060607, kMarkerIndicesFrom, 0x070101, kMarkerZonesFrom,
                                 kFrameworkClassVersion};
  const int version = versions[data[0] % 5];
  FuzzCheck::CheckRecord(
      data + 1, size - 1, [] { return std::make_unique<TSuperBeam>(); },
      [version](TSuperBeam& s, CArchive& ar) {
        GetClassManager(1)->SetFileVersion(ar.IsLoading() ? version : kFrameworkClassVersion);
        s.Serialize(ar);
        ResetClassFileVersions();
      },
      [](TSuperBeam& s, CArchive& ar) { s.Serialize(ar); });
  return 0;
}
