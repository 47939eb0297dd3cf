#include "graphics/ElementFill.h"

#include <GL/gl.h>

#include "foundation/Intersections.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"

namespace {

bool UsesGL(const TDoubleDC* dc)
{
  return dc && dc->IsOpenGL();
}

// Each state change goes through the context, so recording contexts see it;
// a context off OpenGL ignores them.
void ColourMaterial(TDoubleDC* dc)
{
  dc->SetColorMaterial(3);
  dc->EnableGlState(TDoubleDC::kGlColorMaterial, 1);
}

void PolygonOffset(TDoubleDC* dc, bool on)
{
  dc->EnableGlState(TDoubleDC::kGlPolygonOffsetFill, on);
  if (on)
    dc->SetPolygonOffset(1.0, 1.0);
}

} // namespace

void BeginFlatFill(TDoubleDC* dc)
{
  if (!dc)
    return;
  ColourMaterial(dc);
  dc->EnableGlState(TDoubleDC::kGlLighting, 0);
  PolygonOffset(dc, true);
}

void BeginResultFill(TDoubleDC* dc, TColorScale* legend)
{
  if (!dc)
    return;
  // The texture decides the colour; the materials show which side faces
  // the viewer where it is off.
  dc->EnableGlState(TDoubleDC::kGlColorMaterial, 1);
  dc->SetColorMaterial(1);
  if (UsesGL(dc))
    glColor3f(0, 1, 0);
  dc->SetColorMaterial(2);
  if (UsesGL(dc))
    glColor3f(1, 0, 0);
  dc->EnableGlState(TDoubleDC::kGlLighting, 1);
  dc->EnableGlState(TDoubleDC::kGlLight0, 1);
  dc->EnableGlState(TDoubleDC::kGlLight1, 1);
  PolygonOffset(dc, true);
  if (legend && UsesGL(dc))
    legend->EnableTexture(1);
}

namespace {

void FillValuePolygons(TDoubleDC* dc, GLenum mode, int corners, const TBandVertex* v, int count,
                       const TColorScale* legend)
{
  if (!UsesGL(dc) || count < corners)
    return;
  glBegin(mode);
  for (int i = 0; i < count - count % corners; ++i)
    dc->EmitVertex(T3DPoint(v[i].x, v[i].y, v[i].z), v[i].value, legend);
  glEnd();
}

} // namespace

void FillValueTriangles(TDoubleDC* dc, const TBandVertex* v, int count, const TColorScale* legend)
{
  FillValuePolygons(dc, GL_TRIANGLES, 3, v, count, legend);
}

void FillValueQuads(TDoubleDC* dc, const TBandVertex* v, int count, const TColorScale* legend)
{
  FillValuePolygons(dc, GL_QUADS, 4, v, count, legend);
}

void EndElementFill(TDoubleDC* dc, TColorScale* legend)
{
  if (!dc)
    return;
  PolygonOffset(dc, false);
  ColourMaterial(dc);
  if (legend && UsesGL(dc))
    legend->EnableTexture(0);
}

void BeginUnlitLines(TDoubleDC* dc)
{
  if (!dc)
    return;
  PolygonOffset(dc, false);
  ColourMaterial(dc);
  dc->EnableGlState(TDoubleDC::kGlLighting, 0);
}

void EndUnlitLines(TDoubleDC* dc)
{
  if (dc)
    dc->EnableGlState(TDoubleDC::kGlLighting, 1);
}
