// Local frames and the user coordinate systems of the model.
//
// A frame block holds 15 doubles: the rotation R (columns are the local
// axes in global coordinates) and the origin t as three rows of
// (R(i,0), R(i,1), R(i,2), t(i)), then the inverse translation u = -Rᵀ t.
// A global point p has the local coordinates Rᵀ p + u.
#pragma once

#include <string>

#include "solver/core/FemObject.h"

namespace Tarq {

class TMatrix;

using FrameBlock = double[15];

void CrossProduct(const double* a, const double* b, double* out);
// Divides by the length when it exceeds 1.1920928955078125e-9; shorter
// vectors stay as they are.
void NormalizeVector3D(double* v);
void NormalizeVector2D(double* v);
void NormalizedCopy(const double* v, double* out);
double* SubtractPoints(const double* a, const double* b, double* out);

void SetFrameTranslation(double* frame, const double* origin);
void BuildFrameFromPoints(double* frame, const double* o, const double* a, const double* b);
// The axis becomes the local z axis.
void BuildFrameFromAxis(double* frame, const double* o, const double* axis);
void TransformPoint3x4(double* out, const double* frame, const double* p);
void CopyRotationPart(const double* frame, double* out);
void ComposeFrames(double* out, const double* f1, const double* f2);
void RotateFrameAboutAxis(double* frame, const double* n, double s, double c);
void RotateAxesAboutZ(double* frame, double s, double c);
// frame2D: R(0,0), R(0,1), t(0), R(1,0), R(1,1), t(1), u(0), u(1).
void BuildFrame2D(double* frame2D, const double* originAndDirection);

enum CoordSysType {
  kGlobalXYZ = 0,
  kRectXYZ,
  kRectYZ,
  kRectZX,
  kRectUCS,
  kPolarXYZ,
  kPolarYZ,
  kPolarZX,
  kPolarUCS,
  kSphereXYZ,
  kSphereUCS,
};

class TFemCoordSys : public TFEMObject {
public:
  TFemCoordSys();
  TFemCoordSys(const std::string& name, int id);

  // Stores the type and the three defining points (O, A, B) and builds the
  // frame; false for a type outside 0 to 10 (type and points still kept).
  bool Define(int type, const double* data);
  bool GetPoints(double* out) const;
  // Cartesian (x, y, z), cylindrical (r, theta, z) or spherical
  // (distance, azimuth, elevation) coordinates of the global point p.
  void ToLocal(const double* p, double* out) const;
  // The base directions at p as the columns of m (already 3 x 3).
  bool GetRotation(const double* p, TMatrix& m, bool invert) const;

  int id = -1;
  std::string name;
  int type = kGlobalXYZ;
  double points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  double frame[15] = {};
};

} // namespace Tarq
