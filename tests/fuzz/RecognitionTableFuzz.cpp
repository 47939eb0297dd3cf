// The material recognition table of a model file. A table that reads is
// stored again and reads back the same; a refused one leaves the
// program-wide table as it was.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ArchiveRoundTrip.h"
#include "femodel/MaterialParts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  FreeRecognizeMaterialTable();
  SetRecognizeMaterialDefaults();
  const std::vector<SRecognizeMaterial> before = GetRecognizeMaterialTable();
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    SerializeRecognizeMaterialTable(in);
  } catch (const CArchiveException&) {
    FuzzCheck::Require(GetRecognizeMaterialTable() == before);
    return 0;
  }
  // An empty table read stores its defaults: compare what is kept.
  const std::vector<SRecognizeMaterial> read = GetRecognizeMaterialTable();
  CArchive out;
  SerializeRecognizeMaterialTable(out);
  const std::vector<SRecognizeMaterial> stored = GetRecognizeMaterialTable();
  FuzzCheck::Require(read.empty() || stored == read);
  CArchive back(out.Bytes());
  SerializeRecognizeMaterialTable(back);
  FuzzCheck::Require(back.Remaining() == 0 && GetRecognizeMaterialTable() == stored);
  return 0;
}
