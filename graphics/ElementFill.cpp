#include "graphics/ElementFill.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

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

// ------------------------------------------------------------ frame batch

namespace {

// What deferred result fills need: eye-space triangles with their texture
// coordinates (x, y, z, s) and black lines (x, y, z pairs), in runs that
// share the projection, the legend's texture and the line width.
struct BatchRun {
  GLdouble projection[16];
  unsigned textureList = 0;
  int lineWidth = 0;
  GLfloat lineColour[4];
  size_t fillEnd = 0;
  size_t lineEnd = 0;
};

// Drawn whenever it holds about this many floats, so that the buffers stay
// small enough to be reused from frame to frame and by OpenGL's copy of
// them, rather than growing through fresh memory every frame.
constexpr size_t kBatchFloats = size_t(1) << 18;

struct FrameBatch {
  const TDoubleDC* dc = nullptr; // null: free for the next frame
  std::vector<GLfloat> fills;
  std::vector<GLfloat> lines;
  size_t fillCount = 0;
  size_t lineCount = 0;
  std::vector<BatchRun> runs;

  void Clear()
  {
    fillCount = lineCount = 0;
    runs.clear();
  }
};

// The batches of the frames being drawn on this thread (usually one),
// kept with their buffers after their frames end.
std::vector<FrameBatch>& Batches()
{
  static thread_local std::vector<FrameBatch> batches;
  return batches;
}

FrameBatch* FindBatch(const TDoubleDC* dc)
{
  for (FrameBatch& batch : Batches())
    if (batch.dc == dc)
      return &batch;
  return nullptr;
}

bool IsAffine(const GLdouble* m)
{
  return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
}

GLfloat* PutEye(GLfloat* out, const GLdouble* m, double x, double y, double z)
{
  out[0] = GLfloat(m[0] * x + m[4] * y + m[8] * z + m[12]);
  out[1] = GLfloat(m[1] * x + m[5] * y + m[9] * z + m[13]);
  out[2] = GLfloat(m[2] * x + m[6] * y + m[10] * z + m[14]);
  return out + 3;
}

// The state changes of one result fill and its edges, in the order they
// are drawn, so that what follows a deferred fill sees OpenGL as drawing it
// at once would leave it.
void ResultFillState(TDoubleDC* dc, TColorScale& legend)
{
  BeginResultFill(dc, &legend);
  EndElementFill(dc, &legend);
  BeginUnlitLines(dc);
  dc->SetColor(1, 0xFF000000);
  EndUnlitLines(dc);
}

// Drawing later shows the same only where the depth test decides what
// shows: with the test off, or without depth writes or with blending, the
// order of drawing does.
// (The switches are asked first: some queries bring all of OpenGL's state
// up to date, which costs about as much as a drawing.)
bool DepthDecides()
{
  if (!glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_BLEND))
    return false;
  GLboolean writes = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  return writes;
}

// In the state of the fills and lines as they came, which the legend's
// texture colours alone (lighting changes nothing under it); OpenGL's
// state as it was afterwards.
void DrawBatch(FrameBatch& batch)
{
  if (batch.runs.empty())
    return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT |
               GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
  glPolygonOffset(1.0f, 1.0f);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  size_t fillStart = 0, lineStart = 0;
  for (const BatchRun& run : batch.runs) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(run.projection);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_TEXTURE_1D);
    glCallList(run.textureList);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 4 * sizeof(GLfloat), batch.fills.data() + fillStart);
    glTexCoordPointer(1, GL_FLOAT, 4 * sizeof(GLfloat), batch.fills.data() + fillStart + 3);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei((run.fillEnd - fillStart) / 4));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (run.lineEnd > lineStart) {
      glLineWidth(run.lineWidth ? GLfloat(run.lineWidth) : 1.0f);
      glColor4fv(run.lineColour);
      glVertexPointer(3, GL_FLOAT, 0, batch.lines.data() + lineStart);
      glDrawArrays(GL_LINES, 0, GLsizei((run.lineEnd - lineStart) / 3));
    }
    fillStart = run.fillEnd;
    lineStart = run.lineEnd;
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  batch.Clear();
}

} // namespace

void BeginElementBatch(const TDoubleDC* dc)
{
  if (!UsesGL(dc))
    return;
  FrameBatch* batch = FindBatch(dc);
  if (!batch)
    batch = FindBatch(nullptr);
  if (!batch)
    batch = &Batches().emplace_back();
  batch->dc = dc;
  batch->Clear();
}

void DrawElementBatch(TDoubleDC* dc)
{
  FrameBatch* batch = FindBatch(dc);
  if (!batch)
    return;
  if (UsesGL(dc))
    DrawBatch(*batch);
  batch->Clear();
  batch->dc = nullptr;
}

void DiscardElementBatch(const TDoubleDC* dc)
{
  if (FrameBatch* batch = FindBatch(dc)) {
    batch->Clear();
    batch->dc = nullptr;
  }
}

bool FillResultWithEdges(TDoubleDC* dc, const TBandVertex* v, int count, TColorScale& legend,
                         const T3DPoint* lines, int lineCount)
{
  if (!UsesGL(dc) || legend.GetTextureList() == 0 || legend.GetTextureSpan() == 0.0 ||
      glIsEnabled(GL_DEPTH_TEST))
    return false;
  // The separate fill binds the legend's texture only when it finds it off.
  const bool textureWasOn = glIsEnabled(GL_TEXTURE_1D);
  // The state the separate drawing leaves, and its edge colour.
  ResultFillState(dc, legend);
  GLfloat edgeColour[4];
  glGetFloatv(GL_CURRENT_COLOR, edgeColour);
  if (edgeColour[0] != 0 || edgeColour[1] != 0 || edgeColour[2] != 0)
    return false;
  GLint textureMode = GL_DECAL;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureMode);
  // Unlit, the texture times the vertex colour: the legend's colour under
  // white, black under black. Without depth test the polygon offset of the
  // separate fill changes nothing.
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_1D);
  if (!textureWasOn)
    glCallList(legend.GetTextureList());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(1, 1, 1);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < count - count % 3; ++i) {
    glTexCoord1f(legend.GetTextureCoord(v[i].value));
    glVertex3d(v[i].x, v[i].y, v[i].z);
  }
  glEnd();
  glColor4fv(edgeColour);
  glBegin(GL_LINES);
  for (int i = 0; i < lineCount - lineCount % 2; ++i)
    glVertex3d(lines[i].x, lines[i].y, lines[i].z);
  glEnd();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureMode);
  glDisable(GL_TEXTURE_1D);
  glEnable(GL_LIGHTING);
  return true;
}

bool DeferResultFill(TDoubleDC* dc, const TBandVertex* v, int count, TColorScale& legend,
                     const T3DPoint* lines, int lineCount)
{
  FrameBatch* batch = FindBatch(dc);
  if (!batch || !UsesGL(dc))
    return false;
  bool defer = legend.GetTextureList() != 0 && legend.GetTextureSpan() != 0.0 && DepthDecides();
  GLdouble modelview[16];
  if (defer) {
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    defer = IsAffine(modelview);
  }
  if (!defer) {
    // What waits goes first, so that the order stays.
    DrawBatch(*batch);
    return false;
  }
  const size_t fillFloats = size_t(4 * (count - count % 3));
  const size_t lineFloats = size_t(3 * (lineCount - lineCount % 2));
  if (batch->fillCount + fillFloats > kBatchFloats || batch->lineCount + lineFloats > kBatchFloats)
    DrawBatch(*batch);
  // Sized once; larger only for an element that alone fills more.
  batch->fills.resize(std::max({batch->fills.size(), kBatchFloats, fillFloats}));
  batch->lines.resize(std::max({batch->lines.size(), kBatchFloats, lineFloats}));
  // The state that the immediate drawing would leave; the lines' colour is
  // OpenGL's current colour then.
  ResultFillState(dc, legend);
  GLfloat lineColour[4];
  glGetFloatv(GL_CURRENT_COLOR, lineColour);
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  const int lineWidth = dc->GetLineWidth();
  const BatchRun* last = batch->runs.empty() ? nullptr : &batch->runs.back();
  if (!last || last->textureList != legend.GetTextureList() || last->lineWidth != lineWidth ||
      !std::equal(lineColour, lineColour + 4, last->lineColour) ||
      !std::equal(projection, projection + 16, last->projection)) {
    BatchRun& run = batch->runs.emplace_back();
    std::copy(projection, projection + 16, run.projection);
    std::copy(lineColour, lineColour + 4, run.lineColour);
    run.textureList = legend.GetTextureList();
    run.lineWidth = lineWidth;
  }
  GLfloat* out = batch->fills.data() + batch->fillCount;
  for (size_t i = 0; i < fillFloats / 4; ++i) {
    out = PutEye(out, modelview, v[i].x, v[i].y, v[i].z);
    *out++ = legend.GetTextureCoord(v[i].value);
  }
  batch->fillCount += fillFloats;
  out = batch->lines.data() + batch->lineCount;
  for (size_t i = 0; i < lineFloats / 3; ++i)
    out = PutEye(out, modelview, lines[i].x, lines[i].y, lines[i].z);
  batch->lineCount += lineFloats;
  batch->runs.back().fillEnd = batch->fillCount;
  batch->runs.back().lineEnd = batch->lineCount;
  return true;
}
