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

// A result fill and its black edges (pairs of points) drawn now in one
// OpenGL state, where the depth test is off and the order of drawing
// decides: the texture modulates white for the fill and black for the
// edges, so that the two draws share their state and OpenGL checks it once
// a member rather than twice. OpenGL's state is left as the separate fill
// and edge drawing leave it. False, changing nothing drawn, where that
// does not hold (depth test on, a legend without texture or value range,
// edges that are not black, off OpenGL): the
// caller draws them the separate way.
bool FillResultWithEdges(TDoubleDC* dc, const TBandVertex* triangles, int count, TColorScale& legend,
                         const T3DPoint* lines, int lineCount);

// Result fills of a frame drawn through OpenGL wait until the frame ends
// (or until a few hundred elements have gathered, or, drawn in order,
// until anything else is drawn) and then go to OpenGL together: one state
// change and one array for many elements instead of a pair of each per
// element. The context opens its batch when it begins a frame, draws it
// when it ends one and drops it when it goes.
void BeginElementBatch(TDoubleDC* dc);
void DrawElementBatch(TDoubleDC* dc);
void DiscardElementBatch(const TDoubleDC* dc);
// Triangles of valued vertices (texture coordinates through the legend)
// and lines (pairs of points) in the line colour left by the separate
// drawing, in the current model frame, kept for later; OpenGL's state is
// left as drawing them now would leave it, and the legend's texture must
// last until they are drawn.
// Where the depth test decides what shows (on, with depth writes, no
// blending) they wait in eye coordinates until the frame ends: drawing them
// later shows the same. Where it is off, the order of drawing decides: they
// wait in clip coordinates, each element at a depth of its own, nearer than
// the one before, its lines nearer still, and go to OpenGL with the depth
// test on, so that an element covers the ones before as drawn in turn;
// anything else the context draws draws them first (TDoubleDC::DrawWaiting).
// That batch uses the depth buffer as its own while the depth test is off
// and clears it when the test comes back on or the frame ends.
// False, after drawing what waits, for a legend without texture or value
// range, under a projective model transform, where the depth test is on
// but does not decide (no depth writes, blending), and in order without a
// depth buffer, with blending, a logical operation, clip planes or other
// fragment tests on, or an element reaching beyond the near or far plane;
// false outside a frame and off OpenGL: the caller draws them now.
bool DeferResultFill(TDoubleDC* dc, const TBandVertex* triangles, int count, TColorScale& legend,
                     const T3DPoint* lines, int lineCount);
// Draws the fills waiting in order, and clears the depth buffer they used
// where the depth test has come back on.
void DrawOrderedFills(TDoubleDC* dc);

// Vertices shared by triangles (three indices each) and lines (two each);
// every index below vertexCount.
struct TIndexedMesh {
  const TBandVertex* vertices = nullptr;
  int vertexCount = 0;
  const unsigned* triangles = nullptr;
  int triangleIndexCount = 0;
  const unsigned* lines = nullptr;
  int lineIndexCount = 0;
};
// DeferResultFill for a mesh whose vertices its triangles and lines share:
// each vertex is projected once, and OpenGL takes the indices. The same
// picture and state as the triangles and lines given corner by corner.
bool DeferResultMesh(TDoubleDC* dc, const TIndexedMesh& mesh, TColorScale& legend);
// The triangles of a flat frame (depth test off) filled in OpenGL's
// current colour, unlit and untextured, wait in the same ordered batch as
// the result fills (the mesh's lines are ignored). False, after drawing
// what waits where the order asks it, with the depth test on, lighting or
// the 1-D texture on, and wherever DeferResultFill declines an ordered
// element: the caller draws them now.
bool DeferPlainMesh(TDoubleDC* dc, const TIndexedMesh& mesh);
