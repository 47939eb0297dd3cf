#include <cmath>
#include <functional>

#include "GraphicsTestSupport.h"
#include "graphics/TrfMatrix.h"

namespace {

using Ops = std::function<void(TTrfMatrix&)>;

struct OpCase {
  const char* name;
  GLenum mode;
  Ops ops;
};

// Runs the operations once in software and once bound to OpenGL's current
// matrix, and answers the largest difference of the 16 elements.
double SoftwareAgainstGL(const OpCase& c)
{
  TTrfMatrix software;
  c.ops(software);

  glMatrixMode(c.mode);
  glLoadIdentity();
  int routing = 1, valid = 1;
  TTrfMatrix bound;
  bound.Bind(&routing, &valid);
  c.ops(bound);
  EXPECT_EQ(valid, 0) << c.name << ": the valid flag is cleared";
  double gl[16];
  glGetDoublev(c.mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, gl);
  // Relative to the element, or absolute below 1.
  double worst = 0;
  for (int i = 0; i < 16; ++i)
    worst = std::fmax(worst, std::fabs(gl[i] - software.m[i]) / std::fmax(1.0, std::fabs(software.m[i])));
  return worst;
}

class TrfMatrixGL : public GLTest {};

} // namespace

// Mesa keeps its matrices in single precision, so these sequences use
// values whose products are exact in float: the software copy must then
// agree with OpenGL to 1e-12.
TEST_F(TrfMatrixGL, SoftwareCopyEqualsMesaForExactValues)
{
  const OpCase cases[] = {
      {"ortho", GL_PROJECTION, [](TTrfMatrix& m) { m.Ortho(-4, 4, -2, 2, -8, 8); }},
      {"frustum", GL_PROJECTION, [](TTrfMatrix& m) { m.Frustum(-1, 1, -2, 2, 1, 3); }},
      {"perspective 90", GL_PROJECTION, [](TTrfMatrix& m) { m.Perspective(90, 2, 1, 3); }},
      {"translate scale", GL_MODELVIEW,
       [](TTrfMatrix& m) {
         m.Translate(1, 2, 3);
         m.Scale(2, 4, 0.5);
         m.Translate(-1, 0.5, 0.25);
       }},
      {"quarter turns", GL_MODELVIEW,
       [](TTrfMatrix& m) {
         m.RotateCosSin(1, 0, T3DPoint(0, 0, 2));
         m.Translate(3, 0, 0);
         m.RotateCosSin(-1, 0, T3DPoint(1, 0, 0));
         m.RotateCosSin(0, -1, T3DPoint(0, 1, 0));
       }},
      {"look down z", GL_MODELVIEW,
       [](TTrfMatrix& m) { m.LookAt(T3DPoint(1, 2, 10), T3DPoint(1, 2, 0), T3DPoint(0, 3, 0)); }},
      {"look along x", GL_MODELVIEW,
       [](TTrfMatrix& m) { m.LookAt(T3DPoint(5, 0, 0), T3DPoint(-1, 0, 0), T3DPoint(0, 0, 1)); }},
      {"multiply", GL_MODELVIEW,
       [](TTrfMatrix& m) {
         TTrfMatrix other;
         other.m[4] = 0.5;
         other.m[13] = -2;
         m.Translate(1, 1, 1);
         m.Multiply(other);
       }},
      {"identity after work", GL_MODELVIEW,
       [](TTrfMatrix& m) {
         m.Translate(1, 2, 3);
         m.SetIdentity();
         m.Scale(8, 8, 8);
       }},
      {"projection and camera", GL_PROJECTION,
       [](TTrfMatrix& m) {
         m.Frustum(-2, 2, -1, 1, 2, 6);
         m.LookAt(T3DPoint(0, 0, 4), T3DPoint(0, 0, 0), T3DPoint(0, 1, 0));
       }},
  };
  for (const OpCase& c : cases)
    EXPECT_LE(SoftwareAgainstGL(c), 1e-12) << c.name;
}

// Arbitrary angles and cameras: OpenGL's single-precision matrices (GLU
// builds its camera in float too) agree with the software copy to float
// precision.
TEST_F(TrfMatrixGL, SoftwareCopyEqualsMesaToFloatPrecision)
{
  const OpCase cases[] = {
      {"rotate 37", GL_MODELVIEW, [](TTrfMatrix& m) { m.Rotate(37, T3DPoint(1, 2, 3)); }},
      {"rotate 90", GL_MODELVIEW, [](TTrfMatrix& m) { m.Rotate(90, T3DPoint(0, 0, 1)); }},
      {"perspective 45", GL_PROJECTION, [](TTrfMatrix& m) { m.Perspective(45, 1.25, 0.5, 250); }},
      {"oblique camera", GL_MODELVIEW,
       [](TTrfMatrix& m) { m.LookAt(T3DPoint(300, -200, 150), T3DPoint(10, 20, 0), T3DPoint(0, 0, 1)); }},
      {"ortho 3-D view", GL_PROJECTION, [](TTrfMatrix& m) { m.Ortho(-13.7, 21.1, -5.3, 9.9, -100, 100); }},
      {"mixed", GL_MODELVIEW,
       [](TTrfMatrix& m) {
         m.Translate(12.5, -3.25, 7);
         m.Rotate(-123.4, T3DPoint(0.3, -0.4, 0.5));
         m.Scale(1.5, 0.7, 2.2);
         m.RotateCosSin(std::sin(0.3), std::cos(0.3), T3DPoint(0, 1, 0));
       }},
  };
  for (const OpCase& c : cases)
    EXPECT_LE(SoftwareAgainstGL(c), 1e-5) << c.name;
}

// A bound orthographic matrix keeps the whole depth range: near 1 and far
// -50 reach OpenGL as -50 and 50.
TEST_F(TrfMatrixGL, BoundOrthoUsesSymmetricDepth)
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 10, 0, 5, -50, 50);
  double expected[16];
  glGetDoublev(GL_PROJECTION_MATRIX, expected);

  glLoadIdentity();
  int routing = 1;
  TTrfMatrix bound;
  bound.Bind(&routing, nullptr);
  bound.Ortho(0, 10, 0, 5, 1, -50);
  double actual[16];
  glGetDoublev(GL_PROJECTION_MATRIX, actual);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(actual[i], expected[i]) << i;
}

TEST_F(TrfMatrixGL, CopyOfBoundMatrixReadsOpenGL)
{
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(4, 5, 6);
  int routing = 1;
  TTrfMatrix bound;
  bound.Bind(&routing, nullptr);
  const TTrfMatrix copy(bound);
  EXPECT_FALSE(copy.IsBound());
  EXPECT_EQ(copy.m[12], 4);
  EXPECT_EQ(copy.m[14], 6);
}

namespace {

TTrfMatrix Product(const TTrfMatrix& a, const TTrfMatrix& b)
{
  TTrfMatrix p;
  MultiplyMatrices4(p.m, a.m, b.m);
  return p;
}

} // namespace

// The inverse times the matrix is the identity, on the affine path and on
// the LU path of projective matrices; a view turned by a quarter turn has
// a zero in the leading element, which needs a row exchange.
TEST(TrfMatrix, InverseOfAffineAndProjectiveMatrices)
{
  struct Case {
    const char* name;
    Ops build;
  };
  const Case cases[] = {
      {"rigid",
       [](TTrfMatrix& m) {
         m.Translate(3, -4, 5);
         m.Rotate(33, T3DPoint(1, 1, 0));
       }},
      {"scaled", [](TTrfMatrix& m) { m.Scale(2, 0.5, 4); }},
      {"perspective camera",
       [](TTrfMatrix& m) {
         m.Perspective(40, 1.5, 1, 100);
         m.LookAt(T3DPoint(10, 20, 30), T3DPoint(0, 0, 0), T3DPoint(0, 0, 1));
       }},
      {"perspective turned a quarter",
       [](TTrfMatrix& m) {
         m.Perspective(40, 1.5, 1, 100);
         m.RotateCosSin(1, 0, T3DPoint(0, 0, 1));
         m.Translate(0, 0, -20);
       }},
  };
  for (const Case& c : cases) {
    TTrfMatrix m, inverse;
    c.build(m);
    ASSERT_TRUE(m.GetInverse(inverse)) << c.name;
    const TTrfMatrix p = Product(m, inverse);
    EXPECT_TRUE(p.IsEqual(TTrfMatrix())) << c.name;
    if (c.name == std::string("perspective turned a quarter")) {
      EXPECT_EQ(m.m[0], 0.0) << "the case needs its leading zero";
    }
  }
}

TEST(TrfMatrix, SingularMatrixHasNoInverse)
{
  TTrfMatrix flat, inverse;
  flat.Scale(1, 1, 0);
  EXPECT_FALSE(flat.GetInverse(inverse));
  EXPECT_EQ(inverse.m[10], 0.0);
  TTrfMatrix projective;
  projective.m[11] = -1;
  projective.m[10] = 0;
  projective.m[14] = 0;
  EXPECT_FALSE(projective.GetInverse(inverse));
}

TEST(TrfMatrix, RigidInverseMatchesGeneralInverse)
{
  TTrfMatrix m, inverse;
  m.Translate(7, -2, 3);
  m.Rotate(71, T3DPoint(0.2, 0.9, -0.4));
  m.GetInverse(inverse);
  double rigid[16] = {};
  InvertRigidTransform(m.m, rigid);
  // The destination's rows 0-2 hold R^T (elements 4c + r) and its
  // translation -(R^T t) in 12-14.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(rigid[4 * c + r], inverse.m[4 * c + r], 1e-12);
    EXPECT_NEAR(rigid[12 + r], inverse.m[12 + r], 1e-12);
  }
  EXPECT_EQ(rigid[3], 7);
  EXPECT_EQ(rigid[11], 3);
}

TEST(TrfMatrix, DeterminantAndEquality)
{
  TTrfMatrix m;
  m.Scale(2, 3, 4);
  EXPECT_DOUBLE_EQ(m.GetDeterminant(), 24);
  TTrfMatrix p;
  p.Perspective(30, 1, 1, 10);
  EXPECT_EQ(p.GetDeterminant(), 0.0);

  TTrfMatrix a, b;
  b.m[5] += 5e-11;
  EXPECT_TRUE(a.IsEqual(b));
  b.m[5] += 1e-10;
  EXPECT_FALSE(a.IsEqual(b));
}

TEST(TrfMatrix, LocalFrames)
{
  struct NormalCase {
    T3DPoint normal;
    T3DPoint xAxis; // before normalisation
  };
  // Near the world Z axis the X axis comes from (0, 1, 0) x N, otherwise
  // from (0, 0, 1) x N.
  const NormalCase normals[] = {
      {{0.01, 0.01, 1}, {1, 0, -0.01}},
      {{0.02, 0, 1}, {0, 0.02, 0}},
      {{1, 0, 0}, {0, 1, 0}},
  };
  for (const NormalCase& c : normals) {
    TTrfMatrix f;
    f.SetFromNormal(T3DPoint(1, 2, 3), c.normal);
    const T3DPoint x = ScaleVector3D(1.0 / c.xAxis.Length(), c.xAxis);
    EXPECT_NEAR(f.m[0], x.x, 1e-15);
    EXPECT_NEAR(f.m[1], x.y, 1e-15);
    EXPECT_NEAR(f.m[2], x.z, 1e-15);
    const T3DPoint n = ScaleVector3D(1.0 / c.normal.Length(), c.normal);
    EXPECT_NEAR(f.m[10], n.z, 1e-15);
    EXPECT_EQ(f.m[12], 1);
    EXPECT_NEAR(f.GetDeterminant(), 1.0, 1e-12);
  }

  TTrfMatrix f;
  f.SetFromPoints(T3DPoint(1, 1, 0), T3DPoint(3, 1, 0), T3DPoint(5, 4, 0));
  EXPECT_EQ(f.m[0], 1);
  EXPECT_EQ(f.m[5], 1);
  EXPECT_EQ(f.m[10], 1);
  // Collinear points: Y is Z x X.
  f.SetFromPoints(T3DPoint(0, 0, 0), T3DPoint(0, 2, 0), T3DPoint(0, 5, 0));
  EXPECT_EQ(f.m[4], -1);
  EXPECT_EQ(f.m[5], 0);
  // Collinear along Z: only the origin is left.
  f.SetFromPoints(T3DPoint(0, 0, 1), T3DPoint(0, 0, 2), T3DPoint(0, 0, 3));
  EXPECT_EQ(f.m[0], 0);
  EXPECT_EQ(f.m[14], 1);
  EXPECT_EQ(f.GetDeterminant(), 0);
}
