#include "cad/ViewSettings.h"

#include <cmath>

#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

namespace {
bool Finite(const T3DPoint& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

void TCadViewSettings::Serialize(CArchive& ar, TViewState& view)
{
  if (ar.IsStoring()) {
    ar << rect.x0 << rect.y0 << rect.x1 << rect.y1;
    ar << boxMin.x << boxMin.y << boxMin.z << boxMax.x << boxMax.y << boxMax.z;
    ar << flags;
    view.Serialize(ar);
    return;
  }
  TWorldRect r;
  T3DPoint lo, hi;
  std::int32_t f = 0;
  ar >> r.x0 >> r.y0 >> r.x1 >> r.y1;
  ar >> lo.x >> lo.y >> lo.z >> hi.x >> hi.y >> hi.z;
  ar >> f;
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1) ||
      !Finite(lo) || !Finite(hi))
    throw CArchiveException(CArchiveException::badData, "view window out of range");
  const int width = view.GetViewportWidth(), height = view.GetViewportHeight();
  view.Serialize(ar); // whole or not at all
  if (width > 0 && height > 0)
    view.SetViewport(width, height);
  rect = r;
  boxMin = lo;
  boxMax = hi;
  flags = f;
}
