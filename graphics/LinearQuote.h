// Dimensions of drawings: two measured points, a dimension line with its
// arrow blocks, two extension lines and the measured value as text, drawn
// in the look of a dimension style.
#pragma once

#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class TDoubleDC;
class TQuoteStyle;

class TBaseQuote : public CObject {
public:
  TBaseQuote();
  ~TBaseQuote() override;
  virtual int GetMeasureKind() const { return 0; }
  virtual void Draw(TDoubleDC*, TQuoteStyle*) {}

  T3DPoint m_lineStart;
  T3DPoint m_textPosition;
  T3DPoint m_normal{0, 0, 1};
  // Every "<>" stands for the formatted measure.
  std::string m_text = "<>";
};

class TLinearQuote : public TBaseQuote {
public:
  enum : int { kindHorizontal = 0, kindVertical = 1, kindAligned = 2 };

  TLinearQuote();
  int GetMeasureKind() const override { return 1; }
  void Draw(TDoubleDC* dc, TQuoteStyle* style) override;
  // A null style means the drawing database's current one; with neither
  // nothing is drawn.
  void DrawGeometry(TDoubleDC* dc, TQuoteStyle* style);

  // Horizontal (kind 0) or vertical (kind 1) through the line point.
  void SetGeometry(const T3DPoint& p1, const T3DPoint& p2, int kind, const T3DPoint& linePoint);
  // Aligned with p1-p2 through the line point; 0 when the points coincide.
  int SetPoints(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& linePoint);
  // Aligned, moved by the offset to the left of p1 -> p2; 0 when the points
  // coincide.
  int SetPointsOffset(const T3DPoint& p1, const T3DPoint& p2, double offset);

  // The pieces of the segment outside the box (corners in order around
  // it): the start, where it enters and leaves the box, the end, sorted
  // along the segment without repeated points. A segment that runs along an
  // edge of the box is broken there too.
  static void BreakLineAtBox(const T2DPoint* corners, const T2DPoint& start, const T2DPoint& end,
                             std::vector<T2DPoint>& points);

  T3DPoint m_lineEnd;
  T3DPoint m_point1;
  T3DPoint m_point2;
  double m_textAngle = 0.0;
  int m_kind = kindHorizontal;
};
