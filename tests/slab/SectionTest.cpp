/*
 * Checks slab section numbers against values worked out by hand: outline shape, area and torsion
 * constant, the dimension label, the cut to an effective width, cracked stresses in concrete and
 * mesh bars, and the Lunetta profile. The geometry tests take their shapes from catalogue entries,
 * so they call EnsureSlabCatalogues before looking one up. The stress tests need no catalogue:
 * they set PlateThickness directly and pass two meshes and a solver to ComputeStresses. Two tests
 * swap a program-wide pointer, the dimension drawer or the unit tables, for a local object and
 * must put it back before that object goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/RecordingDoubleDC.h"
#include "foundation/Units.h"
#include "slab/Model.h"
#include "slab/Section.h"
#include "slab/SlabCatalogues.h"
#include "slab/SlabMaterials.h"

namespace {

TEST(SlabSection, OutlineOfOneDomeModule)
{
  EnsureSlabCatalogues();
  TOrvnSection section(&GetDomeEntry(6), &GetDuvraEntry(0));
  section.Update(GetDomeEntry(6), GetDuvraEntry(0), 1e7);
  TOrvnRegion& region = *section.GetOrvnRegion();
  const TPolygon2D& outline = *region.GetOutline()->front();
  ASSERT_EQ(outline.GetSize(), 15);
  // The region keeps its outline about the centroid: the first edge is the
  // slab's left side, t deep.
  EXPECT_NEAR(outline[1].x - outline[0].x, 0, 1e-12);
  EXPECT_NEAR(outline[1].y - outline[0].y, -0.05, 1e-12);
  double height = 0, width = 0, top = 0, pier = 0;
  ASSERT_EQ(region.GetSizes(height, width, top, pier), 1);
  EXPECT_NEAR(width, 0.557, 1e-12);
  // Total depth is the 0.05 slab plus the 0.0472759 dome.
  EXPECT_NEAR(height, 0.0972759, 1e-7);
  EXPECT_EQ(top, 0.05);
  EXPECT_EQ(pier, 0);
  // The slab alone gives 0.557 * 0.05 = 0.02785, so the dome adds about 0.0047.
  EXPECT_NEAR(region.GetArea(), 0.0325, 5e-5);
  // (B t³ + (0.048 + a)³ (a - t)) / 3 with the dome 0.0472759 deep.
  EXPECT_NEAR(region.GetTorsionConstant(), 2.2423e-5, 1e-9);
  EXPECT_EQ(region.GetParameterName(7), "N");
  EXPECT_EQ(region.GetTypeName(), "Orvana Section");
  // Not wider than the effective width (0.557 + 10 t + 2 P + D2 - D1): no cut.
  EXPECT_NEAR(region.GetParameter(TOrvnRegion::kB), 0.557, 1e-12);
}

// Stands in for the real dimension drawer and stores what it is asked to draw, so a test can check
// label geometry without rendering. The device context, the unnamed number and the last string are
// dropped.
struct DimensionRecorder : IRegionDimensionDrawer {
  struct Call {
    T2DPoint p1, p2, through;
    int orientation;
    double height;
    std::string text;
  };
  void DrawLinearDimension(IDoubleDC&, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                           const T2DPoint& through, double, double textHeight, const std::string& text,
                           const std::string&) override
  {
    calls.push_back({p1, p2, through, orientation, textHeight, text});
  }
  std::vector<Call> calls;
};

TEST(SlabSection, TopSlabThicknessLabelledBesideTheRightEdge)
{
  EnsureSlabCatalogues();
  TOrvnRegion region(&GetDomeEntry(6), &GetDuvraEntry(0), 0.05, 0);
  DimensionRecorder recorder;
  IRegionDimensionDrawer* previous = TRegion::s_dimensionDrawer;
  TRegion::s_dimensionDrawer = &recorder;
  RecordingDoubleDC dc;
  EXPECT_EQ(region.DrawWithLabels(dc, 1, 0.01, 2), 1);
  // Restore before the ASSERT below: a failed ASSERT leaves the test at once, and the static
  // pointer would then refer to a destroyed recorder.
  TRegion::s_dimensionDrawer = previous;
  ASSERT_EQ(recorder.calls.size(), 1u);
  const auto& t = recorder.calls[0];
  EXPECT_EQ(t.text, "t");
  EXPECT_EQ(t.orientation, IRegionDimensionDrawer::kVertical);
  // p1 is the lower end of the dimension and p2 lies one slab thickness above it.
  EXPECT_NEAR(t.p2.y - t.p1.y, 0.05, 1e-12);
  EXPECT_NEAR(t.p1.x - region.GetOutlineVertex(0, 0).x, 0.557, 1e-12);
  // The dimension line stands 2 * 0.01 * 2 = 0.04 to the right of the edge, clear of the outline.
  EXPECT_NEAR(t.through.x - t.p1.x, 2 * 0.01 * 2, 1e-12);
  EXPECT_EQ(t.height, 0.01);
}

TEST(SlabSection, NarrowEffectiveWidthCutsTheOutline)
{
  EnsureSlabCatalogues();
  TOrvnRegion region(&GetDomeEntry(6), nullptr, 0.05, 0);
  // e + 2 L / 10 with L = -2.4: 0.557 - 0.48 = 0.077 m kept in the middle.
  ASSERT_TRUE(region.SetLimitWidth(-2.4));
  const TPolygon2D& outline = *region.GetOutline()->front();
  // The extremes are searched over the whole outline, so the width check does not depend on how
  // many vertices the cut leaves or on their order.
  double low = outline[0].x, high = outline[0].x, highest = outline[0].y;
  for (int i = 0; i < outline.GetSize(); ++i) {
    low = std::min(low, outline[i].x), high = std::max(high, outline[i].x);
    highest = std::max(highest, outline[i].y);
  }
  EXPECT_NEAR(high - low, 0.077, 1e-12);
  // The first vertex is the upper-left corner of the cut.
  EXPECT_NEAR(outline[0].x, low, 1e-12);
  EXPECT_NEAR(outline[0].y, highest, 1e-12);
}

// Cracked transformed section by hand (python): n = 15, 1 m wide, h =
// 0.0728571 m, five Ø6 per mesh, covers 0.02 and 0.01 m.
TEST(SlabSection, StressesOfAOneMetreStrip)
{
  // Compression is negative and tension positive. A negative moment pulls on the top mesh, whose
  // 0.02 cover leaves a smaller effective depth than the bottom mesh's 0.01, hence the higher
  // stresses in the second case. With one mesh active there is a single bar level, so barMax
  // equals barMin.
  const struct {
    const char* name;
    double moment;
    int topActive;
    int standard;
    double concrete, barMax, barMin;
  } cases[] = {
      {"top compressed", 1000, 1, 1, -2.710e6, 121.78e6, 21.77e6},
      {"bottom compressed", -1000, 1, 1, -3.498e6, 154.66e6, 1.55e6},
      {"bottom mesh only", 1000, 0, 1, -2.596e6, 128.13e6, 128.13e6},
      {"CSA", 1000, 1, 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOrvnSection section;
    // 2.5e7 / 1.05e8 = 0.2381 of the way from 1.475 to 1.4 gives 1.457143, and times 0.05 that is
    // 0.0728571 m.
    section.PlateThickness = 0.05 * (1.475 + (1.4 - 1.475) * 2.5e7 / 1.05e8);
    TOrvnWireNet top(6, 0.2), bottom(6, 0.2);
    top.Active = c.topActive;
    TOrvnCrackedStripSolver solver;
    // Left uninitialised on purpose of the "CSA" case: its zeros must be written by
    // ComputeStresses even though it returns 0.
    double s[4];
    T2DPoint points[4];
    EXPECT_EQ(section.ComputeStresses(c.standard, top, bottom, c.moment, s, points, solver), c.standard == 1);
    EXPECT_NEAR(s[0], c.concrete, 0.002e6);
    EXPECT_NEAR(s[1], c.concrete, 0.002e6);
    EXPECT_NEAR(s[2], c.barMax, 0.01e6);
    EXPECT_NEAR(s[3], c.barMin, 0.01e6);
  }
}

TEST(SlabSection, MeshBarsOfTheStrip)
{
  // Five bars at -0.4 .. 0.4: the extreme stresses sit at the first bar.
  TOrvnSection section;
  section.PlateThickness = 0.08;
  // A zero diameter leaves the bottom mesh without steel, so the top mesh carries the tension from
  // the negative moment.
  TOrvnWireNet top(6, 0.2), bottom(0, 0.2);
  TOrvnCrackedStripSolver solver;
  double s[4];
  T2DPoint points[4];
  ASSERT_EQ(section.ComputeStresses(1, top, bottom, -500, s, points, solver), 1);
  EXPECT_NEAR(points[2].x, -0.4, 1e-12);
  // Measured from mid-depth: half of 0.08, less the 0.02 cover and the 0.003 bar radius, gives
  // 0.017.
  EXPECT_NEAR(points[2].y, 0.04 - 0.02 - 0.003, 1e-12);
  EXPECT_EQ(s[2], s[3]);
  // No bars at all: no answer.
  top.Active = 0;
  EXPECT_EQ(section.ComputeStresses(1, top, bottom, -500, s, points, solver), 0);
  // s still holds the first call's results, so a zero here shows that the failing call clears it.
  EXPECT_EQ(s[0], 0);
}

TEST(SlabLunetta, ProfileInDisplayLengths)
{
  TAppUnitTables units;
  units.SetUnits(kProductBaseUnits, kSIDisplayUnits);
  SetAppUnitTables(&units);
  TOrvnLunettaPart pier;
  // The existing point must survive: the profile is appended after it, starting at index 1.
  std::vector<T2DPoint> points{T2DPoint(9, 9)};
  EXPECT_EQ(pier.GetLunettaProfile(T2DPoint(1, 2), points, nullptr), 9);
  EXPECT_EQ(points[1], T2DPoint(1, 2));
  EXPECT_NEAR(points[8].x, 1 - 0.2852122, 1e-12);
  EXPECT_NEAR(points[8].y, 2 - 0.15, 1e-12);
  int mirror = 1;
  points.clear();
  units.SetDisplayUnits(kFPSDisplayUnits);
  pier.GetLunettaProfile(T2DPoint(0, 0), points, &mirror);
  // With the list cleared, the vertex seen at index 8 above is now at index 7. The mirror flag
  // turns its x offset positive, and feet as display unit make it 0.2852122 / 0.3048 = 0.9357.
  EXPECT_NEAR(points[7].x, 0.2852122 / 0.3048, 1e-12);
  // The tables are a local object, so the global pointer must be dropped before the test returns.
  SetAppUnitTables(nullptr);
}

} // namespace
