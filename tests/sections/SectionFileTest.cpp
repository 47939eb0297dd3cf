// Class identifiers, the file forms of regions and sections, their version
// gates, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/HollowRegions.h"
#include "sections/LippedRegions.h"
#include "sections/Section.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Shared ground of the file tests. The constructor makes sure the geometry class manager exists
// before any identifier is looked up. The destructor puts the file versions back, because
// SetGeometryFileVersion changes the manager itself and a version left behind would alter how the
// next test reads.
class SectionFiles : public testing::Test {
protected:
  SectionFiles() { EnsureGeometryClassManager(); }
  ~SectionFiles() override { ResetClassFileVersions(); }

  // An archive made without bytes is written to, and one made from bytes is read from. Serialize
  // serves both directions, so the section is taken by non-const reference.
  static Bytes Store(TSection& section)
  {
    CArchive ar;
    section.Serialize(ar);
    return ar.Bytes();
  }
  // Writes the four-byte class identifier first and the region's own data after it, which is the
  // layout LoadRegion expects and the hand-made byte blocks below imitate.
  static Bytes StoreRegion(const TRegion& region)
  {
    CArchive ar;
    WriteObjectById(ar, region);
    return ar.Bytes();
  }
  static std::unique_ptr<TRegion> LoadRegion(const Bytes& bytes)
  {
    CArchive ar(bytes);
    return ReadObjectById<TRegion>(ar, RUNTIME_CLASS(TRegion));
  }
  static void SetGeometryFileVersion(int version)
  {
    GetClassManager(kGeometryManagerNumber)->SetFileVersion(version);
  }
};

// The low part of an identifier is the class's position in the manager's table, and files store
// the identifier ahead of the region data. Inserting or moving a class would therefore make
// existing files name a different class.
TEST_F(SectionFiles, IdentifiersStayAtTheirPositions)
{
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TRectLRegion)), 0x0200001B);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TCircularSolidRegion)), 0x0200000F);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TTriangleHollowRegion)), 0x02000021);
  EXPECT_EQ(ClassFromId(0x0200000E), RUNTIME_CLASS(TPart));
  EXPECT_EQ(ClassFromId(0x0200000B), RUNTIME_CLASS(TClonePart));
  EXPECT_STREQ(ClassFromId(0x02000023)->m_lpszClassName, "TBSpline");
  EXPECT_STREQ(ClassFromId(0x02000024)->m_lpszClassName, "TCircle");
  // The position after TCircle holds no class, and the lookup answers null instead of failing.
  EXPECT_EQ(ClassFromId(0x02000025), nullptr);
  EXPECT_EQ(GetClassManager(kGeometryManagerNumber)->GetCurrentVersion(), 0x080216);
  ASSERT_NE(GetClassManager(1), nullptr);
  EXPECT_EQ(GetClassManager(1)->GetCurrentVersion(), 0x090304);
  // Manager 1 takes part in versioning only: it has a current version but no classes to look up.
  EXPECT_FALSE(GetClassManager(1)->HasClassTable());
}

// Replacing the record at one position must change both directions of the lookup, class to
// identifier and identifier to class, and leave the other positions alone (TZRegion stays at
// 0x1A).
TEST_F(SectionFiles, APositionTakesTheRealClassRecord)
{
  const CRuntimeClass* placeholder = GetGeometryClass(GEOMETRY_POS_PART);
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_PART, RUNTIME_CLASS(TSection)), 1);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TSection)), 0x0200000E);
  EXPECT_EQ(ClassFromId(0x0200000E), RUNTIME_CLASS(TSection));
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TZRegion)), 0x0200001A);
  // The table outlives this test, so the earlier record goes back in. Positions run from 0 to
  // kGeometryClassCount - 1; the count itself is one past the end and is refused with 0.
  SetGeometryClass(GEOMETRY_POS_PART, placeholder);
  EXPECT_EQ(SetGeometryClass(kGeometryClassCount, placeholder), 0);
}

TEST_F(SectionFiles, SectionReadsBackWhole)
{
  auto region = std::make_unique<TIRegion>();
  region->SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  TSection section(std::move(region));
  section.m_name = "HE 300";
  section.SetArea(0.02);
  section.SetEntry15(1.5);
  section.SetEntry16(2.5);
  const Bytes bytes = Store(section);

  TSection read;
  CArchive ar(bytes);
  read.Serialize(ar);
  // Nothing left over shows that reading consumes exactly what storing wrote; a field missed by
  // the reader would leave bytes behind.
  EXPECT_EQ(ar.Remaining(), 0u);
  EXPECT_EQ(read.m_name, "HE 300");
  EXPECT_EQ(read.GetArea(), 0.02);
  EXPECT_EQ(read.GetEntry15(), 1.5);
  EXPECT_EQ(read.GetEntry16(), 2.5);
  ASSERT_NE(read.GetRegion(), nullptr);
  EXPECT_EQ(read.GetRegion()->GetRuntimeClass(), RUNTIME_CLASS(TIRegion));
  // Neither value was set on the section, so both must follow from the region rebuilt out of its
  // stored dimensions.
  EXPECT_DOUBLE_EQ(read.GetI11(), section.GetI11());
  EXPECT_DOUBLE_EQ(read.GetTorsionConstant(), section.GetTorsionConstant());
}

TEST_F(SectionFiles, SectionRecordExtrasFollowTheFileVersion)
{
  TSection section(std::make_unique<TRectSolidRegion>());
  section.GetRegion()->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  // A record with entries 15 to 18 as files of each version hold them:
  // 15 values, then 15-16 when newer than 0x070906, then 17-18 when newer
  // than 0x080214.
  auto bytesFor = [&](int entries) {
    CArchive ar;
    // The qualified call writes only the base class's part; the section's own record is then
    // written by hand so that its length can vary.
    section.TCatElement::Serialize(ar);
    // Entries 15 to 18 hold their own index, so a value read into the wrong place shows up. The
    // others stay zero, which for the area means "take it from the region".
    for (int i = 0; i < entries; ++i)
      ar << double(i == 15 || i == 16 || i == 17 || i == 18 ? i : 0);
    // The region flag: 1 announces that an identified region follows.
    ar << std::int32_t(1);
    WriteObjectById(ar, *section.GetRegion());
    return ar.Bytes();
  };
  struct Case {
    int version, entries;
    // Each gate is strict: a file of exactly the gate's version still lacks the newer entries.
    // Version 0x080214 is newer than 0x070906 but not than itself, so it holds 17 values, indices
    // 0 to 16: entry 15 is read and entry 17 stays 0.
    double e15, e17;
  } cases[] = {{0x070906, 15, 0, 0}, {0x080214, 17, 15, 0}, {0x080215, 19, 15, 17}};
  for (const Case& c : cases) {
    SetGeometryFileVersion(c.version);
    TSection read;
    CArchive ar(bytesFor(c.entries));
    read.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u) << std::hex << c.version;
    EXPECT_EQ(read.GetStoredRecord()[15], c.e15);
    EXPECT_EQ(read.GetStoredRecord()[17], c.e17);
    // The stored area is zero, so the rectangle supplies it: 0.5 x 0.3 = 0.15.
    EXPECT_DOUBLE_EQ(read.GetArea(), 0.15);
  }
}

TEST_F(SectionFiles, RegionVersionGates)
{
  // One rectangle contour, without the contour flag (0x010600) and without
  // the composition (0x06071F).
  auto bytesFor = [](bool flag, bool composition) {
    // Layout: identifier, contour count, vertex count, x and y of each vertex, the optional
    // contour flag, six dimensions, then the optional composition (a type and two values).
    CArchive ar;
    ar << std::int32_t(0x0200001D); // generic region
    ar << std::int32_t(1) << std::int32_t(4);
    for (double v : {0.0, 0.0, 0.2, 0.0, 0.2, 0.4, 0.0, 0.4})
      ar << v;
    // Zero on purpose: a contour without a stored flag counts as solid (1), so only a flag really
    // read can give 0.
    if (flag)
      ar << std::int32_t(0);
    for (int i = 0; i < 6; ++i)
      ar << 0.0;
    if (composition)
      ar << std::int32_t(2) << 0.1 << 0.0;
    return ar.Bytes();
  };
  // At exactly 0x010600 both gates are closed. The flag falls back to 1 and the composition to 0,
  // while the area 0.2 x 0.4 = 0.08 and the reference at mid-height come from the contour.
  SetGeometryFileVersion(0x010600);
  auto old = LoadRegion(bytesFor(false, false));
  EXPECT_EQ(old->GetOutline()->front()->m_solid, 1);
  EXPECT_EQ(old->GetCompositionType(), 0);
  EXPECT_NEAR(old->GetArea(), 0.08, 1e-15);
  EXPECT_NEAR(old->GetReferencePoint().y, 0.2, 1e-15);

  SetGeometryFileVersion(0x06071F);
  auto flagged = LoadRegion(bytesFor(true, false));
  EXPECT_EQ(flagged->GetOutline()->front()->m_solid, 0);
  EXPECT_EQ(flagged->GetCompositionType(), 0);
}

TEST_F(SectionFiles, GenericRegionKeepsContoursReferenceAndAngle)
{
  TPolygonArray contours;
  contours.push_back(std::make_unique<TPolygon2D>());
  for (const T2DPoint& p : {T2DPoint(0, 0), T2DPoint(0.1, 0), T2DPoint(0.1, 0.01), T2DPoint(0.01, 0.01),
                            T2DPoint(0.01, 0.2), T2DPoint(0, 0.2)})
    contours[0]->Add(p);
  TGenRegion region(contours, 1);
  const TSectionProps before = region.GetPropertyBlock();
  // The angle must be clearly away from zero, or keeping it could not be told from losing it.
  ASSERT_GT(before[TSectionProps::Angle], 0.2);
  auto read = LoadRegion(StoreRegion(region));
  EXPECT_DOUBLE_EQ(read->GetReferencePoint().x, before[TSectionProps::RefX]);
  EXPECT_DOUBLE_EQ(read->GetPropertyBlock()[TSectionProps::Angle], before[TSectionProps::Angle]);
  // The foot 0.1 x 0.01 plus the upright 0.01 x 0.19 gives 0.001 + 0.0019 = 0.0029.
  EXPECT_NEAR(read->GetArea(), 0.0029, 1e-15);

  // Older files: the reference and angle come from the contours read.
  SetGeometryFileVersion(0x071023);
  Bytes bytes = StoreRegion(region);
  // The reference point's x and y and the angle are the last three doubles, 24 bytes; cutting them
  // off gives the older form. The angle then reads as 0, although the region held more than 0.2.
  bytes.resize(bytes.size() - 24);
  auto old = LoadRegion(bytes);
  EXPECT_NEAR(old->GetReferencePoint().x, 0, 1e-12);
  EXPECT_EQ(old->GetPropertyBlock()[TSectionProps::Angle], 0);
}

TEST_F(SectionFiles, GenericRegionCleanUp)
{
  // A repeated vertex, a closing vertex equal to the first, and a contour
  // that collapses to two vertices.
  auto bytesFor = [](std::vector<std::vector<T2DPoint>> contours) {
    CArchive ar;
    ar << std::int32_t(0x0200001D) << std::int32_t(contours.size());
    for (const auto& c : contours) {
      ar << std::int32_t(c.size());
      for (const T2DPoint& p : c)
        ar << p.x << p.y;
      ar << std::int32_t(1);
    }
    for (int i = 0; i < 6; ++i)
      ar << 0.0;
    // No composition (type 0 and its two values), then the reference point and the angle, all
    // zero.
    ar << std::int32_t(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    return ar.Bytes();
  };
  // The first contour loses the second (1, 0) and the closing (0, 0), leaving the four corners of
  // a unit square. The second keeps only (5, 5) and (6, 6), encloses nothing and is dropped whole.
  auto read = LoadRegion(bytesFor({{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{5, 5}, {6, 6}, {6, 6}}}));
  ASSERT_EQ(read->GetOutline()->size(), 1u);
  EXPECT_EQ(read->GetOutline()->front()->GetSize(), 4);
  EXPECT_DOUBLE_EQ(read->GetArea(), 1);
  // When no contour survives the clean-up, the read fails instead of giving an empty region.
  EXPECT_THROW(LoadRegion(bytesFor({{{0, 0}, {0, 0}, {0, 0}}})), CArchiveException);
}

TEST_F(SectionFiles, CompositeCrossIsNotComposedTwice)
{
  TSection section(std::make_unique<TCruciformRegion>());
  section.GetRegion()->SetComposition(2, 0.1, 0);
  ASSERT_EQ(section.GetRegion()->SetDimensions(0.4, 0.3, 0.05, 0.04, 0, 0), 1);
  // One cross has 0.3 x 0.05 + 0.35 x 0.04 = 0.029, and the composition holds two. Composing again
  // on reading would double the 0.058 and the two contours, so the section goes through the file
  // twice.
  EXPECT_NEAR(section.GetArea(), 0.058, 1e-12);
  TSection once, twice;
  {
    CArchive ar(Store(section));
    once.Serialize(ar);
  }
  {
    CArchive ar(Store(once));
    twice.Serialize(ar);
  }
  EXPECT_NEAR(once.GetArea(), 0.058, 1e-12);
  EXPECT_NEAR(twice.GetArea(), 0.058, 1e-12);
  EXPECT_EQ(twice.GetRegion()->GetOutline()->size(), 2u);

  // A generic region keeps what it read: the copies are not added again.
  TGenRegion generic(*section.GetRegion()->GetOutline(), 1);
  generic.SetComposition(2, 0.1, 0);
  auto read = LoadRegion(StoreRegion(generic));
  EXPECT_NEAR(read->GetArea(), 0.058, 1e-12);
}

// Both sides share one class and so one identifier, which means the side has to come back from the
// region's data. With side 1 the 0.3 wide leg ends at 0.8, so its middle lies at 0.8 - 0.15 =
// 0.65.
TEST_F(SectionFiles, RectLReadsItsSide)
{
  TRectLRegion l(1);
  l.SetDimensions(0.6, 0.8, 0.12, 0.3, 0, 0);
  auto read = LoadRegion(StoreRegion(l));
  EXPECT_EQ(read->GetTypeCode(), 20);
  EXPECT_DOUBLE_EQ(read->GetReferencePoint().x, 0.65);
}

TEST_F(SectionFiles, DamagedFilesAreRefusedWhole)
{
  auto region = std::make_unique<TLipChannelRegion>();
  region->SetDimensions(0.4, 0.3, 0.02, 0.01, 0.01, 0.05);
  TSection section(std::move(region));
  section.m_name = "C";
  const Bytes good = Store(section);

  TSection target(std::make_unique<TRectSolidRegion>());
  target.GetRegion()->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  target.m_name = "kept";
  // The one target is reused for all the damaged inputs, so a failed read that changed its name or
  // region would show at once. Reading must be all or nothing.
  auto expectRefused = [&](const Bytes& bytes, const char* what) {
    CArchive ar(bytes);
    EXPECT_THROW(target.Serialize(ar), CArchiveException) << what;
    EXPECT_EQ(target.m_name, "kept") << what;
    EXPECT_DOUBLE_EQ(target.GetArea(), 0.15) << what;
  };
  // Steps of 7 put the cuts inside integers and doubles as well as between them, starting with an
  // empty file.
  for (size_t n = 0; n < good.size(); n += 7)
    expectRefused(Bytes(good.begin(), good.begin() + n), "truncated");

  // The region's identifier follows the region flag, just before its data.
  const size_t idAt = good.size() - StoreRegion(*section.GetRegion()).size();
  // 0x0200000E and 0x0200000B name known classes that are not regions, and 0x07000001 carries
  // another manager's number.
  for (std::uint32_t id : {0x0200000Eu, 0x02000000u, 0x0200000Bu, 0x02000030u, 0x07000001u}) {
    Bytes bad = good;
    std::memcpy(&bad[idAt], &id, 4);
    expectRefused(bad, "identifier");
  }
  // A huge contour count, and a dimension that is not a number.
  Bytes bad = good;
  const std::int32_t huge = 0x7FFFFFFF;
  std::memcpy(&bad[idAt + 4], &huge, 4);
  expectRefused(bad, "count");
  bad = good;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // From the end: the composition takes 4 + 2 x 8 bytes and the six dimensions 6 x 8, so p1 starts
  // 68 = 8 x 8 + 4 bytes back.
  std::memcpy(&bad[good.size() - 8 * 8 - 4], &nan, 8); // p1, before p2..p6 and the composition
  expectRefused(bad, "not a number");
}

TEST(SectionValues, OverridesAndFallbacks)
{
  auto rect = std::make_unique<TRectSolidRegion>();
  rect->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  TSection s(std::move(rect));
  EXPECT_DOUBLE_EQ(s.GetArea(), 0.15);
  EXPECT_EQ(s.SetArea(0.2), 1);
  EXPECT_EQ(s.GetArea(), 0.2);
  // A negative area is refused and the earlier override stays. Zero is accepted and removes the
  // override, so the region's 0.15 shows again.
  EXPECT_EQ(s.SetArea(-1), 0);
  EXPECT_EQ(s.GetArea(), 0.2);
  EXPECT_EQ(s.SetArea(0), 1);
  EXPECT_DOUBLE_EQ(s.GetArea(), 0.15);

  TSection empty;
  // With neither an override nor a region, -1 stands for "no value"; entry 15 has no such marker
  // and is plain 0.
  EXPECT_EQ(empty.GetArea(), -1);
  EXPECT_EQ(empty.GetI11(), -1);
  EXPECT_EQ(empty.GetEntry15(), 0);

  s.m_name = "named";
  s.SetI11(1.0);
  // A clone takes the overrides and a region of its own, but not the name.
  auto copy = s.Clone();
  EXPECT_EQ(copy->m_name, "");
  EXPECT_EQ(copy->GetI11(), 1.0);
  ASSERT_NE(copy->GetRegion(), nullptr);
  EXPECT_NE(copy->GetRegion(), s.GetRegion());
  EXPECT_DOUBLE_EQ(copy->GetArea(), 0.15);

  // Elastic moduli of the rectangle: I / (D/2) and I22 / (B/2).
  double top = 0, bottom = 0;
  // A fresh section, since s now carries an I11 override of 1.0. Here I11 = 0.3 x 0.5^3 / 12 =
  // 3.125e-3 and I22 = 0.5 x 0.3^3 / 12 = 1.125e-3.
  TSection plain(std::make_unique<TRectSolidRegion>());
  plain.GetRegion()->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(plain.GetElasticModulus1(&top, &bottom), 3.125e-3 / 0.25);
  EXPECT_DOUBLE_EQ(top, 3.125e-3 / 0.25);
  EXPECT_DOUBLE_EQ(plain.GetElasticModulus2(), 1.125e-3 / 0.15);
  // The box is measured in axes turned to the given direction. Its x runs along the section's y,
  // so the depth 0.5 appears as the x extent.
  const T2DRect box = plain.GetBoundsAlong({0, 0}, {0, 1});
  EXPECT_NEAR(box.x2 - box.x1, 0.5, 1e-15);
  EXPECT_NEAR(box.y2 - box.y1, 0.3, 1e-15);
}

// Stress at a point as a linear function of y: sigma = N / A + M y / I.
class LinearStress : public ISectionStressEvaluator {
public:
  // Force 4 acts as N and force 1 as M; returning 0 reports success.
  int GetStress(const TSection& s, const std::string&, const double* f, const T2DPoint& p, double& v) override
  {
    v = f[4] / s.GetArea() + f[1] * p.y / s.GetI11();
    return 0;
  }
};

TEST(SectionValues, ExtremeStress)
{
  LinearStress evaluator;
  // The evaluator is a static shared by all sections and points at a local here, so it has to be
  // cleared before the test ends.
  TSection::s_stressEvaluator = &evaluator;
  TSection s(std::make_unique<TRectSolidRegion>());
  s.GetRegion()->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  const double forces[6] = {0, 10, 0, 0, 30, 0};
  T2DPoint at;
  double value = 0;
  // The evaluator accepts any quantity name, so this refusal comes from the section itself.
  EXPECT_EQ(s.GetExtremeStress("Sigma VM", forces, true, at, value), 3);
  ASSERT_EQ(s.GetExtremeStress("Sigma x", forces, true, at, value), 0);
  // 200 from the axial force plus 800 from bending gives 1000 at the top edge, y = 0.25; the
  // minimum is 200 - 800 = -600.
  EXPECT_DOUBLE_EQ(value, 30 / 0.15 + 10 * 0.25 / 3.125e-3);
  EXPECT_DOUBLE_EQ(at.y, 0.25);
  ASSERT_EQ(s.GetExtremeStress("Sigma x", forces, false, at, value), 0);
  EXPECT_DOUBLE_EQ(value, 30 / 0.15 - 10 * 0.25 / 3.125e-3);
  TSection::s_stressEvaluator = nullptr;

  TSection bare;
  // Without a region there are no points to search. An area alone is enough for a uniform stress N
  // / A = 30 / 0.1 = 300, even with no evaluator set; without an area the result is 257.
  EXPECT_EQ(bare.GetExtremeStress("Sigma ass.", forces, true, at, value), 257);
  bare.SetArea(0.1);
  ASSERT_EQ(bare.GetExtremeStress("Sigma ass.", forces, true, at, value), 0);
  EXPECT_DOUBLE_EQ(value, 300);
}

} // namespace

namespace {

int g_builds = 0;
// Segment counts by kind: index 0 for the plain solid, 1 for the refined one.
int g_segments[2] = {};

// A stand-in for the beam-solid builder: a plain object per call.
std::unique_ptr<CObject> CountingBuilder(const TRegion& region, double length, int segments, bool refine)
{
  EXPECT_EQ(length, 1);
  EXPECT_NE(region.GetArea(), 0);
  g_segments[refine ? 1 : 0] = segments;
  ++g_builds;
  return std::make_unique<CObject>();
}

// One BuildSolids call runs the builder twice, plain with 1 segment and refined with 4, and keeps
// both results. A section without a region returns 0 before the builder is reached.
TEST(SectionSolids, PlainAndRefinedFromTheRegion)
{
  TSection::s_solidBuilder = CountingBuilder;
  TSection empty;
  EXPECT_EQ(empty.BuildSolids(), 0);
  EXPECT_EQ(g_builds, 0);
  TSection s(std::make_unique<TRectSolidRegion>());
  s.GetRegion()->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  s.BuildSolids();
  EXPECT_EQ(g_builds, 2);
  EXPECT_EQ(g_segments[0], 1);
  EXPECT_EQ(g_segments[1], 4);
  EXPECT_NE(s.GetSolid(true), nullptr);
  EXPECT_NE(s.GetSolid(false), nullptr);
  TSection::s_solidBuilder = nullptr;
}

TEST(RegionRebuild, SameDimensionsRebuildNothing)
{
  TZRegion z;
  ASSERT_EQ(z.SetDimensions(0.3, 0.1, 0.01, 0.01, 0.008, 0.1), 1);
  const TPolygon2D* before = z.GetOutline()->front().get();
  EXPECT_EQ(z.SetDimensions(0.3, 0.1, 0.01, 0.01, 0.008, 0.1), 1);
  // The same polygon object shows that the outline was kept; equal values alone could also come
  // from a rebuild.
  EXPECT_EQ(z.GetOutline()->front().get(), before);
  EXPECT_EQ(z.SetDimensions(0.3, 0.1, 0.01, 0.01, 0.008, 0.12), 1);
  // The first area is 2 x 0.1 x 0.01 + 0.28 x 0.008 = 0.00424; lengthening one flange by 0.02 at
  // 0.01 thick adds 0.0002. A single changed dimension is enough to rebuild.
  EXPECT_NEAR(z.GetArea(), 0.00424 + 0.0002, 1e-15);
}

} // namespace
