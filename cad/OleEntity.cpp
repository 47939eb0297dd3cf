#include "cad/OleEntity.h"

#include <algorithm>
#include <cmath>

#include "foundation/DoubleDCInterface.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"

IMPLEMENT_SERIAL(TOleEntity, TEntity, 1)

TOleEntity::TOleEntity(const T3DPoint& centre, double width, double height, int number)
    : m_centre(centre), m_width(width), m_height(height)
{
  SetId(number);
}

void TOleEntity::GetEndPoint(T3DPoint& point, int) const
{
  point = m_centre;
}

CRect TOleEntity::GetWindowRect(TViewState& view) const
{
  const CPoint c = view.WorldToWindow(m_centre);
  const int halfWidth = int(std::lround(m_width / view.GetScaleX())) / 2;
  const int halfHeight = int(std::lround(m_height / view.GetScaleY())) / 2;
  return CRect{c.x - halfWidth, c.y - halfHeight, c.x + halfWidth, c.y + halfHeight};
}

void TOleEntity::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  auto* state = dynamic_cast<TViewState*>(view);
  if (!state) {
    rect = T2DRect(m_centre.x - m_width / 2, m_centre.y - m_height / 2, m_centre.x + m_width / 2,
                   m_centre.y + m_height / 2);
    return;
  }
  // The centre as the window shows it, back on the world window.
  const T2DPoint c = state->WindowToWorld2D(state->WorldToWindow(m_centre));
  rect = T2DRect(c.x - m_width / 2, c.y - m_height / 2, c.x + m_width / 2, c.y + m_height / 2);
}

int TOleEntity::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  auto* state = dynamic_cast<TViewState*>(view);
  if (!state || fence.empty())
    return 0;
  T2DPoint centre;
  for (const T2DPoint& p : fence)
    centre.x += p.x / double(fence.size()), centre.y += p.y / double(fence.size());
  const CPoint pixel = state->WorldToWindow2D(centre);
  const CRect r = GetWindowRect(*state);
  const bool inside = pixel.x >= r.left && pixel.x <= r.right && pixel.y >= r.top && pixel.y <= r.bottom;
  if (inside && point)
    *point = m_centre;
  return inside ? 1 : 0;
}

void TOleEntity::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  const double* m = matrix.m;
  if (full) {
    const T3DPoint c = m_centre;
    m_centre =
        T3DPoint(m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12], m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13],
                 m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]);
  } else {
    m_centre = T3DPoint(m_centre.x + m[12], m_centre.y + m[13], m_centre.z + m[14]);
  }
}

void TOleEntity::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  grips.push_back(std::make_unique<TKnotArray>());
  if (flags & 1)
    grips.back()->AddKnot(m_centre, this, 1, 0);
}

int TOleEntity::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  // The placeholder: the object's rectangle and its two diagonals.
  const double x0 = m_centre.x - m_width / 2, x1 = m_centre.x + m_width / 2;
  const double y0 = m_centre.y - m_height / 2, y1 = m_centre.y + m_height / 2;
  dc->DrawPolylineArray2D({T2DPoint(x0, y0), T2DPoint(x1, y0), T2DPoint(x1, y1), T2DPoint(x0, y1)}, true);
  dc->DrawLine(T2DPoint(x0, y0), T2DPoint(x1, y1));
  dc->DrawLine(T2DPoint(x0, y1), T2DPoint(x1, y0));
  return 1;
}
