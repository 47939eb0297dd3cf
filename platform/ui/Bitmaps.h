// Bitmap resources by numeric id: the program registers how each of its
// pictures is made (drawn in code or read from a file) and windows load
// them by id.
#pragma once

#include <functional>

class wxBitmap;

namespace Platform {

// Registers the maker of bitmap `id`; one registered before is replaced.
void RegisterBitmapResource(int id, std::function<wxBitmap()> make);
// False (and `bitmap` untouched) when there is no such bitmap or it could
// not be made.
bool LoadBitmapResource(int id, wxBitmap& bitmap);

} // namespace Platform
