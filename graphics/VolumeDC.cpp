/*
 * Measures a drawing by turning primitives into points and growing a box around them. Most calls
 * end in AddPoint, which applies the view's current matrix and hands the result to Extend. Text in
 * a GDI font is the exception: its box is built around the transformed anchor and goes to Extend
 * directly. BeginDraw empties the box, so the extents have to be read before the next pass begins.
 */
#include "graphics/VolumeDC.h"

#include <algorithm>
#include <cmath>

#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

TVolumeDC::TVolumeDC(CDC* dc, TViewState* view, TDrawData* data) : TDoubleDC(dc, view, data, nullptr)
{
  m_box.SetEmpty();
}

int TVolumeDC::BeginDraw(SceneCallback, void*)
{
  m_box.SetEmpty();
  return 1;
}

// Relies on the empty box having its minimum above its maximum, so that the first point sets both.
void TVolumeDC::Extend(const T3DPoint& p)
{
  m_box.min = T3DPoint(std::min(m_box.min.x, p.x), std::min(m_box.min.y, p.y), std::min(m_box.min.z, p.z));
  m_box.max = T3DPoint(std::max(m_box.max.x, p.x), std::max(m_box.max.y, p.y), std::max(m_box.max.z, p.z));
}

void TVolumeDC::AddPoint(const T3DPoint& p)
{
  // The matrix in force at the time of the call counts; changing it later does not move points
  // already added.
  Extend(TransformPoint(GetViewState()->GetCurrentMatrix().m, p));
}

void TVolumeDC::AddRect(const T2DPoint& c1, const T2DPoint& c2)
{
  // All four corners are needed because the matrix may rotate. A unit square turned by 45 degrees
  // has two opposite corners at x = 0, and the other two give its width.
  AddPoint(T3DPoint(c1.x, c1.y, 0));
  AddPoint(T3DPoint(c2.x, c2.y, 0));
  AddPoint(T3DPoint(c1.x, c2.y, 0));
  AddPoint(T3DPoint(c2.x, c1.y, 0));
}

void TVolumeDC::BeginPrimitive(int, double x, double y, double z) { AddVertex(x, y, z); }

void TVolumeDC::DrawLine(const T3DPoint& p1, const T3DPoint& p2)
{
  AddPoint(p1);
  AddPoint(p2);
}

void TVolumeDC::DrawRect(const T2DPoint& c1, const T2DPoint& c2) { AddRect(c1, c2); }

void TVolumeDC::FillPolygonArray2D(const std::vector<T2DPoint>& points)
{
  for (const T2DPoint& p : points)
    AddPoint(T3DPoint(p.x, p.y, 0));
}

void TVolumeDC::FillPolygon3D(const T3DPoint* points, int count)
{
  for (int i = 0; i < count; ++i)
    AddPoint(points[i]);
}

void TVolumeDC::FillPolygon2D(const T2DPoint* points, int count)
{
  for (int i = 0; i < count; ++i)
    AddPoint(T3DPoint(points[i].x, points[i].y, 0));
}

void TVolumeDC::FillPolygon4D(const double* points, int count, int)
{
  // Divided by w as the drawing divides them.
  for (int i = 0; points && i < count; ++i) {
    const double* q = points + 4 * i;
    // A zero w counts as 1. For example, (2, 4, 6, 2) adds (1, 2, 3).
    const double w = q[3] != 0.0 ? q[3] : 1.0;
    AddPoint(T3DPoint(q[0] / w, q[1] / w, q[2] / w));
  }
}

void TVolumeDC::FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts)
{
  // Only the points the contours name, as the fill would take them.
  size_t total = 0;
  // Negative counts add nothing, so 3, -1, 2 name five points. The loop below also stops at the
  // end of the point list.
  for (int c : counts)
    total += c > 0 ? size_t(c) : 0;
  for (size_t i = 0; i < total && i < points.size(); ++i)
    AddPoint(T3DPoint(points[i].x, points[i].y, 0));
}

void TVolumeDC::DrawPolyline4D(const T4DPoint* points, int count, int, int)
{
  for (int i = 0; i < count; ++i)
    AddPoint(T3DPoint(points[i].x, points[i].y, points[i].z));
}

void TVolumeDC::DrawPolyline3D(const T3DPoint* points, int count, int) { FillPolygon3D(points, count); }

void TVolumeDC::DrawPolyline2D(const T2DPoint* points, int count, int) { FillPolygon2D(points, count); }

void TVolumeDC::DrawCircle2D(const T2DPoint& centre, double radius)
{
  DrawCircle(T3DPoint(centre.x, centre.y, 0), radius, 0);
}

void TVolumeDC::DrawConstructionLine(const T3DPoint& p1, const T3DPoint& p2, int)
{
  AddPoint(p1);
  AddPoint(p2);
}

void TVolumeDC::DrawText(const T3DPoint& at, const std::string& text) { DrawTextXYZ(at.x, at.y, at.z, text); }

void TVolumeDC::DrawTextXYZ(double x, double y, double z, const std::string& text)
{
  TTextFont* font = GetSelectedFont();
  if (!font)
    return;
  T2DPoint size;
  GetTextExtent(size, text);
  if (font->GetKind() == TTextFont::kindVector) {
    // The strokes are drawn through this context and measure themselves.
    font->DrawText(this, text, T3DPoint(x, y, z), GetTextAlign());
    return;
  }
  if (font->GetKind() != TTextFont::kindGdi)
    return;
  const TTrfMatrix& m = GetViewState()->GetCurrentMatrix();
  const T3DPoint at = TransformPoint(m.m, T3DPoint(x, y, z));
  T2DPoint d(1, 0), u(0, 1);
  if (font->m_angle != 0.0 && m.GetDeterminant() == 0.0) {
    const double a = font->m_angle * M_PI / 180.0;
    // The direction through the linear part only.
    const T3DPoint o = TransformPoint(m.m, T3DPoint(std::cos(a), std::sin(a), 0))
                           .Subtract(TransformPoint(m.m, T3DPoint(0, 0, 0)));
    d = T2DPoint(o.x, o.y);
    u = T2DPoint(-o.y, o.x);
  }
  // Half the text's width and height as vectors, so the box can be described from its centre.
  const T2DPoint l(d.x * size.x / 2, d.y * size.x / 2), h(u.x * size.y / 2, u.y * size.y / 2);
  T2DPoint c(at.x, at.y);
  const int align = GetTextAlign();
  // Moves c from the anchor to the centre of the box. With 0 the text starts at the anchor, with 2
  // it ends there, and other values leave it centred.
  if ((align & 7) == 0)
    c = T2DPoint(c.x + l.x, c.y + l.y);
  else if ((align & 7) == 2)
    c = T2DPoint(c.x - l.x, c.y - l.y);
  const int vertical = align & 0x38;
  // With 0 the box lies on the negative side of u, with 8 or 24 on the positive side; otherwise it
  // is centred.
  if (vertical == 0)
    c = T2DPoint(c.x - h.x, c.y - h.y);
  else if (vertical == 8 || vertical == 24)
    c = T2DPoint(c.x + h.x, c.y + h.y);
  // These corners are already transformed, so AddPoint would apply the matrix twice. Anchor (10,
  // 10), size 100 x 20 and alignment 0 give centre (60, 0), so x runs from 10 to 110 and y from
  // -10 to 10.
  for (int sx : {1, -1})
    for (int sy : {1, -1})
      Extend(T3DPoint(c.x + sx * l.x + sy * h.x, c.y + sx * l.y + sy * h.y, at.z));
}
