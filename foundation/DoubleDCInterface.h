// What the framework's geometry draws with. The drawing contexts of the
// graphics library implement it; the framework itself never sees them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct T2DPoint;
struct T3DPoint;
class IHangerDrawContext;

// Highlight and selection appearance of entities.
struct SSelectionStyle {
  std::uint32_t highlightColour = 0x00FFFF;
  std::uint32_t selectionColour = 0x0000FF;
  int selectionLineType = 1;
};

// The program-wide drawing settings that entity drawing reads.
struct TDrawingSettings {
  SSelectionStyle style;
  // Selected entities of a greyed part.
  int greyedSelectionLineType = 1;
};
TDrawingSettings& GetDrawingSettings();

class IDoubleDC {
public:
  virtual ~IDoubleDC() = default;

  // Kind 1 the pen, kind 2 the brush; colour 0x00BBGGRR, or 0xFF000000 for
  // the context's own current colour.
  virtual void SetColor(int kind, std::uint32_t colour) = 0;
  // Returns the previous line type.
  virtual int SetLineType(int lineType) = 0;
  // Returns the previous alignment.
  virtual int SetTextAlign(int align) = 0;
  virtual void DrawText(const T3DPoint& at, const std::string& text) = 0;
  // Stock object of the device context (8 is the null pen).
  virtual void SelectStockObject(int object) = 0;

  virtual void DrawLine(const T2DPoint& p1, const T2DPoint& p2) = 0;
  virtual void DrawCircle(const T2DPoint& centre, double radius, bool filled) = 0;
  // The radius is the centre-start distance.
  virtual void DrawArcCentreStartEnd(const T2DPoint& centre, const T2DPoint& start, const T2DPoint& end,
                                     bool counterclockwise) = 0;
  virtual void DrawPolylineArray2D(const std::vector<T2DPoint>& points, bool closed) = 0;
  // The line through p1 towards p2 across the whole view, from p1 on only
  // when ray is set.
  virtual void DrawScreenAligned(const T2DPoint& p1, const T2DPoint& p2, bool ray) = 0;

  virtual void FillPolyPolygon(const std::vector<T2DPoint>& points) = 0;
  // Several contours filled as one: `counts` gives the number of points of
  // each contour in turn; the context maps them to the window and its fill
  // mode decides how holes show.
  virtual void FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts) = 0;
  virtual void FillPolygon3D(const T3DPoint* points, int count) = 0;
  // Points of four doubles each (x, y, z, value).
  virtual void FillPolygon4D(const double* points, int count, int flag) = 0;

  // What the entity drawing set-up reads and changes. A context without a
  // device or drawing data keeps these answers.
  virtual int GetRop2() const { return 13; }
  // Returns the previous raster operation.
  virtual int SetRop2(int) { return 13; }
  // -1 without drawing data, 0 without a current layer, else 1 and the
  // current layer's colour.
  virtual int GetLayerColor(std::uint32_t&) const { return -1; }
  // The drawing data's flag that selects the program-wide colours.
  virtual bool UsesProgramColors() const { return false; }
  // The drawing data's own highlight and selection style.
  virtual SSelectionStyle GetSelectionStyle() const { return {}; }

  // The current layer of the drawing data (created with the colour when
  // missing); a context without drawing data ignores it.
  virtual void SelectDrawingLayer(const std::string&, std::uint32_t) {}
  // A text font of the face and height (model units) for the texts after it.
  virtual void SelectTextFont(const std::string&, double) {}
  // The same context as reinforcement drawings see it (cut sections,
  // stirrup schedules); null when it offers none.
  virtual IHangerDrawContext* GetReinforcementContext() { return nullptr; }
};

// The colour bands of a scale of values, as band fills read them.
class IColorScale {
public:
  virtual ~IColorScale() = default;
  virtual std::uint32_t GetColorForValue(double value) const = 0;
  // 0 for a continuous scale.
  virtual double GetBandWidth() const = 0;
  virtual double GetBandOrigin() const = 0;
};
