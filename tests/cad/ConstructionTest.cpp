/*
 * Checks the construction line, circle and point directly, without a drawing action: crossings,
 * descriptions, offsets, snaps, fences, planes, transforms, archives, journal and text records. A
 * construction line is given by two points but runs on without end past both, so many cases use
 * places far from those points. Tables drive the crossings, the offsets and the text records, with
 * one test body run for each row. The storage tests write entities and read them back into empty
 * ones, and also feed in damaged input, which must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/EntityChecks.h"
#include "cad/SnapSegment.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Construction.h"
#include "cad/entities/Ellipse.h"
#include "cad/entities/Line.h"
#include "foundation/CommandJournal.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "sections/GeometryClassManager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEntityPart = kEntityArchivePart;

// ---- intersections, asked by either entity

struct CrossingCase {
  const char* name;
  // Factories and not entities, so that a run builds its own pair and the case stays copyable,
  // which a unique_ptr member would prevent.
  std::function<std::unique_ptr<TEntity>()> first, second;
  std::vector<T3DPoint> expected; // sorted by x, then y
};

class ConstructionCrossings : public ::testing::TestWithParam<CrossingCase> {};

// Puts points in the order the table uses, so that a case does not depend on the order in which
// Intersect finds them. Values of x within 1e-9 count as equal; otherwise rounding could put the
// upper of two points on one vertical line first.
std::vector<T3DPoint> Sorted(std::vector<T3DPoint> points)
{
  std::sort(points.begin(), points.end(), [](const T3DPoint& a, const T3DPoint& b) {
    return a.x < b.x - 1e-9 || (std::abs(a.x - b.x) <= 1e-9 && a.y < b.y);
  });
  return points;
}

TEST_P(ConstructionCrossings, AreFoundFromBothSides)
{
  const CrossingCase& c = GetParam();
  const auto a = c.first(), b = c.second();
  // Each pair is asked both ways, because the call goes to the asker's class and the two
  // directions may run different code. They must agree on the points and on the return value, 1
  // for a crossing and 0 for none.
  for (const auto& [asker, other] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}}) {
    std::vector<T3DPoint> points;
    EXPECT_EQ(asker->Intersect(other, points, 0), c.expected.empty() ? 0 : 1);
    points = Sorted(points);
    ASSERT_EQ(points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i)
      ExpectPoint(points[i], c.expected[i].x, c.expected[i].y, 0, 1e-7);
  }
}

std::unique_ptr<TEntity> BuildLine(T3DPoint a, T3DPoint b)
{
  return std::make_unique<TBuildLine>(a, b, 1);
}

std::unique_ptr<TEntity> BuildCircle(T3DPoint c, double r)
{
  return std::make_unique<TBuildCircle>(c, r, P(0, 0, 1), 2);
}

const double kRoot3 = std::sqrt(3.0);

// The expected points are plain geometry. The line y = 1 cuts the circle of radius 2 where x
// squared is 4 - 1, so at the root of 3 on both sides. Two unit circles one apart meet at x = 0.5,
// where y squared is 1 - 0.25.
INSTANTIATE_TEST_SUITE_P(
    Table, ConstructionCrossings,
    ::testing::Values(CrossingCase{"Lines",
                                   [] { return BuildLine(P(0, 0), P(1, 0)); },
                                   [] { return BuildLine(P(5, -1), P(5, 1)); },
                                   {P(5, 0)}},
                      CrossingCase{"ParallelLines",
                                   [] { return BuildLine(P(0, 0), P(1, 0)); },
                                   [] { return BuildLine(P(0, 1), P(7, 1)); },
                                   {}},
                      CrossingCase{"CircleAndLine",
                                   [] { return BuildCircle(P(0, 0), 2); },
                                   [] { return BuildLine(P(-5, 1), P(5, 1)); },
                                   {P(-kRoot3, 1), P(kRoot3, 1)}},
                      // The construction line is unbounded, the segment is not.
                      CrossingCase{"LineFarBeyondASegment",
                                   [] { return BuildLine(P(0, 0), P(1, 1)); },
                                   [] { return std::make_unique<TLine>(P(10, 0), P(10, 20), 3); },
                                   {P(10, 10)}},
                      CrossingCase{"LineMissingASegment",
                                   [] { return BuildLine(P(0, 0), P(1, 1)); },
                                   [] { return std::make_unique<TLine>(P(10, 0), P(10, 5), 3); },
                                   {}},
                      CrossingCase{"LineThroughACircle",
                                   [] { return BuildLine(P(100, 0), P(101, 0)); },
                                   [] { return std::make_unique<TCircle>(P(0, 0), 2, P(0, 0, 1), 3); },
                                   {P(-2, 0), P(2, 0)}},
                      CrossingCase{"LineThroughAnEllipse",
                                   [] { return BuildLine(P(1, 0), P(1, 0.1)); },
                                   [] {
                                     // The half axes are 2 and 0.5 * 2 = 1. At x = 1, y squared is
                                     // 1 - 1/4, which gives the 0.866 expected below and above the
                                     // axis.
                                     return std::make_unique<TEllipse>(P(0, 0), T2DPoint(2, 0), 0.5, 0,
                                                                       2 * kPi, P(0, 0, 1), 3);
                                   },
                                   {P(1, -0.8660254037844386), P(1, 0.8660254037844386)}},
                      CrossingCase{"CircleAndASegmentInside",
                                   [] { return BuildCircle(P(0, 0), 2); },
                                   [] { return std::make_unique<TLine>(P(-1, 0), P(1, 0), 3); },
                                   {}},
                      CrossingCase{"CircleAndASegment",
                                   [] { return BuildCircle(P(0, 0), 2); },
                                   [] { return std::make_unique<TLine>(P(0, 0), P(5, 0), 3); },
                                   {P(2, 0)}},
                      CrossingCase{"Circles",
                                   [] { return BuildCircle(P(0, 0), 1); },
                                   [] { return BuildCircle(P(1, 0), 1); },
                                   {P(0.5, -kRoot3 / 2), P(0.5, kRoot3 / 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

// This point lies on the line and still counts as no crossing, and a line is not crossed with
// itself. The list must stay empty, not just the return value 0.
TEST(BuildLine, MeetsNeitherItselfNorAPoint)
{
  TBuildLine line(P(0, 0), P(1, 0), 1);
  TBuildPoint point(P(0, 0), 2, -1);
  std::vector<T3DPoint> points;
  EXPECT_EQ(line.Intersect(&line, points, 0), 0);
  EXPECT_EQ(line.Intersect(&point, points, 0), 0);
  EXPECT_TRUE(points.empty());
}

// ---- descriptions, extent, offsets, grips

TEST(BuildLine, DescribesItsDirectionAndCoversThePlane)
{
  Platform::ScopedTraceRecorder trace;
  TBuildLine line(P(0, 0), P(1, 1), 4);
  std::string text;
  EXPECT_EQ(line.GetInfoText(text), 1);
  EXPECT_NE(text.find("LINEA DI COSTRUZIONE\t#4"), std::string::npos);
  // The direction is shown at unit length: (1, 1) becomes 0.71 and 0.71.
  EXPECT_NE(text.find("Direzione Dx: 0.71 \tDy: 0.71 \tDz:0.00 "), std::string::npos);
  EXPECT_NE(text.find("Angolo: 45.00"), std::string::npos);
  T2DRect rect;
  line.GetBoundingRect(rect, nullptr);
  // A line without ends has no extent of its own, so it answers with the largest rectangle that
  // doubles can hold. Code that merges extents has to reckon with that.
  EXPECT_EQ(rect.x1, -DBL_MAX);
  EXPECT_EQ(rect.y2, DBL_MAX);
  EXPECT_EQ(line.GetStoredColor(), 0xFF00FFu);
}

TEST(BuildCircle, DescribesItselfAndOffsetsConcentrically)
{
  Platform::ScopedTraceRecorder trace;
  TBuildCircle circle(P(1, 1), 2, P(0, 0, 1), 3);
  std::string text;
  circle.GetInfoText(text);
  EXPECT_NE(text.find("CERCHIO DI COSTRUZIONE\t#3"), std::string::npos);
  // With radius 2 the circumference and the area are both 4 pi, so the two texts show the same
  // 12.57.
  EXPECT_NE(text.find("Circonferenza: 12.57"), std::string::npos);
  EXPECT_NE(text.find("Area: 12.57"), std::string::npos);
  const T3DPoint far(9, 9, 0);
  // The side point does not matter for a circle. The sign of the distance decides, and -0.5 takes
  // radius 2 to 1.5 with no side as well as with one far outside.
  for (const T3DPoint* side : {static_cast<const T3DPoint*>(nullptr), &far}) {
    std::unique_ptr<TEntity> offset(circle.CreateOffset(-0.5, side));
    auto* smaller = dynamic_cast<TBuildCircle*>(offset.get());
    ASSERT_NE(smaller, nullptr);
    EXPECT_DOUBLE_EQ(smaller->GetRadius(), 1.5);
    ExpectPoint(smaller->GetCentre(), 1, 1);
    // The offset is a new entity, which the caller has to free. It carries id -1 and does not copy
    // the 3 of its source.
    EXPECT_EQ(smaller->GetId(), -1);
  }
  // The radius becomes the distance from the centre (1, 1) to the new grip place (1, 4), which is
  // 3, and the centre stays.
  circle.MoveGripPoint(P(1, 4), 2);
  EXPECT_DOUBLE_EQ(circle.GetRadius(), 3);
  ExpectPoint(circle.GetCentre(), 1, 1);
}

struct LineOffsetCase {
  const char* name;
  // When false, a null side pointer is passed and the side field is ignored.
  bool hasSide;
  T3DPoint side;
  double distance;
  // False when CreateOffset must return null; base and second are then not read.
  bool made;
  T3DPoint base, second;
};

class BuildLineOffsets : public ::testing::TestWithParam<LineOffsetCase> {};

TEST_P(BuildLineOffsets, GoTowardsTheSidePoint)
{
  const LineOffsetCase& c = GetParam();
  const TBuildLine line(P(0, 0), P(2, 0), 1);
  // A line takes its direction of offset from the side point: the distances 2 above and below are
  // both positive and only the side differs. Without a side there is nothing to choose by, and no
  // line is made.
  std::unique_ptr<TEntity> offset(line.CreateOffset(c.distance, c.hasSide ? &c.side : nullptr));
  auto* parallel = dynamic_cast<TBuildLine*>(offset.get());
  ASSERT_EQ(parallel != nullptr, c.made);
  if (!parallel)
    return;
  ExpectPoint(parallel->GetBase(), c.base.x, c.base.y, c.base.z);
  ExpectPoint(parallel->GetSecond(), c.second.x, c.second.y, c.second.z);
}

// The line runs along +x, so its left is +y. That is why a side point on the line itself gives (0,
// 1) to (2, 1).
INSTANTIATE_TEST_SUITE_P(
    Table, BuildLineOffsets,
    ::testing::Values(LineOffsetCase{"Above", true, P(5, 3), 2, true, P(0, 2), P(2, 2)},
                      LineOffsetCase{"Below", true, P(-5, -3), 2, true, P(0, -2), P(2, -2)},
                      // On the line: its left side.
                      LineOffsetCase{"OnTheLine", true, P(7, 0), 1, true, P(0, 1), P(2, 1)},
                      LineOffsetCase{"NoSide", false, P(0, 0), 1, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only x and y count and the result has length 1: (1, 1, 9) gives about (-0.71, 0.71, 0). A vector
// along z has no direction in the plane, and then the answer is the fixed (1, 0, 0).
TEST(LeftNormal, IsAUnitVectorInThePlane)
{
  ExpectPoint(LeftNormalXY(P(3, 0, 0)), 0, 1, 0);
  ExpectPoint(LeftNormalXY(P(0, 0, 5)), 1, 0, 0);
  ExpectPoint(LeftNormalXY(P(1, 1, 9)), -std::sqrt(0.5), std::sqrt(0.5), 0);
}

// ---- snaps

TEST(BuildLine, SnapsToItsFootButHasNoEnds)
{
  TBuildLine line(P(0, 0), P(1, 0), 1);
  PlainMapping view;
  const SSnapEntity self{&line, {}, 1};
  T3DPoint out;
  // FindSnapPoint returns the distance from the cursor to the snap, or -1.0 when none of the kinds
  // asked for applies. The tests read the point and the kind only after a hit.
  int kind = 0;
  // The cursor right on the base point: no end-point snap.
  EXPECT_EQ(line.FindSnapPoint(self, P(0, 0), P(0, 0), &view, snapEnd | snapMiddle, out, kind, {}), -1.0);
  // The foot (40, 0) lies far past the second point (1, 0) and 3 below the cursor. End points are
  // asked for too, and must not win.
  EXPECT_NEAR(line.FindSnapPoint(self, P(40, 3), P(0, 0), &view, snapEnd | snapNearest, out, kind, {}), 3,
              1e-12);
  EXPECT_EQ(kind, snapNearest);
  ExpectPoint(out, 40, 0);
  // Perpendicular from the previous point, far beyond the two points.
  line.FindSnapPoint(self, P(-50, 1), P(-50, 7), &view, snapPerpendicular, out, kind, {});
  EXPECT_EQ(kind, snapPerpendicular);
  ExpectPoint(out, -50, 0);
  // Crossing another construction line.
  TBuildLine other(P(3, -1), P(3, 1), 2);
  // The last argument lists the other entities to cross with. The cursor (3.2, 0.1) is only near
  // the crossing, and the snap must move it to exactly (3, 0).
  line.FindSnapPoint(self, P(3.2, 0.1), P(0, 0), &view, snapIntersection, out, kind, {{&other, {}, 1}});
  EXPECT_EQ(kind, snapIntersection);
  ExpectPoint(out, 3, 0);
}

TEST(BuildPoint, SnapsAsNearestAndMeetsTheAperture)
{
  TBuildPoint point(P(2, 3), 1, -1);
  PlainMapping view;
  T3DPoint out;
  int kind = 0;
  // A lone point is no end point, so snapEnd finds nothing. It answers as nearest instead, with
  // the distance 1 from (2, 4) to (2, 3).
  EXPECT_EQ(point.FindSnapPoint({&point, {}, 1}, P(2, 4), P(0, 0), &view, snapEnd, out, kind, {}), -1.0);
  EXPECT_NEAR(point.FindSnapPoint({&point, {}, 1}, P(2, 4), P(0, 0), &view, snapNearest, out, kind, {}), 1,
              1e-12);
  EXPECT_EQ(kind, snapNearest);
  // The first square holds the point (2, 3); the second begins at x = 4 and misses it. The caller
  // may pass null when it does not want the place of the hit.
  const std::vector<T2DPoint> around = {{1, 2}, {3, 2}, {3, 4}, {1, 4}};
  const std::vector<T2DPoint> beside = {{4, 2}, {6, 2}, {6, 4}, {4, 4}};
  T3DPoint hit;
  EXPECT_EQ(point.IntersectsFence(around, nullptr, &hit), 1);
  ExpectPoint(hit, 2, 3);
  EXPECT_EQ(point.IntersectsFence(beside, nullptr, nullptr), 0);
}

TEST(BuildLine, FenceGivesThePointOnTheLine)
{
  TBuildLine line(P(0, 0), P(1, 1), 1);
  // A fence square far out along the line: the line crosses it.
  const std::vector<T2DPoint> fence = {{9, 10}, {11, 10}, {11, 12}, {9, 12}};
  T3DPoint hit;
  // The line y = x enters this square at (10, 10) and leaves it at (11, 11). Any place between
  // them is accepted, so the test does not fix which one is reported.
  ASSERT_EQ(line.IntersectsFence(fence, nullptr, &hit), 1);
  EXPECT_NEAR(hit.x, hit.y, 1e-12);
  EXPECT_GE(hit.x, 10 - 1e-12);
  EXPECT_LE(hit.x, 11 + 1e-12);
  // And one behind the base point.
  const std::vector<T2DPoint> behind = {{-11, -10}, {-9, -10}, {-9, -8}, {-11, -8}};
  // Here the line crosses from (-10, -10) to (-9, -9), on the far side of its base, so a line
  // treated as a ray would miss it.
  ASSERT_EQ(line.IntersectsFence(behind, nullptr, &hit), 1);
  EXPECT_LT(hit.x, -8);
  const std::vector<T2DPoint> off = {{5, 0}, {6, 0}, {6, 1}, {5, 1}};
  EXPECT_EQ(line.IntersectsFence(off, nullptr, nullptr), 0);
}

// ---- planes and transforms

TEST(Construction, LieInAPlaneWithinAFloatsPrecision)
{
  TTrfMatrix xy;
  xy.SetIdentity();
  EXPECT_EQ(TBuildLine(P(0, 0), P(1, 1), 1).LiesInPlane(xy), 1);
  // A height of 0.001 at one end is already off the plane, while the 1e-9 in the next check is
  // taken as rounding.
  EXPECT_EQ(TBuildLine(P(0, 0), P(1, 1, 0.001), 1).LiesInPlane(xy), 0);
  EXPECT_EQ(TBuildPoint(P(0, 0, 1e-9), 1, -1).LiesInPlane(xy), 1);
  EXPECT_EQ(TBuildCircle(P(0, 0), 1, P(0, 0, 1), 1).LiesInPlane(xy), 1);
  // The centre lies in the plane but the normal (0, 1, 0) stands across it, so the position alone
  // does not decide.
  EXPECT_EQ(TBuildCircle(P(0, 0), 1, P(0, 1, 0), 1).LiesInPlane(xy), 0);
}

TEST(BuildCircle, FullTransformScalesTheRadius)
{
  TBuildCircle circle(P(1, 0), 1, P(0, 0, 1), 1);
  TTrfMatrix m;
  m.SetIdentity();
  m.Scale(3, 3, 3);
  // With 1 as the last argument the radius follows the matrix: scaling by 3 takes the centre from
  // (1, 0) to (3, 0) and the radius from 1 to 3.
  circle.Transform(m, 1);
  ExpectPoint(circle.GetCentre(), 3, 0);
  EXPECT_NEAR(circle.GetRadius(), 3, 1e-12);
  // Reset first, so that the matrix is a pure move and does not scale a second time.
  m.SetIdentity();
  m.Translate(1, 2, 0);
  circle.Transform(m, 0);
  ExpectPoint(circle.GetCentre(), 4, 2);
  EXPECT_NEAR(circle.GetRadius(), 3, 1e-12);
}

// ---- archives, journal, records

TEST(Construction, ArchivesHoldTheGeometryButNotTheTag)
{
  TBuildLine line(P(1, 2, 3), P(4, 5, 6), 7);
  line.SetTag(9);
  TBuildCircle circle(P(1, 2, 3), 4, P(0, 0, 1), 8);
  TBuildPoint point(P(-1, -2, -3), 9, -1);
  const auto lineBytes = StoreEntity(line), circleBytes = StoreEntity(circle),
             pointBytes = StoreEntity(point);
  // The geometry is stored as doubles of 8 bytes: six for the line's two points, seven for centre,
  // normal and radius, three for the point. The tag takes no room, so the line read back has tag 0
  // and not 9.
  EXPECT_EQ(lineBytes.size(), size_t(kEntityPart + 48));
  EXPECT_EQ(circleBytes.size(), size_t(kEntityPart + 56));
  EXPECT_EQ(pointBytes.size(), size_t(kEntityPart + 24));

  TBuildLine lineBack;
  CArchive a(lineBytes);
  lineBack.Serialize(a);
  ExpectPoint(lineBack.GetSecond(), 4, 5, 6);
  EXPECT_EQ(lineBack.GetTag(), 0);
  TBuildCircle circleBack;
  CArchive b(circleBytes);
  circleBack.Serialize(b);
  EXPECT_EQ(circleBack.GetRadius(), 4);
  T3DPoint normal;
  circleBack.GetNormal(normal);
  ExpectPoint(normal, 0, 0, 1);
  TBuildPoint pointBack;
  CArchive c(pointBytes);
  pointBack.Serialize(c);
  ExpectPoint(pointBack.GetPoint(), -1, -2, -3);
}

TEST(Construction, DamagedArchivesAreRefused)
{
  TBuildCircle circle(P(1, 2, 3), 4, P(0, 0, 1), 8);
  const auto bytes = StoreEntity(circle);
  // One cut leaves no geometry at all, the other lacks just the last byte. Both must throw, so a
  // circle is never taken from part of its data.
  for (size_t cut : {size_t(kEntityPart), bytes.size() - 1}) {
    TBuildCircle back;
    CArchive ar(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
    EXPECT_THROW(back.Serialize(ar), CArchiveException) << cut;
  }
  std::vector<std::uint8_t> infinite = bytes;
  const double inf = HUGE_VAL;
  // The radius comes after centre and normal, 6 * 8 = 48 bytes into the geometry. The length stays
  // right, so here it is the value itself that must be refused.
  std::memcpy(infinite.data() + kEntityPart + 48, &inf, sizeof inf); // the radius
  TBuildCircle back;
  CArchive ar(infinite);
  EXPECT_THROW(back.Serialize(ar), CArchiveException);
}

// A small command that edits a line under the journal. Execute exchanges the line's geometry with
// the edited one; Replay has no edited line to give and passes an empty scratch line.
struct BuildLineEdit : TCommand {
  TBuildLine* line = nullptr;
  TBuildLine* edited = nullptr;
  int Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t) override
  {
    return line->ExchangeGeometry(edited, journal);
  }
  int Replay(TCommandJournal* journal) override
  {
    TBuildLine scratch;
    return line->ExchangeGeometry(&scratch, journal);
  }
};

TEST(BuildLine, JournalRecordsOldThenNewWithTheTag)
{
  auto stream = std::make_unique<TMemoryJournalStream>();
  // Taken before the stream is moved into the journal, which owns it from then on. The pointer is
  // good only as long as the journal lives.
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  TBuildLine line(P(0, 0), P(1, 0), 1), edited(P(5, 5), P(6, 6), 2);
  line.SetTag(3);
  edited.SetTag(4);
  BuildLineEdit edit;
  edit.line = &line;
  edit.edited = &edited;
  journal.ExecuteAndRecord(&edit, 1);
  // The old and the new state are each two points (48 bytes) and a tag of 4, so 104 bytes in all.
  // Unlike the archive, the journal keeps the tag.
  EXPECT_EQ(bytes->GetLength(), 2 * (48 + 4));
  EXPECT_EQ(line.GetTag(), 4);
  ExpectPoint(line.GetBase(), 5, 5);
}

struct RecordCase {
  const char* name;
  const char* text;
  int ok;
  // How many entities the read adds. It is 0 in the failing rows, even where a whole record stands
  // before the bad one.
  size_t count;
};

class ConstructionRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ConstructionRecords, ReadWholeOrNotAtAll)
{
  const RecordCase& c = GetParam();
  std::istringstream in(c.text);
  std::vector<std::unique_ptr<TEntity>> entities;
  // One entity is in the list beforehand, so the count shows that a failed read neither adds to
  // the list nor clears it.
  entities.push_back(std::make_unique<TBuildPoint>());
  std::string error;
  EXPECT_EQ(ReadConstructionTextRecords(in, entities, error), c.ok) << error;
  EXPECT_EQ(entities.size(), 1 + c.count);
  EXPECT_EQ(error.empty(), c.ok == 1);
}

// The table keeps only a bare pointer to these characters, so the string has to live as long as
// the table.
const std::string kLongLine = "buildpoint\n  1 2 " + std::string(5000, '3') + "\n";

// Blank lines between records are allowed, as the first row shows. CutShort ends before the
// circle's radius, and 3000000000 is past 2147483647, the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Table, ConstructionRecords,
    ::testing::Values(
        RecordCase{
            "AllThree",
            "buildline\n  0 0 0\n  1 0 0\n  7\nbuildcircle\n  0 0 0\n  0 0 1\n  2\n\nbuildpoint\n  1 2 3\n",
            1, 3},
        RecordCase{"Empty", "", 1, 0},
        RecordCase{"FractionalTag", "buildline\n  0 0 0\n  1 0 0\n  7.5\n", 0, 0},
        RecordCase{"TagTooLarge", "buildline\n  0 0 0\n  1 0 0\n  3000000000\n", 0, 0},
        RecordCase{"CutShort", "buildpoint\n  1 2 3\nbuildcircle\n  0 0 0\n  0 0 1\n", 0, 0},
        RecordCase{"NoNumber", "buildpoint\n  1 nan 3\n", 0, 0},
        RecordCase{"ExtraValue", "buildpoint\n  1 2 3 4\n", 0, 0},
        RecordCase{"UnknownKeyword", "buildpoint\n  1 2 3\nline\n  0 0 0\n  1 1 1\n", 0, 0},
        RecordCase{"OverLongLine", kLongLine.c_str(), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConstructionRecords, WrittenRecordsReadBackEqual)
{
  TBuildLine line(P(0.1, 0.2, 0.3), P(-1, 2, 1e6), 1);
  line.SetTag(-12);
  const TBuildCircle circle(P(1, 2, 3), 0.125, P(0, 1, 0), 2);
  const TBuildPoint point(P(1.0 / 3, 2, 3), 3, -1);
  // Numbers of the largest magnitude make the longest lines records have.
  const TBuildLine largest(P(-1.7e308, 1.7e308, -1.7e308), P(1.7e308, -1.7e308, 1.7e308), 4);
  std::ostringstream out;
  WriteConstructionTextRecords(out, {&line, &circle, &point, &largest});
  EXPECT_EQ(out.str().substr(0, 10), "buildline\n");
  // The tag stands on a line of its own after the two points and ends the record.
  EXPECT_NE(out.str().find("\n  -12\nbuildcircle\n"), std::string::npos);
  std::istringstream in(out.str());
  std::vector<std::unique_ptr<TEntity>> back;
  std::string error;
  ASSERT_EQ(ReadConstructionTextRecords(in, back, error), 1) << error;
  ASSERT_EQ(back.size(), 4u);
  auto* lineBack = dynamic_cast<TBuildLine*>(back[0].get());
  auto* circleBack = dynamic_cast<TBuildCircle*>(back[1].get());
  auto* pointBack = dynamic_cast<TBuildPoint*>(back[2].get());
  ASSERT_TRUE(lineBack && circleBack && pointBack);
  EXPECT_EQ(lineBack->GetTag(), -12);
  ExpectPoint(lineBack->GetSecond(), -1, 2, 1e6);
  EXPECT_EQ(circleBack->GetRadius(), 0.125);
  // 1/3 has no finite decimal form, so a difference of 1e-15 is allowed. The radius 0.125 and the
  // largest numbers must come back exactly.
  ExpectPoint(pointBack->GetPoint(), 1.0 / 3, 2, 3, 1e-15);
  auto* largestBack = dynamic_cast<TBuildLine*>(back[3].get());
  ASSERT_NE(largestBack, nullptr);
  EXPECT_EQ(largestBack->GetBase().x, -1.7e308);
  EXPECT_EQ(largestBack->GetSecond().z, 1.7e308);
}

TEST(ConstructionClasses, TakeTheirPlacesInTheGeometryManager)
{
  EnsureGeometryClassManager();
  // The manager is shared by the whole program, so the classes found here are kept and the line's
  // class is put back at the end for the tests that follow.
  const CRuntimeClass* old[3] = {GetGeometryClass(GEOMETRY_POS_BUILD_LINE),
                                 GetGeometryClass(GEOMETRY_POS_BUILD_CIRCLE),
                                 GetGeometryClass(GEOMETRY_POS_BUILD_POINT)};
  EXPECT_STREQ(old[0]->m_lpszClassName, "TBuildLine");
  EXPECT_STREQ(old[1]->m_lpszClassName, "TBuildCircle");
  EXPECT_STREQ(old[2]->m_lpszClassName, "TBuildPoint");
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_BUILD_LINE, RUNTIME_CLASS(TBuildLine)), 1);
  std::unique_ptr<CObject> made(GetGeometryClass(GEOMETRY_POS_BUILD_LINE)->CreateObject());
  auto* line = dynamic_cast<TBuildLine*>(made.get());
  ASSERT_NE(line, nullptr);
  // An object made from its class alone, with no points given, already has the construction
  // colour.
  EXPECT_EQ(line->GetStoredColor(), 0xFF00FFu);
  SetGeometryClass(GEOMETRY_POS_BUILD_LINE, old[0]);
}

} // namespace
