#include "graphics/ElementFill.h"

#include <GL/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Drawn whenever an array holds about this many values, so that the
// buffers stay small enough to be reused from frame to frame and by
// OpenGL's copy of them, rather than growing through fresh memory every
// frame.
constexpr size_t kBatchFloats = size_t(1) << 18;

// Waiting fills and lines as shared vertices and indices into them: fill
// vertices as (x, y, z, s), line vertices as (x, y, z).
struct MeshArrays {
  std::vector<GLfloat> fills;
  std::vector<GLuint> fillIndices;
  std::vector<GLfloat> lines;
  std::vector<GLuint> lineIndices;
  size_t fillFloats = 0;
  size_t fillIndexCount = 0;
  size_t lineFloats = 0;
  size_t lineIndexCount = 0;

  void Clear() { fillFloats = fillIndexCount = lineFloats = lineIndexCount = 0; }
  // Whether a mesh of so many vertices and indices still fits.
  bool Fits(size_t vertices, size_t fillIndexes, size_t lineIndexes) const
  {
    return fillFloats + 4 * vertices <= kBatchFloats && lineFloats + 3 * vertices <= kBatchFloats &&
           fillIndexCount + fillIndexes <= kBatchFloats && lineIndexCount + lineIndexes <= kBatchFloats;
  }
  // Sized once; larger only for a mesh that alone fills more.
  template <class T> static void Grow(std::vector<T>& v, size_t need)
  {
    if (v.size() < need)
      v.resize(std::max(need, kBatchFloats));
  }
  void MakeRoom(size_t vertices, size_t fillIndexes, size_t lineIndexes)
  {
    Grow(fills, fillFloats + 4 * vertices);
    Grow(fillIndices, fillIndexCount + fillIndexes);
    if (lineIndexes) {
      Grow(lines, lineFloats + 3 * vertices);
      Grow(lineIndices, lineIndexCount + lineIndexes);
    }
  }
  // The mesh's indices after the vertices written last (the fill vertices
  // from fillBase, the line ones from lineBase).
  void AddIndices(const TIndexedMesh& mesh, size_t triangleIndexes, size_t lineIndexes, size_t fillBase,
                  size_t lineBase)
  {
    GLuint* out = fillIndices.data() + fillIndexCount;
    for (size_t i = 0; i < triangleIndexes; ++i)
      out[i] = GLuint(fillBase + mesh.triangles[i]);
    fillIndexCount += triangleIndexes;
    out = lineIndices.data() + lineIndexCount;
    for (size_t i = 0; i < lineIndexes; ++i)
      out[i] = GLuint(lineBase + mesh.lines[i]);
    lineIndexCount += lineIndexes;
  }
};

size_t WholeTriangles(const TIndexedMesh& mesh)
{
  return size_t(std::max(mesh.triangleIndexCount - mesh.triangleIndexCount % 3, 0));
}

size_t WholeLines(const TIndexedMesh& mesh)
{
  return size_t(std::max(mesh.lineIndexCount - mesh.lineIndexCount % 2, 0));
}

// What deferred result fills need: eye-space triangles with their texture
// coordinates and black lines, in runs that share the projection, the
// legend's texture and the line width.
struct BatchRun {
  GLdouble projection[16];
  unsigned textureList = 0;
  int lineWidth = 0;
  GLfloat lineColour[4];
  size_t fillEnd = 0; // index counts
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
  // The current colour: of a plain fill, or of a result fill's lines.
  GLfloat colour[4] = {};
  GLint texture = 0;
  // Result fills take the legend's texture, plain ones the colour.
  bool textured = true;
  bool operator==(const OrderedState&) const = default;
};

// Fills and lines of the ordered batch in clip coordinates, their depth
// replaced by the element's own.
struct OrderedRun {
  OrderedState state;
  size_t fillEnd = 0; // index counts
  size_t lineEnd = 0;
};

struct FrameBatch {
  const TDoubleDC* dc = nullptr; // null: free for the next frame
  MeshArrays eye;
  std::vector<BatchRun> runs;

  MeshArrays ordered;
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
    eye.Clear();
    runs.clear();
  }
  void ClearOrdered()
  {
    ordered.Clear();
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

// The triangles of indices [fillStart, fillEnd) in the texture as it is set
// (or, untextured, in the colour), then the lines of [lineStart, lineEnd)
// in the colour, without texture or polygon offset.
void DrawRunArrays(const MeshArrays& a, size_t fillStart, size_t fillEnd, size_t lineStart, size_t lineEnd,
                   const GLfloat* colour, bool textured)
{
  if (fillEnd > fillStart) {
    glVertexPointer(3, GL_FLOAT, 4 * sizeof(GLfloat), a.fills.data());
    if (textured) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(1, GL_FLOAT, 4 * sizeof(GLfloat), a.fills.data() + 3);
    } else {
      glDisable(GL_TEXTURE_1D);
      glColor4fv(colour);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(fillEnd - fillStart), GL_UNSIGNED_INT,
                   a.fillIndices.data() + fillStart);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (lineEnd > lineStart) {
    glColor4fv(colour);
    glVertexPointer(3, GL_FLOAT, 0, a.lines.data());
    glDrawElements(GL_LINES, GLsizei(lineEnd - lineStart), GL_UNSIGNED_INT, a.lineIndices.data() + lineStart);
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
    DrawRunArrays(batch.eye, fillStart, run.fillEnd, lineStart, run.lineEnd, run.lineColour, true);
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
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
  if (s.textured)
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
    if (run.state.textured) {
      glEnable(GL_TEXTURE_1D);
      glBindTexture(GL_TEXTURE_1D, GLuint(run.state.texture));
    }
    DrawRunArrays(batch.ordered, fillStart, run.fillEnd, lineStart, run.lineEnd, run.state.colour,
                  run.state.textured);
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

bool InDepthRange(double z)
{
  return z >= -1.0 && z <= 1.0;
}

// The element joins the ordered batch, at the next depth level (the fill's;
// a result fill's lines take one more); false, after drawing what waits,
// where it cannot. A null legend: a plain fill in the current colour.
bool DeferOrdered(TDoubleDC* dc, FrameBatch& batch, const TIndexedMesh& mesh, TColorScale* legend)
{
  if (batch.depthBits < 0) {
    batch.depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &batch.depthBits);
  }
  // A plain fill drawn at once would be lit or textured: not repeated here.
  const bool plainRepeats = legend || (!glIsEnabled(GL_LIGHTING) && !glIsEnabled(GL_TEXTURE_1D));
  if (batch.drawAtOnce > 0 || batch.depthBits < 8 || !plainRepeats || !OrderedSwitchesOff()) {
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
  const size_t vertices = size_t(std::max(mesh.vertexCount, 0));
  const size_t triangleIndexes = WholeTriangles(mesh);
  const size_t lineIndexes = legend ? WholeLines(mesh) : 0;
  const unsigned levels = lineIndexes ? 2 : 1;
  if (batch.levels + levels > LevelCount(batch.depthBits)) {
    // Out of depths: what waits goes now, and the rest starts afresh.
    DrawOrdered(batch);
    batch.clearDepth = true;
    batch.levels = 0;
  }
  MeshArrays& a = batch.ordered;
  if (!a.Fits(vertices, triangleIndexes, lineIndexes))
    DrawOrdered(batch);
  a.MakeRoom(vertices, triangleIndexes, lineIndexes);
  // Written beyond what waits, and kept only if the element lies between
  // the near and far planes: those would cut it, the level depth would not.
  const GLfloat fillDepth = LevelDepth(batch.levels, batch.depthBits);
  const GLfloat lineDepth = LevelDepth(batch.levels + 1, batch.depthBits);
  // The legend's texture coordinate, as it computes it, inline.
  const double low = legend ? legend->GetTextureLow() : 0.0;
  const double span = legend ? legend->GetTextureSpan() : 1.0;
  const GLdouble* m = batch.combined;
  bool inside = true;
  GLfloat* fill = a.fills.data() + a.fillFloats;
  GLfloat* line = lineIndexes ? a.lines.data() + a.lineFloats : nullptr;
  for (size_t i = 0; i < vertices; ++i) {
    const TBandVertex& v = mesh.vertices[i];
    const double x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
    const double y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
    const double z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
    inside &= InDepthRange(z);
    *fill++ = GLfloat(x);
    *fill++ = GLfloat(y);
    *fill++ = fillDepth;
    *fill++ = legend ? GLfloat((v.value - low) / span) : 0.0f;
    if (line) {
      *line++ = GLfloat(x);
      *line++ = GLfloat(y);
      *line++ = lineDepth;
    }
  }
  if (!inside) {
    FinishOrdered(dc, batch, false);
    return false;
  }
  OrderedState state;
  state.textured = legend != nullptr;
  if (legend) {
    // The state that the drawing at once would leave, down to the texture
    // coordinate of the last vertex.
    ResultFillState(dc, *legend);
    if (triangleIndexes)
      glTexCoord1f(a.fills[a.fillFloats + 4 * mesh.triangles[triangleIndexes - 1] + 3]);
  }
  ReadOrderedState(state);
  const size_t fillBase = a.fillFloats / 4, lineBase = a.lineFloats / 3;
  a.fillFloats += 4 * vertices;
  if (lineIndexes)
    a.lineFloats += 3 * vertices;
  if (batch.orderedRuns.empty() || !(batch.orderedRuns.back().state == state))
    batch.orderedRuns.push_back({state, a.fillIndexCount, a.lineIndexCount});
  a.AddIndices(mesh, triangleIndexes, lineIndexes, fillBase, lineBase);
  batch.orderedRuns.back().fillEnd = a.fillIndexCount;
  batch.orderedRuns.back().lineEnd = a.lineIndexCount;
  batch.levels += levels;
  ++batch.orderedElements;
  dc->SetWaiting(true);
  return true;
}

// The corners and line ends given one by one as a mesh of their own.
struct CornerMesh {
  std::vector<TBandVertex> vertices;
  std::vector<unsigned> triangles;
  std::vector<unsigned> lines;

  TIndexedMesh From(const TBandVertex* v, int count, const T3DPoint* ends, int lineCount)
  {
    const int fills = std::max(count - count % 3, 0), lineEnds = std::max(lineCount - lineCount % 2, 0);
    vertices.assign(v, v + fills);
    triangles.resize(size_t(fills));
    for (int i = 0; i < fills; ++i)
      triangles[size_t(i)] = unsigned(i);
    lines.resize(size_t(lineEnds));
    for (int i = 0; i < lineEnds; ++i) {
      vertices.push_back({ends[i].x, ends[i].y, ends[i].z, 0.0});
      lines[size_t(i)] = unsigned(fills + i);
    }
    return {vertices.data(), int(vertices.size()), triangles.data(), fills, lines.data(), lineEnds};
  }
};

// A software OpenGL (Mesa's llvmpipe and softpipe) bins each frame's
// triangles in memory it takes from the heap and frees once the frame is
// drawn. By default the C library hands that memory back to the system at
// once, and the next frame faults every page in again: in frames of many
// members that cost more than the drawing itself. The heap keeps up to
// this much free memory instead, asked once for the process. Setting it
// stops the C library from raising its mapping threshold as large blocks
// come and go, so that threshold is set where that raising would stop:
// blocks up to it come from the heap and stay there too.
constexpr int kKeptHeapBytes = 256 << 20;
constexpr int kMappedBlockBytes = 32 << 20;

void KeepHeapForSoftwareGL()
{
  static const bool kept = [] {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || (!std::strstr(renderer, "llvmpipe") && !std::strstr(renderer, "softpipe")))
      return false;
    return mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes) == 1 &&
           mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) == 1;
  }();
  (void)kept;
}

} // namespace

void BeginElementBatch(TDoubleDC* dc)
{
  if (!UsesGL(dc))
    return;
  KeepHeapForSoftwareGL();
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
  static thread_local CornerMesh corners;
  return DeferResultMesh(dc, corners.From(v, count, lines, lineCount), legend);
}

bool DeferResultMesh(TDoubleDC* dc, const TIndexedMesh& mesh, TColorScale& legend)
{
  FrameBatch* batch = FindBatch(dc);
  if (!batch || !UsesGL(dc))
    return false;
  const bool textured = legend.GetTextureList() != 0 && legend.GetTextureSpan() != 0.0;
  if (!glIsEnabled(GL_DEPTH_TEST)) {
    // The order decides: what waits for the frame's end goes first.
    DrawBatch(*batch);
    if (textured)
      return DeferOrdered(dc, *batch, mesh, &legend);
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
  const size_t vertices = size_t(std::max(mesh.vertexCount, 0));
  const size_t triangleIndexes = WholeTriangles(mesh), lineIndexes = WholeLines(mesh);
  MeshArrays& a = batch->eye;
  if (!a.Fits(vertices, triangleIndexes, lineIndexes))
    DrawBatch(*batch);
  a.MakeRoom(vertices, triangleIndexes, lineIndexes);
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
    run.fillEnd = a.fillIndexCount;
    run.lineEnd = a.lineIndexCount;
  }
  GLfloat* fill = a.fills.data() + a.fillFloats;
  GLfloat* line = lineIndexes ? a.lines.data() + a.lineFloats : nullptr;
  for (size_t i = 0; i < vertices; ++i) {
    const TBandVertex& v = mesh.vertices[i];
    PutEye(fill, modelview, v.x, v.y, v.z);
    fill[3] = legend.GetTextureCoord(v.value);
    if (line)
      line = PutEye(line, modelview, v.x, v.y, v.z);
    fill += 4;
  }
  const size_t fillBase = a.fillFloats / 4, lineBase = a.lineFloats / 3;
  a.fillFloats += 4 * vertices;
  if (lineIndexes)
    a.lineFloats += 3 * vertices;
  a.AddIndices(mesh, triangleIndexes, lineIndexes, fillBase, lineBase);
  batch->runs.back().fillEnd = a.fillIndexCount;
  batch->runs.back().lineEnd = a.lineIndexCount;
  return true;
}

bool DeferPlainMesh(TDoubleDC* dc, const TIndexedMesh& mesh)
{
  FrameBatch* batch = FindBatch(dc);
  if (!batch || !UsesGL(dc) || glIsEnabled(GL_DEPTH_TEST))
    return false;
  // The order decides: what waits for the frame's end goes first.
  DrawBatch(*batch);
  return DeferOrdered(dc, *batch, mesh, nullptr);
}
