/*
 * Builds orthonormal frames from points or an axis, combines and turns them, and uses them to
 * express global points and directions in rectangular, cylindrical or spherical systems. The frame
 * functions write the rotation first, then the origin, and derive the inverse translation last,
 * because it depends on both. TFemCoordSys::Define picks a builder by type and fills the stored
 * frame. ToLocal then maps a point through that frame, and GetRotation uses the angles from
 * ToLocal to turn the frame's axes into the base directions at the point.
 */
#include "solver/elements/CoordSys.h"

#include <algorithm>
#include <cmath>

#include "solver/elements/DenseMatrix.h"
#include "solver/elements/SmallMatrix.h"

namespace Tarq {

namespace {

constexpr double kNormalizeLimit = 1.1920928955078125e-9;

// The stride is 4 because the origin's component sits behind the three rotation entries of its
// row, at 3, 7 and 11.
double& R(double* frame, int i, int j)
{
  return frame[4 * i + j];
}

double R(const double* frame, int i, int j)
{
  return frame[4 * i + j];
}

// u = -Rᵀ t from the rotation and translation already in the block.
void UpdateInverseTranslation(double* frame)
{
  for (int j = 0; j < 3; ++j)
    frame[12 + j] = -(R(frame, 0, j) * frame[3] + R(frame, 1, j) * frame[7] + R(frame, 2, j) * frame[11]);
}

// Writes the rotation alone; the inverse translation is stale until SetFrameTranslation runs.
void SetColumns(double* frame, const double* e1, const double* e2, const double* e3)
{
  for (int i = 0; i < 3; ++i) {
    R(frame, i, 0) = e1[i];
    R(frame, i, 1) = e2[i];
    R(frame, i, 2) = e3[i];
  }
}

double Dot(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void CrossProduct(const double* a, const double* b, double* out)
{
  // The temporaries let out be the same array as a or b.
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void NormalizeVector3D(double* v)
{
  const double length = std::sqrt(Dot(v, v));
  if (length > kNormalizeLimit) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

void NormalizeVector2D(double* v)
{
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (length > kNormalizeLimit) {
    v[0] /= length;
    v[1] /= length;
  }
}

void NormalizedCopy(const double* v, double* out)
{
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
  NormalizeVector3D(out);
}

double* SubtractPoints(const double* a, const double* b, double* out)
{
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
  return out;
}

// The rotation must be in place before this call, since the inverse translation is computed from
// it.
void SetFrameTranslation(double* frame, const double* origin)
{
  frame[3] = origin[0];
  frame[7] = origin[1];
  frame[11] = origin[2];
  UpdateInverseTranslation(frame);
}

void BuildFrameFromPoints(double* frame, const double* o, const double* a, const double* b)
{
  double e1[3], e2[3], e3[3];
  SubtractPoints(a, o, e1);
  SubtractPoints(b, o, e2);
  NormalizeVector3D(e1);
  NormalizeVector3D(e2);
  // Removing the part of e2 along e1 makes the axes perpendicular: o = (0,0,0), a = (2,0,0), b =
  // (1,1,0) give e1 = (1,0,0), e2 = (0,1,0), e3 = (0,0,1). The three points must not lie on one
  // line, or e2 has no direction left.
  const double projection = Dot(e1, e2);
  for (int i = 0; i < 3; ++i)
    e2[i] -= projection * e1[i];
  NormalizeVector3D(e2);
  CrossProduct(e1, e2, e3);
  SetColumns(frame, e1, e2, e3);
  SetFrameTranslation(frame, o);
}

void BuildFrameFromAxis(double* frame, const double* o, const double* axis)
{
  double e1[3], e2[3], e3[3];
  NormalizedCopy(axis, e3);
  // An axis along global z would make the general choice (-axis[1], axis[0], 0) vanish, so e1 is
  // set along x. Giving it the sign of the axis keeps e2 at +y for both +z and -z.
  if (axis[2] != 0.0 && std::fabs(axis[0]) < 1e-10 && std::fabs(axis[1]) < 1e-10) {
    e1[0] = axis[2] > 0.0 ? 1.0 : -1.0;
    e1[1] = e1[2] = 0.0;
  } else {
    // This e1 is perpendicular to the axis and lies in the global xy plane. The axis (1,0,0) gives
    // e1 = (0,1,0) and e2 = (0,0,1).
    e1[0] = -axis[1];
    e1[1] = axis[0];
    e1[2] = 0.0;
    NormalizeVector3D(e1);
  }
  CrossProduct(e3, e1, e2);
  NormalizeVector3D(e2);
  SetColumns(frame, e1, e2, e3);
  SetFrameTranslation(frame, o);
}

void TransformPoint3x4(double* out, const double* frame, const double* p)
{
  // Collecting the result in r allows out and p to be the same array.
  double r[3];
  for (int j = 0; j < 3; ++j)
    r[j] = R(frame, 0, j) * p[0] + R(frame, 1, j) * p[1] + R(frame, 2, j) * p[2] + frame[12 + j];
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

void CopyRotationPart(const double* frame, double* out)
{
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[3 * i + j] = R(frame, i, j);
}

// The origin and axes of f2 are given in the local coordinates of f1, so the result has the
// rotation R1 R2 and the origin R1 t2 + t1. The work happens in r, which lets out be one of the
// inputs, as RotateFrameAboutAxis needs.
void ComposeFrames(double* out, const double* f1, const double* f2)
{
  double r[15];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      R(r, i, j) = R(f1, i, 0) * R(f2, 0, j) + R(f1, i, 1) * R(f2, 1, j) + R(f1, i, 2) * R(f2, 2, j);
    r[4 * i + 3] = R(f1, i, 0) * f2[3] + R(f1, i, 1) * f2[7] + R(f1, i, 2) * f2[11] + f1[4 * i + 3];
  }
  UpdateInverseTranslation(r);
  for (int k = 0; k < 15; ++k)
    out[k] = r[k];
}

// n must have unit length and is given in the frame's own axes, because the rotation is multiplied
// on the right; s and c are the sine and cosine of the angle. The zero translation in q keeps the
// origin where it is.
void RotateFrameAboutAxis(double* frame, const double* n, double s, double c)
{
  const double C = 1.0 - c;
  const double nx = n[0], ny = n[1], nz = n[2];
  const double q[15] = {c + C * nx * nx,
                        C * nx * ny - s * nz,
                        s * ny + C * nx * nz,
                        0.0,
                        s * nz + C * nx * ny,
                        c + C * ny * ny,
                        C * ny * nz - s * nx,
                        0.0,
                        C * nx * nz - s * ny,
                        s * nx + C * ny * nz,
                        c + C * nz * nz,
                        0.0,
                        0.0,
                        0.0,
                        0.0};
  ComposeFrames(frame, frame, q);
}

void RotateAxesAboutZ(double* frame, double s, double c)
{
  auto turn = [s, c](double& x, double& y) {
    const double x0 = x, y0 = y;
    x = x0 * c + y0 * s;
    y = -x0 * s + y0 * c;
  };
  for (int i = 0; i < 3; ++i)
    turn(R(frame, i, 0), R(frame, i, 1));
  // The inverse translation is expressed in the local axes, so its x and y parts turn with them.
  // With s = 1 and c = 0 the new x axis is the old y axis and the new y axis is the old x axis
  // reversed.
  turn(frame[12], frame[13]);
}

void BuildFrame2D(double* frame2D, const double* originAndDirection)
{
  // The y axis is the direction turned a quarter to the left. Origin (1,2) and direction (0,3)
  // give d = (0,1) and the inverse translation (-2,1), so the point (1,5) gets the local
  // coordinates (3,0).
  double d[2] = {originAndDirection[2], originAndDirection[3]};
  NormalizeVector2D(d);
  const double tx = originAndDirection[0], ty = originAndDirection[1];
  frame2D[0] = d[0];
  frame2D[1] = -d[1];
  frame2D[2] = tx;
  frame2D[3] = d[1];
  frame2D[4] = d[0];
  frame2D[5] = ty;
  frame2D[6] = -(d[0] * tx + d[1] * ty);
  frame2D[7] = -(-d[1] * tx + d[0] * ty);
}

// ------------------------------------------------------------ TFemCoordSys

TFemCoordSys::TFemCoordSys() = default;

TFemCoordSys::TFemCoordSys(const std::string& name_, int id_) : id(id_), name(name_) {}

bool TFemCoordSys::Define(int type_, const double* data)
{
  type = type_;
  // Nine values are read whatever the type, so data must hold them even where the origin alone
  // matters.
  for (int k = 0; k < 9; ++k)
    points[k] = data[k];
  const double* o = points;
  static const double kAxisX[3] = {1, 0, 0}, kAxisY[3] = {0, 1, 0}, kAxisZ[3] = {0, 0, 1};
  switch (type) {
  case kGlobalXYZ:
  case kRectXYZ:
    for (int k = 0; k < 12; ++k)
      frame[k] = (k == 0 || k == 5 || k == 10) ? 1.0 : 0.0;
    if (type == kRectXYZ)
      SetFrameTranslation(frame, o);
    return true;
  case kRectYZ:
  case kPolarYZ:
    BuildFrameFromAxis(frame, o, kAxisX);
    return true;
  case kRectZX:
  case kPolarZX:
    BuildFrameFromAxis(frame, o, kAxisY);
    return true;
  case kPolarXYZ:
  case kSphereXYZ:
    BuildFrameFromAxis(frame, o, kAxisZ);
    return true;
  case kRectUCS:
  case kPolarUCS:
  case kSphereUCS:
    BuildFrameFromPoints(frame, o, points + 3, points + 6);
    return true;
  default:
    return false;
  }
}

bool TFemCoordSys::GetPoints(double* out) const
{
  for (int k = 0; k < 9; ++k)
    out[k] = points[k];
  return true;
}

void TFemCoordSys::ToLocal(const double* p, double* out) const
{
  double l[3];
  TransformPoint3x4(l, frame, p);
  const double x = l[0], y = l[1], z = l[2];
  // The global type answers p itself; a default-constructed system has this type and a frame of
  // zeros, which would map points wrongly.
  if (type == kGlobalXYZ) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
  } else if (type >= kRectXYZ && type <= kRectUCS) {
    // The range tests here and in GetRotation rely on the order of the CoordSysType enumerators.
    out[0] = x;
    out[1] = y;
    out[2] = z;
  } else if (type >= kPolarXYZ && type <= kPolarUCS) {
    out[0] = std::sqrt(x * x + y * y);
    out[1] = std::atan2(y, x);
    out[2] = z;
  } else if (type == kSphereXYZ || type == kSphereUCS) {
    const double rho = std::sqrt(x * x + y * y);
    // On the polar axis rho is 0 and the division would give NaN, so the azimuth is set to 0.
    // Local (1, 1, sqrt 2) gives distance 2 and azimuth and elevation of pi/4 each.
    const double phi = rho == 0.0 ? 0.0 : std::atan2(y / rho, x / rho);
    out[0] = std::sqrt(z * z + rho * rho);
    out[1] = phi;
    out[2] = std::atan2(z, rho);
  } else {
    out[0] = out[1] = out[2] = 0.0;
  }
}

bool TFemCoordSys::GetRotation(const double* p, TMatrix& m, bool invert) const
{
  if (type < kGlobalXYZ || type > kSphereUCS || m.Rows() != 3 || m.Cols() != 3)
    return false;
  double block[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (type != kGlobalXYZ) {
    CopyRotationPart(frame, block);
    if (type >= kPolarXYZ) {
      double local[3];
      ToLocal(p, local);
      double s[9];
      if (type <= kPolarUCS) {
        const double ct = std::cos(local[1]), st = std::sin(local[1]);
        // The columns are the radial, tangential and axial directions in the frame's axes; at
        // theta = 90 degrees the radial one is (0,1,0) and the tangential one (-1,0,0).
        const double cyl[9] = {ct, -st, 0, st, ct, 0, 0, 0, 1};
        std::copy(cyl, cyl + 9, s);
      } else {
        const double cp = std::cos(local[1]), sp = std::sin(local[1]);
        const double cb = std::cos(local[2]), sb = std::sin(local[2]);
        // The columns are the directions of growing distance, azimuth and elevation, in the order
        // of ToLocal's results.
        const double sph[9] = {cb * cp, -sp, -sb * cp, cb * sp, cp, -sb * sp, sb, 0, cb};
        std::copy(sph, sph + 9, s);
      }
      // The frame's rotation on the left carries the base directions from local into global
      // components.
      Multiply3x3(block, block, s);
    }
  }
  if (invert)
    Invert3x3(block, block, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m(i, j) = block[3 * i + j];
  return true;
}

} // namespace Tarq
