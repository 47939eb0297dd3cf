// RTF texts from arbitrary bytes into the report control's document; what
// was read is written, read again and must come back the same, and is
// edited the way the report back end edits it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/RichTextDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  TRichTextDocument doc;
  if (!doc.ReadRtf(rtf))
    return 0;
  const std::string written = doc.WriteRtf();
  TRichTextDocument again;
  if (!again.ReadRtf(written) || again.GetLength() != doc.GetLength() ||
      again.GetText(0, again.GetLength()) != doc.GetText(0, doc.GetLength()) || again.WriteRtf() != written)
    __builtin_trap();

  // A fill: every "%...%" replaced by text, and the document put inside
  // itself at the middle.
  for (int p = doc.Find(0, -1, "%"); p >= 0;) {
    const int q = doc.Find(p + 1, -1, "%");
    if (q < 0)
      break;
    doc.Erase(p, q + 1);
    p += doc.InsertText(p, "1.00\r\n", doc.InsertFormatAt(p));
    p = doc.Find(p, -1, "%");
  }
  doc.Insert(doc.GetLength() / 2, again);
  (void)doc.WriteRtf(1, doc.GetLength() - 1);
  return 0;
}
