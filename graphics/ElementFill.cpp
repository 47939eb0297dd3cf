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

void ColourMaterial()
{
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
}

void PolygonOffset(bool on)
{
  if (on) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

} // namespace

void BeginFlatFill(TDoubleDC* dc)
{
  if (!UsesGL(dc))
    return;
  ColourMaterial();
  glDisable(GL_LIGHTING);
  PolygonOffset(true);
}

void BeginResultFill(TDoubleDC* dc, TColorScale* legend)
{
  if (!UsesGL(dc))
    return;
  // The texture decides the colour; the materials show which side faces
  // the viewer where it is off.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glColor3f(0, 1, 0);
  glColorMaterial(GL_BACK, GL_AMBIENT_AND_DIFFUSE);
  glColor3f(1, 0, 0);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  PolygonOffset(true);
  if (legend)
    legend->EnableTexture(1);
}

namespace {

void FillValuePolygons(TDoubleDC* dc, GLenum mode, int corners, const TBandVertex* v, int count,
                       const TColorScale* legend)
{
  if (!UsesGL(dc) || count < corners)
    return;
  const bool textured = legend && legend->GetTextureSpan() != 0.0;
  glBegin(mode);
  for (int i = 0; i < count - count % corners; ++i) {
    if (textured)
      glTexCoord1f(legend->GetTextureCoord(v[i].value));
    glVertex3d(v[i].x, v[i].y, v[i].z);
  }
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
  if (!UsesGL(dc))
    return;
  PolygonOffset(false);
  ColourMaterial();
  if (legend)
    legend->EnableTexture(0);
}

void BeginUnlitLines(TDoubleDC* dc)
{
  if (!UsesGL(dc))
    return;
  PolygonOffset(false);
  ColourMaterial();
  glDisable(GL_LIGHTING);
}

void EndUnlitLines(TDoubleDC* dc)
{
  if (UsesGL(dc))
    glEnable(GL_LIGHTING);
}
