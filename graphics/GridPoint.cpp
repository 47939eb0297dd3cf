#include "graphics/GridPoint.h"

#include <algorithm>
#include <cmath>

#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"

namespace {

double SnapToStep(double v, double step)
{
  return step * std::trunc(v / step + (v > 0 ? 0.5 : -0.5));
}

// How many steps make one of at least five pixels: a power of five.
long long VisibleFactor(double step, double worldPerPixel)
{
  const double least = 5 * std::fabs(worldPerPixel);
  long long factor = 1;
  while (step * double(factor) < least && factor < (1LL << 40))
    factor *= 5;
  return factor;
}

double VisibleStep(double step, double worldPerPixel)
{
  return step * double(VisibleFactor(step, worldPerPixel));
}

// Index ranges [lo, hi] of the grid's two families.
struct TIndexRange {
  long long lo, hi;
};

// Which indices u, v of the grid origin + u * alongU + v * alongV can reach
// the window box: the projection is affine, so the box's corners (two
// pixels wider, for the rounding to pixels) bound them, widened by one
// index. A projective view, or one that sees the plane edge-on, keeps the
// whole ranges given.
void VisibleIndices(TViewState* view, const T3DPoint& origin, const T3DPoint& alongU, const T3DPoint& alongV,
                    const CRect& box, TIndexRange& u, TIndexRange& v)
{
  // Brings the combined matrix up to date.
  double px, py;
  view->WorldToWindowD(origin, px, py);
  const TTrfMatrix& combined = view->GetCombined();
  if (combined.HasProjectivePart())
    return;
  // Unrounded window coordinates.
  const T3DPoint o = ::TransformPoint(combined.m, origin);
  const T3DPoint a = ::TransformPoint(combined.m, origin.Add(alongU)).Subtract(o);
  const T3DPoint b = ::TransformPoint(combined.m, origin.Add(alongV)).Subtract(o);
  const double ox = o.x, oy = o.y, ux = a.x, uy = a.y, vx = b.x, vy = b.y;
  const double det = ux * vy - uy * vx;
  if (!std::isfinite(det) || std::fabs(det) <= 1e-9 * std::hypot(ux, uy) * std::hypot(vx, vy))
    return;
  double uMin = HUGE_VAL, uMax = -HUGE_VAL, vMin = HUGE_VAL, vMax = -HUGE_VAL;
  const double left = box.left - 2.0, right = box.right + 2.0, top = box.top - 2.0, bottom = box.bottom + 2.0;
  for (const T2DPoint& c :
       {T2DPoint(left, top), T2DPoint(right, top), T2DPoint(left, bottom), T2DPoint(right, bottom)}) {
    const double dx = c.x - ox, dy = c.y - oy;
    const double cu = (dx * vy - dy * vx) / det, cv = (ux * dy - uy * dx) / det;
    uMin = std::min(uMin, cu), uMax = std::max(uMax, cu);
    vMin = std::min(vMin, cv), vMax = std::max(vMax, cv);
  }
  auto narrow = [](TIndexRange& r, double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi))
      return;
    const double first = double(r.lo), last = double(r.hi);
    r.lo = (long long)std::clamp(std::floor(lo) - 1, first, last + 1);
    r.hi = (long long)std::clamp(std::ceil(hi) + 1, first - 1, last);
  };
  narrow(u, uMin, uMax);
  narrow(v, vMin, vMax);
}

// The box a view shows: the device's clip box, or all of an OpenGL viewport
// (where OpenGL itself clips).
CRect ShownBox(TDoubleDC* dc)
{
  CRect box;
  if (dc->IsOpenGL()) {
    TViewState* view = dc->GetViewState();
    box = CRect{0, 0, view->GetViewportWidth(), view->GetViewportHeight()};
  } else if (dc->GetDC()) {
    dc->GetDC()->GetClipBox(box);
  }
  return box;
}

} // namespace

void TGridPoint::Snap(T2DPoint& out, const T2DPoint& p) const
{
  if (!m_snap || !HasValidSteps()) {
    out = p;
    return;
  }
  out = T2DPoint(SnapToStep(p.x, m_stepX), SnapToStep(p.y, m_stepY));
}

void TGridPoint::Draw(TDoubleDC* dc)
{
  if (!m_visible || !HasValidSteps())
    return;
  if (m_lineMode)
    DrawLines(dc);
  else
    DrawPoints(dc);
}

void TGridPoint::DrawPoints(TDoubleDC* dc)
{
  TViewState* view = dc->GetViewState();
  const CRect clip = ShownBox(dc);
  const double sx = VisibleStep(m_stepX, view->GetScaleX());
  const double sy = VisibleStep(m_stepY, view->GetScaleY());
  const double firstX = SnapToStep(m_x0, sx);
  const double firstY = SnapToStep(m_y0, sy);
  TIndexRange columns{0, (long long)std::trunc((m_x1 - m_x0) / sx)};
  TIndexRange rows{0, (long long)std::trunc((m_y1 - m_y0) / sy)};
  // Only the part of the grid in view is walked: a fine grid holds
  // hundreds of millions of points.
  VisibleIndices(view, T3DPoint(firstX, firstY, 0), T3DPoint(sx, 0, 0), T3DPoint(0, sy, 0), clip, columns,
                 rows);
  dc->SetColor(1, 0x0000FF);
  const bool openGL = dc->IsOpenGL();
  for (long long i = columns.lo; i <= columns.hi; ++i)
    for (long long j = rows.lo; j <= rows.hi; ++j) {
      const T3DPoint p(firstX + double(i) * sx, firstY + double(j) * sy, 0);
      if (!openGL) {
        const CPoint w = view->WorldToWindow(p);
        if (w.x < clip.left || w.x >= clip.right || w.y < clip.top || w.y >= clip.bottom)
          continue;
      }
      dc->DrawPointAt(p, 0);
    }
}

void TGridPoint::DrawLines(TDoubleDC* dc)
{
  if (dc->GetKind() != 0)
    return;
  TViewState* view = dc->GetViewState();
  const double cx = (m_x0 + m_x1) / 2, cy = (m_y0 + m_y1) / 2;
  const long long nx = (long long)std::trunc((m_x1 - m_x0) / m_stepX);
  const long long ny = (long long)std::trunc((m_y1 - m_y0) / m_stepY);
  view->PushMatrix();
  TTrfMatrix inverse;
  view->GetCurrentMatrix().GetInverse(inverse);
  // Slightly towards the back of the view, behind what is drawn on the grid.
  const double tz = -0.1 * inverse.m[10];
  view->GetCurrentMatrix().Translate(-0.1 * inverse.m[8], -0.1 * inverse.m[9], tz);
  auto colour = [](long long i) -> std::uint32_t {
    if (i % 5 != 0)
      return 0x0F0F0F;
    if (i % 10 != 0)
      return 0x1F1F1F;
    return 0x3F3F3F;
  };
  // Lines closer than five pixels are thinned as the points are, keeping
  // every fifth (the heavier ones); only those in view are drawn.
  const long long fx = VisibleFactor(m_stepX, view->GetScaleX());
  const long long fy = VisibleFactor(m_stepY, view->GetScaleY());
  TIndexRange columns{-nx / 2, nx / 2}, rows{-ny / 2, ny / 2};
  VisibleIndices(view, T3DPoint(cx, cy, tz), T3DPoint(m_stepX, 0, 0), T3DPoint(0, m_stepY, 0), ShownBox(dc),
                 columns, rows);
  auto firstMultiple = [](long long lo, long long f) {
    const long long r = ((lo % f) + f) % f;
    return r == 0 ? lo : lo + (f - r);
  };
  for (long long i = firstMultiple(columns.lo, fx); i <= columns.hi; i += fx) {
    const double x = cx + double(i) * m_stepX;
    dc->SetColor(1, colour(i));
    dc->DrawLine(T3DPoint(x, m_y0, tz), T3DPoint(x, m_y1, tz));
  }
  for (long long j = firstMultiple(rows.lo, fy); j <= rows.hi; j += fy) {
    const double y = cy + double(j) * m_stepY;
    dc->SetColor(1, colour(j));
    dc->DrawLine(T3DPoint(m_x0, y, tz), T3DPoint(m_x1, y, tz));
  }
  dc->SetColor(1, 0x3F3F3F);
  dc->DrawRect(T2DPoint(m_x0, m_y0), T2DPoint(m_x1, m_y1));
  view->PopMatrix();
}

// ------------------------------------------------------------ pick aperture

TPickAperture::TPickAperture(int n, const CPoint* offsets)
{
  m_box = T2DRect(0, 0, 0, 0);
  SetShape(n, offsets);
}

int TPickAperture::SetShape(int n, const CPoint* offsets)
{
  m_count = n > 0 && offsets ? n : 0;
  m_offsets.assign(offsets, offsets + 2 * m_count);
  m_world.assign(size_t(2 * m_count), T2DPoint(0, 0));
  return 2 * m_count;
}

int TPickAperture::PlaceAt(TViewState* view, const T3DPoint& p)
{
  const CPoint c = view->WorldToWindow(p);
  const T2DPoint origin = view->GetOrigin();
  m_box.SetEmpty();
  for (size_t i = 0; i < m_offsets.size(); ++i) {
    const CPoint& o = m_offsets[i];
    m_world[i] = T2DPoint((o.x + c.x) * view->GetScaleX() + origin.x,
                          (view->GetViewportHeight() - (o.y + c.y)) * view->GetScaleY() + origin.y);
    m_box.Union(T2DRect(m_world[i].x, m_world[i].y, m_world[i].x, m_world[i].y));
  }
  m_centre = m_box.GetCenter();
  return 2 * m_count;
}

TPickAperture& GetPickAperture()
{
  static const CPoint square[8] = {{-8, -8}, {8, -8}, {8, -8}, {8, 8}, {8, 8}, {-8, 8}, {-8, 8}, {-8, -8}};
  static TPickAperture aperture(4, square);
  return aperture;
}
