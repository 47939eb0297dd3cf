// What the CAD view keeps in its document's archive: the world window, the
// view box, its flags and its view state (584 bytes in all).
#pragma once

#include <cstdint>

#include "cad/ViewGeometry.h"

class CArchive;
class TViewState;

struct TCadViewSettings {
  TWorldRect rect;
  T3DPoint boxMin, boxMax;
  std::int32_t flags = 0;

  // Storing writes the settings and the view state. Loading reads them
  // whole or refuses them (CArchiveException) with both left as they
  // were: a window or box that is not finite is refused, and the viewport
  // stored never replaces the window's own.
  void Serialize(CArchive& ar, TViewState& view);
};
