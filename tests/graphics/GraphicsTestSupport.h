// Shared pieces of the drawing tests.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "OsMesaContext.h"

// A test with an off-screen OpenGL context current.
class GLTest : public ::testing::Test {
protected:
  explicit GLTest(int width = 64, int height = 64) : ctx(width, height) {}
  void SetUp() override { ASSERT_TRUE(ctx.MakeCurrent()); }
  OsMesaContext ctx;
};

inline void ReadGLMatrix(GLenum which, double* m)
{
  glGetDoublev(which, m);
}
