// RTF from outside: the header scan, the insertion of a second document
// with its fonts renumbered, the writer, and the cell-text renderer over
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/RecordingDC.h"
#include "reports/RtfManager.h"
#include "reports/SubsetRTF.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  TRtfManager doc;
  if (doc.LoadBytes(bytes) && doc.ParseHeader(1)) {
    std::string text;
    doc.GetDocumentText(text);
  }

  TRtfManager target;
  target.SetDefaults(2 | 4 | 8);
  SRtfRange range;
  if (target.InsertBytes(bytes, 1, &range)) {
    std::string text;
    target.GetDocumentText(text);
  }

  // Headings are short: the renderer sees the first bytes only.
  const std::string_view heading = bytes.substr(0, 512);
  TSubsetRTF subset(MM_TWIPS);
  CRecordingDC dc(400, 40);
  subset.Parse(&dc, {0, 0, 400, 40}, heading);
  subset.Parse(nullptr, {0, 0, 400, 40}, heading);
  return 0;
}
