// Small drawing routines that every drawing shares: point markers, arrow
// heads and ticks, linear dimensions, text shortened to a width and the
// number of decimals of drawn lengths. They draw through a TDoubleDC and
// read its view state, so the same call works on screen and in OpenGL.
#pragma once

#include <string>

#include "foundation/GeometryTypes.h"
#include "platform/core/DrawDevice.h"

class TDoubleDC;

// Program-wide dimension settings.
struct TDimensionSettings {
  double arrowSize = 10; // pixels, for arrows drawn with size 0
  int arrowType = 3;     // the tick
  double textSize = 12;  // pixels, for dimensions drawn with size 0
  int textPosition = 6;  // 0 before the first end, 2 after the second, 6 centred, else none
  int textKind = 1;      // font kind of the text
  std::string fontFace = "Arial";
  std::string measureFormat = "%.f";
  double measureFactor = 0; // when non-zero, replaces the caller's factor of the measure
  int dxfDimension = 0;     // write dimensions into DXF files as dimension entities
};
TDimensionSettings& GetDimensionSettings();

// Kinds 1 dot, 2 plus, 3 square, 4 circle, 5 thick square.
void DrawPointMarker(TDoubleDC* dc, const T3DPoint& p, int kind);
// Leaves the device's current position where it was.
void DrawMarkerGDI(CDC* dc, CPoint p, int kind);
// Types 0 none, 1 narrow arrow outline, 2 wide arrow outline, 3 tick,
// 4 narrow filled arrow. Size in world units; 0 takes the default size in
// pixels.
void DrawArrowHead(TDoubleDC* dc, const T2DPoint& tip, const T2DPoint& direction, int type, double size);
// Kinds 1 horizontal, 2 vertical, any other aligned with p1-p2. An empty
// text shows the measure in the format (default "%.f") times the factor.
void DrawLinearDimension(TDoubleDC* dc, const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& position,
                         double offset, double size, int kind, std::string text, std::string format,
                         double factor);

// The longest beginning of the text (whole characters) whose extent fits the
// width, followed by "..." with the ellipsis flag.
std::string TruncateTextToWidth(TDoubleDC* dc, const std::string& text, double width, int ellipsis);

// Decimals of drawn lengths in the display unit of lengths.
int GetUnitDecimals();

// The segment p1-p2 moved sideways by the distance (to its left for a
// positive one), and the signed distance of a point from the line
// (positive on the left).
T2DSegment GetOffsetSegment(const T2DSegment& s, double distance);
double SignedDistance(const T2DSegment& s, const T2DPoint& p);
