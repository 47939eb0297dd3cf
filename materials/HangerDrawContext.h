// What stirrup shapes and the stirrup schedule draw through. A window's
// drawing context implements it in the graphics layer; the engine only sees
// this interface (and the measuring context below).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ExPolygon.h"
#include "foundation/GeometryTypes.h"

class TRegion;
struct TRegionQuoteFrame;

// The layer and font of reinforcement drawings.
struct THangerLayerStyle {
  std::string layer;
  std::uint32_t colour = 0;
  std::string fontFace;
};

// What stirrup shapes read of the view setting of the drawing they are
// drawn in; the concrete view setting of the construction drawings gives
// it. Without one the shapes keep their own defaults.
class IHangerViewSetting {
public:
  virtual ~IHangerViewSetting() = default;
  // The dimension style of the reinforcement's details.
  virtual std::string GetReinforcementDimStyle() const = 0;
  // The layer, colour and text font of the reinforcement's details.
  virtual THangerLayerStyle GetReinforcementStyle() const = 0;
};

// The dimension style of reinforcement details when no view setting says.
inline constexpr const char* kDefaultReinforcementDimStyle = "ARMATURE_1_25";

// What the schedule needs of a group of equal stirrups: its mark, bar
// diameter (mm) and spacing (m).
struct THangerScheduleGroup {
  std::string mark;
  std::int16_t diameter = 0;
  double spacing = 0.0;
};

// A text font of the schedule: face, kind, height (m), width factor,
// angle and style bits.
struct THangerFont {
  std::string face;
  int kind = 0;
  double height = 0.0;
  double widthFactor = 0.0;
  double angle = 0.0;
  std::uint32_t style = 0;
};

class IHangerDrawContext {
public:
  virtual ~IHangerDrawContext() = default;
  // Width and height of a text in the current font.
  virtual T2DPoint GetTextExtent(const std::string& text) = 0;
  virtual int SetTextAlign(int align) = 0;
  // Kind 1 the pen; 0xFF000000 and above are the context's own colours.
  virtual void SetColor(int kind, std::uint32_t colour) = 0;
  virtual void SelectLayer(const std::string& name, std::uint32_t colour, int lineType) = 0;
  virtual void SelectFont(const THangerFont& font) = 0;
  virtual void DrawText(const T2DPoint& at, const std::string& text) = 0;
  virtual void DrawContour(const TExPolygon2D& contour) = 0;
  // A linear dimension from p1 to p2 with offset 0.
  virtual void DrawDimension(const T2DPoint& p1, const T2DPoint& p2) = 0;
  // The dimension style of the following dimensions; contexts without
  // styles ignore it.
  virtual void SetDimensionStyle(const std::string&) {}
  // The region's own dimensions around the box, its points mapped by the
  // frame; contexts that cannot draw them ignore it.
  virtual void DrawRegionDimensions(TRegion&, const T2DRect&, const TRegionQuoteFrame&) {}
  virtual void PushTransform() = 0;
  virtual void Translate(double dx, double dy) = 0;
  virtual void PopTransform() = 0;
};

// Draws nothing and keeps the extent of what would have been drawn: the
// contours and, for texts, the box of the measured text (0.6 h a character
// wide, h high above the insertion point, left-aligned).
class THangerExtentContext : public IHangerDrawContext {
public:
  T2DPoint GetTextExtent(const std::string& text) override;
  int SetTextAlign(int align) override { return align; }
  void SetColor(int, std::uint32_t) override {}
  void SelectLayer(const std::string&, std::uint32_t, int) override {}
  void SelectFont(const THangerFont& font) override { m_textHeight = font.height; }
  void DrawText(const T2DPoint& at, const std::string& text) override;
  void DrawContour(const TExPolygon2D& contour) override;
  void DrawDimension(const T2DPoint& p1, const T2DPoint& p2) override;
  void PushTransform() override;
  void Translate(double dx, double dy) override;
  void PopTransform() override;

  // 0 when nothing was drawn.
  int GetExtent(T2DRect& out) const;

  double m_textHeight = 0.0625;

private:
  void Add(const T2DPoint& p);
  T2DPoint m_offset;
  std::vector<T2DPoint> m_stack;
  T2DRect m_extent;
  bool m_any = false;
};
