// What the X server shows of a window, as a screenshot takes it.
#pragma once

class wxImage;

namespace Platform {
// The area (x, y, width, height) of the X window `xid` (0: the root
// window, so screen coordinates) into `image`; false when the display or
// the window cannot be read.
bool ReadXWindowImage(unsigned long xid, int x, int y, int width, int height, wxImage& image);
} // namespace Platform
