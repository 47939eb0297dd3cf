// The archive's own forms: strings in every length form, counts, plain
// numbers and object tags, read in the order the input's bytes ask.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/ArchiveRoundTrip.h"
#include "platform/core/RuntimeClass.h"
#include "platform/core/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  // The first byte lays out the input: two bits per read, four reads.
  const unsigned plan = data[0];
  CArchive in(std::vector<std::uint8_t>(data + 1, data + size));
  try {
    for (int step = 0; step < 4; ++step) {
      switch ((plan >> (2 * step)) & 3) {
      case 0: {
        const std::string text = in.ReadString();
        // A text that has a code-page form comes back unchanged.
        if (Platform::FitsCp1252(text)) {
          CArchive out;
          out.WriteString(text);
          CArchive back(out.Bytes());
          FuzzCheck::Require(back.ReadString() == text && back.Remaining() == 0);
        }
        break;
      }
      case 1: {
        const std::size_t before = in.Remaining();
        const std::uint64_t count = in.ReadCount(1);
        // A count is never larger than what is left to read.
        FuzzCheck::Require(count <= before);
        CArchive out;
        out.WriteCount(count);
        CArchive back(out.Bytes());
        FuzzCheck::Require(back.ReadCount(0) == count);
        break;
      }
      case 2: {
        double value = 0;
        std::int64_t count = 0;
        in >> value >> count;
        in.CheckCount(count, 8);
        break;
      }
      default:
        std::unique_ptr<CObject>(in.ReadObject());
        break;
      }
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}
