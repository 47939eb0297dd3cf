/*
 * Keeps the matrices of a view and converts between world points and window pixels. Two mappings
 * live side by side. The 3-D one multiplies window mapping, projection and modelview into one
 * combined matrix, which is rebuilt on demand when its valid flag is 0. The 2-D one uses just an
 * origin, two scales in world units per pixel and the viewport size. The routing flag decides
 * whether matrix calls act on the software copies or on the current OpenGL context, so switching
 * it has to go with a sync if both sides are to agree.
 */
#include "graphics/ViewState.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/Archive.h"

namespace {

// Negative values lose one more before truncation: -0.5 gives -1, -1.0
// gives -2, 0.7 gives 0.
double PixelOf(double v)
{
  return std::trunc(v < 0 ? v - 1.0 : v);
}

// The comparisons are negated so that NaN fails the first one and gives INT_MIN. Converting an
// out-of-range double to int is undefined in C++, hence the clamping: 1e12 gives INT_MAX.
int ToInt(double v)
{
  if (!(v > INT_MIN))
    return INT_MIN;
  if (!(v < INT_MAX))
    return INT_MAX;
  return int(v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double v)
{
  return ToInt(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

TViewState::TViewState() : m_current(&m_modelview), m_modelviewStack(-1), m_projectionStack(-1)
{
  m_currentStack = &m_modelviewStack;
  // Both matrices share the same two flags, so one assignment to m_openGL reroutes both, and a
  // change to either one marks the combined matrix stale.
  m_modelview.Bind(&m_openGL, &m_combinedValid);
  m_projection.Bind(&m_openGL, &m_combinedValid);
  m_modelviewStack.Push(TTrfMatrix());
  m_projectionStack.Push(TTrfMatrix());
}

TViewState::~TViewState()
{
  m_modelviewStack.RemoveAll();
  m_projectionStack.RemoveAll();
}

void TViewState::ConstructPixelView(const TViewState& other)
{
  SetViewport(other.m_width, other.m_height);
  MatrixMode(GL_PROJECTION_MODE);
  m_projection.SetIdentity();
  // Ortho multiplies onto the matrix already there, so the identity must be set first. The
  // viewport must be set before that, as its size gives the ranges: x from 0 to m_width, y from 0
  // at the bottom to m_height at the top.
  m_projection.Ortho(0, m_width, 0, m_height, -100, 100);
  MatrixMode(GL_MODELVIEW_MODE);
  m_modelview.Assign(other.m_modelview);
  Update();
}

void TViewState::SetMatrixMode(int mode)
{
  m_matrixMode = mode;
  if (mode == GL_MODELVIEW_MODE) {
    m_current = &m_modelview;
    m_currentStack = &m_modelviewStack;
  } else {
    m_current = &m_projection;
    m_currentStack = &m_projectionStack;
  }
}

void TViewState::MatrixMode(int mode)
{
  if (m_openGL) {
    m_matrixMode = mode;
    glMatrixMode(GLenum(mode));
    return;
  }
  SetMatrixMode(mode);
}

void TViewState::PushMatrix()
{
  if (m_openGL) {
    glPushMatrix();
    return;
  }
  m_currentStack->Push(*m_current);
}

void TViewState::PopMatrix()
{
  if (m_openGL) {
    glPopMatrix();
    // glPopMatrix bypasses TTrfMatrix, so nothing else would mark the combined matrix stale.
    m_combinedValid = 0;
    return;
  }
  TTrfMatrix& target = m_matrixMode == GL_MODELVIEW_MODE ? m_modelview : m_projection;
  // Assign keeps the target's own flag pointers, so the restored matrix stays bound to this view.
  if (m_currentStack->Pop([&](const TTrfMatrix& top) { target.Assign(top); }))
    Update();
}

int TViewState::SetOpenGL(int flag, int sync)
{
  // Compares on and off, not the values: going from 1 to 2 is no change.
  const int changed = (m_openGL != 0) != (flag != 0);
  m_openGL = flag;
  if (sync)
    SyncWithGL(flag);
  return changed;
}

void TViewState::SyncWithGL(int flag)
{
  // Turning on pushes the software state to OpenGL; turning off fetches OpenGL's matrices back.
  if (flag) {
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_MODELVIEW);
    m_modelview.LoadToGL();
    glMatrixMode(GL_PROJECTION);
    m_projection.LoadToGL();
  } else {
    // Read into unbound copies so that the read does not go back to OpenGL.
    TTrfMatrix modelview, projection;
    modelview.ReadFromGL(GL_MODELVIEW);
    projection.ReadFromGL(GL_PROJECTION);
    const int routing = m_openGL;
    // With routing still on, Assign would send the matrices back to OpenGL instead of filling the
    // software copies. The flag is restored afterwards.
    m_openGL = 0;
    m_modelview.Assign(modelview);
    m_projection.Assign(projection);
    m_openGL = routing;
  }
  Update();
}

void TViewState::Update()
{
  TTrfMatrix projection, modelview;
  if (m_openGL) {
    projection.ReadFromGL(GL_PROJECTION);
    modelview.ReadFromGL(GL_MODELVIEW);
  } else {
    projection.CopyFrom(m_projection);
    modelview.CopyFrom(m_modelview);
  }
  TTrfMatrix combined;
  // The product is window mapping x projection x modelview, so a point meets the modelview first.
  // The work-plane matrix m_model is left out; the unprojecting methods multiply it in themselves.
  MultiplyMatrices4(combined.m, m_windowMapping.m, projection.m);
  combined.Multiply(modelview);
  m_combined.Bind(nullptr, &m_combinedValid);
  m_combined.Assign(combined);
  // Must follow Assign, which stores 0 through the valid pointer just bound.
  m_combinedValid = 1;
}

void TViewState::UpdateVisibleRect()
{
  // The origin is the lower left corner of the view; pixels times scale give its world size.
  m_visible.SetNormalized(m_originX, m_originY, m_originX + m_width * m_scaleX,
                          m_originY + m_height * m_scaleY);
}

void TViewState::SetViewport(int width, int height)
{
  m_width = width;
  m_height = height;
  m_windowMapping.SetIdentity();
  // Maps the -1 to 1 range of clip space to pixels with y pointing down. At 800 x 600, x = -1
  // gives 0 and x = 1 gives 800, while y = 1 gives 0 and y = -1 gives 600.
  m_windowMapping.m[0] = m_windowMapping.m[12] = width / 2.0;
  m_windowMapping.m[5] = -height / 2.0;
  m_windowMapping.m[13] = height / 2.0;
  UpdateVisibleRect();
  // The window mapping is not bound to the valid flag, so its change has to be recorded by hand.
  m_combinedValid = 0;
  if (m_openGL)
    glViewport(0, 0, width, height);
}

void TViewState::SetWindow(T2DRect& rect, bool centre)
{
  T2DRect r = MapRect(rect);
  const double sx = m_scaleX, sy = m_scaleY;
  // Spreads the space left by a common scale evenly on both sides. A 100 x 100 rectangle at (0, 0)
  // in a 200 x 100 viewport gets scale 1 and an x excess of 100, so x runs from -50 to 150.
  if (centre) {
    const double excessX = m_width * sx - (r.x2 - r.x1);
    const double excessY = m_height * sy - (r.y2 - r.y1);
    m_originX -= excessX / 2;
    m_originY -= excessY / 2;
    r.x1 -= excessX / 2;
    r.x2 += excessX / 2;
    r.y1 -= excessY / 2;
    r.y2 += excessY / 2;
  }
  UpdateVisibleRect();
  m_windowRect = r;
  if (centre)
    rect = r;
}

T2DRect TViewState::MapRect(const T2DRect& rect)
{
  T2DRect r;
  r.SetNormalized(rect.x1, rect.y1, rect.x2, rect.y2);
  // A zero size would divide by zero below; the correction stays in the view.
  if (m_width == 0)
    m_width = 1;
  if (m_height == 0)
    m_height = 1;
  double sx = (r.x2 - r.x1) / m_width;
  double sy = (r.y2 - r.y1) / m_height;
  // The larger scale fits the whole rectangle in both directions.
  if (m_keepAspect)
    sx = sy = std::max(sx, sy);
  m_scaleX = sx;
  m_scaleY = sy;
  m_originX = r.x1;
  m_originY = r.y1;
  return r;
}

CPoint TViewState::SetVisibleRect(const T2DRect& rect)
{
  MapRect(rect);
  UpdateVisibleRect();
  // Scroll y counts down from the top of the window rectangle: with its top at 100, origin y 20,
  // height 50 and scale 1, the result is 30.
  return {ToInt((m_originX - m_windowRect.x1) / m_scaleX),
          ToInt((m_windowRect.y2 - m_originY - m_height * m_scaleY) / m_scaleY)};
}

T3DPoint TViewState::TransformPoint(const T2DPoint& p) const
{
  // The point lies on the work plane, z = 0, and m_model takes it to world space. The global
  // function needs the :: because the member of the same name hides it.
  return ::TransformPoint(m_model.m, T3DPoint(p.x, p.y, 0.0));
}

void TViewState::ProjectD(const T3DPoint& p, double& x, double& y)
{
  if (!m_combinedValid)
    Update();
  if (m_combined.HasProjectivePart()) {
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double out[4];
    TransformHomogeneous(m_combined.m, in, out);
    x = out[0];
    y = out[1];
    // A zero w leaves x and y undivided.
    if (out[3] != 0.0) {
      x /= out[3];
      y /= out[3];
    }
  } else {
    const T3DPoint q = ::TransformPoint(m_combined.m, p);
    x = q.x;
    y = q.y;
  }
}

void TViewState::WorldToWindowD(const T3DPoint& p, double& px, double& py)
{
  ProjectD(p, px, py);
  px = PixelOf(px);
  py = PixelOf(py);
}

CPoint TViewState::WorldToWindow(const T3DPoint& p)
{
  double x, y;
  WorldToWindowD(p, x, y);
  return {ToInt(x), ToInt(y)};
}

CPoint TViewState::WorldToWindow2D(const T2DPoint& p) const
{
  // World y grows upward and pixel y downward: at height 100, origin 0 and scale 0.5, y = 10 lands
  // on pixel row 80.
  return {RoundHalfAway((p.x - m_originX) / m_scaleX),
          RoundHalfAway(m_height - (p.y - m_originY) / m_scaleY)};
}

T2DPoint TViewState::WindowToWorld2D(const CPoint& pixel) const
{
  return {pixel.x * m_scaleX + m_originX, (m_height - pixel.y) * m_scaleY + m_originY};
}

T2DPoint TViewState::ProjectToPlane(const T3DPoint& p)
{
  // Projects through the combined matrix, then goes back through the 2-D mapping, so the result
  // lies on whole pixels.
  return WindowToWorld2D(WorldToWindow(p));
}

T2DPoint TViewState::WindowToWorld(const CPoint& pixel)
{
  if (!m_combinedValid)
    Update();
  TTrfMatrix cm, inverse;
  MultiplyMatrices4(cm.m, m_combined.m, m_model.m);
  // A failed inversion leaves a zero matrix, which the test of I[10] then catches.
  cm.GetInverse(inverse);
  const double* I = inverse.m;
  if (I[10] == 0.0)
    return {0.0, 0.0};
  const double px = pixel.x, py = pixel.y;
  // Picks the depth d at which the unprojected point has z = 0 on the work plane, by solving the
  // inverse's third row for d. Then e is the reciprocal of the resulting w, so scaling the input
  // by it makes the output's w equal to 1.
  const double d = -(py * I[6] + px * I[2] + I[14]) / I[10];
  const double e = 1.0 / (py * I[7] + px * I[3] + d * I[11] + I[15]);
  const double in[4] = {e * px, e * py, e * d, e};
  double out[4];
  TransformHomogeneous(I, in, out);
  return {out[0], out[1]};
}

int TViewState::CanUnproject()
{
  if (!m_combinedValid)
    Update();
  TTrfMatrix cm, inverse;
  MultiplyMatrices4(cm.m, m_combined.m, m_model.m);
  cm.GetInverse(inverse);
  // Stricter than WindowToWorld, which gives up just at exactly 0: a nearly edge-on plane is
  // refused here already.
  return std::fabs(inverse.m[10]) >= 1e-10 ? 1 : 0;
}

T2DRect TViewState::WindowRectToWorld(const CRect& rect)
{
  const T2DPoint a = WindowToWorld({rect.right, rect.top});
  const T2DPoint b = WindowToWorld({rect.left, rect.bottom});
  T2DRect r;
  r.SetNormalized(a.x, a.y, b.x, b.y);
  return r;
}

namespace {

void WriteRect(CArchive& ar, const T2DRect& r)
{
  ar << r.x1 << r.y1 << r.x2 << r.y2;
}

void ReadRect(CArchive& ar, T2DRect& r)
{
  ar >> r.x1 >> r.y1 >> r.x2 >> r.y2;
}

bool Finite(const T2DRect& r)
{
  return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
}

bool Finite(const TTrfMatrix& m)
{
  return std::all_of(m.m, m.m + 16, [](double v) { return std::isfinite(v); });
}

} // namespace

void TViewState::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_originX << m_originY << m_scaleX << m_scaleY;
    ar << std::int32_t(m_width) << std::int32_t(m_height);
    WriteRect(ar, m_visible);
    WriteRect(ar, m_windowRect);
    ar << std::int32_t(m_keepAspect) << std::int32_t(m_matrixMode) << std::int32_t(m_openGL);
    // Store the software copies as they are, never reading OpenGL here.
    TTrfMatrix modelview, projection, model;
    std::copy(m_modelview.m, m_modelview.m + 16, modelview.m);
    std::copy(m_projection.m, m_projection.m + 16, projection.m);
    modelview.Serialize(ar);
    projection.Serialize(ar);
    model.CopyFrom(m_model);
    model.Serialize(ar);
    return;
  }
  // Everything is read into locals first, so a refused or broken archive leaves the view
  // untouched.
  double originX, originY, scaleX, scaleY;
  std::int32_t width, height, keepAspect, mode, openGL;
  T2DRect visible, window;
  TTrfMatrix modelview, projection, model;
  ar >> originX >> originY >> scaleX >> scaleY >> width >> height;
  ReadRect(ar, visible);
  ReadRect(ar, window);
  ar >> keepAspect >> mode >> openGL;
  modelview.Serialize(ar);
  projection.Serialize(ar);
  model.Serialize(ar);
  // The mapping divides by the scales and the viewport, and the matrix
  // mode selects a matrix: values that cannot be used refuse the view.
  const bool usable = std::isfinite(originX) && std::isfinite(originY) && std::isfinite(scaleX) &&
                      std::isfinite(scaleY) && scaleX > 0 && scaleY > 0 && width > 0 && height > 0 &&
                      Finite(visible) && Finite(window) &&
                      (mode == GL_MODELVIEW_MODE || mode == GL_PROJECTION_MODE) && Finite(modelview) &&
                      Finite(projection) && Finite(model);
  if (!usable)
    throw CArchiveException(CArchiveException::badData, "view state out of range");
  m_originX = originX;
  m_originY = originY;
  m_scaleX = scaleX;
  m_scaleY = scaleY;
  m_visible = visible;
  m_windowRect = window;
  m_keepAspect = keepAspect;
  // Routing stays off while the state is restored, so that SetViewport and Assign change the
  // software copies and make no OpenGL calls.
  m_openGL = 0;
  SetViewport(width, height);
  SetMatrixMode(mode);
  m_modelview.Assign(modelview);
  m_projection.Assign(projection);
  m_model.Assign(model);
  // SetViewport recomputed m_visible from origin and scales, so the stored rectangle is put back.
  m_visible = visible;
  m_openGL = openGL;
  if (m_openGL)
    SyncWithGL(1);
  else
    Update();
}
