// Points of the curve tests: a short constructor and a coordinate-wise
// comparison.
#pragma once

#include <gtest/gtest.h>

#include "foundation/GeometryTypes.h"

inline T3DPoint P(double x, double y, double z = 0)
{
  return {x, y, z};
}

inline void ExpectPoint(const T3DPoint& p, double x, double y, double z = 0, double tol = 1e-9)
{
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}
