/*
 * Moves text, bitmaps, SVG and RTF between the program's values and the system clipboard. Each
 * public call, directly or through GetClipboardBytes, holds a wxClipboardLocker, so the clipboard
 * closes again on every return path. Readers check that the format is present before they fetch
 * it, and writers hand over a heap-made data object that the clipboard then owns.
 */
#include "platform/ui/Clipboard.h"

#include <wx/clipbrd.h>

namespace Platform {

bool SetClipboardText(const std::string& text)
{
  wxClipboardLocker lock;
  // The test of the lock comes first, so no data object is made when the clipboard did not open
  // and nobody would own it.
  return !!lock && wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

bool GetClipboardText(std::string& text)
{
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
    return false;
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data))
    return false;
  text = data.GetText().utf8_string();
  return true;
}

bool SetClipboardBitmap(const wxBitmap& bitmap)
{
  wxClipboardLocker lock;
  return !!lock && bitmap.IsOk() && wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
}

bool GetClipboardBitmap(wxBitmap& bitmap)
{
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(wxDF_BITMAP))
    return false;
  wxBitmapDataObject data;
  if (!wxTheClipboard->GetData(data))
    return false;
  bitmap = data.GetBitmap();
  return bitmap.IsOk();
}

namespace {

const wxDataFormat& SvgFormat()
{
  // Built on first use, because a named format is registered with the running platform.
  static const wxDataFormat format("image/svg+xml");
  return format;
}

} // namespace

bool SetClipboardPicture(const wxBitmap& bitmap, const std::string& svg)
{
  wxClipboardLocker lock;
  if (!lock || !bitmap.IsOk())
    return false;
  // SetData replaces the whole contents, so both forms have to travel in one composite; two calls
  // would leave just the second.
  auto* both = new wxDataObjectComposite;
  both->Add(new wxBitmapDataObject(bitmap), true);
  auto* vector = new wxCustomDataObject(SvgFormat());
  vector->SetData(svg.size(), svg.data());
  both->Add(vector);
  return wxTheClipboard->SetData(both);
}

// The bytes of a format of our own; false when the clipboard lacks it.
static bool GetClipboardBytes(const wxDataFormat& format, std::string& bytes)
{
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(format))
    return false;
  wxCustomDataObject data(format);
  if (!wxTheClipboard->GetData(data))
    return false;
  // Copied by size, since the data need not end in a zero byte.
  bytes.assign(static_cast<const char*>(data.GetData()), data.GetSize());
  return true;
}

bool GetClipboardSvg(std::string& svg)
{
  return GetClipboardBytes(SvgFormat(), svg);
}

namespace {

const wxDataFormat& RtfFormat()
{
  static const wxDataFormat format("text/rtf");
  return format;
}

} // namespace

bool SetClipboardRichText(const std::string& rtf, const std::string& text)
{
  wxClipboardLocker lock;
  if (!lock)
    return false;
  auto* both = new wxDataObjectComposite;
  auto* rich = new wxCustomDataObject(RtfFormat());
  rich->SetData(rtf.size(), rtf.data());
  both->Add(rich, true);
  both->Add(new wxTextDataObject(wxString::FromUTF8(text)));
  return wxTheClipboard->SetData(both);
}

bool GetClipboardRtf(std::string& rtf)
{
  return GetClipboardBytes(RtfFormat(), rtf);
}

} // namespace Platform
