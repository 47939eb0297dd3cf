#include "cad/ui/CadCursors.h"

#include <map>

namespace {
constexpr int kSize = 32, kMiddle = 15;

void Plot(wxImage& image, int x, int y, unsigned char level)
{
  image.SetRGB(x, y, level, level, level);
  image.SetAlpha(x, y, 255);
}
} // namespace

wxImage CadCursorImage(int id)
{
  wxImage image(kSize, kSize);
  image.InitAlpha();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      image.SetAlpha(x, y, 0);
  // The cross, black with a white edge so that it shows on any background.
  for (int i = 0; i < kSize - 1; ++i)
    if (i < kMiddle - 2 || i > kMiddle + 2) {
      Plot(image, i, kMiddle - 1, 255);
      Plot(image, i, kMiddle + 1, 255);
      Plot(image, kMiddle - 1, i, 255);
      Plot(image, kMiddle + 1, i, 255);
    }
  for (int i = 0; i < kSize - 1; ++i)
    if (i < kMiddle - 2 || i > kMiddle + 2) {
      Plot(image, i, kMiddle, 0);
      Plot(image, kMiddle, i, 0);
    }
  if (id >= firstCadCursor && id <= lastCadCursor) {
    // The mark: the cursor's number in the range as five filled cells of
    // a 3 × 2 grid below and right of the centre.
    const int n = id - firstCadCursor + 1;
    for (int bit = 0; bit < 5; ++bit) {
      if (!(n & (1 << bit)))
        continue;
      const int cx = 20 + (bit % 3) * 4, cy = 20 + (bit / 3) * 4;
      for (int y = cy; y < cy + 3; ++y)
        for (int x = cx; x < cx + 3; ++x)
          Plot(image, x, y, 0);
    }
  }
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kMiddle);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kMiddle);
  return image;
}

const wxCursor& CadCursor(int id)
{
  // Kept to the end: freeing cursors after the display closed is unsafe.
  static auto* made = new std::map<int, wxCursor>;
  if (id < firstCadCursor || id > lastCadCursor)
    id = 0;
  auto found = made->find(id);
  if (found == made->end())
    found = made->emplace(id, id ? wxCursor(CadCursorImage(id)) : wxCursor(wxCURSOR_CROSS)).first;
  return found->second;
}
