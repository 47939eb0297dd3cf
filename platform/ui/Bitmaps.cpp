/*
 * Keeps one program-wide map from id to maker and runs the maker anew at every load, so nothing is
 * cached and registration has to come before the first load.
 */
#include "platform/ui/Bitmaps.h"

#include <map>

#include <wx/bitmap.h>

namespace Platform {

namespace {
std::map<int, std::function<wxBitmap()>>& Makers()
{
  static std::map<int, std::function<wxBitmap()>> makers;
  return makers;
}
} // namespace

void RegisterBitmapResource(int id, std::function<wxBitmap()> make)
{
  Makers()[id] = std::move(make);
}

bool LoadBitmapResource(int id, wxBitmap& bitmap)
{
  const auto it = Makers().find(id);
  if (it == Makers().end() || !it->second)
    return false;
  wxBitmap made = it->second();
  if (!made.IsOk())
    return false;
  bitmap = made;
  return true;
}

} // namespace Platform
