// Stirrup shapes, the stirrup schedule and section cuts drawn on any
// double-precision drawing context: a window, a printer, an exchange file.
#pragma once

#include <memory>
#include <vector>

#include "materials/HangerDrawContext.h"
#include "rcsection/SectionCutMarker.h"

class TDoubleDC;
class TTextFont;

class THangerWindowContext : public IHangerDrawContext, public ISectionCutContext {
public:
  // The context (not owned) must outlive this object.
  explicit THangerWindowContext(TDoubleDC& dc);
  ~THangerWindowContext() override;
  THangerWindowContext(const THangerWindowContext&) = delete;
  THangerWindowContext& operator=(const THangerWindowContext&) = delete;

  T2DPoint GetTextExtent(const std::string& text) override;
  int SetTextAlign(int align) override;
  void SetColor(int kind, std::uint32_t colour) override;
  void SelectLayer(const std::string& name, std::uint32_t colour, int lineType) override;
  // A font that cannot be made leaves the one selected before.
  void SelectFont(const THangerFont& font) override;
  void DrawText(const T2DPoint& at, const std::string& text) override;
  void DrawContour(const TExPolygon2D& contour) override;
  // In the drawing data's current dimension style when it has one.
  void DrawDimension(const T2DPoint& p1, const T2DPoint& p2) override;
  // The draw data's quote style of that name becomes the current one.
  void SetDimensionStyle(const std::string& name) override;
  void DrawRegionDimensions(TRegion& region, const T2DRect& box, const TRegionQuoteFrame& frame) override;
  void DrawLine(const T2DPoint& p1, const T2DPoint& p2) override;
  // The named block scaled alike in x and y.
  void DrawBlock(const std::string& name, const T2DPoint& at, double angle, double scale) override;
  void PushTransform() override;
  void Translate(double dx, double dy) override;
  // An unpaired pop changes nothing.
  void PopTransform() override;

private:
  T2DPoint Moved(const T2DPoint& p) const { return {p.x + m_offset.x, p.y + m_offset.y}; }

  TDoubleDC& m_dc;
  T2DPoint m_offset;
  std::vector<T2DPoint> m_stack;
  TTextFont* m_previousFont;         // given back when this object goes
  std::unique_ptr<TTextFont> m_font; // selected into the context while it lives
};

// Offers a window context to the reinforcement drawings made on `dc` while
// it lives: plan entities that draw a cut section (section marks) find it
// through the context's GetReinforcementContext. Make it before drawing
// them; the context installed before comes back when it goes.
class THangerWindowScope {
public:
  explicit THangerWindowScope(TDoubleDC& dc);
  ~THangerWindowScope();
  THangerWindowScope(const THangerWindowScope&) = delete;
  THangerWindowScope& operator=(const THangerWindowScope&) = delete;

private:
  TDoubleDC& m_dc;
  IHangerDrawContext* m_previous;
  THangerWindowContext m_context;
};
