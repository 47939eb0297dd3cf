// The geometric operations of the drawing context: OpenGL receives world
// coordinates; the device path projects every point to pixels and clips
// what would leave the coordinate range of devices.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <deque>

#include "foundation/Intersections.h"
#include "graphics/Clipping.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"

namespace {

// The arc cosine of 0.5 is a third of pi, so three times it gives pi to double precision.
const double pi = std::acos(0.5) * 3;

// Projected points as (x, y) pairs; reused so that ordinary drawings
// allocate nothing.
std::vector<double>& PixelBuffer(size_t points)
{
  // One buffer of 8196 points serves the whole program. The reference holds good until the next
  // call, so a caller must fill it and hand it to the device routine before anything else projects
  // points.
  static std::vector<double> buffer(2 * 8196);
  // It grows to the largest drawing seen and is never shrunk. Old contents have no meaning to the
  // next caller.
  if (buffer.size() < 2 * points)
    buffer.resize(2 * points);
  return buffer;
}

// Circles and arcs are built here.
T3DPoint g_circle[129];

// Dash of length 4, then gaps of 0.5 around three dots: 6 units a period.
const double g_pattern[8] = {4, -0.5, 0, -0.5, 0, -0.5, 0, -0.5};
// This must equal the sum of the absolute pattern entries, 4 + 4 * 0.5, because DrawPatternLine
// skips hidden parts of a line in whole periods.
constexpr double g_period = 6.0;

// Truncates toward zero and holds the result at the ends of the int range, since converting a
// larger double to int is undefined. NaN fails the first comparison and gives INT_MIN.
int ToInt(double v)
{
  return v > INT_MIN ? (v < INT_MAX ? int(v) : INT_MAX) : INT_MIN;
}

// Bounds of projected points, kept in doubles so that far points can be tested before any
// conversion to int. It starts inside out, so the first Add sets all four sides.
struct PixelBox {
  double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
  void Add(double x, double y)
  {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  // The borders count as inside. A box to which nothing was added also answers true, so an empty
  // contour takes the unclipped way and yields no points.
  bool Inside(const CRect& r) const { return x1 >= r.left && x2 <= r.right && y1 >= r.top && y2 <= r.bottom; }
  CRect ToRect() const { return {ToInt(x1), ToInt(y1), ToInt(x2), ToInt(y2)}; }
};

T2DRect LimitRect()
{
  return ToDoubleRect(GDI_LIMIT_RECT);
}

// The test comes before a cast to int, which it makes valid. NaN fails the comparisons and so
// counts as outside.
bool InLimit(double x, double y)
{
  return x >= GDI_LIMIT_RECT.left && x <= GDI_LIMIT_RECT.right && y >= GDI_LIMIT_RECT.top &&
         y <= GDI_LIMIT_RECT.bottom;
}

// The vector turned a quarter counterclockwise and scaled to length 1: (3, 4) gives (-0.8, 0.6). A
// zero vector gives zero instead of a division by zero.
T2DPoint UnitNormal(const T2DPoint& v)
{
  const double len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0 ? T2DPoint(-v.y / len, v.x / len) : T2DPoint(0, 0);
}

// Tessellator vertex records: the caller's points, and those made where
// edges cross, which live until the polygon is done.
struct TessVertex {
  // x, y, z and w. The tessellator works on the first three; w is carried along for glVertex4dv.
  double v[4];
};

struct TessData {
  // GLU keeps pointers to these records while further ones are added. A deque leaves existing
  // elements in place on push_back, which a vector would not.
  std::deque<TessVertex> records;
  int vertexKind = 3; // 3 glVertex3dv, 4 glVertex4dv
};

// Receives the record that was given to gluTessVertex, or made by TessCombineVertex, and the
// TessData of the polygon, whose kind chooses between three and four coordinates.
void GLAPIENTRY TessVertexCallback(void* data, void* polygon)
{
  const double* v = static_cast<TessVertex*>(data)->v;
  if (static_cast<TessData*>(polygon)->vertexKind == 4)
    glVertex4dv(v);
  else
    glVertex3dv(v);
}

void GLAPIENTRY TessBegin(GLenum mode)
{
  glBegin(mode);
}

void GLAPIENTRY TessEnd()
{
  glEnd();
}

void GLAPIENTRY TessCombineVertex(GLdouble coords[3], void* neighbours[4], GLfloat weights[4], void** out,
                                  void* polygon)
{
  TessData* data = static_cast<TessData*>(polygon);
  TessVertex record{{coords[0], coords[1], coords[2], 0.0}};
  // Fewer than four vertices may meet, and the unused entries are then null.
  for (int i = 0; i < 4; ++i)
    if (neighbours[i])
      record.v[3] += weights[i] * static_cast<TessVertex*>(neighbours[i])->v[3];
  // The record must be in the deque before its address goes out, because GLU passes that address
  // to the vertex callback later.
  data->records.push_back(record);
  *out = &data->records.back();
}

} // namespace

// ------------------------------------------------------------ device path

void TDoubleDC::DeviceSegment(double ax, double ay, double bx, double by)
{
  // Infinite or NaN ends would come out of the clipping and rounding as arbitrary pixels, so such
  // a segment is dropped.
  if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)))
    return;
  // Clipping moves the ends, but these are copies, so the position that LineTo keeps in m_pixelX
  // and m_pixelY is not affected.
  if (ClipSegmentToRect(ax, ay, bx, by, LimitRect())) {
    const CPoint a = RoundPoint(ax, ay), b = RoundPoint(bx, by);
    m_dc->MoveTo(a.x, a.y);
    m_dc->LineTo(b.x, b.y);
  }
}

// Draws projected points as one device polyline when all lie within the device's limits, and
// otherwise as separately clipped segments. xy holds count pairs.
void TDoubleDC::DevicePolyline(const double* xy, int count)
{
  PixelBox box;
  for (int i = 0; i < count; ++i)
    box.Add(xy[2 * i], xy[2 * i + 1]);
  CRect clip;
  // A polyline wholly outside the clip box is skipped before any points are copied. A metafile is
  // exempt and records the line whatever the clip box says.
  if (!m_dc->IsMetafile() && (m_dc->GetClipBox(clip) == NULLREGION || !RangesOverlap(box.ToRect(), clip)))
    return;
  // With the whole box inside the limits, the casts to int below cannot overflow.
  if (box.Inside(GDI_LIMIT_RECT)) {
    std::vector<CPoint> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      points[size_t(i)] = {int(xy[2 * i]), int(xy[2 * i + 1])};
    m_dc->Polyline(points.data(), count);
    return;
  }
  // Segment by segment, going on without a move where the last one ended.
  bool drawn = false;
  CPoint last;
  for (int i = 0; i + 1 < count; ++i) {
    // Copies, because clipping moves the ends and the next segment must start from the unclipped
    // point.
    double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * i + 2], y1 = xy[2 * i + 3];
    if (!ClipSegmentToRect(x0, y0, x1, y1, LimitRect()))
      continue;
    const CPoint a = RoundPoint(x0, y0), b = RoundPoint(x1, y1);
    // A new move is needed at the first visible segment and wherever clipping broke the chain.
    // With A and C inside and B outside, A-B ends on the border, and B-C begins at another border
    // point that must not be joined to it.
    if (!drawn || !(a == last))
      m_dc->MoveTo(a.x, a.y);
    m_dc->LineTo(b.x, b.y);
    last = b;
    drawn = true;
  }
}

// Fills and outlines projected points with the brush and pen of the device. Unlike DevicePolyline
// it tests against the viewport, not the clip box.
void TDoubleDC::DevicePolygon(const double* xy, int count)
{
  PixelBox box;
  for (int i = 0; i < count; ++i)
    box.Add(xy[2 * i], xy[2 * i + 1]);
  // One pixel is added on each side, so that a polygon just touching the edge of the viewport is
  // still drawn.
  const CRect view{-1, -1, m_view->GetViewportWidth() + 1, m_view->GetViewportHeight() + 1};
  if (!RangesOverlap(box.ToRect(), view))
    return;
  std::vector<CPoint> points;
  if (box.Inside(GDI_LIMIT_RECT)) {
    points.resize(size_t(count));
    for (int i = 0; i < count; ++i)
      points[size_t(i)] = {int(xy[2 * i]), int(xy[2 * i + 1])};
  } else {
    // The outline is clipped as an area, which adds the border pieces that keep it closed.
    // Clipping it edge by edge would leave gaps in the fill.
    ClipPolygonToRect(xy, count, LimitRect(), points);
  }
  // Clipping may leave nothing, although the bounding box overlapped the viewport.
  if (!points.empty())
    m_dc->Polygon(points.data(), int(points.size()));
}

// ------------------------------------------------------------ OpenGL state

namespace {

// Only the two lowest bits count. 1 and 2 choose one side; 3 and also 0 mean both.
GLenum GlFaces(int faces)
{
  switch (faces & 3) {
  case 1:
    return GL_FRONT;
  case 2:
    return GL_BACK;
  default:
    return GL_FRONT_AND_BACK;
  }
}

} // namespace

// Maps the context's own state numbers to OpenGL capabilities, so that callers and recording
// contexts need no OpenGL constants.
void TDoubleDC::EnableGlState(int state, int on)
{
  if (!IsOpenGL())
    return;
  GLenum cap = 0;
  switch (state) {
  case kGlLighting:
    cap = GL_LIGHTING;
    break;
  case kGlLight0:
    cap = GL_LIGHT0;
    break;
  case kGlLight1:
    cap = GL_LIGHT1;
    break;
  case kGlPolygonOffsetFill:
    cap = GL_POLYGON_OFFSET_FILL;
    break;
  case kGlColorMaterial:
    cap = GL_COLOR_MATERIAL;
    break;
  case kGlTexture1D:
    cap = GL_TEXTURE_1D;
    break;
  default:
    // An unknown state changes nothing, so glEnable is not called with a capability of 0.
    return;
  }
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

void TDoubleDC::SetPolygonOffset(double factor, double units)
{
  if (IsOpenGL())
    glPolygonOffset(GLfloat(factor), GLfloat(units));
}

// This names what the colour drives; it takes effect while kGlColorMaterial is enabled through
// EnableGlState.
void TDoubleDC::SetColorMaterial(int faces)
{
  if (IsOpenGL())
    glColorMaterial(GlFaces(faces), GL_AMBIENT_AND_DIFFUSE);
}

void TDoubleDC::SetMaterialColor(int faces, std::uint32_t colour)
{
  if (!IsOpenGL())
    return;
  // A COLORREF holds red in its lowest byte, then green, then blue. 0x0080FF thus becomes red 1.0,
  // green about 0.5 and blue 0, with alpha fixed at 1.
  const COLORREF c = Resolve(colour);
  const GLfloat rgba[4] = {GLfloat(c & 0xFF) / 255.0f, GLfloat((c >> 8) & 0xFF) / 255.0f,
                           GLfloat((c >> 16) & 0xFF) / 255.0f, 1.0f};
  glMaterialfv(GlFaces(faces), GL_AMBIENT_AND_DIFFUSE, rgba);
}

void TDoubleDC::SetNormal(const T3DPoint& n)
{
  if (IsOpenGL())
    glNormal3d(n.x, n.y, n.z);
}

void TDoubleDC::EmitVertex(const T3DPoint& p, double value, const TColorScale* scale)
{
  if (!IsOpenGL())
    return;
  // The texture coordinate must come before glVertex3d, which takes over the current one. A scale
  // without a span leaves the coordinate as it was.
  if (scale && scale->GetTextureSpan() != 0.0)
    glTexCoord1f(scale->GetTextureCoord(value));
  glVertex3d(p.x, p.y, p.z);
}

// ------------------------------------------------------------ primitives

void TDoubleDC::BeginPrimitive(int mode, double x, double y, double z)
{
  // The waiting fills must go out before glBegin, since a primitive cannot be opened inside
  // another. That is why LineTo and Vertex, which run inside one, do not call DrawWaiting.
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GLenum(mode));
    glVertex3d(x, y, z);
    return;
  }
  // The device path has no use for the mode. It keeps the exact projected start in m_pixelX and
  // m_pixelY, from which the first LineTo draws.
  m_view->WorldToWindowD(T3DPoint(x, y, z), m_pixelX, m_pixelY);
  m_dc->MoveTo(ToInt(m_pixelX), ToInt(m_pixelY));
}

void TDoubleDC::BeginPrimitiveAt(int mode, const T3DPoint& p)
{
  BeginPrimitive(mode, p.x, p.y, p.z);
}

// Nothing is pending on a device, because each LineTo has already drawn its segment.
void TDoubleDC::EndPrimitive()
{
  if (IsOpenGL())
    glEnd();
}

// Draws nothing on a device; a sequence meant for both paths uses LineTo.
void TDoubleDC::Vertex(double x, double y, double z)
{
  if (IsOpenGL())
    glVertex3d(x, y, z);
}

void TDoubleDC::VertexAt(const T3DPoint& p)
{
  Vertex(p.x, p.y, p.z);
}

void TDoubleDC::DrawPoint(double x, double y, double z, int)
{
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
    return;
  }
  double px, py;
  m_view->WorldToWindowD(T3DPoint(x, y, z), px, py);
  if (!InLimit(px, py))
    return;
  m_dc->MoveTo(int(px), int(py));
  // LineTo leaves out its end pixel, so a line one pixel long sets a single pixel with a thin pen.
  m_dc->LineTo(int(px), int(py) + 1);
}

void TDoubleDC::DrawPointAt(const T3DPoint& p, int option)
{
  DrawPoint(p.x, p.y, p.z, option);
}

// Continues the sequence opened by BeginPrimitive: another vertex for OpenGL, a segment from the
// kept position on a device.
void TDoubleDC::LineTo(double x, double y, double z)
{
  if (IsOpenGL()) {
    glVertex3d(x, y, z);
    return;
  }
  double px, py;
  m_view->WorldToWindowD(T3DPoint(x, y, z), px, py);
  DeviceSegment(m_pixelX, m_pixelY, px, py);
  // The sequence goes on from the point itself, not from where its
  // segment left the device's range.
  m_pixelX = px;
  m_pixelY = py;
}

void TDoubleDC::LineToPoint(const T3DPoint& p)
{
  LineTo(p.x, p.y, p.z);
}

void TDoubleDC::DrawLine(const T3DPoint& p1, const T3DPoint& p2)
{
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_LINES);
    glVertex3d(p1.x, p1.y, p1.z);
    glVertex3d(p2.x, p2.y, p2.z);
    glEnd();
    return;
  }
  double ax, ay;
  m_view->WorldToWindowD(p1, ax, ay);
  // The end goes into the kept position, so a LineTo after this line continues from p2.
  m_view->WorldToWindowD(p2, m_pixelX, m_pixelY);
  DeviceSegment(ax, ay, m_pixelX, m_pixelY);
}

void TDoubleDC::DrawLine(const T2DPoint& p1, const T2DPoint& p2)
{
  DrawLine(T3DPoint(p1.x, p1.y, 0.0), T3DPoint(p2.x, p2.y, 0.0));
}

// OpenGL receives the plain line. On a device the dashes and dots are laid out in world units
// along the line, and each is projected by itself.
void TDoubleDC::DrawPatternLine(const T3DPoint& p1, const T3DPoint& p2)
{
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_LINES);
    glVertex3d(p1.x, p1.y, p1.z);
    glVertex3d(p2.x, p2.y, p2.z);
    glEnd();
    return;
  }
  const T3DPoint d = p2.Subtract(p1);
  const double len = d.Length();
  // Direction of length 1, by which a distance along the line becomes a point. Equal ends give a
  // zero vector, and the loop below then does not run, as its end is 0.
  const T3DPoint u = len > 0 ? ScaleVector3D(1.0 / len, d) : T3DPoint();
  double ax, ay, bx, by;
  m_view->WorldToWindowD(p1, ax, ay);
  m_view->WorldToWindowD(p2, bx, by);
  double cx0 = ax, cy0 = ay, cx1 = bx, cy1 = by;
  if (!ClipSegmentToRect(cx0, cy0, cx1, cy1, LimitRect()))
    return;
  const double pixels = std::hypot(bx - ax, by - ay);
  // World units per pixel along the line, which turns the clipped pixel distances back into
  // lengths. A line of 100 units over 50 pixels gives 2.
  const double k = pixels > 0 ? len / pixels : 0.0;
  // Starts at the last whole period before the visible part, so the pattern keeps its phase
  // however the view moves. If 20 units are hidden, 20 / 6 truncates to 3 and the run starts at
  // 18.
  double w = g_period * std::trunc(std::hypot(cx0 - ax, cy0 - ay) * k / g_period);
  // Periods beyond the visible end of the line are not run through.
  const double end = std::min(len, std::hypot(cx1 - ax, cy1 - ay) * k + g_period);
  auto at = [&](double s, double& x, double& y) {
    m_view->WorldToWindowD(p1.Add(ScaleVector3D(s, u)), x, y);
  };
  while (w < end) {
    // Positive entries are dashes, negative ones gaps and zeros dots. Dashes and gaps move w on by
    // their length, while a dot takes none.
    for (double e : g_pattern) {
      double x0, y0;
      at(w, x0, y0);
      if (e > 0) {
        double x1, y1;
        at(w + e, x1, y1);
        DeviceSegment(x0, y0, x1, y1);
        w += e;
      } else if (e < 0) {
        w -= e;
        at(w, x0, y0);
        if (InLimit(x0, y0))
          m_dc->MoveTo(int(x0), int(y0));
      } else if (InLimit(x0, y0) && InLimit(x0 + 1, y0)) {
        // The line goes one pixel back to x0 and, as LineTo omits its end, sets the pixel at x0 +
        // 1. Both positions therefore have to be within the limits.
        m_dc->MoveTo(int(x0) + 1, int(y0));
        m_dc->LineTo(int(x0), int(y0));
      }
    }
  }
  m_pixelX = std::round(cx1);
  m_pixelY = std::round(cy1);
}

// Builds the outline of a band around the line: left offsets forward, then right offsets backward,
// 2 * m corners in all. OpenGL draws this outline, while a device fills it.
void TDoubleDC::DrawWidePolyline(const T2DPoint* p, int n, double width, int extra, int side)
{
  if (n < 2)
    return;
  // Offsets to the left and right of the line as it runs. A width of 10 gives 5 and 5 when
  // centred, 0 and 10 for side 1, and 10 and 0 for side 2.
  double l = width / 2, r = width / 2;
  if (side == 1) {
    l = 0;
    r = width;
  } else if (side == 2) {
    l = width;
    r = 0;
  }
  // A closed line visits its first point again at the end, so that the band meets itself.
  const int m = n + extra;
  std::vector<T3DPoint> band(size_t(2 * m));
  auto unit = [](const T2DPoint& v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0 ? T2DPoint(v.x / len, v.y / len) : T2DPoint(0, 0);
  };
  // Direction from the last point to the first. Its normal is what the corner at point 0 of a
  // closed line is mitred with.
  const T2DPoint d0 = unit(p[0] - p[n - 1]);
  T2DPoint prevN(-d0.y, d0.x);
  const bool open = extra == 0 || n < 3;
  for (int i = 0; i < m; ++i) {
    const T2DPoint& pi = p[i % n];
    const T2DPoint d = unit(p[(i + 1) % n] - pi);
    const T2DPoint N(-d.y, d.x);
    T2DPoint left, right;
    // The ends of an open line are cut square. The last point must use the previous normal,
    // because its own N belongs to the segment leading back to the start, which is not part of the
    // line.
    if (open && (i == 0 || i == m - 1)) {
      const T2DPoint& segN = i == 0 ? N : prevN;
      left = pi + ScaleVector2D(l, segN);
      right = pi - ScaleVector2D(r, segN);
    } else {
      const T2DPoint B = unit(prevN + N);
      // Cosine of half the turn. Dividing the offset by it keeps the band's width through the
      // corner: at a right angle it is 0.707, so an offset of 5 reaches 7.07 along the bisector B.
      const double a = B.x * N.x + B.y * N.y;
      if (std::fabs(a) > 1e-6) {
        left = pi + ScaleVector2D(l / a, B);
        right = pi - ScaleVector2D(r / a, B);
      } else {
        // When the line doubles back, the normals cancel and the mitre would be infinitely long. N
        // is then the reverse of the previous normal, so subtracting it squares the band off
        // against the incoming segment.
        left = pi - ScaleVector2D(l, N);
        right = pi + ScaleVector2D(r, N);
      }
    }
    band[size_t(i)] = T3DPoint(left.x, left.y, 0);
    // The right side fills the array from its end, which makes the outline run round once: with m
    // = 3, left corners take 0, 1, 2 and right ones 5, 4, 3.
    band[size_t(2 * m - 1 - i)] = T3DPoint(right.x, right.y, 0);
    prevN = N;
  }
  if (IsOpenGL())
    DrawPolyline3D(band.data(), 2 * m, 1);
  else
    FillPolygon3D(band.data(), 2 * m);
}

void TDoubleDC::DrawRect(const T2DPoint& c1, const T2DPoint& c2)
{
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_LINE_STRIP);
    glVertex2d(c1.x, c1.y);
    glVertex2d(c2.x, c1.y);
    glVertex2d(c2.x, c2.y);
    glVertex2d(c1.x, c2.y);
    glVertex2d(c1.x, c1.y);
    glEnd();
    return;
  }
  // Each corner is projected by itself, so the rectangle keeps its shape in a turned view. The
  // extra vertex closes it.
  const T3DPoint corners[4] = {{c1.x, c1.y, 0}, {c2.x, c1.y, 0}, {c2.x, c2.y, 0}, {c1.x, c2.y, 0}};
  DrawPolyline3D(corners, 4, 1);
}

void TDoubleDC::DrawRectRecord(const T2DRect& r)
{
  DrawRect({r.x1, r.y1}, {r.x2, r.y2});
}

void TDoubleDC::FillRectRecord(const T2DRect& r)
{
  FillRect({r.x1, r.y1}, {r.x2, r.y2});
}

void TDoubleDC::FillRect(const T2DPoint& c1, const T2DPoint& c2)
{
  // Held within the device's limits: far corners keep the visible part and
  // the one-pixel growth below cannot overflow.
  const CRect& l = GDI_LIMIT_RECT;
  const CPoint a = m_view->WorldToWindow2D(c1), b = m_view->WorldToWindow2D(c2);
  const int ax = std::clamp(a.x, l.left, l.right), ay = std::clamp(a.y, l.top, l.bottom);
  const int bx = std::clamp(b.x, l.left, l.right), by = std::clamp(b.y, l.top, l.bottom);
  // World y runs up and pixel y down, so the second corner supplies the top. Rectangle leaves out
  // its right and bottom edges, hence the added pixel: corners (10, 50) and (30, 20) become 10,
  // 20, 31, 51.
  m_dc->Rectangle(ax, by, bx + 1, ay + 1);
}

// ------------------------------------------------------------ polygons

void TDoubleDC::Tessellate(const double* points, int stride, const int* counts, int contours, int vertexKind,
                           bool nonZero)
{
  // The callbacks below open primitives of their own, so waiting fills have to be drawn first.
  DrawWaiting();
  GLUtesselator* tess = gluNewTess();
  if (!tess)
    return;
  TessData data;
  data.vertexKind = vertexKind;
  int total = 0;
  for (int k = 0; k < contours; ++k)
    total += counts[k];
  for (int i = 0; i < total; ++i) {
    const double* p = points + size_t(i) * size_t(stride);
    // Missing coordinates are filled in by stride: 2 gives z = 0 and w = 1, 3 gives w = 1, and 4
    // takes all from the input.
    data.records.push_back({{p[0], p[1], stride > 2 ? p[2] : 0.0, stride > 3 ? p[3] : 1.0}});
  }
  // The rule matters where contours overlap. Two nested squares running the same way leave a hole
  // under the odd rule and fill completely under the non-zero one.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, nonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBegin));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&TessVertexCallback));
  // Crossing edges get a vertex of their own, so that outlines that cut
  // themselves fill as the device fills them.
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombineVertex));
  // The address of data reaches the callbacks registered with a _DATA name as their polygon
  // argument.
  gluTessBeginPolygon(tess, &data);
  // Runs on across the contours, because their records lie one after another.
  size_t k = 0;
  for (int c = 0; c < contours; ++c) {
    gluTessBeginContour(tess);
    for (int i = 0; i < counts[c]; ++i, ++k)
      gluTessVertex(tess, data.records[k].v, &data.records[k]);
    gluTessEndContour(tess);
  }
  // GLU may hold back its output until this call, so the records and data must live at least until
  // it returns.
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
}

void TDoubleDC::FillPolygonArray2D(const std::vector<T2DPoint>& points)
{
  FillPolygon2D(points.data(), int(points.size()));
}

void TDoubleDC::FillPolygon4D(const double* points, int count, int homogeneous)
{
  if (!points || count < 1)
    return;
  if (IsOpenGL()) {
    Tessellate(points, 4, &count, 1, homogeneous ? 4 : 3, false);
    return;
  }
  std::vector<T3DPoint> p(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double* q = points + 4 * i;
    // Divides the point down to ordinary coordinates: (2, 4, 0, 2) becomes (1, 2, 0). A w of 0 is
    // replaced by 1 to avoid the division by zero.
    const double w = q[3] != 0.0 ? q[3] : 1.0;
    p[size_t(i)] = T3DPoint(q[0] / w, q[1] / w, q[2] / w);
  }
  FillPolygon3D(p.data(), count);
}

void TDoubleDC::FillPolygon3D(const T3DPoint* points, int count)
{
  if (!points || count < 1)
    return;
  if (IsOpenGL()) {
    // The points are read as a flat run of doubles, which relies on T3DPoint being exactly x, y
    // and z without padding.
    Tessellate(&points[0].x, 3, &count, 1, 3, false);
    return;
  }
  std::vector<double>& xy = PixelBuffer(size_t(count));
  for (int i = 0; i < count; ++i)
    m_view->WorldToWindowD(points[i], xy[size_t(2 * i)], xy[size_t(2 * i + 1)]);
  DevicePolygon(xy.data(), count);
}

void TDoubleDC::FillPolygon2D(const T2DPoint* points, int count)
{
  if (!points || count < 1)
    return;
  if (IsOpenGL()) {
    Tessellate(&points[0].x, 2, &count, 1, 3, false);
    return;
  }
  std::vector<T3DPoint> p(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    p[size_t(i)] = m_view->TransformPoint(points[i]);
  FillPolygon3D(p.data(), count);
}

void TDoubleDC::FillPolyPolygon(const std::vector<T2DPoint>& points)
{
  FillPolygonArray2D(points);
}

void TDoubleDC::FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts)
{
  // The counts are checked before any point is read. A negative count, or a sum beyond the points
  // given, draws nothing at all; surplus points are ignored.
  size_t total = 0;
  for (int c : counts) {
    if (c < 0 || total + size_t(c) > points.size())
      return;
    total += size_t(c);
  }
  if (IsOpenGL()) {
    // The winding rule follows the fill mode of the device, so that both paths show the same
    // holes.
    if (total)
      Tessellate(&points[0].x, 2, counts.data(), int(counts.size()), 3, m_dc->GetPolyFillMode() == WINDING);
    return;
  }
  // Each contour is clipped on its own; the fill rule still decides holes
  // inside the device's range.
  std::vector<CPoint> all, ring;
  std::vector<int> ringCounts;
  std::vector<double> xy;
  size_t k = 0;
  for (int c : counts) {
    xy.resize(2 * size_t(c));
    PixelBox box;
    // k moves on through all points, even for a contour that is dropped later, so the next contour
    // starts at its own first point.
    for (int i = 0; i < c; ++i, ++k) {
      m_view->WorldToWindowD(m_view->TransformPoint(points[k]), xy[size_t(2 * i)], xy[size_t(2 * i + 1)]);
      box.Add(xy[size_t(2 * i)], xy[size_t(2 * i + 1)]);
    }
    if (box.Inside(GDI_LIMIT_RECT)) {
      ring.resize(size_t(c));
      for (int i = 0; i < c; ++i)
        ring[size_t(i)] = {int(xy[size_t(2 * i)]), int(xy[size_t(2 * i + 1)])};
    } else {
      ClipPolygonToRect(xy.data(), c, LimitRect(), ring);
    }
    // PolyPolygon needs at least two points in every ring, and a single bad count would make the
    // whole call fail.
    if (ring.size() >= 2) {
      all.insert(all.end(), ring.begin(), ring.end());
      ringCounts.push_back(int(ring.size()));
    }
  }
  // All rings go out in one call, because the fill rule can form holes only among rings drawn
  // together.
  if (!ringCounts.empty())
    m_dc->PolyPolygon(all.data(), ringCounts.data(), int(ringCounts.size()));
}

// ------------------------------------------------------------ polylines

void TDoubleDC::DrawPolylineArray4D(const std::vector<T4DPoint>& points, int extra, int homogeneous)
{
  if (!points.empty())
    DrawPolyline4D(points.data(), int(points.size()), extra, homogeneous);
}

void TDoubleDC::DrawPolylineArray3D(const std::vector<T3DPoint>& points, int extra)
{
  if (!points.empty())
    DrawPolyline3D(points.data(), int(points.size()), extra);
}

void TDoubleDC::DrawPolylineArray2D(const std::vector<T2DPoint>& points, int extra)
{
  if (!points.empty())
    DrawPolyline2D(points.data(), int(points.size()), extra);
}

void TDoubleDC::DrawPolylineArray2D(const std::vector<T2DPoint>& points, bool closed)
{
  DrawPolylineArray2D(points, closed ? 1 : 0);
}

void TDoubleDC::DrawPolyline4D(const T4DPoint* points, int count, int extra, int homogeneous)
{
  if (!points || count < 1)
    return;
  // Vertices beyond count wrap round to the start: 4 points with extra 1 give 5 vertices, the last
  // being point 0 again.
  const int total = count + extra;
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < total; ++i) {
      const T4DPoint& p = points[i % count];
      if (homogeneous)
        glVertex4d(p.x, p.y, p.z, p.w);
      else
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    return;
  }
  // Homogeneous points are divided by w as OpenGL divides them.
  std::vector<double>& xy = PixelBuffer(size_t(total));
  for (int i = 0; i < total; ++i) {
    const T4DPoint& p = points[i % count];
    // A w of 0 cannot be divided by and counts as 1, as it does when the points are not
    // homogeneous.
    const double w = homogeneous && p.w != 0.0 ? p.w : 1.0;
    m_view->WorldToWindowD(T3DPoint(p.x / w, p.y / w, p.z / w), xy[size_t(2 * i)], xy[size_t(2 * i + 1)]);
  }
  DevicePolyline(xy.data(), total);
}

void TDoubleDC::DrawPolyline3D(const T3DPoint* points, int count, int extra)
{
  if (!points || count < 1)
    return;
  const int total = count + extra;
  if (IsOpenGL()) {
    DrawWaiting();
    // Lines carry no normals, so lighting would shade them by whatever normal was set last. It is
    // queried before glBegin, where queries are still allowed, and put back only if it was on.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    if (lighting)
      glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < total; ++i) {
      const T3DPoint& p = points[i % count];
      glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    if (lighting)
      glEnable(GL_LIGHTING);
    return;
  }
  std::vector<double>& xy = PixelBuffer(size_t(total));
  for (int i = 0; i < total; ++i)
    m_view->WorldToWindowD(points[i % count], xy[size_t(2 * i)], xy[size_t(2 * i + 1)]);
  DevicePolyline(xy.data(), total);
}

void TDoubleDC::DrawPolyline2D(const T2DPoint* points, int count, int extra)
{
  if (!points || count < 1)
    return;
  const int total = count + extra;
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < total; ++i)
      glVertex2d(points[i % count].x, points[i % count].y);
    glEnd();
    return;
  }
  std::vector<double>& xy = PixelBuffer(size_t(total));
  for (int i = 0; i < total; ++i)
    m_view->WorldToWindowD(m_view->TransformPoint(points[i % count]), xy[size_t(2 * i)],
                           xy[size_t(2 * i + 1)]);
  DevicePolyline(xy.data(), total);
}

// ------------------------------------------------------------ curves

void TDoubleDC::DrawCircle(const T3DPoint& c, double r, int filled)
{
  // Four pixels in world units. The loop tests the bulge over a full step although a chord bulges
  // by half a step, about a quarter as much, so the real error stays near one pixel.
  const double scale = 4 * m_view->GetScaleX();
  // Doubles the sides until the circle looks round, up to 128. A radius of 100 pixels gives 29.3
  // at 8, 7.6 at 16 and 1.9 at 32, so 32 sides are taken.
  int n = 8;
  while (n < 128 && r - r * std::cos(2 * pi / n) > scale)
    n *= 2;
  // The array is shared by circles and arcs, so the points must be drawn before the next curve is
  // built.
  for (int i = 0; i < n; ++i)
    g_circle[i] = T3DPoint(r * std::cos(2 * pi * i / n) + c.x, r * std::sin(2 * pi * i / n) + c.y, 0.0);
  if (filled)
    FillPolygon3D(g_circle, n);
  else
    DrawPolyline3D(g_circle, n, 1);
}

void TDoubleDC::DrawCircle(const T2DPoint& centre, double radius, bool filled)
{
  DrawCircle(T3DPoint(centre.x, centre.y, 0.0), radius, filled ? 1 : 0);
}

void TDoubleDC::DrawCircle2D(const T2DPoint& c, double r)
{
  // A circle at least as large as the viewport in both directions goes out as a polyline, which is
  // clipped to the device's limits; Ellipse below receives its coordinates unclipped.
  if (IsOpenGL() || (r >= m_view->GetViewportWidth() * m_view->GetScaleX() &&
                     r >= m_view->GetViewportHeight() * m_view->GetScaleY())) {
    DrawCircle(T3DPoint(c.x, c.y, 0.0), r, 0);
    return;
  }
  const CPoint p = m_view->WorldToWindow(T3DPoint(c.x, c.y, 0.0));
  // Radius in pixels, rounded to the nearest: 5 units at 2 units per pixel give 2.5 and so 3.
  const int k = int(r / m_view->GetScaleX() + 0.5);
  // Only the outline, as the large circles and OpenGL draw it.
  CBrush* previous = m_dc->SelectObject(&m_hollowBrush);
  m_dc->Ellipse(p.x - k, p.y - k, p.x + k, p.y + k);
  // The brush found before is put back, so that later fills are not hollow.
  m_dc->SelectObject(previous);
}

void TDoubleDC::DrawArc(const T2DPoint& c, double r, double a0, double a1, int unit)
{
  if (unit != 1) {
    a0 *= pi / 180.0;
    a1 *= pi / 180.0;
  }
  // The arc runs counterclockwise from a0 to a1. A negative sweep gets a full turn: from 350 to 10
  // degrees, -340 becomes 20. From 0 to 360 stays a full circle.
  double s = a1 - a0;
  if (s < 0)
    s += 2 * pi;
  const double scale = 4 * m_view->GetScaleX();
  int n = 8;
  // The same measure of roundness as in DrawCircle, taken over one step of the sweep. Doubling
  // from 8 stops at 128, whose 129 points just fill the array.
  while (n < 127 && r - r * std::cos(std::fabs(s) / n) > scale)
    n *= 2;
  // Both ends are included, which takes one point more than there are steps.
  for (int i = 0; i <= n; ++i)
    g_circle[i] = T3DPoint(r * std::cos(a0 + i * s / n) + c.x, r * std::sin(a0 + i * s / n) + c.y, 0.0);
  DrawPolyline3D(g_circle, n + 1, 0);
}

void TDoubleDC::DrawArcCentreStartEnd(const T2DPoint& c, const T2DPoint& s, const T2DPoint& e, bool direction)
{
  // Only the start sets the radius. The end point gives its angle, so an end off the circle is met
  // in direction, not in position.
  const double r = std::hypot(s.x - c.x, s.y - c.y);
  const double as = std::atan2(s.y - c.y, s.x - c.x);
  const double ae = std::atan2(e.y - c.y, e.x - c.x);
  if (direction)
    DrawArc(c, r, as, ae, 1);
  else
    DrawArc(c, r, ae, as, 1);
}

// Draws the arc from p1 through p2 to p3 by moving the view into the plane of the points and
// working there in two dimensions.
void TDoubleDC::DrawArc3D(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3)
{
  m_view->PushMatrix();
  TTrfMatrix frame;
  frame.SetFromPoints(p1, p2, p3);
  // What is drawn from here on is in coordinates of the plane. The points themselves are brought
  // into it by the inverse of the same frame.
  m_view->GetCurrentMatrix().Multiply(frame);
  TTrfMatrix inverse;
  frame.GetInverse(inverse);
  auto planar = [&](const T3DPoint& p) {
    const T3DPoint q = TransformPoint(inverse.m, p);
    return T2DPoint(q.x, q.y);
  };
  const T2DPoint q1 = planar(p1), q2 = planar(p2), q3 = planar(p3);
  // The centre is where the perpendicular bisectors of p1-p2 and p2-p3 meet, each given by a
  // midpoint and a normal.
  const T2DPoint m12 = ScaleVector2D(0.5, q1 + q2), m23 = ScaleVector2D(0.5, q2 + q3);
  T2DPoint centre;
  if (IntersectLines2D(m12, UnitNormal(q2 - q1), m23, UnitNormal(q3 - q2), centre)) {
    // The cross product is positive when the points turn left, so the arc runs counterclockwise
    // and passes p2. (1, 0), (0, 1), (-1, 0) give 2.
    const bool direction = (q3.y - q1.y) * (q2.x - q1.x) - (q3.x - q1.x) * (q2.y - q1.y) > 0;
    DrawArcCentreStartEnd(centre, q1, q3, direction);
  } else {
    // Points in a line have parallel bisectors and no centre, so the arc becomes the straight line
    // from p1 to p3.
    DrawLine(T3DPoint(q1.x, q1.y, 0), T3DPoint(q3.x, q3.y, 0));
  }
  m_view->PopMatrix();
}

void TDoubleDC::DrawConstructionLine(const T3DPoint& p1, const T3DPoint& p2, int ray)
{
  m_view->PushMatrix();
  const T2DRect& window = m_view->GetWindowRect();
  // Half length of a line that should look endless: ten thousand times the diagonal of the window.
  const double L = 10000 * std::hypot(window.x2 - window.x1, window.y2 - window.y1);
  GLboolean lighting = GL_FALSE;
  const bool gl = IsOpenGL();
  if (gl) {
    lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    // The projection is replaced for this line by one with a depth of L to either side, as the
    // usual depth range could cut off so long a line.
    m_view->MatrixMode(GL_PROJECTION_MODE);
    m_view->PushMatrix();
    m_view->GetCurrentMatrix().SetIdentity();
    m_view->GetCurrentMatrix().Ortho(window.x1, window.x2, window.y1, window.y2, -L, L);
    m_view->MatrixMode(GL_MODELVIEW_MODE);
  }
  const T3DPoint r(p2.y - p1.y + p1.x, p1.y - (p2.z - p1.z), p2.z);
  TTrfMatrix frame;
  frame.SetFromPoints(p1, p2, r);
  m_view->GetCurrentMatrix().Multiply(frame);
  // In the frame the line is the x axis and p1 the origin, so a ray starts at 0 and a full line at
  // -L.
  DrawLine(T3DPoint(ray ? 0.0 : -L, 0, 0), T3DPoint(L, 0, 0));
  if (gl) {
    // Each stack is popped in its own mode. Modelview must be current again before the last
    // PopMatrix, which undoes the first push; this expects the method to be entered in modelview
    // mode.
    m_view->MatrixMode(GL_PROJECTION_MODE);
    m_view->PopMatrix();
    m_view->MatrixMode(GL_MODELVIEW_MODE);
    if (lighting)
      glEnable(GL_LIGHTING);
  }
  m_view->PopMatrix();
}

void TDoubleDC::DrawScreenAligned(const T2DPoint& p1, const T2DPoint& p2, bool ray)
{
  DrawConstructionLine(T3DPoint(p1.x, p1.y, 0), T3DPoint(p2.x, p2.y, 0), ray ? 1 : 0);
}

void TDoubleDC::FillTriangleArray(const T3DPoint* p)
{
  FillTriangle(p[0], p[1], p[2]);
}

void TDoubleDC::FillTriangle(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3)
{
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_TRIANGLES);
    for (const T3DPoint* p : {&p1, &p2, &p3})
      glVertex3d(p->x, p->y, p->z);
    glEnd();
    return;
  }
  // On a device a triangle is an ordinary polygon, so it is clipped and skipped by the same rules.
  const T3DPoint points[3] = {p1, p2, p3};
  FillPolygon3D(points, 3);
}

void TDoubleDC::FillQuadArray(const T3DPoint* p)
{
  FillQuad(p[0], p[1], p[2], p[3]);
}

// The corners must follow one another round the outline; given crosswise they would make a bow tie
// instead of a quadrilateral.
void TDoubleDC::FillQuad(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3, const T3DPoint& p4)
{
  if (IsOpenGL()) {
    DrawWaiting();
    glBegin(GL_QUADS);
    for (const T3DPoint* p : {&p1, &p2, &p3, &p4})
      glVertex3d(p->x, p->y, p->z);
    glEnd();
    return;
  }
  const T3DPoint points[4] = {p1, p2, p3, p4};
  FillPolygon3D(points, 4);
}
