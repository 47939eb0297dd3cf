#include <GL/gl.h>
#include <gtest/gtest.h>

#include "OsMesaContext.h"

TEST(OsMesa, ClearsAndReadsBack)
{
  OsMesaContext ctx(16, 8);
  ASSERT_TRUE(ctx.IsValid());
  ASSERT_TRUE(ctx.MakeCurrent());
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_EQ(ctx.Pixel(3, 3), 0x0000FFu);
  GLdouble m[16];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(1, 2, 3);
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[12], 1.0);
}
