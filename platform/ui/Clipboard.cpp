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

} // namespace Platform
