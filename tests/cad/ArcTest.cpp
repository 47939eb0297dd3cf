/*
 * Checks the circular arc entity against values worked out by hand: its geometry, its edits and
 * its records in archive, text and journal. Many tests build an arc from a centre and two points,
 * or from a radius and two angles, change it, then read it back through GetAngles, GetEndPoint2
 * and GetLength. GetAngles reports the sweep counterclockwise with start below end, while the
 * direction decides at which end the curve begins, so clockwise arcs need both looked at. Some
 * tests put a class into a shared table of geometry or command classes and give the former entry
 * back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/SnapSegment.h"
#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/PointExpectations.h"
#include "cad/entities/Arc.h"
#include "cad/entities/CurveRecords.h"
#include "cad/entities/Line.h"
#include "foundation/ClassManager.h"
#include "foundation/CommandJournal.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEntityPart = 21; // bytes of the entity part of an archive

struct AngleCase {
  const char* name;
  T3DPoint p1, p2;
  int direction;
  double start, end;
};

class ArcAngles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(ArcAngles, FromCentreAndPoints)
{
  const AngleCase& c = GetParam();
  // Direction 1 runs counterclockwise from p1 to p2, 0 clockwise. Clockwise from (1, 0) to (0, 1)
  // covers three quarters: the curve leaves at angle 2pi and falls to pi/2, so GetAngles gives
  // pi/2 and 2pi.
  TArc arc(P(0, 0), c.p1, c.p2, c.direction, -1);
  double start = 0, end = 0;
  arc.GetAngles(start, end);
  EXPECT_NEAR(start, c.start, 1e-12) << c.name;
  EXPECT_NEAR(end, c.end, 1e-12) << c.name;
  EXPECT_NEAR(arc.GetLength(), c.end - c.start, 1e-12) << c.name;
  ExpectPoint(arc.GetNormalVector(), 0, 0, 1);
  // The curve starts at the first point whatever its direction.
  ExpectPoint(arc.GetEndPoint2(0), c.p1.x, c.p1.y);
  ExpectPoint(arc.GetEndPoint2(1), c.p2.x, c.p2.y);
}

const double r2 = std::sqrt(0.5);
// The case across pi ends at (-r2, -r2), an angle that atan2 would give as -3pi/4. The expected
// end is 5pi/4, one full turn more, so that it stays above the start of 3pi/4.
INSTANTIATE_TEST_SUITE_P(Table, ArcAngles,
                         ::testing::Values(AngleCase{"quarter", P(1, 0), P(0, 1), 1, 0, kPi / 2},
                                           AngleCase{"three quarters", P(1, 0), P(0, 1), 0, kPi / 2, 2 * kPi},
                                           AngleCase{"across pi", P(-r2, r2), P(-r2, -r2), 1, 3 * kPi / 4,
                                                     5 * kPi / 4}));

TEST(Arc, ThroughThreePointsInBothOrders)
{
  TArc arc;
  ASSERT_EQ(arc.SetThroughThreePoints(P(1, 0), P(0, 1), P(-1, 0)), 1);
  ExpectPoint(arc.GetCentre(), 0, 0);
  EXPECT_NEAR(arc.GetRadius(), 1.0, 1e-12);
  EXPECT_EQ(arc.GetDirection(), 1);
  double start = 0, end = 0;
  arc.GetAngles(start, end);
  EXPECT_NEAR(start, 0, 1e-12);
  EXPECT_NEAR(end, kPi, 1e-12);

  TArc back;
  ASSERT_EQ(back.SetThroughThreePoints(P(-1, 0), P(0, 1), P(1, 0)), 1);
  EXPECT_EQ(back.GetDirection(), 0);
  // Swapping the outer points turns the direction to 0 but leaves the reported angles at 0 and pi,
  // since they describe the same half circle.
  back.GetAngles(start, end);
  EXPECT_NEAR(start, 0, 1e-12);
  EXPECT_NEAR(end, kPi, 1e-12);

  // Collinear points change nothing.
  EXPECT_EQ(back.SetThroughThreePoints(P(0, 0), P(1, 1), P(2, 2)), 0);
  ExpectPoint(back.GetCentre(), 0, 0);
  EXPECT_NEAR(back.GetRadius(), 1.0, 1e-12);
}

TEST(Arc, ProjectsOnlyItsOwnPointsAndSplitsInside)
{
  TArc arc(P(0, 0), P(1, 0), P(0, 1), 1, -1);
  double s = -1;
  // A point 0.01 off the curve is refused with 0, so ProjectPoint also tells whether a point lies
  // on the arc. On success s is the distance along the arc from its start: the far end of the unit
  // quarter gives pi/2.
  EXPECT_EQ(arc.ProjectPoint(P(1.01, 0), s), 0);
  ASSERT_EQ(arc.ProjectPoint(P(0, 1), s), 1);
  EXPECT_NEAR(s, kPi / 2, 1e-12);

  EXPECT_EQ(arc.SplitAt(P(1, 0)), nullptr);
  const std::unique_ptr<TEntity1D> rest(arc.SplitAt(P(r2, r2)));
  ASSERT_NE(rest, nullptr);
  EXPECT_NEAR(arc.GetLength(), kPi / 4, 1e-12);
  EXPECT_NEAR(rest->GetLength(), kPi / 4, 1e-12);
  ExpectPoint(rest->GetEndPoint2(1), 0, 1);

  // Clockwise, the split keeps the curve's start on this arc too.
  TArc clockwise(P(0, 0), P(0, 1), P(1, 0), 0, -1);
  // This curve runs from (0, 1) down to (1, 0), so its start has the larger angle. The split must
  // raise the lower angle of this arc, where the counterclockwise one above had its upper angle
  // lowered, or the two pieces would change places.
  const std::unique_ptr<TEntity1D> tail(clockwise.SplitAt(P(r2, r2)));
  ASSERT_NE(tail, nullptr);
  ExpectPoint(clockwise.GetEndPoint2(0), 0, 1);
  ExpectPoint(tail->GetEndPoint2(1), 1, 0);
}

TEST(Arc, ExtentAndReversal)
{
  TArc arc(P(0, 0), P(1, 0), P(0, 1), 1, -1);
  T2DRect r;
  arc.GetBoundingRect(r, nullptr);
  EXPECT_NEAR(r.x1, 0, 1e-12);
  EXPECT_NEAR(r.y1, 0, 1e-12);
  EXPECT_NEAR(r.x2, 1, 1e-12);
  EXPECT_NEAR(r.y2, 1, 1e-12);
  // From pi/4 to 3pi/4 the top quadrant widens it.
  TArc top(P(0, 0), P(r2, r2), P(-r2, r2), 1, -1);
  top.GetBoundingRect(r, nullptr);
  EXPECT_NEAR(r.y2, 1, 1e-12);

  arc.ReverseChain(nullptr);
  EXPECT_EQ(arc.GetDirection(), 0);
  ExpectPoint(arc.GetEndPoint2(0), 0, 1);
  arc.ReverseChain(nullptr);
  EXPECT_EQ(arc.GetDirection(), 1);
  ExpectPoint(arc.GetEndPoint2(0), 1, 0);
}

// The line x = -0.5 meets the unit circle at angles 2pi/3 and -2pi/3.
TEST(Arc, ExtendsToTheBoundaryOnThePickedSide)
{
  TLine boundary(P(-0.5, -2), P(-0.5, 2), 2);
  const TEntityList entities = {&boundary};
  for (const int direction : {1, 0}) {
    TArc arc(P(0, 0), direction ? P(1, 0) : P(0, 1), direction ? P(0, 1) : P(1, 0), direction, 1);
    // The picks lie on the arc at 1.4 and 0.1 radians, close to pi/2 and to 0. The end nearer to
    // the pick is the one that grows.
    const T3DPoint nearTop = P(std::cos(1.4), std::sin(1.4));
    const T3DPoint nearRight = P(std::cos(0.1), std::sin(0.1));
    TEntity* out = nullptr;
    ASSERT_EQ(arc.Extend(&entities, nearTop, &out, nullptr, 0), 1) << direction;
    // Extend hands back a new entity that the test must free. The arc itself stays as it was, so
    // the second call below starts again from the same quarter.
    std::unique_ptr<TEntity> longer(out);
    auto* extended = dynamic_cast<TArc*>(out);
    ASSERT_NE(extended, nullptr);
    double start = 0, end = 0;
    extended->GetAngles(start, end);
    EXPECT_NEAR(start, 0, 1e-9) << direction;
    EXPECT_NEAR(end, 2 * kPi / 3, 1e-9) << direction;
    EXPECT_EQ(extended->GetDirection(), direction);

    ASSERT_EQ(arc.Extend(&entities, nearRight, &out, nullptr, 0), 1) << direction;
    longer.reset(out);
    extended = dynamic_cast<TArc*>(out);
    ASSERT_NE(extended, nullptr);
    extended->GetAngles(start, end);
    // Growing backwards from 0 gives a negative start, -2pi/3, while the end stays at pi/2. The
    // start is not wrapped to 4pi/3, which would put it above the end.
    EXPECT_NEAR(start, -2 * kPi / 3, 1e-9) << direction;
    EXPECT_NEAR(end, kPi / 2, 1e-9) << direction;
  }
}

TEST(Arc, TrimKeepsThePiecesAroundThePick)
{
  TArc arc(P(0, 0), P(1, 0), P(-1, 0), 1, -1); // upper half
  TLine cut(P(0, -2), P(0, 2), 2);
  const TEntityList entities = {&cut};
  TEntityList out;
  // The line crosses the circle at (0, 1) and (0, -1), but the second point is not on the upper
  // half. The pick at pi/4 therefore lies in the piece from 0 to pi/2, which goes, and one piece
  // from pi/2 to pi is left.
  ASSERT_EQ(arc.Trim(&entities, P(r2, r2), &out, nullptr, 0), 1);
  ASSERT_EQ(out.size(), 1u);
  std::unique_ptr<TEntity> piece(out[0]);
  auto* left = dynamic_cast<TArc*>(out[0]);
  ASSERT_NE(left, nullptr);
  ExpectPoint(left->GetEndPoint2(0), 0, 1);
  ExpectPoint(left->GetEndPoint2(1), -1, 0);
}

TEST(Arc, ArchiveRoundTripAndDamagedValues)
{
  TArc arc(P(1, 2, 3), 4, 0.5, 2.5, P(0, 0, 1), 0, 5);
  CArchive out;
  arc.Serialize(out);
  const std::vector<std::uint8_t> bytes = out.Bytes();
  EXPECT_EQ(bytes.size(), size_t(kEntityPart + 84));
  CArchive in(bytes);
  TArc read;
  read.Serialize(in);
  ExpectPoint(read.GetCentre(), 1, 2, 3, 0);
  EXPECT_EQ(read.GetRadius(), 4.0);
  EXPECT_EQ(read.GetDirection(), 0);
  double start = 0, end = 0;
  read.GetAngles(start, end);
  EXPECT_EQ(start, 0.5);
  EXPECT_EQ(end, 2.5);

  std::vector<std::uint8_t> bad = bytes;
  const double infinite = HUGE_VAL;
  // The radius starts at byte 21 + 40 = 61, not a multiple of eight, so memcpy writes it instead
  // of a double pointer that would be misaligned.
  std::memcpy(bad.data() + kEntityPart + 40, &infinite, 8); // the radius
  CArchive damaged(bad);
  TArc refused;
  EXPECT_THROW(refused.Serialize(damaged), CArchiveException);
}

TEST(Arc, TextRecordsOfBothDirectionsReadBackEqual)
{
  for (const int direction : {1, 0}) {
    // The sweep of 3.75 radians is longer than pi, so a reader that took the shorter way between
    // the end points would fail here.
    const TArc arc(P(1, 2), 2, 0.25, 4.0, P(0, 0, 1), direction, 1);
    std::ostringstream out;
    WriteCurveTextRecords(out, {&arc});
    EXPECT_EQ(out.str().substr(0, 7), direction ? "arc\n  +" : "arc\n  -");
    std::istringstream in(out.str());
    std::vector<std::unique_ptr<TEntity1D>> curves;
    std::string error;
    ASSERT_EQ(ReadCurveTextRecords(in, curves, error), 1) << error;
    ASSERT_EQ(curves.size(), 1u);
    auto* read = dynamic_cast<TArc*>(curves[0].get());
    ASSERT_NE(read, nullptr);
    double start = 0, end = 0;
    read->GetAngles(start, end);
    EXPECT_NEAR(start, 0.25, 1e-12);
    EXPECT_NEAR(end, 4.0, 1e-12);
    EXPECT_EQ(read->GetDirection(), direction);
  }
  // A record cut short adds nothing.
  std::istringstream cut("arc\n  +\n  0 0 0\n  1 0 0\n");
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  EXPECT_EQ(ReadCurveTextRecords(cut, curves, error), 0);
  EXPECT_TRUE(curves.empty());
}

TEST(Arc, HasPositionZeroOfTheGeometryManager)
{
  EnsureGeometryClassManager();
  // The class table outlives the test, so the entry found is kept and put back at the end.
  const CRuntimeClass* old = GetGeometryClass(GEOMETRY_POS_ARC);
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_ARC, RUNTIME_CLASS(TArc)), 1);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TArc)), 0x02000000);
  TArc arc(P(0, 0), P(1, 0), P(0, 1), 1, 4);
  CArchive out;
  WriteObjectById(out, arc);
  CArchive in(out.Bytes());
  const std::unique_ptr<TArc> read = ReadObjectById<TArc>(in, RUNTIME_CLASS(TArc));
  ASSERT_NE(read, nullptr);
  EXPECT_NEAR(read->GetLength(), kPi / 2, 1e-12);
  SetGeometryClass(GEOMETRY_POS_ARC, old);
}

struct RecordCase {
  const char* name;
  const char* text;
  bool read;
};

class ArcRecords : public ::testing::TestWithParam<RecordCase> {};

// What is read writes back and reads again; what is refused adds nothing.
TEST_P(ArcRecords, ReadWholeAndWriteBackOrAreRefused)
{
  const RecordCase& c = GetParam();
  std::istringstream in(c.text);
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  ASSERT_EQ(ReadCurveTextRecords(in, curves, error), c.read ? 1 : 0) << c.name << ": " << error;
  if (!c.read) {
    EXPECT_TRUE(curves.empty()) << c.name;
    return;
  }
  std::ostringstream out;
  WriteCurveTextRecords(out, {curves[0].get()});
  std::istringstream again(out.str());
  std::vector<std::unique_ptr<TEntity1D>> reread;
  ASSERT_EQ(ReadCurveTextRecords(again, reread, error), 1) << c.name << ": " << error;
  EXPECT_NEAR(reread[0]->GetLength(), curves[0]->GetLength(), 1e-12) << c.name;
}

// A record is a sign and nine numbers: centre, start and end. The radius is the distance from
// centre to start, so the end may lie much farther off, as (1, 407, 0) does, and just gives the
// direction in which the arc stops. The last case spreads its nine numbers over two lines, with
// the start at the origin and the end at (2, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, ArcRecords,
    ::testing::Values(RecordCase{"start on the centre", "arc\n  +\n  1 2 0\n  1 2 0\n  3 2 0", false},
                      RecordCase{"huge coordinate", "arc\n  +\n  2 4e144 0\n  1 3 0\n  1e10 4e180 0", false},
                      // A radius of a few nanometres off the XY plane keeps
                      // its own plane.
                      RecordCase{"tiny arc off the plane",
                                 "arc\n  +\n  1 2 0\n  1 2 0.0000000051615\n  1 407 0", true},
                      // A radius below the record's fifteen decimals reads
                      // but would not read back: refused.
                      RecordCase{"radius below the decimals",
                                 "arc\n  -\n 0 0 0.0000000000000000000615 0 0.0\n  0 2.0 0 0.0", false}));

TEST(Arc, TransformsKeepTheCourseAndAMirrorReversesIt)
{
  TArc arc(P(0, 0), P(1, 0), P(0, 1), 1, -1);
  TTrfMatrix scale;
  scale.SetIdentity();
  scale.Scale(2, 2, 2);
  arc.Transform(scale, 1);
  EXPECT_NEAR(arc.GetRadius(), 2, 1e-12);
  ExpectPoint(arc.GetEndPoint2(0), 2, 0);
  ExpectPoint(arc.GetEndPoint2(1), 0, 2);

  TTrfMatrix mirror;
  mirror.SetIdentity();
  mirror.Scale(-1, 1, 1);
  arc.Transform(mirror, 1);
  // Mirrored in x, the start (2, 0) goes to (-2, 0) and the end stays at (0, 2). The way between
  // them is now clockwise, from pi to pi/2, so the direction must flip or the arc would cover
  // three quarters. The length stays 2 * pi/2 = pi.
  EXPECT_EQ(arc.GetDirection(), 0);
  ExpectPoint(arc.GetEndPoint2(0), -2, 0);
  ExpectPoint(arc.GetEndPoint2(1), 0, 2);
  EXPECT_NEAR(arc.GetLength(), kPi, 1e-12);

  // Without the flag only the translation moves it.
  TTrfMatrix shift;
  shift.SetIdentity();
  shift.Translate(1, 1, 0);
  shift.Scale(3, 3, 3);
  arc.Transform(shift, 0);
  ExpectPoint(arc.GetCentre(), 1, 1);
  EXPECT_NEAR(arc.GetRadius(), 2, 1e-12);
}

TEST(Arc, GripsRebuildItThroughThreePoints)
{
  TArc arc(P(0, 0), P(1, 0), P(-1, 0), 1, -1); // upper half
  std::vector<std::unique_ptr<TKnotArray>> grips;
  arc.AddGripPoints(grips, 1 | 2 | 0x40);
  ASSERT_EQ(grips.size(), 1u);
  // The middle grip pulled to (0, 2) gives the circle through (1,0),
  // (0,2), (-1,0): centre (0, 0.75), radius 1.25.
  arc.MoveGripPoint(P(0, 2), 2);
  ExpectPoint(arc.GetCentre(), 0, 0.75);
  EXPECT_NEAR(arc.GetRadius(), 1.25, 1e-12);
  ExpectPoint(arc.GetEndPoint2(0), 1, 0);
  // The start's tangent handle pulled straight up keeps the half circle
  // centred between the ends.
  arc.MoveGripPoint(P(1, 1), 3);
  // A vertical tangent at (1, 0) puts the centre on y = 0, and equal distance from both ends puts
  // it on x = 0, which gives (0, 0) and radius 1.
  ExpectPoint(arc.GetCentre(), 0, 0);
  EXPECT_NEAR(arc.GetRadius(), 1, 1e-12);
}

TEST(Arc, ExtendedArcsMeetAsFullCircles)
{
  // Unit circles about (0,0) and (1.5,0) meet at (0.75, +-0.6614378).
  const TArc first(P(0, 0), P(1, 0), P(0, 1), 1, 1);         // 0 .. pi/2
  const TArc second(P(1.5, 0), P(0.5, 0), P(1.5, -1), 1, 2); // pi .. 3pi/2
  const double y = std::sqrt(1 - 0.75 * 0.75);
  std::vector<T3DPoint> points;
  // The upper point (0.75, 0.66) lies on the first arc but before pi on the second circle. The
  // lower one lies on the second arc but below angle 0 on the first. Without extension no point is
  // on both.
  EXPECT_EQ(first.Intersect(&second, points, 0), 0);
  EXPECT_TRUE(points.empty());
  // The extended arc is its circle; the other stays an arc.
  EXPECT_EQ(first.Intersect(&second, points, intersectExtend), 1);
  ASSERT_EQ(points.size(), 1u);
  ExpectPoint(points[0], 0.75, -y);
  points.clear();
  EXPECT_EQ(second.Intersect(&first, points, intersectExtend), 1);
  ASSERT_EQ(points.size(), 1u);
  ExpectPoint(points[0], 0.75, y);
}

TEST(Arc, DeletedArcCutsItsNeighboursLinks)
{
  TLine line(P(-1, 0), P(1, 0), 1);
  // The arc is on the heap so that it can end before the line does. Its destruction has to clear
  // the line's link, or GetNextCurve would return a pointer to freed memory.
  auto* arc = new TArc(P(0, 0), P(1, 0), P(0, 1), 1, 2);
  ASSERT_EQ(line.Connect(arc, 0), 1);
  ASSERT_EQ(line.GetNextCurve(), arc);
  delete arc;
  EXPECT_EQ(line.GetNextCurve(), nullptr);
}

struct SnapCase {
  const char* name;
  int modes;
  T3DPoint cursor, reference;
  int kind;
  T3DPoint point;
};

class ArcSnaps : public ::testing::TestWithParam<SnapCase> {};

// The quarter of radius 2 about the origin, from (2, 0) to (0, 2).
TEST_P(ArcSnaps, OfferTheNearestCandidateOfTheModes)
{
  const SnapCase& c = GetParam();
  TArc arc(P(0, 0), P(2, 0), P(0, 2), 1, 1);
  PlainMapping view;
  T3DPoint out;
  int kind = 0;
  // A result below zero means that no candidate was found, so kind and point are looked at just
  // after a result of zero or more.
  ASSERT_GE(arc.FindSnapPoint({}, c.cursor, c.reference, &view, c.modes, out, kind, {}), 0.0) << c.name;
  EXPECT_EQ(kind, c.kind) << c.name;
  ExpectPoint(out, c.point.x, c.point.y);
}

const double s2 = std::sqrt(2.0);
// In the end case the cursor is 0.22 from (0, 2) and about 1.37 from the middle, so the end wins.
// From (2, 4) the circle has the tangent points (2, 0) and (-1.2, 1.6); the second is beyond the
// quarter, so (2, 0) is the answer.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcSnaps,
    ::testing::Values(SnapCase{"end", snapEnd | snapMiddle, P(0.1, 1.8), P(0, 0), snapEnd, P(0, 2)},
                      SnapCase{"middle", snapEnd | snapMiddle, P(1.5, 1.5), P(0, 0), snapMiddle, P(s2, s2)},
                      SnapCase{"centre", snapCentre | snapEnd, P(0.2, 0.1), P(0, 0), snapCentre, P(0, 0)},
                      SnapCase{"nearest", snapNearest, P(3, 3), P(0, 0), snapNearest, P(s2, s2)},
                      SnapCase{"perpendicular", snapPerpendicular, P(1.5, 1.5), P(-1, -1), snapPerpendicular,
                               P(s2, s2)},
                      SnapCase{"tangent", snapTangent, P(2, 1), P(2, 4), snapTangent, P(2, 0)}));

TEST(ArcSnapsOutside, NearestBeyondTheSweepIsNoCandidate)
{
  TArc arc(P(0, 0), P(2, 0), P(0, 2), 1, 1);
  PlainMapping view;
  T3DPoint out;
  int kind = 0;
  // The circle's nearest point to (3, -3) is at -pi/4, outside the sweep from 0 to pi/2. The snap
  // does not fall back to the end (2, 0).
  EXPECT_LT(arc.FindSnapPoint({}, P(3, -3), P(0, 0), &view, snapNearest, out, kind, {}), 0.0);
}

struct ArcEdit : TCommand {
  TArc* arc = nullptr;
  TArc* edited = nullptr;
  int Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t) override
  {
    return arc->ExchangeGeometry(edited, journal);
  }
};

TEST(Arc, ExchangeGeometryRecordsOldThenNew)
{
  auto stream = std::make_unique<TMemoryJournalStream>();
  // The journal takes the stream over, so a plain pointer is kept for reading the bytes; it is
  // good while the journal lives.
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  TArc arc(P(0, 0), 1, 0, 1, P(0, 0, 1), 1, 1), edited(P(5, 5), 2, 0.5, 3, P(0, 0, 1), 0, 2);
  ArcEdit edit;
  edit.arc = &arc;
  edit.edited = &edited;
  journal.ExecuteAndRecord(&edit, 1);
  // Two records of nine doubles and the direction.
  const std::vector<std::uint8_t>& recorded = bytes->Bytes();
  ASSERT_EQ(recorded.size(), size_t(2 * 76));
  double before[9], after[9];
  // Index 5 is byte 40 of a record, the offset the radius has in the archive after the entity
  // part. The second record begins at byte 76, after nine doubles of 8 bytes and a direction of 4.
  std::memcpy(before, recorded.data(), sizeof before);
  std::memcpy(after, recorded.data() + 76, sizeof after);
  EXPECT_EQ(before[5], 1.0); // old radius
  EXPECT_EQ(after[5], 2.0);  // new radius
  EXPECT_EQ(arc.GetRadius(), 2.0);
  EXPECT_EQ(arc.GetDirection(), 0);
}

// The edit of an arc in the drawing as the journal records it: the arc's
// id, then its old and new geometry.
class TArcGeometryEdit : public TCommand {
  DECLARE_COMMAND_CLASS(TArcGeometryEdit)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override
  {
    auto* arc = reinterpret_cast<TArc*>(a);
    journal->BeginRecord(this);
    // The journal gets the id and not the pointer, because a replay has to find the arc in the
    // document again. Replay must read in this same order: id, then geometry.
    journal->WriteInt(arc->GetId());
    arc->ExchangeGeometry(reinterpret_cast<TArc*>(b), journal);
    journal->EndRecord();
    return 1;
  }
  int Replay(TCommandJournal* journal) override
  {
    auto* document = dynamic_cast<TCadDocument*>(journal->GetDocument());
    auto* arc = document ? dynamic_cast<TArc*>(document->FindEntity(journal->ReadInt())) : nullptr;
    if (!arc)
      return 0;
    // The exchange needs a partner, and this empty arc is just storage for it, as the geometry
    // comes from the journal.
    TArc other;
    return arc->ExchangeGeometry(&other, journal);
  }
  std::string GetCommandName() const override { return "ModificaArco"; }
};
IMPLEMENT_COMMAND_CLASS(TArcGeometryEdit)

void ExpectArc(const TArc& arc, const TArc& expected)
{
  ExpectPoint(arc.GetCentre(), expected.GetCentre().x, expected.GetCentre().y, expected.GetCentre().z, 0);
  EXPECT_EQ(arc.GetRadius(), expected.GetRadius());
  double s1 = 0, e1 = 0, s2 = 0, e2 = 0;
  arc.GetAngles(s1, e1);
  expected.GetAngles(s2, e2);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(arc.GetDirection(), expected.GetDirection());
}

TEST(Arc, GeometryEditIsUndoneAndRedoneThroughTheJournal)
{
  // The edit borrows the last command's place for the test: the indices
  // are journal data the other tests count on.
  RegisterCadCommands();
  const int place = GetCommandClassCount() - 1;
  // A destructor gives the place back even when a failed ASSERT leaves the test early. Declared
  // before the document, it runs after the document and its journal are gone, so the edit's class
  // holds its place as long as they live.
  struct GiveBack {
    int place;
    const CRuntimeClass* held;
    ~GiveBack() { ReplaceCommandClass(place, held); }
  } giveBack{place, GetCommandClass(place)};
  ASSERT_EQ(ReplaceCommandClass(place, RUNTIME_CLASS(TArcGeometryEdit)), 1);
  TArcGeometryEdit edit;
  edit.SetClassId(place);
  TCadDocument document;
  const TArc original(P(0, 0), 1, 0, kPi / 2, P(0, 0, 1), 1, -1);
  const TArc edited(P(5, 5), 2, 0.5, 3, P(0, 0, 1), 0, -1);
  auto* arc = new TArc(original);
  document.AddEntity(arc);
  TArc target(edited);
  document.GetJournal().ExecuteAndRecord(&edit, 0, reinterpret_cast<std::intptr_t>(arc),
                                         reinterpret_cast<std::intptr_t>(&target));
  ExpectArc(*arc, edited);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(document.GetJournal().Undo(&document, nullptr), 1);
    ExpectArc(*arc, original);
    ASSERT_EQ(document.GetJournal().Redo(&document, nullptr), 1);
    ExpectArc(*arc, edited);
  }
  EXPECT_EQ(document.FindEntity(arc->GetId()), arc);
}

TEST(Arc, DescribesItselfInDegrees)
{
  const TArc arc(P(1, 2, 0), 2, 0, kPi / 2, P(0, 0, 1), 1, 7);
  std::string text;
  ASSERT_EQ(arc.GetInfoText(text), 1);
  EXPECT_EQ(text,
            "\r\n\tARCO\t#7\r\n\tCentro:\t X: 1.00, Y: 2.00, Z: 0.00\r\n\tRaggio:\t 2.00"
            "\r\n\tAngolo iniziale:\t 0.00\r\n\tAngolo finale:  \t 90.00\r\n\tLunghezza:      \t 3.14\r\n");
}

} // namespace
