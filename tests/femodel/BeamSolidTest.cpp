// Section solids as the program builds them: their counts, a beam drawn
// with them into the measuring context, result colours along the member,
// and the solid of a region with no outline.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "../sections/SolidChecks.h"
#include "../support/ToolOutput.h"
#include "DrawFixtures.h"
#include "FakeFilter.h"
#include "WorldRecorder.h"
#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "dxf/DxfDC.h"
#include "femodel/BeamSolid.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "graphics/ColorScale.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/core/Archive.h"
#include "platform/core/RecordingDC.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

const TBeamSolid* SolidOf(const TBeam& beam, bool refined)
{
  return dynamic_cast<const TBeamSolid*>(beam.GetSection()->GetSolid(refined));
}

int TriangleCount(const TWEdgeSolid& solid)
{
  int triangles = 0;
  for (int f = 0; f < solid.GetFaceCount(); ++f)
    triangles += solid.GetFace(f)->GetCount() == 3;
  return triangles == solid.GetFaceCount() ? triangles : -1;
}

} // namespace

TEST(BeamSolid, SectionAndResultSolidsOfARectangle)
{
  RectangleBeam b(BuildBeamSolid, -1);
  struct Case {
    bool refined;
    int vertices, triangles, ring;
  };
  for (const Case c : {Case{false, 8, 12, 4}, Case{true, 72, 132, 4}}) {
    SCOPED_TRACE(c.refined ? "result solid" : "section solid");
    const TBeamSolid* solid = SolidOf(b.beam, c.refined);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetVertexCount(), c.vertices);
    EXPECT_EQ(TriangleCount(solid->GetSolid()), c.triangles);
    EXPECT_EQ(solid->GetRingSize(), c.ring);
    EXPECT_EQ(solid->GetLength(), 1);
  }
}

TEST(BeamSolid, BeamMeasuredInSolidModeInDisplayUnits)
{
  RectangleBeam b(BuildBeamSolid, -1);
  CFemViewSetting settings;
  settings.BeamResultStyle.drawingMode = 1;
  struct Case {
    const char* unit;
    double factor;
  };
  for (const Case c : {Case{"m", 1.0}, Case{"cm", 100.0}}) {
    SCOPED_TRACE(c.unit);
    TAppUnitTables units;
    units.factor[uqLength] = c.factor;
    SetAppUnitTables(&units);
    CRecordingDC device(100, 100);
    TViewState view;
    TVolumeDC dc(&device, &view, nullptr);
    dc.BeginDraw();
    EXPECT_EQ(b.beam.DrawBeam(&dc, 4, &settings), 1);
    SetAppUnitTables(nullptr);
    const T3DBox& box = dc.GetExtents();
    const double f = c.factor;
    ExpectNear(box.min, T3DPoint(0, -0.25 * f, -0.15 * f));
    ExpectNear(box.max, T3DPoint(4 * f, 0.25 * f, 0.15 * f));
  }
}

TEST(BeamSolid, ResultColoursFollowTheStationsAlongTheMember)
{
  RectangleBeam b(BuildBeamSolid, -1);
  const TBeamSolid* solid = SolidOf(b.beam, true);
  ASSERT_NE(solid, nullptr);
  // M1 from 0 at the start to 100 at the end; eight bands of 12.5.
  TColorScale legend(8, 0, 100);
  const double positions[] = {0, 1}, values[] = {0, 100};
  WorldRecorder dc;
  solid->DrawValues(&dc, positions, values, 2, legend);
  ASSERT_EQ(dc.fills.size(), 132u);
  for (const auto& fill : dc.fills) {
    double z = 0;
    for (const T3DPoint& p : fill.points)
      z += p.z / double(fill.points.size());
    EXPECT_EQ(fill.colour, legend.GetColorForValue(100 * z)) << "at " << z;
  }
  // The caps take the end colours, which differ.
  EXPECT_NE(legend.GetColorForValue(0), legend.GetColorForValue(100));
  // The feature edges come over the faces.
  EXPECT_FALSE(dc.lines.empty());
}

TEST(BeamSolid, StationsInterpolatedAtAnAbscissa)
{
  const double positions[] = {0, 0.25, 1}, values[] = {10, 20, -10};
  struct Case {
    double at, value;
  };
  for (const Case c : {Case{-1, 10}, Case{0, 10}, Case{0.125, 15}, Case{0.25, 20}, Case{0.625, 5},
                       Case{1, -10}, Case{2, -10}}) {
    SCOPED_TRACE(c.at);
    EXPECT_DOUBLE_EQ(InterpolateStations(positions, values, 3, c.at), c.value);
  }
  EXPECT_EQ(InterpolateStations(positions, values, 0, 0.5), 0);
}

TEST(BeamSolid, RegionWithoutOutlineBuildsNothing)
{
  TRegion empty;
  TBeamSolid solid;
  EXPECT_EQ(solid.ExtrudeSection(empty, 1, 1, 0), 0);
  EXPECT_EQ(solid.GetVertexCount(), 0);
  EXPECT_EQ(BuildBeamSolid(empty, 1, 4, true), nullptr);
  WorldRecorder dc;
  solid.DrawSolid(&dc, 0);
  solid.DrawFeatureEdges(&dc, 0);
  EXPECT_TRUE(dc.fills.empty());
  EXPECT_TRUE(dc.lines.empty());
}

// A member's end cut to a joint: the second ring moved along the axis onto
// the plane z = x / 2 + 1 lands on it with x and y kept; a copy moves
// alone; lines parallel to the plane and rings the solid lacks move nothing.
TEST(BeamSolid, RingProjectedOntoAPlaneOnACopy)
{
  RectangleBeam b(BuildBeamSolid, -1);
  const TBeamSolid* original = SolidOf(b.beam, false);
  ASSERT_NE(original, nullptr);
  std::unique_ptr<TBeamSolid> copy(original->Clone());
  EXPECT_EQ(copy->GetVertexCount(), original->GetVertexCount());
  EXPECT_EQ(copy->GetRingSize(), 4);
  EXPECT_EQ(copy->GetLength(), original->GetLength());
  for (int i = 4; i < 8; ++i)
    ASSERT_EQ(copy->GetSolid().GetVertex(i)->point.z, 1.0) << "second ring at the far end";

  // World-to-local matrix whose local z is (z - x/2 - 1), column-major.
  double tilted[16] = {1, 0, -0.5, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
  EXPECT_EQ(copy->ProjectRingOntoPlane(T3DPoint(0, 0, 1), tilted, 1), 4);
  for (int i = 0; i < 8; ++i) {
    const T3DPoint& was = original->GetSolid().GetVertex(i)->point;
    const T3DPoint& now = copy->GetSolid().GetVertex(i)->point;
    EXPECT_EQ(now.x, was.x);
    EXPECT_EQ(now.y, was.y);
    EXPECT_DOUBLE_EQ(now.z, i < 4 ? 0.0 : was.x / 2 + 1) << i;
    EXPECT_EQ(was.z, i < 4 ? 0.0 : 1.0) << "the original stays";
  }

  double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
  struct Case {
    const char* name;
    T3DPoint direction;
    int ring;
  };
  for (const Case& c : {Case{"parallel", T3DPoint(1, 0, 0), 0}, Case{"no such ring", T3DPoint(0, 0, 1), 2},
                        Case{"negative ring", T3DPoint(0, 0, 1), -1}}) {
    std::unique_ptr<TBeamSolid> other(original->Clone());
    EXPECT_EQ(other->ProjectRingOntoPlane(c.direction, flat, c.ring), 0) << c.name;
  }
  TBeamSolid empty;
  EXPECT_EQ(empty.ProjectRingOntoPlane(T3DPoint(0, 0, 1), flat, 0), 0);
}

// Stored and read back, a solid keeps its geometry and the length written;
// damaged bytes (cut anywhere, a length that is negative or not a number)
// are refused and leave the solid it was read into as it was.
TEST(BeamSolid, ArchiveRoundTripAndDamagedBytes)
{
  RectangleBeam b(BuildBeamSolid, -1);
  std::unique_ptr<TBeamSolid> stored(SolidOf(b.beam, true)->Clone());
  CArchive out;
  stored->Serialize(out);
  const std::vector<std::uint8_t> bytes = out.Bytes();
  {
    CArchive in(bytes);
    TBeamSolid read;
    read.Serialize(in);
    EXPECT_EQ(read.GetVertexCount(), stored->GetVertexCount());
    EXPECT_EQ(read.GetSolid().GetFaceCount(), stored->GetSolid().GetFaceCount());
    EXPECT_EQ(read.GetLength(), 1.0);
    EXPECT_EQ(read.GetVertex(71).z, stored->GetVertex(71).z);
  }
  auto withLength = [&](double length) {
    std::vector<std::uint8_t> changed = bytes;
    std::memcpy(changed.data() + changed.size() - 8, &length, 8);
    return changed;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {{"negative length", withLength(-1)},
                             {"length not a number", withLength(std::nan(""))},
                             {"infinite length", withLength(HUGE_VAL)}};
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
    cases.push_back({"cut", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(cut))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBeamSolid> target(SolidOf(b.beam, false)->Clone());
    CArchive in(c.bytes);
    EXPECT_THROW(target->Serialize(in), CArchiveException);
    EXPECT_EQ(target->GetVertexCount(), 8);
    EXPECT_EQ(target->GetRingSize(), 4);
    EXPECT_EQ(target->GetLength(), 1.0);
  }
}

// Files name the solid through the finite-element class table, and the
// library gives sections their builder from its start: a section made with
// no set-up extrudes beam solids.
TEST(BeamSolid, TheLibraryNamesItAndBuildsTheSectionsSolids)
{
  EXPECT_EQ(TSection::s_solidBuilder, &BuildBeamSolid);
  const CRuntimeClass* cls = GetFemClassManager()->GetClassAt(fcBeamSolid);
  ASSERT_EQ(cls, RUNTIME_CLASS(TBeamSolid));
  ASSERT_TRUE(cls->IsSerializable());
  std::unique_ptr<CObject> made(cls->CreateObject());
  const auto* solid = dynamic_cast<const TBeamSolid*>(made.get());
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->GetVertexCount(), 0);
  EXPECT_EQ(solid->GetLength(), 0);

  RectangleBeam b(TSection::s_solidBuilder, -1);
  ASSERT_NE(SolidOf(b.beam, false), nullptr);
  ASSERT_NE(SolidOf(b.beam, true), nullptr);
}

// Faces already in the solid (a section triangulated on its loop) extruded
// over a length the solid keeps: the prism's volume and box; a solid with
// no faces extrudes nothing.
TEST(BeamSolid, PresentFacesExtrudedOverAStoredLength)
{
  TBeamSolid solid;
  std::vector<SMeshLoop> loops(1);
  loops[0].SetPoints({{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}, {0, 0}});
  ASSERT_EQ(solid.TriangulateLoops(loops), 1);
  EXPECT_EQ(solid.ExtrudeFaces(loops.data(), 1, 2.5, 1, 0), 1);
  EXPECT_EQ(solid.GetLength(), 2.5);
  EXPECT_NEAR(Volume(solid.GetSolid()), 0.3 * 0.5 * 2.5, 1e-12);
  ExpectNear(solid.GetStoredBox().min, T3DPoint(0, 0, 0));
  ExpectNear(solid.GetStoredBox().max, T3DPoint(0.3, 0.5, 2.5));

  TBeamSolid empty;
  EXPECT_EQ(empty.ExtrudeFaces(nullptr, 0, 1, 1, 0), 0);
  EXPECT_EQ(empty.GetVertexCount(), 0);
}

// A beam in solid mode drawn into a DXF file writes its section solid as
// one polyface mesh stretched over the member, which ezdxf reads back:
// eight corners, twelve triangles, the box x 0..4, y +-0.25, z +-0.15.
TEST(BeamSolid, BeamInSolidModeWrittenToDxfReadByEzdxf)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  RectangleBeam b(BuildBeamSolid, -1);
  CFemViewSetting settings;
  settings.BeamResultStyle.drawingMode = 1;
  const std::string path = ::testing::TempDir() + "beam-solid.dxf";
  WriteBeamDxf(b.beam, 4, settings, path);
  const std::string script = std::string(MIRANDEL_TEST_DATA) + "/femodel/polyface_box.py";
  EXPECT_EQ(ToolOutput::Output("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1"),
            "polyface 8 12 0.000000 -0.250000 -0.150000 4.000000 0.250000 0.150000\n");
}
