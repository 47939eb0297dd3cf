// The stop function through a mesh build: asked in every stage, so that a
// host's Cancel answers while a long mesh is made; a stop at any question
// leaves no mesh, and the same build made again gives the same mesh. A mesh
// past the caps is refused at once, the stop function not asked.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "solver/core/TarqSolver.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_asks = 0;
int g_stopAt = -1;
bool CountAndStop()
{
  return ++g_asks == g_stopAt;
}

// A strip `length` by `width` at the spacing 1, one region.
void Strip(double length, double width)
{
  ASSERT_EQ(GeoAPI_Init(), 0);
  ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
  const double corners[4][2] = {{0, 0}, {length, 0}, {length, width}, {0, width}};
  for (int i = 0; i < 4; ++i) {
    SVertexCoord v(corners[i][0], corners[i][1], 0, 1.0);
    ASSERT_EQ(GeoAPI_SetVertexCoord(i, &v), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
  int loop[4] = {0, 1, 2, 3};
  ASSERT_EQ(GeoAPI_AddLoop2(0, 4, loop, 1, nullptr), 0);
}

int Nodes()
{
  int count = -1;
  const int code = MeshAPI_GetNumCoord(0, &count);
  return code == 0 ? count : -code;
}

// A strip long enough that its build takes a while, triangles and the
// quadrilaterals of the front (every stage of both): the questions come
// all through it, at least one each quarter of a second of the build
// (they come every 20 ms of work), and a stop at any of them answers 1007
// with no mesh left; built again, the strip meshes as before.
TEST(MeshStops, EveryStageAsksAndAStopLeavesNoMesh)
{
  for (const int flags : {1, 8}) {
    SCOPED_TRACE(flags);
    Strip(2000, 1);
    ASSERT_EQ(ModelAPI_StopProcess(CountAndStop), 0);
    g_asks = 0;
    g_stopAt = -1;
    const auto start = Clock::now();
    ASSERT_EQ(MeshAPI_BuildAll(flags), 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int asks = g_asks, nodes = Nodes();
    ASSERT_GT(nodes, 0);
    EXPECT_GE(asks, static_cast<int>(seconds / 0.25)) << seconds << " s";
    // A build made again asks about as often, not as many times exactly: it
    // asks as its work takes time, and a faster run may end before a late
    // question, whole. The first two it always reaches.
    for (const int k : {1, 2, asks / 4, asks / 2, 3 * asks / 4}) {
      if (k < 1)
        continue;
      SCOPED_TRACE(k);
      g_asks = 0;
      g_stopAt = k;
      const int code = MeshAPI_BuildAll(flags);
      if (k > 2 && code == 0) {
        EXPECT_LT(g_asks, k);
        EXPECT_EQ(Nodes(), nodes);
        continue;
      }
      EXPECT_EQ(code, 1007);
      EXPECT_EQ(Nodes(), -1007);
    }
    g_stopAt = -1;
    EXPECT_EQ(MeshAPI_BuildAll(flags), 0);
    EXPECT_EQ(Nodes(), nodes);
    ModelAPI_StopProcess(nullptr);
    GeoAPI_Close();
  }
}

// Strips of 270,000 and 130,000 segments a side, within the triangle cap
// but past the 250,000 boundary segments the mesher takes: refused with
// 1013 before any work, the stop function never asked (a first
// triangulation of such a strip once failed after half a minute, asking
// nothing). Refined or not.
TEST(MeshStops, AStripPastTheBoundaryCapIsRefusedAtOnce)
{
  for (const double length : {270000.0, 130000.0})
    for (const int flags : {0, 1}) {
      SCOPED_TRACE(length);
      SCOPED_TRACE(flags);
      Strip(length, 1);
      ASSERT_EQ(ModelAPI_StopProcess(CountAndStop), 0);
      g_asks = 0;
      g_stopAt = -1;
      EXPECT_EQ(MeshAPI_BuildAll(flags), 1013);
      EXPECT_EQ(g_asks, 0);
      EXPECT_EQ(Nodes(), -1007);
      ModelAPI_StopProcess(nullptr);
      GeoAPI_Close();
    }
}

} // namespace
