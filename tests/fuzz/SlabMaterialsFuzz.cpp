// Reads arbitrary bytes as a material-list file or as a standard's record
// (the first byte picks which): either may be refused, never crash or
// hang, and a refused one leaves the lists as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "slab/SlabMaterials.h"
#include "fuzz/ScratchFiles.h"

namespace {

struct QuietSink : Platform::MessageSink {
  int Show(const std::string&, const std::string&, unsigned) override { return Platform::IDOK; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  static QuietSink sink;
  Platform::SetMessageSink(&sink);
  TOrvnStandardEC2 standard;
  standard.Concretes.push_back(std::make_unique<TOrvnConcrete>("C25/30", 25e6, 1.8e6, 1.5, 30.5e9, 0));
  standard.Steels.push_back(std::make_unique<TOrvnSteel>("B450C", 450e6, 1.15, 200e9, 0));
  if (data[0] % 2) {
    static const std::string path = [] {
      const std::string folder = FuzzScratch::Folder("mirandel-material-fuzz");
      if (folder.empty())
        std::abort();
      return folder + "/materials.txt";
    }();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!standard.ReadMaterialFile(path) && (standard.Concretes.size() != 1 || standard.Steels.size() != 1))
      std::abort();
  } else {
    try {
      CArchive ar(std::vector<std::uint8_t>(data + 1, data + size));
      standard.Serialize(ar);
      if (standard.GetConcrete())
        (void)standard.GetConcrete()->GetDesignTensile();
    } catch (const CArchiveException&) {
      if (standard.Concretes.size() != 1 || standard.Steels.size() != 1 || standard.ConcreteIndex != -1)
        std::abort();
    }
  }
  Platform::SetMessageSink(nullptr);
  return 0;
}
