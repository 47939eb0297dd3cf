#include "graphics/GridPoint.h"

#include <cmath>

#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"

namespace {

double SnapToStep(double v, double step)
{
  return step * std::trunc(v / step + (v > 0 ? 0.5 : -0.5));
}

// Grows the step by fives until it is at least five pixels.
double VisibleStep(double step, double worldPerPixel)
{
  const double least = 5 * std::fabs(worldPerPixel);
  while (step < least)
    step *= 5;
  return step;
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
  CRect clip;
  if (dc->GetDC())
    dc->GetDC()->GetClipBox(clip);
  const double sx = VisibleStep(m_stepX, view->GetScaleX());
  const double sy = VisibleStep(m_stepY, view->GetScaleY());
  const int columns = int(std::trunc((m_x1 - m_x0) / sx));
  const int rows = int(std::trunc((m_y1 - m_y0) / sy));
  const double firstX = SnapToStep(m_x0, sx);
  const double firstY = SnapToStep(m_y0, sy);
  dc->SetColor(1, 0x0000FF);
  const bool openGL = dc->IsOpenGL();
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) {
      const T3DPoint p(firstX + i * sx, firstY + j * sy, 0);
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
  const int nx = int(std::trunc((m_x1 - m_x0) / m_stepX));
  const int ny = int(std::trunc((m_y1 - m_y0) / m_stepY));
  view->PushMatrix();
  TTrfMatrix inverse;
  view->GetCurrentMatrix().GetInverse(inverse);
  // Slightly towards the back of the view, behind what is drawn on the grid.
  const double tz = -0.1 * inverse.m[10];
  view->GetCurrentMatrix().Translate(-0.1 * inverse.m[8], -0.1 * inverse.m[9], tz);
  auto colour = [](int i) -> std::uint32_t {
    if (i % 5 != 0)
      return 0x0F0F0F;
    if (i % 10 != 0)
      return 0x1F1F1F;
    return 0x3F3F3F;
  };
  for (int i = -nx / 2; i <= nx / 2; ++i) {
    const double x = cx + i * m_stepX;
    dc->SetColor(1, colour(i));
    dc->DrawLine(T3DPoint(x, m_y0, tz), T3DPoint(x, m_y1, tz));
  }
  for (int j = -ny / 2; j <= ny / 2; ++j) {
    const double y = cy + j * m_stepY;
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
