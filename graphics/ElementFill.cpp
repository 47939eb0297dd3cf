#include "graphics/ElementFill.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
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
  dc->DrawWaiting();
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

// The state that decides the pixels of fills and lines drawn in order, as
// drawing them at once meets it.
struct OrderedState {
  GLint viewport[4] = {};
  GLboolean scissorTest = GL_FALSE;
  GLint scissor[4] = {}; // zero with the scissor test off
  GLint polygonMode[2] = {};
  GLint cullFace = 0; // zero with culling off
  GLint frontFace = 0;
  GLint stipplePattern = 0; // zero with stippling off
  GLint stippleRepeat = 0;
  GLfloat lineWidth = 1;
  GLfloat lineColour[4] = {};
  GLint texture = 0;
  bool operator==(const OrderedState&) const = default;
};

// Fills and lines of the ordered batch in clip coordinates, their depth
// replaced by the element's own: triangles as (x, y, z, s), lines as
// (x, y, z).
struct OrderedRun {
  OrderedState state;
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

  std::vector<GLfloat> orderedFills;
  std::vector<GLfloat> orderedLines;
  size_t orderedFillCount = 0;
  size_t orderedLineCount = 0;
  std::vector<OrderedRun> orderedRuns;
  int orderedElements = 0;
  // Elements still to be drawn at once, since other drawing came between
  // too few waiting ones.
  int drawAtOnce = 0;
  // The model and projection matrices met last and their product.
  GLdouble modelview[16] = {};
  GLdouble projection[16] = {};
  GLdouble combined[16] = {};
  // Depth buffer bits, asked at the first ordered element of a frame.
  GLint depthBits = -1;
  // Depth levels given out since the depth buffer was last cleared.
  unsigned levels = 0;
  // The depth buffer is cleared before the next ordered draw.
  bool clearDepth = true;
  // Ordered draws have left their depths in the buffer.
  bool depthWritten = false;

  void Clear()
  {
    fillCount = lineCount = 0;
    runs.clear();
  }
  void ClearOrdered()
  {
    orderedFillCount = orderedLineCount = 0;
    orderedRuns.clear();
    orderedElements = 0;
  }
  void BeginFrame()
  {
    Clear();
    ClearOrdered();
    depthBits = -1;
    drawAtOnce = 0;
    levels = 0;
    clearDepth = true;
    depthWritten = false;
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

// Both batches draw from arrays with identity matrices (the points are
// transformed already, or the projection comes per run), in pushed state,
// unlit, the depth test deciding, the texture replacing the colour.
void BeginArrayDraw(GLbitfield attributes)
{
  glPushAttrib(attributes);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_LIGHTING);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
}

void EndArrayDraw()
{
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

// Triangles of (x, y, z, s) in the texture as it is set, then lines of
// (x, y, z) in the colour, without texture or polygon offset.
void DrawRunArrays(const GLfloat* fills, size_t fillFloats, const GLfloat* lines, size_t lineFloats,
                   const GLfloat* lineColour)
{
  if (fillFloats) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 4 * sizeof(GLfloat), fills);
    glTexCoordPointer(1, GL_FLOAT, 4 * sizeof(GLfloat), fills + 3);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(fillFloats / 4));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (lineFloats) {
    glColor4fv(lineColour);
    glVertexPointer(3, GL_FLOAT, 0, lines);
    glDrawArrays(GL_LINES, 0, GLsizei(lineFloats / 3));
  }
}

// In the state of the fills and lines as they came, which the legend's
// texture colours alone (lighting changes nothing under it); OpenGL's
// state as it was afterwards.
void DrawBatch(FrameBatch& batch)
{
  if (batch.runs.empty())
    return;
  BeginArrayDraw(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT |
                 GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
  glDisable(GL_COLOR_MATERIAL);
  glPolygonOffset(1.0f, 1.0f);
  size_t fillStart = 0, lineStart = 0;
  for (const BatchRun& run : batch.runs) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(run.projection);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_TEXTURE_1D);
    glCallList(run.textureList);
    glLineWidth(run.lineWidth ? GLfloat(run.lineWidth) : 1.0f);
    DrawRunArrays(batch.fills.data() + fillStart, run.fillEnd - fillStart, batch.lines.data() + lineStart,
                  run.lineEnd - lineStart, run.lineColour);
    fillStart = run.fillEnd;
    lineStart = run.lineEnd;
  }
  EndArrayDraw();
  batch.Clear();
}

// ------------------------------------------------------------ ordered batch

// Switches under which an ordered element is drawn at once: they would
// change its pixels in ways the ordered draw does not repeat (clip planes
// cut in eye coordinates, which it does not keep).
constexpr GLenum kOrderedOff[] = {
    GL_BLEND,       GL_COLOR_LOGIC_OP, GL_ALPHA_TEST,  GL_STENCIL_TEST, GL_POLYGON_STIPPLE,
    GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_TEXTURE_2D,  GL_TEXTURE_3D,   GL_TEXTURE_CUBE_MAP,
    GL_FOG,         GL_TEXTURE_GEN_S,  GL_CLIP_PLANE0, GL_CLIP_PLANE1,  GL_CLIP_PLANE2,
    GL_CLIP_PLANE3, GL_CLIP_PLANE4,    GL_CLIP_PLANE5,
};

bool OrderedSwitchesOff()
{
  for (GLenum cap : kOrderedOff)
    if (glIsEnabled(cap))
      return false;
  return true;
}

void ReadOrderedState(OrderedState& s)
{
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  if (s.scissorTest)
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
  glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
  if (glIsEnabled(GL_CULL_FACE)) {
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
    glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
  }
  if (glIsEnabled(GL_LINE_STIPPLE)) {
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &s.stipplePattern);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &s.stippleRepeat);
  }
  glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
  glGetFloatv(GL_CURRENT_COLOR, s.lineColour);
  glGetIntegerv(GL_TEXTURE_BINDING_1D, &s.texture);
}

void ApplyOrderedState(const OrderedState& s)
{
  glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  if (s.scissorTest) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glPolygonMode(GL_FRONT, GLenum(s.polygonMode[0]));
  glPolygonMode(GL_BACK, GLenum(s.polygonMode[1]));
  if (s.cullFace) {
    glEnable(GL_CULL_FACE);
    glCullFace(GLenum(s.cullFace));
    glFrontFace(GLenum(s.frontFace));
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (s.stippleRepeat) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(s.stippleRepeat, GLushort(s.stipplePattern));
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
  glLineWidth(s.lineWidth);
}

// Depth levels a step of four depth units apart, from the far end towards
// the near one (normalised device depth, exact in float), and how many
// there are.
double LevelStep(GLint bits)
{
  return std::ldexp(1.0, -(std::min(bits, 24) - 2));
}

GLfloat LevelDepth(unsigned level, GLint bits)
{
  return GLfloat(1.0 - 2.0 * LevelStep(bits) * (level + 1));
}

unsigned LevelCount(GLint bits)
{
  return unsigned(1.0 / LevelStep(bits)) - 1;
}

// The fills and lines in order, in their runs' state with the depth test
// deciding; OpenGL's state as it was afterwards. The depth buffer keeps
// their depths.
void DrawOrdered(FrameBatch& batch)
{
  if (batch.orderedRuns.empty())
    return;
  BeginArrayDraw(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT |
                 GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT);
  for (GLenum cap : kOrderedOff)
    glDisable(cap);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_POLYGON_OFFSET_LINE);
  glDisable(GL_POLYGON_OFFSET_POINT);
  if (batch.clearDepth) {
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    batch.clearDepth = false;
  }
  glDepthFunc(GL_LEQUAL);
  glDepthRange(0.0, 1.0);
  size_t fillStart = 0, lineStart = 0;
  for (const OrderedRun& run : batch.orderedRuns) {
    ApplyOrderedState(run.state);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, GLuint(run.state.texture));
    DrawRunArrays(batch.orderedFills.data() + fillStart, run.fillEnd - fillStart,
                  batch.orderedLines.data() + lineStart, run.lineEnd - lineStart, run.state.lineColour);
    fillStart = run.fillEnd;
    lineStart = run.lineEnd;
  }
  EndArrayDraw();
  batch.ClearOrdered();
  batch.depthWritten = true;
}

// The depth buffer as the frame's own clear left it, for drawing that
// relies on it; the next ordered draw starts afresh.
void RestoreDepth(FrameBatch& batch)
{
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glPopAttrib();
  batch.depthWritten = false;
  batch.clearDepth = true;
  batch.levels = 0;
}

// Draws what waits in order; where the depth test is on again, the depth
// buffer goes back to its clear value.
void FinishOrdered(TDoubleDC* dc, FrameBatch& batch, bool frameEnds)
{
  DrawOrdered(batch);
  if (batch.depthWritten && (frameEnds || glIsEnabled(GL_DEPTH_TEST)))
    RestoreDepth(batch);
  dc->SetWaiting(batch.depthWritten);
}

// Clip coordinates of a point under an affine transform.
void ToClip(const GLdouble* m, double x, double y, double z, double* out)
{
  out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
  out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
  out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

bool InDepthRange(double z)
{
  return z >= -1.0 && z <= 1.0;
}

// The element joins the ordered batch, at the next two depth levels; false,
// after drawing what waits, where it cannot.
bool DeferOrdered(TDoubleDC* dc, FrameBatch& batch, const TBandVertex* v, int count, TColorScale& legend,
                  const T3DPoint* lines, int lineCount)
{
  if (batch.depthBits < 0) {
    batch.depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &batch.depthBits);
  }
  if (batch.drawAtOnce > 0 || batch.depthBits < 8 || !OrderedSwitchesOff()) {
    batch.drawAtOnce = std::max(batch.drawAtOnce - 1, 0);
    FinishOrdered(dc, batch, false);
    return false;
  }
  GLdouble modelview[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  if (!std::equal(modelview, modelview + 16, batch.modelview) ||
      !std::equal(projection, projection + 16, batch.projection)) {
    std::copy(modelview, modelview + 16, batch.modelview);
    std::copy(projection, projection + 16, batch.projection);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
          sum += projection[k * 4 + r] * modelview[c * 4 + k];
        batch.combined[c * 4 + r] = sum;
      }
  }
  if (!IsAffine(batch.combined)) {
    FinishOrdered(dc, batch, false);
    return false;
  }
  const size_t fillVertices = size_t(count - count % 3);
  const size_t lineVertices = size_t(lineCount - lineCount % 2);
  if (batch.levels + 2 > LevelCount(batch.depthBits)) {
    // Out of depths: what waits goes now, and the rest starts afresh.
    DrawOrdered(batch);
    batch.clearDepth = true;
    batch.levels = 0;
  }
  if (batch.orderedFillCount + 4 * fillVertices > kBatchFloats ||
      batch.orderedLineCount + 3 * lineVertices > kBatchFloats)
    DrawOrdered(batch);
  // Sized once; larger only for an element that alone fills more.
  batch.orderedFills.resize(std::max({batch.orderedFills.size(), kBatchFloats, 4 * fillVertices}));
  batch.orderedLines.resize(std::max({batch.orderedLines.size(), kBatchFloats, 3 * lineVertices}));
  // Written beyond what waits, and kept only if the element lies between
  // the near and far planes: those would cut it, the level depth would not.
  const GLfloat fillDepth = LevelDepth(batch.levels, batch.depthBits);
  const GLfloat lineDepth = LevelDepth(batch.levels + 1, batch.depthBits);
  // The legend's texture coordinate, as it computes it, inline.
  const double low = legend.GetTextureLow(), span = legend.GetTextureSpan();
  bool inside = true;
  double clip[3];
  GLfloat* out = batch.orderedFills.data() + batch.orderedFillCount;
  for (size_t i = 0; i < fillVertices; ++i) {
    ToClip(batch.combined, v[i].x, v[i].y, v[i].z, clip);
    inside &= InDepthRange(clip[2]);
    *out++ = GLfloat(clip[0]);
    *out++ = GLfloat(clip[1]);
    *out++ = fillDepth;
    *out++ = GLfloat((v[i].value - low) / span);
  }
  out = batch.orderedLines.data() + batch.orderedLineCount;
  for (size_t i = 0; i < lineVertices; ++i) {
    ToClip(batch.combined, lines[i].x, lines[i].y, lines[i].z, clip);
    inside &= InDepthRange(clip[2]);
    *out++ = GLfloat(clip[0]);
    *out++ = GLfloat(clip[1]);
    *out++ = lineDepth;
  }
  if (!inside) {
    FinishOrdered(dc, batch, false);
    return false;
  }
  // The state that the drawing at once would leave, down to the texture
  // coordinate of the last vertex.
  ResultFillState(dc, legend);
  if (fillVertices)
    glTexCoord1f(batch.orderedFills[batch.orderedFillCount + 4 * fillVertices - 1]);
  OrderedState state;
  ReadOrderedState(state);
  if (batch.orderedRuns.empty() || !(batch.orderedRuns.back().state == state))
    batch.orderedRuns.push_back({state, batch.orderedFillCount, batch.orderedLineCount});
  batch.orderedFillCount += 4 * fillVertices;
  batch.orderedLineCount += 3 * lineVertices;
  batch.orderedRuns.back().fillEnd = batch.orderedFillCount;
  batch.orderedRuns.back().lineEnd = batch.orderedLineCount;
  batch.levels += 2;
  ++batch.orderedElements;
  dc->SetWaiting(true);
  return true;
}

} // namespace

void BeginElementBatch(TDoubleDC* dc)
{
  if (!UsesGL(dc))
    return;
  FrameBatch* batch = FindBatch(dc);
  if (batch) {
    // A frame begun again draws what its unfinished one left waiting.
    FinishOrdered(dc, *batch, true);
    DrawBatch(*batch);
  }
  if (!batch)
    batch = FindBatch(nullptr);
  if (!batch)
    batch = &Batches().emplace_back();
  batch->dc = dc;
  batch->BeginFrame();
}

void DrawElementBatch(TDoubleDC* dc)
{
  FrameBatch* batch = FindBatch(dc);
  if (!batch)
    return;
  if (UsesGL(dc)) {
    FinishOrdered(dc, *batch, true);
    DrawBatch(*batch);
  }
  batch->BeginFrame();
  batch->dc = nullptr;
  dc->SetWaiting(false);
}

void DiscardElementBatch(const TDoubleDC* dc)
{
  if (FrameBatch* batch = FindBatch(dc)) {
    batch->BeginFrame();
    batch->dc = nullptr;
  }
}

void DrawOrderedFills(TDoubleDC* dc)
{
  FrameBatch* batch = FindBatch(dc);
  if (!batch || !UsesGL(dc)) {
    dc->SetWaiting(false);
    return;
  }
  // Where other drawing follows each element or nearly, a shared draw costs
  // more than it saves: the next elements are drawn at once, and the
  // batch is tried again after them.
  constexpr int kFewElements = 4;
  constexpr int kElementsAtOnce = 32;
  if (batch->orderedElements > 0 && batch->orderedElements < kFewElements)
    batch->drawAtOnce = kElementsAtOnce;
  FinishOrdered(dc, *batch, false);
}

bool FillResultWithEdges(TDoubleDC* dc, const TBandVertex* v, int count, TColorScale& legend,
                         const T3DPoint* lines, int lineCount)
{
  if (!UsesGL(dc) || legend.GetTextureList() == 0 || legend.GetTextureSpan() == 0.0 ||
      glIsEnabled(GL_DEPTH_TEST))
    return false;
  dc->DrawWaiting();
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
  const bool textured = legend.GetTextureList() != 0 && legend.GetTextureSpan() != 0.0;
  if (!glIsEnabled(GL_DEPTH_TEST)) {
    // The order decides: what waits for the frame's end goes first.
    DrawBatch(*batch);
    if (textured)
      return DeferOrdered(dc, *batch, v, count, legend, lines, lineCount);
    FinishOrdered(dc, *batch, false);
    return false;
  }
  FinishOrdered(dc, *batch, false);
  bool defer = textured && DepthDecides();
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
