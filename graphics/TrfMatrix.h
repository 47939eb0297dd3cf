// The 4 x 4 transformation matrix of the drawing layer, in OpenGL's
// column-major order (element (r, c) is m[4c + r]). Each operation builds
// the matrix that the matching OpenGL or GLU call would multiply onto the
// current matrix; a matrix bound to OpenGL (its bound flag points to a
// non-zero int) passes the operation to the current OpenGL context instead.
#pragma once

#include "foundation/GeometryTypes.h"

class CArchive;

enum : int { GL_MODELVIEW_MODE = 0x1700, GL_PROJECTION_MODE = 0x1701 };

class TTrfMatrix {
public:
  TTrfMatrix();
  // A copy is never bound; a bound source is read from OpenGL.
  TTrfMatrix(const TTrfMatrix& source);
  TTrfMatrix& operator=(const TTrfMatrix&) = delete;

  // The pointers are not owned. Every modifying operation stores 0 through
  // the valid pointer.
  void Bind(int* bound, int* valid)
  {
    m_bound = bound;
    m_valid = valid;
  }
  bool IsBound() const { return m_bound && *m_bound; }
  bool HasProjectivePart() const { return m[3] != 0.0 || m[7] != 0.0 || m[11] != 0.0; }

  void SetIdentity();
  void CopyFrom(const TTrfMatrix& source);
  // Keeps this matrix's pointers.
  void Assign(const TTrfMatrix& source);
  void LoadToGL() const;
  // mode: GL_PROJECTION_MODE, GL_MODELVIEW_MODE, or -1 for OpenGL's current mode.
  void ReadFromGL(int mode);

  void Multiply(const TTrfMatrix& other);
  void Translate(const T3DPoint& v);
  void Translate(double x, double y, double z) { Translate(T3DPoint(x, y, z)); }
  void Scale(double sx, double sy, double sz);
  void Rotate(double degrees, const T3DPoint& axis);
  void RotateCosSin(double sine, double cosine, const T3DPoint& axis);
  void Ortho(double left, double right, double bottom, double top, double zNear, double zFar);
  void Frustum(double left, double right, double bottom, double top, double zNear, double zFar);
  void Perspective(double fovyDegrees, double aspect, double zNear, double zFar);
  void LookAt(const T3DPoint& eye, const T3DPoint& target, const T3DPoint& up);

  // False, and a zero matrix, when the matrix cannot be inverted.
  bool GetInverse(TTrfMatrix& out) const;
  // Of the 3 x 3 linear part; 0 with a projective part.
  double GetDeterminant() const;
  bool IsEqual(const TTrfMatrix& other) const;
  void Serialize(CArchive& ar);

  void SetFromPoints(const T3DPoint& origin, const T3DPoint& onX, const T3DPoint& onXY, int* bound = nullptr,
                     int* valid = nullptr);
  void SetFromAxes(const T3DPoint& origin, const T3DPoint& xDir, const T3DPoint& xyDir, int* bound = nullptr,
                   int* valid = nullptr);
  // The arbitrary-axis rule of the DXF format.
  void SetFromNormal(const T3DPoint& origin, const T3DPoint& normal, int* bound = nullptr,
                     int* valid = nullptr);

  double m[16];

private:
  void Invalidate()
  {
    if (m_valid)
      *m_valid = 0;
  }
  void MultiplySoftware(const double* other);
  void SetFrame(const T3DPoint& origin, int* bound, int* valid);

  int* m_bound = nullptr;
  int* m_valid = nullptr;
};

// dst = a x b (dst may be a or b).
void MultiplyMatrices4(double* dst, const double* a, const double* b);
// out = m x (x, y, z, w).
void TransformHomogeneous(const double* m, const double* in, double* out);
// Inverse of a rigid transform; only the 3 x 4 affine part of dst is written.
void InvertRigidTransform(const double* src, double* dst);
// LU factorisation of a row-major 4 x 4 matrix with row pivoting; perm
// receives the row order. False for a singular matrix.
bool LUDecompose4(double a[4][4], int perm[4]);
void LUSolve4(const double a[4][4], const int perm[4], double b[4]);
