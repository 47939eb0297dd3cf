/*
 * Does the arithmetic of the plane and space value types: ordering and joining rectangles and
 * boxes, building and combining rigid frames, and inverting small matrices. A frame stores its
 * translation twice, as origin and as inverse translation. The builders therefore set the axes
 * first and then call SetFrameOrigin or SetOrigin, which derive the inverse from those axes. Empty
 * rectangles and boxes hold reversed extreme bounds, which minimum and maximum operations absorb.
 * Composing, inverting and relating space frames assemble the result in a local and copy it last,
 * so the output may be one of the inputs.
 */
#include "foundation/GeometryTypes.h"
#include "foundation/GlobalVertical.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/core/Archive.h"

double T2DPoint::Length() const
{
  return std::sqrt(GetSquaredLength());
}

double Distance2D(const T2DPoint& p, const T2DPoint& q)
{
  return (q - p).Length();
}

double T3DPoint::Length() const
{
  return std::sqrt(x * x + y * y + z * z);
}

void WriteT3DPoint(CArchive& ar, const T3DPoint& p)
{
  ar << p.x << p.y << p.z;
}

// Must read in the order WriteT3DPoint writes, since the stream carries no field names.
void ReadT3DPoint(CArchive& ar, T3DPoint& p)
{
  ar >> p.x >> p.y >> p.z;
}

// ---------------------------------------------------------------- T2DRect

T2DRect::T2DRect(double ax1, double ay1, double ax2, double ay2)
{
  SetNormalized(ax1, ay1, ax2, ay2);
}

T2DRect::T2DRect(const T2DPoint& a, const T2DPoint& b)
{
  SetNormalized(a.x, a.y, b.x, b.y);
}

void T2DRect::SetNormalized(double ax1, double ay1, double ax2, double ay2)
{
  x1 = ax1;
  y1 = ay1;
  x2 = ax2;
  y2 = ay2;
  Normalize();
}

// Swaps each axis on its own. Not for an empty rectangle: its reversed bounds would be swapped
// too, and it would then cover the whole range of double.
void T2DRect::Normalize()
{
  if (x2 < x1)
    std::swap(x1, x2);
  if (y2 < y1)
    std::swap(y1, y2);
}

T2DPoint T2DRect::GetCorner(int i) const
{
  switch (i) {
  case 0:
    return {x1, y1};
  case 1:
    return {x2, y1};
  case 2:
    return {x2, y2};
  case 3:
    return {x1, y2};
  default:
    return {0.0, 0.0};
  }
}

// Does not reorder the corners: a negative amount beyond half the size leaves them crossed, where
// Inflate puts them back in order.
void T2DRect::InflateBy(double dx, double dy)
{
  x1 -= dx;
  y1 -= dy;
  x2 += dx;
  y2 += dy;
}

void T2DRect::Inflate(const T2DPoint& p)
{
  InflateBy(p.x, p.y);
  Normalize();
}

void T2DRect::InflateByFraction(double f)
{
  Inflate(ScaleVector2D(f / 2, GetSize()));
}

void T2DRect::OffsetByPoint(const T2DPoint& p)
{
  x1 += p.x;
  x2 += p.x;
  y1 += p.y;
  y2 += p.y;
}

void T2DRect::Union(const T2DRect& o)
{
  x1 = std::min(x1, o.x1);
  y1 = std::min(y1, o.y1);
  x2 = std::max(x2, o.x2);
  y2 = std::max(y2, o.y2);
}

T2DRect T2DRect::GetUnion(const T2DRect& o) const
{
  T2DRect r = *this;
  r.Union(o);
  return r;
}

// Shared edges count as contained. An empty rectangle is contained in every ordinary one, because
// its reversed bounds pass all four tests.
bool T2DRect::Contains(const T2DRect& o) const
{
  return x1 <= o.x1 && x2 >= o.x2 && y1 <= o.y1 && y2 >= o.y2;
}

namespace {
bool InRange(double v, double lo, double hi)
{
  return v >= lo && v <= hi;
}

// Whether a corner of b lies inside or on a.
bool CornerOfIn(const T2DRect& b, const T2DRect& a)
{
  // The corners pair either x of b with either y of b, so testing the axes separately is enough:
  // one x in range and one y in range always make a corner.
  const bool x = InRange(b.x1, a.x1, a.x2) || InRange(b.x2, a.x1, a.x2);
  const bool y = InRange(b.y2, a.y1, a.y2) || InRange(b.y1, a.y1, a.y2);
  return x && y;
}
} // namespace

bool T2DRect::Intersects(const T2DRect& o) const
{
  // Both directions are needed: when one rectangle lies wholly inside the other, only the inner
  // one has corners within its partner.
  return CornerOfIn(o, *this) || CornerOfIn(*this, o);
}

void T2DRect::SetEmpty()
{
  x1 = y1 = DBL_MAX;
  x2 = y2 = -DBL_MAX;
}

bool T2DRect::IsEmpty() const
{
  // Exact comparison with the values SetEmpty stores. A rectangle of zero width, or a default one
  // with all zeros, is not empty.
  return x1 == DBL_MAX && y1 == DBL_MAX && x2 == -DBL_MAX && y2 == -DBL_MAX;
}

// ----------------------------------------------------------------- T3DBox

T3DPoint T3DBox::GetCenter() const
{
  return {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
}

void T3DBox::SetEmpty()
{
  min = {DBL_MAX, DBL_MAX, DBL_MAX};
  max = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
}

void T3DBox::Set(double x1, double y1, double z1, double x2, double y2, double z2)
{
  min = {x1, y1, z1};
  max = {x2, y2, z2};
  Normalize();
}

// As with T2DRect, an empty box must not be passed through here, or it becomes the largest
// possible box.
void T3DBox::Normalize()
{
  if (max.x < min.x)
    std::swap(min.x, max.x);
  if (max.y < min.y)
    std::swap(min.y, max.y);
  if (max.z < min.z)
    std::swap(min.z, max.z);
}

void T3DBox::Extend(const T3DPoint& p)
{
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

bool IsBoxEmpty(const T3DBox& box)
{
  return box.min.x == DBL_MAX && box.min.y == DBL_MAX && box.min.z == DBL_MAX && box.max.x == -DBL_MAX &&
         box.max.y == -DBL_MAX && box.max.z == -DBL_MAX;
}

// --------------------------------------------------------------- T3DFrame

T3DFrame::T3DFrame()
{
  std::fill(std::begin(m), std::end(m), 0.0);
  // The rows are four doubles apart, so the diagonal of the rotation part sits at 0, 5 and 10.
  // Origin and inverse origin stay zero.
  m[0] = m[5] = m[10] = 1.0;
}

namespace {
const double kZeroLength = 1e-10;

// Returns a vector of 1e-10 or shorter unchanged instead of dividing by it, so callers that need a
// direction must test the length themselves.
T3DPoint Unit(const T3DPoint& v)
{
  const double l = v.Length();
  return l > kZeroLength ? ScaleVector3D(1.0 / l, v) : v;
}

// Writes the axes as columns and leaves the origin and inverse origin alone. Callers must follow
// with SetFrameOrigin, whose inverse depends on these axes.
void SetAxes(T3DFrame& f, const T3DPoint& x, const T3DPoint& y, const T3DPoint& z)
{
  const T3DPoint axes[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    f.m[c] = axes[c].x;
    f.m[4 + c] = axes[c].y;
    f.m[8 + c] = axes[c].z;
  }
}

// A unit vector perpendicular to the unit vector n.
T3DPoint PerpendicularAxis(const T3DPoint& n)
{
  // World Z serves as reference unless n is parallel to it, where the cross product would vanish;
  // then world Y is used. For n = (0, 0, 1), Y cross n gives (1, 0, 0).
  const T3DPoint world =
      (std::fabs(n.x) < kZeroLength && std::fabs(n.y) < kZeroLength) ? T3DPoint(0, 1, 0) : T3DPoint(0, 0, 1);
  return Unit(world.CrossProduct(n));
}
} // namespace

// X comes out horizontal for any normal, and for an upright plane Y points up: normal (1, 0, 0)
// gives X = (0, 1, 0) and Y = (0, 0, 1). A normal without length is replaced by +Z.
void T3DFrame::SetFromNormal(const T3DPoint& origin, const T3DPoint& normal)
{
  T3DPoint z = Unit(normal);
  if (z.Length() <= kZeroLength)
    z = {0, 0, 1};
  const T3DPoint x = PerpendicularAxis(z);
  SetAxes(*this, x, z.CrossProduct(x), z);
  SetFrameOrigin(*this, origin);
}

void T3DFrame::SetFromThreePoints(const T3DPoint& origin, const T3DPoint& onX, const T3DPoint& onXY)
{
  T3DPoint x = onX.Subtract(origin);
  if (x.Length() <= kZeroLength)
    x = {1, 0, 0};
  x = Unit(x);
  const T3DPoint v = onXY.Subtract(origin);
  // Takes away the part of v along X, which leaves the part square to it. With X = (1, 0, 0) and v
  // = (1, 3, 0) this gives (0, 3, 0), then normalised to (0, 1, 0).
  T3DPoint y = v.Subtract(ScaleVector3D(v.Dot(x), x));
  // Points on one line leave the plane open: any axis square to X will do.
  y = y.Length() <= kZeroLength ? PerpendicularAxis(x) : Unit(y);
  SetAxes(*this, x, y, x.CrossProduct(y));
  SetFrameOrigin(*this, origin);
}

void CopyFrame(T3DFrame& dst, const T3DFrame& src)
{
  std::copy(std::begin(src.m), std::end(src.m), dst.m);
}

namespace {
// R^T v for the rotation part of a frame.
T3DPoint RotateTransposed(const T3DFrame& f, const T3DPoint& v)
{
  T3DPoint r;
  for (int c = 0; c < 3; ++c)
    *GetDoubleAt(r, c) = f.R(0, c) * v.x + f.R(1, c) * v.y + f.R(2, c) * v.z;
  return r;
}

// op(A) B over the rotation parts, op(A) being A or its transpose.
T3DFrame RotationProduct(const T3DFrame& a, const T3DFrame& b, bool transposeA)
{
  // Only the rotation part is filled. The origin stays zero from the constructor until the caller
  // sets it.
  T3DFrame r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k)
        s += (transposeA ? a.R(k, i) : a.R(i, k)) * b.R(k, j);
      r.m[i * 4 + j] = s;
    }
  return r;
}
} // namespace

// Call it after the axes are final: the inverse origin -(R^T t) is computed from them and goes
// stale when they change.
void SetFrameOrigin(T3DFrame& frame, const T3DPoint& t)
{
  frame.m[3] = t.x;
  frame.m[7] = t.y;
  frame.m[11] = t.z;
  const T3DPoint inverse = RotateTransposed(frame, t).Negate();
  frame.m[12] = inverse.x;
  frame.m[13] = inverse.y;
  frame.m[14] = inverse.z;
}

void T3DFrame::Compose(const T3DFrame& other)
{
  T3DFrame r = RotationProduct(*this, other, false);
  // The product maps p to A(Bp + tb) + ta, so its origin is A tb + ta. It is computed from m
  // before CopyFrame overwrites this frame.
  SetFrameOrigin(r, RotatePointRowMajor(m, other.GetOrigin()).Add(GetOrigin()));
  CopyFrame(*this, r);
}

// The new X is cos X + sin Y and the new Y is cos Y - sin X; a quarter turn (sin 1, cos 0) makes X
// the old Y and Y the old -X. The origin does not move.
void T3DFrame::RotateAboutZ(double sin, double cos)
{
  for (int row = 0; row < 3; ++row) {
    const double x = m[row * 4];
    const double y = m[row * 4 + 1];
    m[row * 4] = x * cos + y * sin;
    m[row * 4 + 1] = y * cos - x * sin;
  }
  // The inverse origin holds components along the local axes, so it turns by the same formula as
  // the axes, with no need to recompute it from the origin.
  const double tx = m[12];
  const double ty = m[13];
  m[12] = tx * cos + ty * sin;
  m[13] = ty * cos - tx * sin;
}

void T3DFrame::Rotate(const T3DPoint& axis, double sin, double cos)
{
  // Rodrigues: R = cos I + sin [k]x + (1 - cos) k k^T.
  const double k[3] = {axis.x, axis.y, axis.z};
  const double cross[3][3] = {{0, -axis.z, axis.y}, {axis.z, 0, -axis.x}, {-axis.y, axis.x, 0}};
  T3DFrame rotation;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rotation.m[i * 4 + j] = (i == j ? cos : 0.0) + sin * cross[i][j] + (1.0 - cos) * k[i] * k[j];
  // With a zero origin, Compose changes the axes only and this frame keeps its place.
  SetFrameOrigin(rotation, {0, 0, 0});
  Compose(rotation);
  SetFrameOrigin(*this, GetOrigin());
}

// Each factor multiplies a whole column, that is one local axis, so the axes are no longer of unit
// length unless the factors are 1 or -1. The origin in column 3 is not scaled.
void T3DFrame::Scale(double sx, double sy, double sz)
{
  const double s[3] = {sx, sy, sz};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      m[row * 4 + col] *= s[col];
  SetFrameOrigin(*this, GetOrigin());
}

void T3DFrame::GetInverse(T3DFrame& out) const
{
  T3DFrame r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i * 4 + j] = R(j, i);
  for (int i = 0; i < 3; ++i) {
    // The stored inverse origin becomes the origin, and the old origin becomes the inverse origin,
    // so no product is needed.
    r.m[i * 4 + 3] = m[12 + i];
    r.m[12 + i] = m[i * 4 + 3];
  }
  CopyFrame(out, r);
}

void GetRelativeFrame(T3DFrame& out, const T3DFrame& a, const T3DFrame& b)
{
  // Computes A^T B for the axes and A^T (tb - ta) for the origin. With unturned axes and origins
  // (1, 0, 0) and (3, 0, 0), b lies at (2, 0, 0) in a.
  T3DFrame r = RotationProduct(a, b, true);
  SetFrameOrigin(r, RotateTransposed(a, b.GetOrigin().Subtract(a.GetOrigin())));
  CopyFrame(out, r);
}

T3DPoint TransformPointRowMajor(const double* m, const T3DPoint& p)
{
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Skips the translations at 3, 7 and 11, so it suits directions and offsets rather than positions.
T3DPoint RotatePointRowMajor(const double* m, const T3DPoint& p)
{
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[4] * p.x + m[5] * p.y + m[6] * p.z,
          m[8] * p.x + m[9] * p.y + m[10] * p.z};
}

// Never reads elements 3, 7, 11 and 15, so the fifteen doubles of a T3DFrame are enough; given
// those, it maps world to local.
T3DPoint TransformPoint(const double* m, const T3DPoint& p)
{
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// ------------------------------------------------------- planar frames

namespace {
const double kFloatEpsilon = 1.1920929e-7;

T2DPoint Unit2D(const T2DPoint& v)
{
  const double l = v.Length();
  return l > kZeroLength ? ScaleVector2D(1.0 / l, v) : v;
}

void SetPlanarAxes(T2DFrame& f, const T2DPoint& x, const T2DPoint& origin)
{
  // Y is X turned by +90 degrees.
  f.xx = x.x;
  f.xy = x.y;
  f.yx = -x.y;
  f.yy = x.x;
  // Comes last, because SetOrigin derives the inverse translation from the axes just written.
  f.SetOrigin(origin);
}
} // namespace

void T2DFrame::SetFromAngle(const T2DPoint& origin, double angle)
{
  SetPlanarAxes(*this, {std::cos(angle), std::sin(angle)}, origin);
}

void T2DFrame::SetFromTwoPoints(const T2DPoint& origin, const T2DPoint& point)
{
  SetPlanarAxes(*this, Unit2D(point - origin), origin);
}

void T2DFrame::SetFromSegment(const T2DSegment& segment)
{
  SetPlanarAxes(*this, Unit2D(segment.vector), segment.start);
}

// The inverse translation is the negated origin expressed along the axes: with unturned axes,
// origin (3, 4) gives tx = -3 and ty = -4. PointToLocal relies on it.
void T2DFrame::SetOrigin(const T2DPoint& origin)
{
  ox = origin.x;
  oy = origin.y;
  tx = -(xx * ox + xy * oy);
  ty = -(yx * ox + yy * oy);
}

T2DPoint T2DFrame::PointToWorld(const T2DPoint& local) const
{
  return {xx * local.x + yx * local.y + ox, xy * local.x + yy * local.y + oy};
}

T2DPoint T2DFrame::PointToLocal(const T2DPoint& world) const
{
  return {xx * world.x + xy * world.y + tx, yx * world.x + yy * world.y + ty};
}

void T2DRect::GetRotatedBounds(T2DRect& out, const T2DRect& rect, double angle)
{
  if (std::fabs(angle) <= kFloatEpsilon) {
    out = rect;
    return;
  }
  T2DFrame turn;
  turn.SetFromAngle({0, 0}, angle);
  // Collected in a local, so out may be the same object as rect. Turning (0, 0)-(2, 1) by a
  // quarter turn gives (-1, 0)-(0, 2), up to rounding.
  T2DRect bounds;
  bounds.SetEmpty();
  const T2DPoint corners[4] = {
      {rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x2, rect.y2}, {rect.x1, rect.y2}};
  for (const T2DPoint& corner : corners) {
    const T2DPoint p = turn.PointToWorld(corner);
    bounds.x1 = std::min(bounds.x1, p.x);
    bounds.y1 = std::min(bounds.y1, p.y);
    bounds.x2 = std::max(bounds.x2, p.x);
    bounds.y2 = std::max(bounds.y2, p.y);
  }
  out = bounds;
}

// The axes are taken as given and may be of any length or angle, unlike those of T2DFrame; hence
// the inverse needs a determinant.
void TAffine2D::SetFromAxes(const T2DPoint& origin, const T2DPoint& xAxis, const T2DPoint& yAxis)
{
  const double r[9] = {xAxis.x, yAxis.x, origin.x, xAxis.y, yAxis.y, origin.y, 0, 0, 1};
  std::copy(std::begin(r), std::end(r), m);
}

double TAffine2D::GetDeterminant() const
{
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// A caller that already knows the determinant can pass it to save the computation; it must belong
// to this matrix, as every element is divided by it.
void TAffine2D::GetInverse(TAffine2D& out, double det) const
{
  if (det == 0.0)
    det = GetDeterminant();
  // The whole adjugate is built before out is written, so out may be this matrix.
  const double adj[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                         m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                         m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
  for (int i = 0; i < 9; ++i)
    out.m[i] = adj[i] / det;
}

T2DPoint TAffine2D::TransformPoint(const T2DPoint& p) const
{
  return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

void TMatrix2x2::GetInverse(TMatrix2x2& out, double det) const
{
  if (det == 0.0)
    det = GetDeterminant();
  out = {d / det, -b / det, -c / det, a / det};
}

int TMatrix2x2::GetEigenValues(double (&values)[2], double& angle) const
{
  const double t = a + d;
  // The discriminant is clamped at zero so that rounding cannot make the square root NaN. A matrix
  // with complex eigenvalues thus gets half its trace for both values.
  const double r = std::max(0.0, t * t - 4.0 * (a * d - c * b));
  const double root = std::sqrt(r);
  values[0] = (t + root) / 2;
  values[1] = (t - root) / 2;
  // For a symmetric matrix the arctangent is the direction of the first eigenvector, and the
  // second is square to it. For (2 1 / 1 2) the values are 3 and 1 and the angle is pi/4 + pi/2 =
  // 3pi/4.
  angle = values[0] != d ? std::atan(-b / (d - values[0])) + M_PI / 2 : 0.0;
  return 1;
}

// ------------------------------------------------------- six-double record

void ClearSixDoubleRecord(TVector6& r)
{
  std::fill(std::begin(r.v), std::end(r.v), 0.0);
}

void AssignVector6(TVector6& dst, const TVector6& src)
{
  for (int i = 0; i < 6; ++i)
    dst.v[i] = src.v[i];
}

// Any index other than 0 and 1 gives z. RotateTransposed uses the pointer to fill a point by
// component number.
double* GetDoubleAt(T3DPoint& p, int i)
{
  return i == 0 ? &p.x : i == 1 ? &p.y : &p.z;
}

double GetDoubleValueAt(const T3DPoint& p, int i)
{
  return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

double* GetDoubleAt(TVector6& r, int i)
{
  return &r.v[i];
}

double GetDoubleValueAt(const TVector6& r, int i)
{
  return r.v[i];
}

int CompareUInt32(std::uint32_t a, std::uint32_t b)
{
  // Compares instead of subtracting, since an unsigned difference wraps: 1 - 2 would be
  // 4294967295.
  return a == b ? 0 : a < b ? -1 : 1;
}

// Other records and files read these types field by field.
static_assert(sizeof(T2DPoint) == 2 * sizeof(double));
static_assert(sizeof(T3DPoint) == 3 * sizeof(double));
static_assert(sizeof(T2DRect) == 4 * sizeof(double));
static_assert(sizeof(T2DSegment) == 4 * sizeof(double));
static_assert(sizeof(T3DBox) == 6 * sizeof(double));
static_assert(sizeof(T3DFrame) == 15 * sizeof(double));
static_assert(sizeof(T2DFrame) == 8 * sizeof(double));
static_assert(sizeof(TAffine2D) == 9 * sizeof(double));
static_assert(sizeof(TMatrix2x2) == 4 * sizeof(double));
static_assert(sizeof(TVector6) == 6 * sizeof(double));

T2DSegment T2DSegment::GetOffset(double distance) const
{
  const double len = vector.Length();
  if (len == 0.0)
    return *this;
  // The left normal is the direction turned by +90 degrees: vector (2, 0) with distance 1 moves
  // the start by (0, 1). A negative distance moves it to the right.
  const T2DPoint n(-vector.y / len, vector.x / len);
  return {T2DPoint(start.x + n.x * distance, start.y + n.y * distance), vector};
}

// Created on the first call as +Z. The reference is to one shared, modifiable point, so a caller
// that assigns to it changes the vertical for the whole program.
T3DPoint& GetGlobalVertical()
{
  static T3DPoint vertical(0, 0, 1);
  return vertical;
}
