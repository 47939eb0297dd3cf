#include "platform/ui/Clipboard.h"

#include <wx/clipbrd.h>

namespace Platform {

bool SetClipboardText(const std::string& text)
{
  wxClipboardLocker lock;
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
  static const wxDataFormat format("image/svg+xml");
  return format;
}

} // namespace

bool SetClipboardPicture(const wxBitmap& bitmap, const std::string& svg)
{
  wxClipboardLocker lock;
  if (!lock || !bitmap.IsOk())
    return false;
  auto* both = new wxDataObjectComposite;
  both->Add(new wxBitmapDataObject(bitmap), true);
  auto* vector = new wxCustomDataObject(SvgFormat());
  vector->SetData(svg.size(), svg.data());
  both->Add(vector);
  return wxTheClipboard->SetData(both);
}

bool GetClipboardSvg(std::string& svg)
{
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(SvgFormat()))
    return false;
  wxCustomDataObject data(SvgFormat());
  if (!wxTheClipboard->GetData(data))
    return false;
  svg.assign(static_cast<const char*>(data.GetData()), data.GetSize());
  return true;
}

} // namespace Platform
