// Comparing a picture taken from the screen or a device with a reference
// picture: edges may fall a pixel either way, colours may not.
#pragma once

#include <cstdlib>

#include <wx/image.h>

namespace GuiTest {

// Two RGB pixels of about the same colour.
inline bool NearColour(const unsigned char* a, const unsigned char* b)
{
  for (int k = 0; k < 3; ++k)
    if (std::abs(int(a[k]) - int(b[k])) > 48)
      return false;
  return true;
}

// Pixels of `shown` that match no pixel of the reference at or next to
// their place; every pixel when the sizes differ.
inline int CountMismatches(const wxImage& shown, const wxImage& reference)
{
  if (shown.GetSize() != reference.GetSize())
    return shown.GetWidth() * shown.GetHeight();
  const int w = shown.GetWidth(), h = shown.GetHeight();
  int mismatches = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = shown.GetData() + (size_t(y) * size_t(w) + size_t(x)) * 3;
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int rx = x + dx, ry = y + dy;
          matched = rx >= 0 && ry >= 0 && rx < w && ry < h &&
                    NearColour(p, reference.GetData() + (size_t(ry) * size_t(w) + size_t(rx)) * 3);
        }
      mismatches += matched ? 0 : 1;
    }
  return mismatches;
}

inline const unsigned char* PixelAt(const wxImage& image, int x, int y)
{
  return image.GetData() + (size_t(y) * size_t(image.GetWidth()) + size_t(x)) * 3;
}

// Whether `image` has a pixel of the colour at or next to (x, y).
inline bool ColourNear(const wxImage& image, int x, int y, const unsigned char* colour)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < image.GetWidth() && py < image.GetHeight() &&
          NearColour(PixelAt(image, px, py), colour))
        return true;
    }
  return false;
}

// Share of the reference's pixels of the colour that `shown` has at or
// next to their place.
inline double FoundFraction(const wxImage& shown, const wxImage& reference, const unsigned char* colour)
{
  int count = 0, found = 0;
  for (int y = 0; y < reference.GetHeight(); ++y)
    for (int x = 0; x < reference.GetWidth(); ++x)
      if (NearColour(PixelAt(reference, x, y), colour)) {
        ++count;
        found += ColourNear(shown, x, y, colour) ? 1 : 0;
      }
  return count ? double(found) / count : 0.0;
}

} // namespace GuiTest
