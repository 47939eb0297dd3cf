/*
 * Checks TSuperBeam, which makes one member out of a row of beams, from building through queries
 * to archiving. Build sorts the beams along the line, compares their properties and cuts the row
 * at joints picked by the flags; later queries turn an abscissa of the whole member into a beam
 * and a local position. Results come from the current filter, a global that the tests set to a
 * fake one. A super-beam read from an archive holds beam ids at first, and ResolveBeams turns them
 * into beams. The archive's layout follows the file version of class manager 1.
 */
#include "femodel/SuperBeam.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "FakeFilter.h"
#include "FemBytes.h"
#include "FrameFixture.h"
#include "femodel/FemAttribute.h"
#include "femodel/MemberGrouping.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "foundation/ViewMapping.h"
#include "platform/core/Archive.h"

namespace {

// Spaces are dropped first, so digits pair up across groups; a last unpaired digit is ignored, "07
// 0" giving the one byte 7.
std::vector<std::uint8_t> HexBytes(const std::string& hex)
{
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ')
      digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

struct AnyComponent : TElementValue {
  int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
};

// Beams along X through the given abscissae, one node shared at each joint.
std::vector<TBeam*> Line(Frame& f, const std::vector<double>& xs)
{
  std::vector<TBeam*> beams;
  for (TPostBeam* b : f.Chain([&] {
         std::vector<T3DPoint> points;
         for (double x : xs)
           points.emplace_back(x, 0, 3);
         return points;
       }()))
    beams.push_back(b);
  return beams;
}

std::vector<TBeam*> Built(const TSuperBeam& s)
{
  return s.GetBeams();
}

// The cases bracket the tolerances: an axis component may differ by 0.004 but not by 0.006, an
// angle by 1e-7 but not by 1e-6. The axis limit is wider than that of CanJoinBeams, which refuses
// 0.0002.
TEST(SuperBeamBuild, CodesOfTheConsistencyTests)
{
  struct Case {
    const char* name;
    void (*change)(TBeam& second);
    int code;
  };
  const Case cases[] = {
      {"consistent", [](TBeam&) {}, kSuperBeamOk},
      {"property", [](TBeam& b) { b.m_property = 3; }, kSuperBeamProperty},
      {"axis off by 0.004", [](TBeam& b) { b.m_axes[2].y += 0.004; }, kSuperBeamOk},
      {"axis off by 0.006", [](TBeam& b) { b.m_axes[2].y += 0.006; }, kSuperBeamAxis},
      {"reference node", [](TBeam& b) { b.m_refNode = 0; }, kSuperBeamRefNode},
      {"angle", [](TBeam& b) { b.m_angle = 1e-6; }, kSuperBeamAngle},
      {"angle within the tolerance", [](TBeam& b) { b.m_angle = 1e-7; }, kSuperBeamOk},
      {"offset", [](TBeam& b) { b.m_offsets = T2DPoint(0, 2e-7); }, kSuperBeamOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    auto beams = Line(f, {0, 2, 5});
    c.change(*beams[1]);
    TSuperBeam s;
    EXPECT_EQ(s.Build(beams, 0), c.code);
  }
}

TEST(SuperBeamBuild, OneBeamAndAnOwnedSuperBeam)
{
  Frame f;
  auto beams = Line(f, {0, 2, 5, 9});
  TSuperBeam single;
  EXPECT_EQ(single.Build({beams[0]}, 0), kSuperBeamSingle);
  // Owned beats the inconsistent property of another beam.
  beams[1]->m_property = 4;
  static_cast<TPostBeam*>(beams[2])->SetSuperBeam(std::make_unique<TSuperBeam>());
  TSuperBeam s;
  EXPECT_EQ(s.Build(beams, 0), kSuperBeamOwned);
}

TEST(SuperBeamBuild, ShuffledBeamsAreSortedAlongTheMember)
{
  Frame f;
  auto beams = Line(f, {0, 2, 5, 9});
  TSuperBeam s;
  ASSERT_EQ(s.Build({beams[2], beams[0], beams[1]}, 0), kSuperBeamOk);
  EXPECT_EQ(Built(s), beams);
  EXPECT_DOUBLE_EQ(s.GetLength(), 9);
}

// In each case the stretch kept is the longest one left by the cuts. A cut at x = 5 leaves 5 m
// against 4 m and keeps beams 0 and 1; a cut at x = 2 leaves 2 m against 7 m and keeps 1 and 2;
// cuts at both leave 2, 3 and 4 m and keep beam 2 alone.
TEST(SuperBeamBuild, WhereTheFlagsEndTheMember)
{
  // A three-beam line at z = 3 (nodes 0-3 at x = 0, 2, 5, 9); each case
  // adds what it needs and names the beams (0-2) that stay.
  struct Case {
    const char* name;
    int flags;
    void (*add)(Frame& f, std::vector<TBeam*>& line);
    std::vector<int> kept;
    int code;
  };
  const Case cases[] = {
      {"plain line",
       kBreakAtFramingIn | kBreakAtSupports | kBreakAtReleases,
       [](Frame&, std::vector<TBeam*>&) {},
       {0, 1, 2},
       kSuperBeamOk},
      {"column at the second joint",
       kBreakAtFramingIn,
       [](Frame& f, std::vector<TBeam*>&) { f.Beam(f.Node(5, 0, 0), 2); },
       {0, 1},
       kSuperBeamOk},
      {"column, columns only",
       kBreakAtFramingIn | kBreakAtColumnsOnly,
       [](Frame& f, std::vector<TBeam*>&) { f.Beam(f.Node(5, 0, 0), 2); },
       {0, 1},
       kSuperBeamOk},
      {"cross beam, columns only",
       kBreakAtFramingIn | kBreakAtColumnsOnly,
       [](Frame& f, std::vector<TBeam*>&) { f.Beam(2, f.Node(5, 4, 3)); },
       {0, 1, 2},
       kSuperBeamOk},
      {"cross beam, flags off",
       0,
       [](Frame& f, std::vector<TBeam*>&) { f.Beam(2, f.Node(5, 4, 3)); },
       {0, 1, 2},
       kSuperBeamOk},
      {"branch at the first joint",
       kBreakAtFramingIn,
       [](Frame& f, std::vector<TBeam*>&) { f.Beam(1, f.Node(2, 4, 3)); },
       {1, 2},
       kSuperBeamOk},
      {"support at the first joint",
       kBreakAtSupports,
       [](Frame& f, std::vector<TBeam*>&) { f.model.GetNodes()[1]->m_restraints = 4; },
       {1, 2},
       kSuperBeamOk},
      {"support ignored without its flag",
       kBreakAtReleases,
       [](Frame& f, std::vector<TBeam*>&) { f.model.GetNodes()[1]->m_restraints = 4; },
       {0, 1, 2},
       kSuperBeamOk},
      // Pinned at both outer ends: still one member.
      {"hinges at the outer ends",
       kBreakAtReleases,
       [](Frame&, std::vector<TBeam*>& l) {
         // Bit 0x100 lies at a beam's start, 0x004 and 0x020 at its end, so these two hinges sit
         // at x = 0 and x = 9, away from the joints.
         l[0]->m_releases = 0x100;
         l[2]->m_releases = 0x004;
       },
       {0, 1, 2},
       kSuperBeamOk},
      {"hinge at the end of the second beam",
       kBreakAtReleases,
       [](Frame&, std::vector<TBeam*>& l) { l[1]->m_releases = 0x004; },
       {0, 1},
       kSuperBeamOk},
      {"hinge at the start of the third beam",
       kBreakAtReleases,
       [](Frame&, std::vector<TBeam*>& l) { l[2]->m_releases = 0x100; },
       {0, 1},
       kSuperBeamOk},
      {"hinge at the end of the first beam",
       kBreakAtReleases,
       [](Frame&, std::vector<TBeam*>& l) { l[0]->m_releases = 0x020; },
       {1, 2},
       kSuperBeamOk},
      {"hinges at both joints",
       kBreakAtReleases,
       [](Frame&, std::vector<TBeam*>& l) {
         l[0]->m_releases = 0x020;
         l[1]->m_releases = 0x020;
       },
       {2},
       kSuperBeamSingle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    // The line comes first so that its nodes get the indices 0 to 3 that the cases then use.
    auto line = Line(f, {0, 2, 5, 9});
    c.add(f, line);
    TSuperBeam s;
    EXPECT_EQ(s.Build(line, c.flags), c.code);
    std::vector<TBeam*> kept;
    for (int i : c.kept)
      kept.push_back(line[size_t(i)]);
    // The list is compared for kSuperBeamSingle too: Build keeps the one remaining beam although
    // its code says there is no row.
    EXPECT_EQ(Built(s), kept);
  }
}

// Grouping makes the line one member; its elements, listed in any order,
// build one super-beam from its start.
TEST(SuperBeamBuild, GroupedShuffledLine)
{
  Frame f;
  constexpr int kCount = 60;
  for (int i = 0; i <= kCount; ++i)
    f.Node(0.1 * i, 0, 3);
  std::vector<TBeam*> line(kCount);
  for (int k = 0; k < kCount; ++k) {
    // 37 and 60 share no factor, so k = 0 to 59 hits each index once: 0, 37, 14, 51 and so on. The
    // beams are created in this order but stored in their order along the line.
    const int i = (k * 37) % kCount; // a fixed shuffle
    line[size_t(i)] = f.Beam(i, i + 1);
  }
  ASSERT_EQ(f.material.GroupMembers(), 1);
  auto* part = dynamic_cast<TLinearPart*>(line[0]->GetPart());
  ASSERT_NE(part, nullptr);
  std::vector<TBeam*> member;
  for (TEntity* e : part->GetEntities())
    member.push_back(static_cast<TBeam*>(e));
  std::reverse(member.begin(), member.end());
  ASSERT_EQ(member.size(), size_t(kCount));
  TSuperBeam s;
  EXPECT_EQ(s.Build(member, kBreakAtFramingIn | kBreakAtReleases | kBreakAtSupports), kSuperBeamOk);
  EXPECT_EQ(s.GetBeams(), line);
  EXPECT_NEAR(s.GetLength(), 6, 1e-9);
}

TEST(SuperBeamBuild, CollinearBeamsThatDoNotMeet)
{
  Frame f;
  TBeam* a = f.Beam(T3DPoint(0, 0, 0), T3DPoint(2, 0, 0));
  TBeam* b = f.Beam(T3DPoint(2, 0, 0), T3DPoint(5, 0, 0));
  TSuperBeam s;
  // The end points coincide at x = 2, but that alone makes no joint. Build falls back to the
  // longest piece, b with 3 m against 2 m.
  EXPECT_EQ(s.Build({a, b}, 0), kSuperBeamSingle);
  EXPECT_EQ(Built(s), std::vector<TBeam*>{b});
}

TEST(SuperBeamBuild, ConsistencyIsCheckedAgainAfterAChange)
{
  Frame f;
  auto beams = Line(f, {0, 2, 5, 9});
  TSuperBeam s;
  ASSERT_EQ(s.Build(beams, 0), kSuperBeamOk);
  EXPECT_EQ(s.CheckConsistency(), kSuperBeamOk);
  beams[2]->m_angle = 0.5;
  EXPECT_EQ(s.CheckConsistency(), kSuperBeamAngle);
  TSuperBeam empty;
  EXPECT_EQ(empty.CheckConsistency(), kSuperBeamSingle);
}

class SuperBeamOf234 : public ::testing::Test {
protected:
  void SetUp() override
  {
    beams = Line(f, {0, 2, 5, 9});
    ASSERT_EQ(s.Build(beams, 0), kSuperBeamOk);
  }
  Frame f;
  std::vector<TBeam*> beams;
  TSuperBeam s;
};

TEST_F(SuperBeamOf234, AbscissaeAlongTheMember)
{
  struct Case {
    double x;
    int beam; // -1: none
    double local;
  };
  // A joint belongs to the beam that starts there, so 5 gives beam 2 at 0, while the far end 9
  // still counts as beam 2 at 4. Past the end there is no beam, but before the start beam 0
  // answers with a negative local position.
  const Case cases[] = {{5, 2, 0},       {9, 2, 4},         {9 + 1e-6, -1, 0},
                        {-0.5, 0, -0.5}, {1.999, 0, 1.999}, {2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The 99 shows that local is written even when no beam is found: 9 + 1e-6 must leave 0 there.
    double local = 99;
    TBeam* beam = s.FindBeamAt(c.x, local);
    EXPECT_EQ(beam, c.beam < 0 ? nullptr : beams[size_t(c.beam)]);
    EXPECT_NEAR(local, c.local, 1e-12);
  }
  double x = 0;
  EXPECT_EQ(s.GetAbscissa(1.5, beams[2], x), 1);
  EXPECT_DOUBLE_EQ(x, 6.5);
  Frame other;
  TBeam* stranger = other.Beam(other.Node(0, 0, 0), other.Node(1, 0, 0));
  // For a beam that is not in the member the call fails but still writes x, leaving the full
  // length 9 in place of 6.5.
  EXPECT_EQ(s.GetAbscissa(0.5, stranger, x), 0);
  EXPECT_DOUBLE_EQ(x, 9);
}

// Evenly spaced stations, as many as asked; records carry the beam's
// number and the station.
struct StationFilter : FakeFilter {
  std::optional<int> answer; // when set, the count answered whatever is asked
  std::vector<int> asked;
  int ReadBeamResults(TBeam* beam, int quantity, int* count, double* positions, double* values,
                      double* secondValues) override
  {
    asked.push_back(quantity);
    const int m = answer.value_or(quantity);
    *count = m;
    for (int j = 0; j < std::min(m, 512); ++j) {
      // Both ends are stations, which needs a quantity of at least 2: four on a 2 m beam lie at 0,
      // 2/3, 4/3 and 2.
      positions[j] = beam->GetLength() * j / (quantity - 1);
      for (int k = 0; k < 6; ++k) {
        values[6 * j + k] = beam->GetNumber() * 100 + j;
        secondValues[6 * j + k] = -(beam->GetNumber() * 100 + j);
      }
    }
    return 1;
  }
  int GetBeamValueAt(const TBeam& beam, const TElementValue&, double x, double& value) override
  {
    value = beam.GetNumber() * 100 + x;
    return 1;
  }
  std::vector<double> largest{7, 9, 9};
  int GetBeamComponentValues(const TBeam& beam, const TElementValue&, int which, double& value,
                             double& position) override
  {
    // A non-zero which asks for the largest value, 0 for the smallest, here -1 on each beam. The
    // position is local to the beam, so the super-beam has to add the beam's start.
    value = which ? largest[size_t(beam.GetNumber())] : -1;
    position = 0.5 + beam.GetNumber();
    return 1;
  }
};

TEST_F(SuperBeamOf234, ResultsOfTheWholeMember)
{
  StationFilter filter;
  SetCurrentFilterFem(&filter);
  double positions[13], a[13 * 6], b[13 * 6];
  int count = 0;
  // Thirteen rows are one leading station plus four from each of the three beams. Row 0 repeats
  // the start, rows 1-4 are beam 0, 5-8 beam 1 and 9-12 beam 2, so the joints at 2 and 5 appear
  // twice.
  EXPECT_EQ(s.ReadResults(13, &count, positions, a, b), 1);
  EXPECT_EQ(filter.asked, (std::vector<int>{4, 4, 4}));
  ASSERT_EQ(count, 13);
  const double expected[] = {0, 0, 2.0 / 3, 4.0 / 3, 2, 2, 3, 4, 5, 5, 5 + 4.0 / 3, 5 + 8.0 / 3, 9};
  for (int i = 0; i < 13; ++i)
    EXPECT_NEAR(positions[i], expected[i], 1e-12) << i;
  EXPECT_EQ(a[6 * 0], 0);
  EXPECT_EQ(a[6 * 5 + 3], 100);
  EXPECT_EQ(b[6 * 12 + 5], -203);

  double value = 0, second = 0;
  AnyComponent component;
  EXPECT_EQ(s.GetComponentAt(component, 6.5, value, second), 1);
  EXPECT_DOUBLE_EQ(value, 201.5);
  EXPECT_EQ(s.GetComponentAt(component, 9.5, value, second), 0);

  // The largest value 9 is on beams 1 and 2: the earlier one is reported.
  double position = 0;
  EXPECT_EQ(s.GetComponentExtremes(component, 1, value, position), 1);
  EXPECT_EQ(value, 9);
  EXPECT_DOUBLE_EQ(position, 2 + 1.5);
  EXPECT_EQ(s.GetComponentExtremes(component, 0, value, position), 1);
  EXPECT_EQ(value, -1);
  EXPECT_DOUBLE_EQ(position, 0.5);
  SetCurrentFilterFem(nullptr);
}

TEST_F(SuperBeamOf234, ResultsNeverRunPastTheCallersRoom)
{
  StationFilter filter;
  SetCurrentFilterFem(&filter);
  double positions[13], a[13 * 6], b[13 * 6];
  // The last entry is a guard: the call below is told of room for 12 rows, so writing a thirteenth
  // would overwrite the -7.
  std::fill_n(positions, 13, -7.0);
  int count = 0;
  EXPECT_EQ(s.ReadResults(12, &count, positions, a, b), 0);
  EXPECT_LE(count, 12);
  EXPECT_EQ(positions[12], -7.0);
  // One more than the 512 rows the filter writes at most, and below it a negative count:
  // ReadResults must refuse both rather than copy by them.
  filter.answer = 513;
  EXPECT_EQ(s.ReadResults(13, &count, positions, a, b), 0);
  filter.answer = -1;
  EXPECT_EQ(s.ReadResults(13, &count, positions, a, b), 0);
  SetCurrentFilterFem(nullptr);
}

TEST_F(SuperBeamOf234, OutsideTheMember)
{
  double values[6] = {1, 2, 3, 4, 5, 6};
  // A failed lookup also clears the six values, so a caller that ignores the return code sees
  // zeros and not its old numbers.
  EXPECT_EQ(s.GetResultsAt(values, 10), 0);
  for (double v : values)
    EXPECT_EQ(v, 0);
  double value = 0;
  T2DPoint point;
  // Both verifications answer 1 off the member, where GetResultsAt and GetEnvelopeValuesAt answer
  // 0, so a 1 does not prove that a section was looked at.
  EXPECT_EQ(s.VerifySectionAt("Sigma", -1e-3 - 9, point, value), 1);
  EXPECT_EQ(s.VerifySectionComponentAt("Sigma", 1, 20, point, value), 1);
  std::vector<std::array<double, 6>> envelope;
  EXPECT_EQ(s.GetEnvelopeValuesAt(20, envelope), 0);
  EXPECT_EQ(s.PointAt(), T3DPoint(0, 0, 0));
}

// Window coordinates are world x and y.
struct FlatView : IViewMapping {
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return T2DPoint(p.x, p.y); }
};

TEST_F(SuperBeamOf234, ScreenRectIsTheUnionOfTheBeams)
{
  FlatView view;
  const double f = GetDisplayUnitFactor(0);
  const T2DRect rect = s.GetScreenRect(&view);
  EXPECT_DOUBLE_EQ(rect.x1, 0);
  EXPECT_DOUBLE_EQ(rect.x2, 9 * f);
  EXPECT_DOUBLE_EQ(rect.y1, 0);
  EXPECT_DOUBLE_EQ(rect.y2, 0);
  // An empty super-beam gives a rectangle turned inside out, with x1 > x2 and y1 > y2; callers
  // must check for that before they use the corners.
  const T2DRect none = TSuperBeam().GetScreenRect(&view);
  EXPECT_GT(none.x1, none.x2);
  EXPECT_GT(none.y1, none.y2);
}

TEST_F(SuperBeamOf234, SelectionAndVisibilityReachEveryBeam)
{
  s.SetSelected(true);
  for (TBeam* beam : beams)
    EXPECT_TRUE(beam->IsSelected());
  s.SetVisible(false);
  for (TBeam* beam : beams) {
    EXPECT_EQ(beam->GetFlags() & efVisible, 0);
    EXPECT_TRUE(beam->IsSelected());
  }
  s.SetSelected(false);
  EXPECT_FALSE(beams[1]->IsSelected());
}

// Markers are read by the framework's version (manager 1).
class SuperBeamArchive : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreeClassManagers();
    RegisterClassManager(CreateFrameworkClassManager());
  }
  void TearDown() override { FreeClassManagers(); }
  static void Read(TSuperBeam& s, const std::vector<std::uint8_t>& bytes, int version)
  {
    // Serialize picks the layout by this version, so it is set first; it is reset afterwards so
    // that the next archive does not inherit it.
    GetClassManager(1)->SetFileVersion(version);
    CArchive in(bytes);
    s.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    ResetClassFileVersions();
  }
  static std::vector<std::uint8_t> Stored(TSuperBeam& s)
  {
    CArchive out;
    s.Serialize(out);
    return out.Bytes();
  }
};

// Ids 7, 8, 9; one marker at beam 2 with zones 0.5 and 0.25.
const char kNewest[] = "03000000 07000000 08000000 09000000 01000000"
                       " 02000000 000000000000E03F 000000000000D03F";

TEST_F(SuperBeamArchive, KnownBytesAndResolution)
{
  TSuperBeam s;
  // A record holds the beam count, the ids, the marker count, then an index and two doubles per
  // marker. After reading, the beams are known by id alone, and storing them unresolved must give
  // the same bytes back.
  Read(s, HexBytes(kNewest), kFrameworkClassVersion);
  EXPECT_EQ(s.GetPendingIds(), (std::vector<int>{7, 8, 9}));
  ASSERT_EQ(s.GetInnerMarkers().size(), 1u);
  EXPECT_EQ(s.GetInnerMarkers()[0], (SInnerMarkerNode{2, 0.5, 0.25}));
  EXPECT_EQ(Stored(s), HexBytes(kNewest));

  Frame f;
  auto beams = Line(f, {0, 2, 5, 9});
  for (int i = 0; i < 3; ++i)
    beams[size_t(i)]->SetId(7 + i);
  auto find = [&](int id) -> TBeam* {
    for (TBeam* b : beams)
      if (b->GetId() == id)
        return b;
    return nullptr;
  };
  TSuperBeam missing;
  // 0x0B is id 11, which no beam here has. One unknown id fails the whole call, and both ids stay
  // pending, the one that could be found included.
  Read(missing, HexBytes("02000000 07000000 0B000000 00000000"), kFrameworkClassVersion);
  EXPECT_EQ(missing.ResolveBeams(find), 0);
  EXPECT_EQ(missing.GetPendingIds().size(), 2u);
  ASSERT_EQ(s.ResolveBeams(find), 1);
  EXPECT_EQ(s.GetBeams(), beams);
  EXPECT_DOUBLE_EQ(s.GetLength(), 9);
  EXPECT_EQ(Stored(s), HexBytes(kNewest));
}

TEST_F(SuperBeamArchive, OlderLayouts)
{
  TSuperBeam s;
  // A marker set beforehand tells "left alone" apart from "cleared" when a record has no marker
  // section.
  s.GetInnerMarkers().push_back({1, 3, 4});
  // Before markers: they stay as they were.
  Read(s, HexBytes("02000000 05000000 06000000"), 0x060607);
  EXPECT_EQ(s.GetInnerMarkers(), (std::vector<SInnerMarkerNode>{{1, 3, 4}}));
  // Bare indices with zero zones.
  Read(s, HexBytes("03000000 05000000 06000000 07000000 02000000 01000000 02000000"), 0x070101);
  EXPECT_EQ(s.GetInnerMarkers(), (std::vector<SInnerMarkerNode>{{1, 0, 0}, {2, 0, 0}}));
  // Manager 2's or 3's dates would take these bytes for bare indices.
  GetClassManager(1)->SetFileVersion(kFrameworkClassVersion);
  RegisterClassManager(2, 0x080215, {});
  GetClassManager(2)->SetFileVersion(0x080215);
  TSuperBeam again;
  CArchive in(HexBytes(kNewest));
  again.Serialize(in);
  // Taken for bare indices, the record would end after the index 2 and leave the 16 bytes of the
  // two zones unread.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(again.GetInnerMarkers()[0], (SInnerMarkerNode{2, 0.5, 0.25}));
}

TEST_F(SuperBeamArchive, BadRecordsChangeNothing)
{
  // A marker index must lie between 1 and the beam count less one, so with 2 beams 1 is the sole
  // valid index. Indices may not go down, and zones must be finite and not negative. The huge beam
  // count has no ids behind it at all.
  const char* bad[] = {
      "FFFFFF7F",                            // 2^31 - 1 beams
      "02000000 07000000",                   // cut
      "02000000 07000000 08000000 00000080", // negative marker count
      "02000000 07000000 08000000 01000000 02000000 0000000000000000 0000000000000000", // beyond
      "02000000 07000000 08000000 01000000 00000000 0000000000000000 0000000000000000", // index 0
      ("03000000 07000000 08000000 09000000 02000000 02000000 0000000000000000 0000000000000000"
       " 01000000 0000000000000000 0000000000000000"),                                  // out of order
      "02000000 07000000 08000000 01000000 01000000 000000000000F07F 0000000000000000", // infinite
      "02000000 07000000 08000000 01000000 01000000 000000000000F0BF 0000000000000000", // negative
  };
  for (const char* hex : bad) {
    SCOPED_TRACE(hex);
    TSuperBeam s;
    // The object is filled with a good record first, so a field overwritten before the failure
    // would show in the stored bytes. Serialize has to check the whole record before it changes
    // the object.
    Read(s, HexBytes(kNewest), kFrameworkClassVersion);
    const auto before = Stored(s);
    CArchive in(HexBytes(hex));
    EXPECT_THROW(s.Serialize(in), CArchiveException);
    EXPECT_EQ(Stored(s), before);
  }
}

} // namespace
