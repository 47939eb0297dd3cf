// Icon resources by numeric id. The program registers each icon as a
// picture of 32 x 32 pixels; a window set to an icon gets that big icon and
// a small one of 16 x 16 pixels made from it.
#pragma once

class wxIconBundle;
class wxTopLevelWindow;

namespace Platform {

// Registers icon `id` from XPM data (the array must outlive the program's
// use of it, as a static array does); one registered before is replaced.
void RegisterIconResource(int id, const char* const* xpm);
// The big and the small icon of `id`; false (and `icons` untouched) when
// there is no such icon or its data cannot be read.
bool LoadIconResource(int id, wxIconBundle& icons);
// Sets the big and the small icon of `window` to icon `id`; false when
// there is no such icon (the window keeps the one it has).
bool SetWindowIcon(wxTopLevelWindow& window, int id);

} // namespace Platform
