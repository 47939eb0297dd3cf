// A strip entered through the geometric exports, as the geometric tests
// solve it: one region of a plane-stress property, held on its left edge
// and pulled on its right one.
#pragma once

#include <gtest/gtest.h>

#include "solver/core/TarqSolver.h"

namespace TarqTest {

// Region 0 made of a new plane-stress property.
inline void SetGeoPlaneStress(double modulus, double poisson, double thickness, double conductivity)
{
  int id = -1, index = -1;
  ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
  double section[20] = {thickness, thickness}, material[128] = {modulus, poisson};
  material[6] = conductivity;
  material[13] = 1; // plane stress
  ASSERT_EQ(GeoAPI_SetRegionProperty(index, section, material), 0);
  ASSERT_EQ(GeoAPI_SetElementProperty(2, 0, index), 0);
}

// The strip 0 <= x <= length, 0 <= y <= width with spacing at its corners;
// its boundaries are 0 bottom, 1 right, 2 top, 3 left, as the loop joins
// the vertices.
inline void SendGeoStrip(double length, double width, double spacing, double modulus, double poisson,
                         double thickness, double conductivity, int loadCases)
{
  const double corners[4][2] = {{0, 0}, {length, 0}, {length, width}, {0, width}};
  ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
  for (int i = 0; i < 4; ++i) {
    SVertexCoord c(corners[i][0], corners[i][1], 0, spacing);
    ASSERT_EQ(GeoAPI_SetVertexCoord(i, &c), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
  int loop[4] = {0, 1, 2, 3};
  ASSERT_EQ(GeoAPI_AddLoop2(0, 4, loop, 1, nullptr), 0);
  SetGeoPlaneStress(modulus, poisson, thickness, conductivity);
  for (int c = 0; c < loadCases; ++c)
    ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
}

// The left edge (boundary 3) slides along y, its lower end is held; case 0
// pulls the right edge (region 0, edge 1) with the stress.
inline void HoldAndPullGeoStrip(double stress)
{
  constexpr int kVertex = 0, kBoundary = 1, kRegion = 2;
  double zeros[12] = {};
  bool x[12] = {true}, xy[12] = {true, true};
  ASSERT_EQ(GeoAPI_AddAttribute(kBoundary, 3, 0, 0, 0, zeros, x, 0), 0);
  ASSERT_EQ(GeoAPI_AddAttribute(kVertex, 0, 0, 0, 0, zeros, xy, 0), 0);
  double pressure[1] = {-stress};
  ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pressure, nullptr, 0), 0);
}

} // namespace TarqTest
