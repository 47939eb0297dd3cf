/*
 * Keeps a 4 x 4 transformation by columns, element 4 * column + row, with the translation in 12 to
 * 14. While IsBound holds, the building operations act on OpenGL's current matrix and leave m
 * alone; otherwise they work on m in software. Both ways multiply on the right, so the operation
 * added last reaches a point first. The SetFrom methods build a coordinate frame from points,
 * directions or a normal, all starting from SetFrame.
 */
#include "graphics/TrfMatrix.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "platform/core/Archive.h"

namespace {

// acos(0.5) is a third of pi.
const double pi = std::acos(0.5) * 3;
constexpr double tiny = 1e-10;

void Identity(double* m)
{
  std::memset(m, 0, 16 * sizeof(double));
  m[0] = m[5] = m[10] = m[15] = 1.0;
}

T3DPoint Normalized(const T3DPoint& v)
{
  const double len = v.Length();
  // A vector of almost no length comes back unchanged instead of being divided by zero, so the
  // result is not certain to have length 1.
  return len > tiny ? ScaleVector3D(1.0 / len, v) : v;
}

} // namespace

// Computes a times b, so b acts on a point first. The product is gathered in r, which lets dst be
// a or b, as MultiplySoftware needs.
void MultiplyMatrices4(double* dst, const double* a, const double* b)
{
  double r[16];
  Identity(r);
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k)
        s += a[4 * k + row] * b[4 * c + k];
      r[4 * c + row] = s;
    }
  std::memcpy(dst, r, sizeof r);
}

// The result keeps its w; dividing by it is left to the caller. The temporary lets out be the same
// array as in.
void TransformHomogeneous(const double* m, const double* in, double* out)
{
  double r[4];
  for (int row = 0; row < 4; ++row)
    r[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
  std::memcpy(out, r, sizeof r);
}

void InvertRigidTransform(const double* src, double* dst)
{
  // Transposing inverts the linear part only if its columns are unit vectors at right angles. The
  // two arrays must differ, because src is still read while dst is written.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      dst[4 * c + r] = src[4 * r + c];
  dst[3] = src[12];
  dst[7] = src[13];
  dst[11] = src[14];
  // The old translation is turned back and negated: a quarter turn about z with translation (5, 0,
  // 0) gives (0, 5, 0).
  for (int r = 0; r < 3; ++r)
    dst[12 + r] = -(src[4 * r] * src[12] + src[4 * r + 1] * src[13] + src[4 * r + 2] * src[14]);
}

// Crout's factorisation: L holds the pivots, U has a unit diagonal. Rows
// are exchanged for the largest pivot so that a zero in the leading element
// (a view turned by 90 degrees) does not stop the factorisation.
bool LUDecompose4(double a[4][4], int perm[4])
{
  // perm[i] names the original row that ended up in row i; LUSolve4 uses it to pick the right-hand
  // side in the same order.
  for (int i = 0; i < 4; ++i)
    perm[i] = i;
  for (int i = 0; i < 4; ++i) {
    for (int r = i; r < 4; ++r) {
      double s = a[r][i];
      for (int k = 0; k < i; ++k)
        s -= a[r][k] * a[k][i];
      a[r][i] = s;
    }
    int best = i;
    for (int r = i + 1; r < 4; ++r)
      if (std::fabs(a[r][i]) > std::fabs(a[best][i]))
        best = r;
    if (best != i) {
      // Whole rows are exchanged, including the factors already stored in them, so that L stays
      // matched to the permutation.
      for (int c = 0; c < 4; ++c)
        std::swap(a[i][c], a[best][c]);
      std::swap(perm[i], perm[best]);
    }
    // Only an exact zero or a non-finite pivot fails; a nearly singular matrix still passes.
    if (a[i][i] == 0.0 || !std::isfinite(a[i][i]))
      return false;
    for (int c = i + 1; c < 4; ++c) {
      double s = a[i][c];
      for (int k = 0; k < i; ++k)
        s -= a[i][k] * a[k][c];
      a[i][c] = s / a[i][i];
    }
  }
  return true;
}

// Replaces b by the solution. It needs factors for which LUDecompose4 answered true, since it
// divides by the pivots. Forward results go to y because b is still read through perm.
void LUSolve4(const double a[4][4], const int perm[4], double b[4])
{
  double y[4];
  for (int i = 0; i < 4; ++i) {
    double s = b[perm[i]];
    for (int k = 0; k < i; ++k)
      s -= a[i][k] * y[k];
    y[i] = s / a[i][i];
  }
  // Nothing is divided here, as the diagonal of U is 1.
  for (int i = 3; i >= 0; --i) {
    double s = y[i];
    for (int k = i + 1; k < 4; ++k)
      s -= a[i][k] * b[k];
    b[i] = s;
  }
}

TTrfMatrix::TTrfMatrix()
{
  Identity(m);
}

TTrfMatrix::TTrfMatrix(const TTrfMatrix& source)
{
  CopyFrom(source);
}

void TTrfMatrix::SetIdentity()
{
  Invalidate();
  if (IsBound()) {
    glLoadIdentity();
    return;
  }
  Identity(m);
}

// The copy is unbound whatever the source was. A bound source keeps its value in OpenGL, so it is
// read from there.
void TTrfMatrix::CopyFrom(const TTrfMatrix& source)
{
  Invalidate();
  m_bound = nullptr;
  m_valid = nullptr;
  if (source.IsBound())
    ReadFromGL(-1);
  else
    std::memcpy(m, source.m, sizeof m);
}

// Unlike CopyFrom this keeps the binding: a bound matrix stays bound and passes the new value on
// to OpenGL.
void TTrfMatrix::Assign(const TTrfMatrix& source)
{
  Invalidate();
  if (IsBound()) {
    glLoadMatrixd(source.m);
    return;
  }
  if (source.IsBound())
    ReadFromGL(-1);
  else if (&source != this)
    std::memcpy(m, source.m, sizeof m);
}

void TTrfMatrix::LoadToGL() const
{
  glLoadMatrixd(m);
}

void TTrfMatrix::ReadFromGL(int mode)
{
  Invalidate();
  GLint current = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &current);
  if (mode == -1)
    mode = current;
  // Modes other than GL_PROJECTION read the modelview matrix.
  glGetDoublev(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, m);
  glMatrixMode(GLenum(current));
}

// Leaves Invalidate to its callers.
void TTrfMatrix::MultiplySoftware(const double* other)
{
  MultiplyMatrices4(m, m, other);
}

void TTrfMatrix::Multiply(const TTrfMatrix& other)
{
  Invalidate();
  if (IsBound())
    glMultMatrixd(other.m);
  else
    MultiplySoftware(other.m);
}

void TTrfMatrix::Translate(const T3DPoint& v)
{
  Invalidate();
  if (IsBound()) {
    glTranslated(v.x, v.y, v.z);
    return;
  }
  // Multiplying by a translation changes just the last column: after a scale of 2, moving by (3,
  // 0, 0) adds 6 to m[12].
  for (int r = 0; r < 4; ++r)
    m[12 + r] += m[r] * v.x + m[4 + r] * v.y + m[8 + r] * v.z;
}

void TTrfMatrix::Scale(double sx, double sy, double sz)
{
  Invalidate();
  if (IsBound()) {
    // Scaling also changes the length of normals, which would falsify the lighting unless OpenGL
    // normalises them.
    glEnable(GL_NORMALIZE);
    glScaled(sx, sy, sz);
    return;
  }
  for (int r = 0; r < 4; ++r) {
    m[r] *= sx;
    m[4 + r] *= sy;
    m[8 + r] *= sz;
  }
}

void TTrfMatrix::Rotate(double degrees, const T3DPoint& axis)
{
  Invalidate();
  if (IsBound()) {
    glRotated(degrees, axis.x, axis.y, axis.z);
    return;
  }
  const double a = degrees * pi / 180.0;
  RotateCosSin(std::sin(a), std::cos(a), axis);
}

// Takes the sine before the cosine. About z, s = 1 and c = 0 give m[1] = 1 and m[4] = -1, which
// turns x towards y.
void TTrfMatrix::RotateCosSin(double s, double c, const T3DPoint& axis)
{
  Invalidate();
  const T3DPoint u = Normalized(axis);
  const double x = u.x, y = u.y, z = u.z, t = 1.0 - c;
  TTrfMatrix r;
  r.m[0] = c + t * x * x;
  r.m[4] = t * x * y - s * z;
  r.m[8] = t * x * z + s * y;
  r.m[1] = t * x * y + s * z;
  r.m[5] = c + t * y * y;
  r.m[9] = t * y * z - s * x;
  r.m[2] = t * x * z - s * y;
  r.m[6] = t * y * z + s * x;
  r.m[10] = c + t * z * z;
  Multiply(r);
}

void TTrfMatrix::Ortho(double l, double r, double b, double t, double n, double f)
{
  Invalidate();
  if (IsBound()) {
    // The depth range is made symmetric so that nothing of the model is cut
    // off in front of or behind the view.
    const double d = std::fmax(std::fabs(n), std::fabs(f));
    // Near 1 and far 100 become -100 and 100. The software branch below keeps n and f as given.
    glOrtho(l, r, b, t, -d, d);
    return;
  }
  double o[16];
  Identity(o);
  // Maps l..r to -1..1: for 0..200 the factor is 0.01 and the offset -1, so 50 becomes -0.5. Equal
  // limits would divide by zero.
  o[0] = 2.0 / (r - l);
  o[12] = -(r + l) / (r - l);
  o[5] = 2.0 / (t - b);
  o[13] = -(t + b) / (t - b);
  o[10] = -2.0 / (f - n);
  o[14] = -(f + n) / (f - n);
  MultiplySoftware(o);
}

void TTrfMatrix::Frustum(double l, double r, double b, double t, double n, double f)
{
  Invalidate();
  if (IsBound()) {
    glFrustum(l, r, b, t, n, f);
    return;
  }
  double o[16] = {};
  o[0] = 2.0 * n / (r - l);
  o[8] = (r + l) / (r - l);
  o[5] = 2.0 * n / (t - b);
  o[9] = (t + b) / (t - b);
  o[10] = -(f + n) / (f - n);
  o[14] = -2.0 * f * n / (f - n);
  // Puts -z into w, so the later division by w makes distant things smaller.
  o[11] = -1.0;
  MultiplySoftware(o);
}

void TTrfMatrix::Perspective(double fovy, double aspect, double n, double f)
{
  Invalidate();
  if (IsBound()) {
    gluPerspective(fovy, aspect, n, f);
    return;
  }
  // Dividing by 360 takes half the angle and converts it to radians: 90 degrees gives tan 45 = 1,
  // so t equals n.
  const double t = n * std::tan(fovy * pi / 360.0);
  Frustum(-t * aspect, t * aspect, -t, t, n, f);
}

void TTrfMatrix::LookAt(const T3DPoint& eye, const T3DPoint& target, const T3DPoint& up)
{
  Invalidate();
  if (IsBound()) {
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    return;
  }
  // Points from the target to the eye, so the view looks along its own -z axis.
  const T3DPoint f = Normalized(eye.Subtract(target));
  T3DPoint u = Normalized(up);
  // The part of up along the view direction is removed. An up vector parallel to that direction
  // leaves nothing, and the matrix becomes singular.
  u = Normalized(u.Subtract(ScaleVector3D(u.Dot(f), f)));
  const T3DPoint s = u.CrossProduct(f);
  TTrfMatrix v;
  v.m[0] = s.x;
  v.m[4] = s.y;
  v.m[8] = s.z;
  v.m[1] = u.x;
  v.m[5] = u.y;
  v.m[9] = u.z;
  v.m[2] = f.x;
  v.m[6] = f.y;
  v.m[10] = f.z;
  // Multiplied on the right, so points are first moved to put the eye at the origin and then
  // turned.
  v.Translate(eye.Negate());
  MultiplySoftware(v.m);
}

// On failure out is all zeros. It must not be this matrix, because it is overwritten before m is
// read.
bool TTrfMatrix::GetInverse(TTrfMatrix& out) const
{
  out.m_bound = nullptr;
  out.Invalidate();
  Identity(out.m);
  // Without a projective part the 3 x 3 block and the translation are inverted directly: a scale
  // of 2 with translation 6 gives 0.5 and -3. Otherwise the full matrix is factorised.
  if (!HasProjectivePart()) {
    const double det = GetDeterminant();
    if (det == 0.0 || !std::isfinite(det)) {
      std::memset(out.m, 0, sizeof out.m);
      return false;
    }
    const double* a = m;
    double* o = out.m;
    // Cofactors of the linear part, transposed, over the determinant.
    o[0] = (a[5] * a[10] - a[9] * a[6]) / det;
    o[4] = -(a[4] * a[10] - a[8] * a[6]) / det;
    o[8] = (a[4] * a[9] - a[8] * a[5]) / det;
    o[1] = -(a[1] * a[10] - a[9] * a[2]) / det;
    o[5] = (a[0] * a[10] - a[8] * a[2]) / det;
    o[9] = -(a[0] * a[9] - a[8] * a[1]) / det;
    o[2] = (a[1] * a[6] - a[5] * a[2]) / det;
    o[6] = -(a[0] * a[6] - a[4] * a[2]) / det;
    o[10] = (a[0] * a[5] - a[4] * a[1]) / det;
    for (int r = 0; r < 3; ++r)
      o[12 + r] = -(o[r] * a[12] + o[4 + r] * a[13] + o[8 + r] * a[14]);
    return true;
  }
  double lu[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      lu[r][c] = m[4 * c + r];
  int perm[4];
  if (!LUDecompose4(lu, perm)) {
    std::memset(out.m, 0, sizeof out.m);
    return false;
  }
  // Column c of the inverse is the solution for column c of the identity, so one factorisation
  // serves four solves.
  for (int c = 0; c < 4; ++c) {
    double e[4] = {0, 0, 0, 0};
    e[c] = 1.0;
    LUSolve4(lu, perm, e);
    for (int r = 0; r < 4; ++r)
      out.m[4 * c + r] = e[r];
  }
  return true;
}

// The determinant of the 3 x 3 linear part, negative for a mirroring matrix. The 0 for a
// projective matrix does not mean that it is singular, so GetInverse tests for that case first.
double TTrfMatrix::GetDeterminant() const
{
  if (HasProjectivePart())
    return 0.0;
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
         m[8] * (m[1] * m[6] - m[5] * m[2]);
}

bool TTrfMatrix::IsEqual(const TTrfMatrix& other) const
{
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(m[i] - other.m[i]) < 1e-10))
      return false;
  return true;
}

void TTrfMatrix::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The 16 doubles are written as they lie in memory; the binding is not stored.
    ar.Write(m, sizeof m);
  } else {
    Invalidate();
    ar.Read(m, sizeof m);
  }
}

// Leaves the three axes zero for the caller to fill in through SetAxes. Invalidate runs with the
// old pointers and again with the new ones.
void TTrfMatrix::SetFrame(const T3DPoint& origin, int* bound, int* valid)
{
  Invalidate();
  std::memset(m, 0, sizeof m);
  m_bound = bound;
  m_valid = valid;
  Invalidate();
  m[12] = origin.x;
  m[13] = origin.y;
  m[14] = origin.z;
  m[15] = 1.0;
}

namespace {

void SetAxes(double* m, const T3DPoint& x, const T3DPoint& y, const T3DPoint& z)
{
  m[0] = x.x, m[1] = x.y, m[2] = x.z;
  m[4] = y.x, m[5] = y.y, m[6] = y.z;
  m[8] = z.x, m[9] = z.y, m[10] = z.z;
}

} // namespace

// The second point fixes the x axis, the third the side on which y lies. Origin 0, (2, 0, 0) and
// (3, 4, 0) give v = (0.6, 0.8, 0) and t = 0.6; y is then (0, 0.8, 0) brought to length 1, and z
// is (0, 0, 1).
void TTrfMatrix::SetFromPoints(const T3DPoint& origin, const T3DPoint& onX, const T3DPoint& onXY, int* bound,
                               int* valid)
{
  SetFrame(origin, bound, valid);
  const T3DPoint x = Normalized(onX.Subtract(origin));
  const T3DPoint v = Normalized(onXY.Subtract(origin));
  const double t = v.Dot(x);
  T3DPoint y;
  if (std::fabs(std::fabs(t) - 1.0) < tiny) {
    constexpr double near = 1.0 / 64;
    if (std::fabs(x.x) < near && std::fabs(x.y) < near && std::fabs(x.z - 1.0) < near)
      return;
    // Points on one line fix no plane, so y is taken at right angles to x within the xy plane: x =
    // (1, 0, 0) gives y = (0, 1, 0).
    y = T3DPoint(-x.y, x.x, 0.0);
  } else {
    y = v.Subtract(ScaleVector3D(t, x));
  }
  y = Normalized(y);
  SetAxes(m, x, y, x.CrossProduct(y));
}

void TTrfMatrix::SetFromAxes(const T3DPoint& origin, const T3DPoint& xDir, const T3DPoint& xyDir, int* bound,
                             int* valid)
{
  SetFrame(origin, bound, valid);
  const T3DPoint x = Normalized(xDir);
  const T3DPoint v = Normalized(xyDir);
  const double t = v.Dot(x);
  if (std::fabs(std::fabs(t) - 1.0) < tiny)
    return;
  // Takes away the part of v along x, so xyDir need not be at right angles to xDir.
  const T3DPoint y = Normalized(v.Subtract(ScaleVector3D(t, x)));
  SetAxes(m, x, y, x.CrossProduct(y));
}

void TTrfMatrix::SetFromNormal(const T3DPoint& origin, const T3DPoint& normal, int* bound, int* valid)
{
  SetFrame(origin, bound, valid);
  const T3DPoint n = Normalized(normal);
  constexpr double near = 1.0 / 64;
  // The x axis is the world Z axis crossed with the normal. Close to Z that product nearly
  // vanishes, so world Y is used instead. A normal of (0, 0, 1) gives x = (1, 0, 0), and (1, 0, 0)
  // gives x = (0, 1, 0).
  T3DPoint x =
      std::fabs(n.x) < near && std::fabs(n.y) < near ? T3DPoint(n.z, 0.0, -n.x) : T3DPoint(-n.y, n.x, 0.0);
  x = Normalized(x);
  const T3DPoint y = Normalized(n.CrossProduct(x));
  SetAxes(m, x, y, n);
}
