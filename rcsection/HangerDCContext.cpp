/*
 * Draws reinforcement details and section cuts on a double-precision context, shifting positions
 * by one running offset. Callers bracket a shifted part with a push and a pop and move the offset
 * in between; the drawing calls add it to their points just before handing them on, so the context
 * itself is never transformed. Fonts made here belong to this object, and the font found at the
 * start is put back at the end. The scope class at the bottom installs such an object as the
 * context's reinforcement context and restores the previous one.
 */
#include "rcsection/HangerDCContext.h"

#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "sections/Region.h"
#include "graphics/DrawHelpers.h"
#include "graphics/LinearQuote.h"
#include "graphics/TextFont.h"

THangerWindowContext::THangerWindowContext(TDoubleDC& dc) : m_dc(dc), m_previousFont(dc.GetSelectedFont()) {}

// A font that other code selected in the meantime is left alone; only our own is replaced by the
// earlier one.
THangerWindowContext::~THangerWindowContext()
{
  // The context must not keep a font that goes with this object.
  if (m_font && m_dc.GetSelectedFont() == m_font.get())
    m_dc.SelectFont(m_previousFont);
}

T2DPoint THangerWindowContext::GetTextExtent(const std::string& text)
{
  T2DPoint size;
  m_dc.GetTextExtent(size, text);
  return size;
}

int THangerWindowContext::SetTextAlign(int align)
{
  return m_dc.SetTextAlign(align);
}

void THangerWindowContext::SetColor(int kind, std::uint32_t colour)
{
  m_dc.SetColor(kind, colour);
}

void THangerWindowContext::SelectLayer(const std::string& name, std::uint32_t colour, int lineType)
{
  m_dc.SetCurrentLayerByName(name, colour, lineType);
}

void THangerWindowContext::SelectFont(const THangerFont& font)
{
  auto made = std::make_unique<TTextFont>();
  if (!made->Create(font.face, font.kind, font.height, font.widthFactor, font.angle,
                    static_cast<int>(font.style), m_dc.GetDC()))
    return;
  // The new font is selected before the move below frees the old one, so the context does not hold
  // a deleted font in between.
  m_dc.SelectFont(made.get());
  m_font = std::move(made);
}

void THangerWindowContext::DrawText(const T2DPoint& at, const std::string& text)
{
  const T2DPoint p = Moved(at);
  m_dc.DrawTextXYZ(p.x, p.y, 0.0, text);
}

void THangerWindowContext::DrawContour(const TExPolygon2D& contour)
{
  if (contour.GetSize() == 0)
    return;
  // A translation keeps the bulges of the arcs.
  TExPolygon2D moved(contour);
  for (int i = 0; i < moved.GetSize(); ++i) {
    moved[i].x += m_offset.x;
    moved[i].y += m_offset.y;
  }
  moved.Draw(m_dc);
}

void THangerWindowContext::DrawDimension(const T2DPoint& p1, const T2DPoint& p2)
{
  const T2DPoint a = Moved(p1);
  const T2DPoint b = Moved(p2);
  // A drawing with dimension styles dimensions in the current one (an
  // exchange file gets a dimension entity); a plain window in its own way.
  TDrawData* data = m_dc.GetDrawData();
  if (data && data->GetCurrentQuoteStyle()) {
    TLinearQuote quote;
    // Points the quote refuses draw nothing at all; there is no fall back to the plain dimension.
    if (quote.SetPointsOffset(T3DPoint(a.x, a.y, 0), T3DPoint(b.x, b.y, 0), 0.0))
      quote.Draw(&m_dc, nullptr);
    return;
  }
  // Aligned with the two points, the line through the first.
  DrawLinearDimension(&m_dc, a, b, a, 0.0, 0.0, 4, {}, {}, 0.0);
}

void THangerWindowContext::SetDimensionStyle(const std::string& name)
{
  if (TDrawData* data = m_dc.GetDrawData())
    data->SetCurrentQuoteStyle(name);
}

void THangerWindowContext::DrawRegionDimensions(TRegion& region, const T2DRect& box,
                                                const TRegionQuoteFrame& frame)
{
  TRegionQuoteFrame moved = frame;
  // The frame and the box must move by the same offset, or the dimensions would part from the
  // region's outline. Both are copies, so the caller's stay as they were.
  moved.m[2] += m_offset.x;
  moved.m[5] += m_offset.y;
  T2DRect shifted = box;
  shifted.OffsetByPoint(m_offset);
  region.DrawWithQuotes(m_dc, shifted, 0, nullptr, &moved);
}

void THangerWindowContext::DrawLine(const T2DPoint& p1, const T2DPoint& p2)
{
  const T2DPoint a = Moved(p1), b = Moved(p2);
  m_dc.DrawLine(T3DPoint(a.x, a.y, 0), T3DPoint(b.x, b.y, 0));
}

void THangerWindowContext::DrawBlock(const std::string& name, const T2DPoint& at, double angle, double scale)
{
  const T2DPoint p = Moved(at);
  m_dc.DrawBlockByName(name, T3DPoint(p.x, p.y, 0), angle, T3DPoint(scale, scale, 1.0));
}

void THangerWindowContext::PushTransform()
{
  m_stack.push_back(m_offset);
}

void THangerWindowContext::Translate(double dx, double dy)
{
  // Shifts add up: (10, 0) followed by (5, 2) gives (15, 2), until a pop brings back the offset
  // saved by the matching push.
  m_offset = {m_offset.x + dx, m_offset.y + dy};
}

void THangerWindowContext::PopTransform()
{
  if (m_stack.empty())
    return;
  m_offset = m_stack.back();
  m_stack.pop_back();
}

THangerWindowScope::THangerWindowScope(TDoubleDC& dc)
    : m_dc(dc), m_previous(dc.GetReinforcementContext()), m_context(dc)
{
  m_dc.SetReinforcementContext(&m_context);
}

// This body runs before m_context is destroyed, so the drawing context is not left pointing at a
// dead object. Nested scopes on one context must end in reverse order of creation.
THangerWindowScope::~THangerWindowScope()
{
  m_dc.SetReinforcementContext(m_previous);
}
