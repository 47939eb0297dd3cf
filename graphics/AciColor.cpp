#include "graphics/AciColor.h"

#include <unordered_map>

#include "graphics/DoubleDC.h"

namespace {

const std::unordered_map<COLORREF, int>& AciColorMap()
{
  static const std::unordered_map<COLORREF, int> map = [] {
    std::unordered_map<COLORREF, int> m{{0x0000FF, 1}, {0x00FFFF, 2}, {0x00FF00, 3}, {0xFFFF00, 4},
                                        {0xFF0000, 5}, {0xFF00FF, 6}, {0x000000, 7}};
    for (int n = 8; n < 256; ++n)
      m.emplace(GetIndexedColor(n), n);
    return m;
  }();
  return map;
}

} // namespace

int GetAciColorIndex(COLORREF colour)
{
  const auto& map = AciColorMap();
  const auto it = map.find(colour);
  return it == map.end() ? 7 : it->second;
}
