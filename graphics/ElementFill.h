// OpenGL state around the fills of finite elements: the flat fill in one
// colour, the result fill coloured through the legend's texture, and the
// unlit outlines drawn over them. Each call changes nothing on a context
// that does not render through OpenGL.
#pragma once

#include <cstdint>

struct T3DPoint;
struct TBandVertex;
class TColorScale;
class TDoubleDC;

// Colour material (front and back) in the fill colour, lighting off,
// filled polygons pushed back so that outlines stay on top.
void BeginFlatFill(TDoubleDC* dc);
// Front faces green, back faces red, lit by lights 0 and 1, pushed back,
// the legend's texture on.
void BeginResultFill(TDoubleDC* dc, TColorScale* legend);
// Triangles of valued vertices, each vertex with its legend texture
// coordinate when the legend has a value range.
void FillValueTriangles(TDoubleDC* dc, const TBandVertex* vertices, int count, const TColorScale* legend);
// The same for quadrilaterals, four vertices each.
void FillValueQuads(TDoubleDC* dc, const TBandVertex* vertices, int count, const TColorScale* legend);
// Polygon offset off, colour material for front and back, the legend's
// texture off (legend may be null).
void EndElementFill(TDoubleDC* dc, TColorScale* legend);
// Unlit lines in the pen colour while begun; lighting on again at the end.
void BeginUnlitLines(TDoubleDC* dc);
void EndUnlitLines(TDoubleDC* dc);
