/*
 * Keeps pointers to XPM data by id and turns one into a bundle of two icon sizes on request, which
 * SetWindowIcon hands to the window. The picture is decoded anew at each load, so replacing a
 * registration affects later loads only.
 */
#include "platform/ui/Icons.h"

#include <map>

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/toplevel.h>

namespace Platform {

namespace {
std::map<int, const char* const*>& Icons()
{
  // Built on first use, so registering during static initialisation works too.
  static std::map<int, const char* const*> icons;
  return icons;
}
} // namespace

void RegisterIconResource(int id, const char* const* xpm)
{
  Icons()[id] = xpm;
}

bool LoadIconResource(int id, wxIconBundle& icons)
{
  const auto it = Icons().find(id);
  if (it == Icons().end() || !it->second)
    return false;
  wxImage big(it->second);
  if (!big.IsOk())
    return false;
  // Transparent pixels as alpha, so that the small icon's edges blend.
  if (!big.HasAlpha())
    big.InitAlpha();
  wxIconBundle made;
  for (int size : {32, 16}) {
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(big.Scale(size, size, wxIMAGE_QUALITY_HIGH)));
    made.AddIcon(icon);
  }
  icons = made;
  return true;
}

bool SetWindowIcon(wxTopLevelWindow& window, int id)
{
  wxIconBundle icons;
  if (!LoadIconResource(id, icons))
    return false;
  window.SetIcons(icons);
  return true;
}

} // namespace Platform
