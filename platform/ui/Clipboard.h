// The clipboard: text and pictures. Each call opens and closes it.
#pragma once

#include <string>

class wxBitmap;

namespace Platform {

bool SetClipboardText(const std::string& text);
// False when the clipboard holds no text.
bool GetClipboardText(std::string& text);
bool SetClipboardBitmap(const wxBitmap& bitmap);
// False when the clipboard holds no picture.
bool GetClipboardBitmap(wxBitmap& bitmap);
// One picture in two forms: the bitmap and its scalable SVG text
// ("image/svg+xml").
bool SetClipboardPicture(const wxBitmap& bitmap, const std::string& svg);
// False when the clipboard holds no SVG picture.
bool GetClipboardSvg(std::string& svg);

// Rich text in two forms: RTF ("text/rtf") and its plain text.
bool SetClipboardRichText(const std::string& rtf, const std::string& text);
// False when the clipboard holds no RTF.
bool GetClipboardRtf(std::string& rtf);

} // namespace Platform
