#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/PointExpectations.h"
#include "cad/entities/Arc.h"
#include "cad/entities/CurveRecords.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/Text.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/RecordingDoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "sections/GeometryClassManager.h"
#include "sections/WEdgeSolid.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TTrfMatrix Identity()
{
  TTrfMatrix m;
  m.SetIdentity();
  return m;
}

// A document whose counter gives the members' ids.
class PolycurveTest : public ::testing::Test {
protected:
  void SetUp() override { SetGlobalDocument(&document); }
  void TearDown() override { SetGlobalDocument(nullptr); }
  TCadDocument document;
  Platform::ScopedTraceRecorder trace;
};

TEST_F(PolycurveTest, ClosedTriangleFromPlanePoints)
{
  const auto triangle = TPolycurve::ConstructFromPointArray({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, Identity(), 99);
  ASSERT_EQ(triangle->GetMemberCount(), 3u);
  EXPECT_EQ(triangle->GetId(), 99);
  // Each line takes the next value of the document's counter.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(triangle->GetMember(i)->GetId(), int(i) + 1);
  EXPECT_EQ(triangle->IsClosed(), 1);
  EXPECT_EQ(triangle->GetMember(2)->GetNextCurve(), triangle->GetMember(0));
  EXPECT_EQ(triangle->GetMember(0)->GetPreviousCurve(), triangle->GetMember(2));
  EXPECT_NEAR(triangle->GetLength(), 3.4142136, 1e-7);

  // A point array through a matrix: (x, y, 0) moved by it.
  TTrfMatrix move = Identity();
  move.Translate(10, 20, 5);
  const auto moved = TPolycurve::ConstructFromPointArray({{0, 0}, {1, 0}}, move, 1);
  ExpectPoint(moved->GetEndPoint2(1), 11, 20, 5);
  // Fewer than two points: no member.
  EXPECT_EQ(TPolycurve::ConstructFromPolygon({P(1, 1)}, 2)->GetMemberCount(), 0u);
}

struct DistanceCase {
  const char* name;
  bool closed;
  double s;
  int found;
  T3DPoint expected;
};

TEST_F(PolycurveTest, PointsAlongTheChain)
{
  const auto open = TPolycurve::ConstructFromPolygon({P(0, 0), P(1, 0), P(1, 1)}, 1);
  const auto closed = TPolycurve::ConstructFromPolygon({P(0, 0), P(1, 0), P(1, 1), P(0, 0)}, 2);
  const double total = 2 + std::sqrt(2.0);
  const DistanceCase cases[] = {
      {"open, second member", false, 1.5, 1, P(1, 0.5)},
      {"open, at its start", false, 0, 1, P(0, 0)},
      {"open, at its end", false, 2, 1, P(1, 1)},
      {"open, before its start", false, -1, 0, {}},
      {"open, beyond its end", false, 2.5, 0, {}},
      {"closed, negative from the end", true, -1, 1, P(std::sqrt(0.5), std::sqrt(0.5))},
      {"closed, beyond once round", true, total + 1, 0, {}},
  };
  for (const DistanceCase& c : cases) {
    const TPolycurve& curve = c.closed ? *closed : *open;
    T3DPoint p(7, 7, 7);
    EXPECT_EQ(curve.GetPointAtDistance(c.s, p), c.found) << c.name;
    if (c.found)
      ExpectPoint(p, c.expected.x, c.expected.y);
    EXPECT_EQ(curve.GetMemberAtDistance(c.s, nullptr) != nullptr, c.found != 0) << c.name;
  }
  double s = 0;
  ASSERT_EQ(open->ProjectPoint(P(1, 0.25), s), 1);
  EXPECT_NEAR(s, 1.25, 1e-12);
  EXPECT_EQ(open->ProjectPoint(P(3, 3), s), 0);
  T3DPoint tangent;
  ASSERT_EQ(open->GetTangentAtDistance(1.5, tangent), 1);
  ExpectPoint(tangent, 0, 1);
}

TEST_F(PolycurveTest, ReversedOpenChainRunsBackLinked)
{
  const auto curve = TPolycurve::ConstructFromPolygon({P(0, 0), P(1, 0), P(1, 1)}, 1);
  curve->ReverseChain(nullptr);
  ASSERT_EQ(curve->GetMemberCount(), 2u);
  ExpectPoint(curve->GetMember(0)->GetEndPoint2(0), 1, 1);
  ExpectPoint(curve->GetMember(0)->GetEndPoint2(1), 1, 0);
  ExpectPoint(curve->GetMember(1)->GetEndPoint2(0), 1, 0);
  ExpectPoint(curve->GetMember(1)->GetEndPoint2(1), 0, 0);
  EXPECT_EQ(curve->GetMember(0)->GetNextCurve(), curve->GetMember(1));
  EXPECT_EQ(curve->GetMember(1)->GetPreviousCurve(), curve->GetMember(0));
  EXPECT_EQ(curve->GetMember(1)->GetNextCurve(), nullptr);
  EXPECT_EQ(curve->IsClosed(), 0);

  // A closed one stays closed, its last member linked to its first.
  const auto closed = TPolycurve::ConstructFromPolygon({P(0, 0), P(1, 0), P(1, 1), P(0, 0)}, 2);
  closed->ReverseChain(nullptr);
  EXPECT_EQ(closed->IsClosed(), 1);
  ExpectPoint(closed->GetMember(0)->GetEndPoint2(1), 1, 1);
  EXPECT_EQ(closed->GetMember(2)->GetNextCurve(), closed->GetMember(0));
}

// ---- building a closed chain

struct ChainCase {
  const char* name;
  std::vector<std::pair<T3DPoint, T3DPoint>> lines;
  int result;
  size_t members;  // in the polycurve afterwards
  size_t leftOver; // in the list afterwards
  std::vector<std::string> messages;
};

std::vector<TEntity*> Lines(const std::vector<std::pair<T3DPoint, T3DPoint>>& ends)
{
  std::vector<TEntity*> list;
  for (const auto& [a, b] : ends)
    list.push_back(new TLine(a, b, -1));
  return list;
}

TEST_F(PolycurveTest, BuildClosedChainCases)
{
  const char* failed = "\r\nConnessione fallita:";
  const ChainCase cases[] = {
      {"shuffled square, mixed directions",
       {{P(1, 1), P(1, 0)}, {P(0, 1), P(0, 0)}, {P(0, 0), P(1, 0)}, {P(1, 1), P(0, 1)}},
       1,
       4,
       0,
       {"\r\nConnessione riuscita"}},
      {"open path",
       {{P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1)}, {P(1, 1), P(0, 1)}},
       0,
       0,
       3,
       {std::string(failed) +
        "Non è stato possibile connettere l'entità con estremi\r\n[0.00, 0.00], [1.00, 0.00]"}},
      {"one curve", {{P(0, 0), P(1, 0)}}, 1, 1, 0, {}},
      // At a corner two sides meet the spur: the first of them in the list
      // is taken, so the square closes and the spur is left.
      {"spur after the side it shares a corner with",
       {{P(0, 0), P(1, 0)}, {P(1, 0), P(1, 1)}, {P(1, 0), P(2, 0)}, {P(1, 1), P(0, 1)}, {P(0, 1), P(0, 0)}},
       1,
       4,
       1,
       {"\r\nConnessione riuscita"}},
      // The spur first: the chain runs into it, then grows back from the
      // first curve's start round to the corner, and stays open.
      {"spur before the side",
       {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}, {P(1, 0), P(1, 1)}, {P(1, 1), P(0, 1)}, {P(0, 1), P(0, 0)}},
       0,
       5,
       0,
       {failed}},
  };
  for (const ChainCase& c : cases) {
    trace.sink.lines.clear();
    std::vector<TEntity*> list = Lines(c.lines);
    const std::vector<TEntity*> all = list;
    TPolycurve chain;
    T3DPoint end;
    EXPECT_EQ(chain.BuildClosedChain(list, end), c.result) << c.name;
    EXPECT_EQ(chain.GetMemberCount(), c.members) << c.name;
    EXPECT_EQ(list.size(), c.leftOver) << c.name;
    EXPECT_EQ(trace.sink.lines, c.messages) << c.name;
    if (c.result == 1 && c.members > 1) {
      EXPECT_EQ(chain.IsClosed(), 1) << c.name;
      for (size_t i = 0; i < chain.GetMemberCount(); ++i)
        ExpectPoint(chain.GetMember(i)->GetEndPoint2(1),
                    chain.GetMember((i + 1) % c.members)->GetEndPoint2(0).x,
                    chain.GetMember((i + 1) % c.members)->GetEndPoint2(0).y);
    }
    // Every curve is in the polycurve or in the list, once.
    std::vector<TEntity*> seen = list;
    for (size_t i = 0; i < chain.GetMemberCount(); ++i)
      seen.push_back(chain.GetMember(i));
    std::sort(seen.begin(), seen.end());
    std::vector<TEntity*> expected = all;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << c.name;
    for (TEntity* e : list)
      delete e;
  }
}

TEST_F(PolycurveTest, BuildClosedChainWithoutCurves)
{
  TText text;
  std::vector<TEntity*> list{&text};
  TPolycurve chain;
  T3DPoint end;
  EXPECT_EQ(chain.BuildClosedChain(list, end), 0);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0],
            "\r\nConnessione fallita:\r\nNessuna entità valida presente in questa parte");

  // A polycurve that has members builds nothing.
  const auto full = TPolycurve::ConstructFromPolygon({P(0, 0), P(1, 0)}, 1);
  TLine line(P(1, 0), P(2, 0), -1);
  std::vector<TEntity*> one{&line};
  EXPECT_EQ(full->BuildClosedChain(one, end), 0);
  EXPECT_EQ(one.size(), 1u);
}

// ---- archives and text records

class PolycurveClasses : public PolycurveTest {
protected:
  void SetUp() override
  {
    PolycurveTest::SetUp();
    EnsureGeometryClassManager();
    for (auto [position, cls] : {std::pair{GEOMETRY_POS_LINE, RUNTIME_CLASS(TLine)},
                                 {GEOMETRY_POS_ARC, RUNTIME_CLASS(TArc)},
                                 {GEOMETRY_POS_TEXT, RUNTIME_CLASS(TText)},
                                 {GEOMETRY_POS_POLYCURVE, RUNTIME_CLASS(TPolycurve)}}) {
      m_old.emplace_back(position, GetGeometryClass(position));
      ASSERT_EQ(SetGeometryClass(position, cls), 1);
    }
  }
  void TearDown() override
  {
    for (auto [position, cls] : m_old)
      SetGeometryClass(position, cls);
    PolycurveTest::TearDown();
  }
  std::vector<std::pair<int, const CRuntimeClass*>> m_old;
};

std::unique_ptr<TPolycurve> LineAndArc()
{
  std::vector<std::unique_ptr<TEntity1D>> members;
  members.push_back(std::make_unique<TLine>(P(0, 0), P(10, 0), 11));
  members.push_back(std::make_unique<TArc>(P(10, 10), P(10, 0), P(20, 10), 1, 12));
  return TPolycurve::ConstructFromList(std::move(members), 10);
}

TEST_F(PolycurveClasses, ArchiveKeepsMembersInOrderAndMapsTheirIds)
{
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TPolycurve)), 0x02000008);
  const auto curve = LineAndArc();
  CArchive out;
  WriteObjectById(out, *curve);
  const std::vector<std::uint8_t> bytes = out.Bytes();
  // Class id, entity part, links, count, then the first member's class id.
  std::int32_t count = 0, firstMember = 0;
  std::memcpy(&count, bytes.data() + 4 + 21 + 8, 4);
  std::memcpy(&firstMember, bytes.data() + 4 + 21 + 8 + 4, 4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(firstMember, 0x02000006);

  TCadDocument target;
  SetGlobalDocument(&target);
  CArchive in(bytes);
  const auto read = ReadObjectById<TPolycurve>(in, RUNTIME_CLASS(TPolycurve));
  ASSERT_EQ(read->GetMemberCount(), 2u);
  EXPECT_NE(dynamic_cast<TLine*>(read->GetMember(0)), nullptr);
  EXPECT_NE(dynamic_cast<TArc*>(read->GetMember(1)), nullptr);
  EXPECT_EQ(target.FindEntity(11), read->GetMember(0));
  EXPECT_EQ(target.FindEntity(12), read->GetMember(1));
  EXPECT_EQ(read->GetMember(0)->GetNextCurve(), read->GetMember(1));
  EXPECT_NEAR(read->GetLength(), curve->GetLength(), 1e-12);
}

TEST_F(PolycurveClasses, DamagedArchivesAreRefusedWhole)
{
  CArchive out;
  WriteObjectById(out, *LineAndArc());
  const std::vector<std::uint8_t> good = out.Bytes();
  const size_t countAt = 4 + 21 + 8, memberAt = countAt + 4;
  const auto patched = [&](size_t at, std::int32_t value) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  TText text;
  CArchive textOut;
  WriteObjectById(textOut, text);
  std::vector<std::uint8_t> textMember(good.begin(), good.begin() + countAt);
  const std::int32_t one = 1;
  textMember.insert(textMember.end(), reinterpret_cast<const std::uint8_t*>(&one),
                    reinterpret_cast<const std::uint8_t*>(&one) + 4);
  textMember.insert(textMember.end(), textOut.Bytes().begin(), textOut.Bytes().end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"count beyond the bytes", patched(countAt, 0x7FFFFFFF)},
      {"negative count", patched(countAt, -1)},
      {"member that is no curve", textMember},
      {"member of no class", patched(memberAt, 0x020000FF)},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 9)},
  };
  for (const Case& c : cases) {
    TCadDocument target;
    SetGlobalDocument(&target);
    CArchive in(c.bytes);
    EXPECT_THROW(ReadObjectById<TPolycurve>(in, RUNTIME_CLASS(TPolycurve)), CArchiveException) << c.name;
    EXPECT_EQ(target.FindEntity(11), nullptr) << c.name;
    SetGlobalDocument(&document);
  }
  // A member whose id the drawing already holds.
  TCadDocument target;
  SetGlobalDocument(&target);
  target.AddEntity(new TLine(P(5, 5), P(6, 6), 12));
  CArchive in(good);
  EXPECT_THROW(ReadObjectById<TPolycurve>(in, RUNTIME_CLASS(TPolycurve)), CArchiveException);
  EXPECT_EQ(target.FindEntity(11), nullptr);
  SetGlobalDocument(&document);
}

TEST_F(PolycurveClasses, OwnLinkToAMemberIsCut)
{
  // The polycurve's own next link names its first member, which the
  // drawing's map knows once the members are read.
  CArchive out;
  WriteObjectById(out, *LineAndArc());
  std::vector<std::uint8_t> bytes = out.Bytes();
  const std::int32_t firstMember = 11;
  std::memcpy(bytes.data() + 4 + 21, &firstMember, 4);
  TCadDocument target;
  SetGlobalDocument(&target);
  CArchive in(bytes);
  auto read = ReadObjectById<TPolycurve>(in, RUNTIME_CLASS(TPolycurve));
  read->Notify(5, 0, 0);
  EXPECT_EQ(read->GetNextCurve(), nullptr);
  read.reset();
  EXPECT_EQ(target.FindEntity(11), nullptr);
  SetGlobalDocument(&document);
}

TEST_F(PolycurveTest, TextRecordsReadBack)
{
  std::ostringstream out;
  const auto curve = LineAndArc();
  const TPolycurve empty;
  WriteCurveTextRecords(out, {curve.get(), &empty, curve->GetMember(0)});
  std::istringstream in(out.str());
  std::vector<std::unique_ptr<TEntity1D>> read;
  std::string error;
  ASSERT_EQ(ReadCurveTextRecords(in, read, error), 1) << error;
  ASSERT_EQ(read.size(), 3u);
  const auto* polycurve = dynamic_cast<const TPolycurve*>(read[0].get());
  ASSERT_NE(polycurve, nullptr);
  ASSERT_EQ(polycurve->GetMemberCount(), 2u);
  EXPECT_NEAR(polycurve->GetLength(), 10 + 5 * kPi, 1e-12);
  EXPECT_EQ(polycurve->GetMember(0)->GetNextCurve(), polycurve->GetMember(1));
  EXPECT_EQ(dynamic_cast<const TPolycurve*>(read[1].get())->GetMemberCount(), 0u);
  EXPECT_NE(dynamic_cast<const TLine*>(read[2].get()), nullptr);

  struct Bad {
    const char* name;
    const char* text;
    const char* error;
  };
  const Bad bad[] = {
      {"count cut short", "polycurve\n  2\nline\n  0 0 0\n  1 0 0\n", "line 1: the polycurve record"},
      {"member of no kind", "polycurve\n  1\ncircle\n  0 0 0\n  1\n  0 0 1\n",
       "line 1: the polycurve record"},
      {"count not whole", "polycurve\n  1.5\nline\n  0 0 0\n  1 0 0\n", "line 1: the polycurve record"},
      {"junk after the count", "polycurve\n  1 x\nline\n  0 0 0\n  1 0 0\n", "line 1: the polycurve record"},
      {"record after a whole polycurve", "polycurve\n  1\nline\n  0 0 0\n  1 0 0\nnothing\n",
       "line 6: no curve record"},
  };
  for (const Bad& b : bad) {
    std::istringstream text(b.text);
    std::vector<std::unique_ptr<TEntity1D>> none;
    std::string message;
    EXPECT_EQ(ReadCurveTextRecords(text, none, message), 0) << b.name;
    EXPECT_TRUE(none.empty()) << b.name;
    EXPECT_EQ(message.rfind(b.error, 0), 0u) << b.name << ": " << message;
  }
}

// ---- through the members

TEST_F(PolycurveTest, IntersectionsOfTwoPolycurvesTryEveryPair)
{
  // A zigzag over a horizontal bar: four crossings.
  const auto bar = TPolycurve::ConstructFromPolygon({P(0, 0), P(4, 0), P(8, 0)}, 1);
  const auto zigzag = TPolycurve::ConstructFromPolygon({P(0, -1), P(2, 1), P(4, -1), P(6, 1), P(8, -1)}, 2);
  std::vector<T3DPoint> points;
  EXPECT_EQ(bar->Intersect(zigzag.get(), points, 0), 1);
  ASSERT_EQ(points.size(), 4u);
  std::vector<double> xs;
  for (const T3DPoint& p : points)
    xs.push_back(p.x);
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], 1, 1e-12);
  EXPECT_NEAR(xs[3], 7, 1e-12);
  // A line against the polycurve, from either side.
  TLine cut(P(5, -2), P(5, 2), -1);
  points.clear();
  EXPECT_EQ(cut.Intersect(zigzag.get(), points, 0), 1);
  ASSERT_EQ(points.size(), 1u);
  ExpectPoint(points[0], 5, 0);
}

TEST_F(PolycurveTest, InfoTextAndEmptyPolycurve)
{
  const auto curve = TPolycurve::ConstructFromPolygon({P(0, 0), P(3, 0), P(3, 4), P(0, 0)}, 7);
  std::string text;
  ASSERT_EQ(curve->GetInfoText(text), 1);
  EXPECT_EQ(text, "\r\n\tPOLICURVA\t#7\r\n\tNumero entità:\t 3\r\n\tLunghezza:\t 12.00\r\n");

  TPolycurve empty;
  RecordingDoubleDC dc;
  EXPECT_NO_THROW(empty.Draw(&dc, 0));
  for (const DrawCall& call : dc.calls)
    EXPECT_TRUE(call.op.rfind("Draw", 0) != 0 && call.op.rfind("Fill", 0) != 0) << call.op;
  T2DRect rect(1, 2, 3, 4);
  EXPECT_NO_THROW(empty.GetBoundingRect(rect, nullptr));
  EXPECT_TRUE(rect.IsEmpty());
  T3DPoint p;
  EXPECT_EQ(empty.GetPointAtDistance(0, p), 0);
  double s = 0;
  EXPECT_EQ(empty.ProjectPoint(P(0, 0), s), 0);
  EXPECT_EQ(empty.IsClosed(), 0);
  EXPECT_EQ(empty.GetLength(), 0.0);
}

TEST_F(PolycurveTest, ColourAndTransformReachTheMembers)
{
  const auto curve = LineAndArc();
  curve->SetColor(0x123456);
  EXPECT_EQ(curve->GetMember(1)->GetStoredColor(), 0x123456u);
  TTrfMatrix move = Identity();
  move.Translate(1, 2, 0);
  curve->Transform(move, 1);
  ExpectPoint(curve->GetEndPoint2(0), 1, 2);
  ExpectPoint(curve->GetEndPoint2(1), 21, 12);
  // The clone has copies of the members.
  std::unique_ptr<TEntity> copy(curve->CopyAttributesTo(nullptr));
  auto* clone = dynamic_cast<TPolycurve*>(copy.get());
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->GetMemberCount(), 2u);
  EXPECT_NE(clone->GetMember(0), curve->GetMember(0));
  EXPECT_NEAR(clone->GetLength(), curve->GetLength(), 1e-12);
}

TEST_F(PolycurveTest, SolidSectionsAreClosedPolycurves)
{
  // A 3 x 3 square with a 1 x 1 hole, 2 high, cut at z = 0.7.
  TPolygonArray loops;
  for (auto [points, solid] : {std::pair{std::vector<T2DPoint>{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 1},
                               {std::vector<T2DPoint>{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, 0}}) {
    auto loop = std::make_unique<TPolygon2D>();
    for (const T2DPoint& p : points)
      loop->Add(p);
    loop->m_solid = solid;
    loops.push_back(std::move(loop));
  }
  TWEdgeSolid prism;
  ASSERT_EQ(prism.BuildFromLoopGroups(loops, 1), 1);
  ASSERT_NE(prism.ExtrudeMesh(2, 1, 0), nullptr);
  T3DFrame plane;
  SetFrameOrigin(plane, {0, 0, 0.7});

  TEntityList curves;
  SetSectionCurveMaker({});
  EXPECT_EQ(prism.GetPlaneSectionCurves(plane, curves, 0, 1), 0);
  EXPECT_TRUE(curves.empty());
  SetSectionCurveMaker(NewSectionPolycurve);
  for (int transform : {0, 1}) {
    curves.clear();
    ASSERT_EQ(prism.GetPlaneSectionCurves(plane, curves, 0, transform), 1);
    ASSERT_EQ(curves.size(), 2u);
    std::vector<double> lengths;
    for (TEntity* e : curves) {
      std::unique_ptr<TPolycurve> curve(dynamic_cast<TPolycurve*>(e));
      ASSERT_NE(curve, nullptr);
      EXPECT_EQ(curve->IsClosed(), 1);
      EXPECT_NEAR(curve->GetEndPoint2(0).z, transform ? 0.7 : 0.0, 1e-12);
      lengths.push_back(curve->GetLength());
    }
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths[0], 4, 1e-9);
    EXPECT_NEAR(lengths[1], 12, 1e-9);
  }
  SetSectionCurveMaker({});
}

struct BulgeCase {
  const char* name;
  double start, end; // degrees, counter-clockwise
  int direction;
  double bulge;
};

TEST(ArcBulge, QuarterHalfAndThreeQuarters)
{
  const BulgeCase cases[] = {
      {"quarter", 0, 90, 1, 0.41421356},
      {"quarter clockwise", 0, 90, 0, -0.41421356},
      {"half", 0, 180, 1, 1.0},
      {"half clockwise", 0, 180, 0, -1.0},
      {"270 degrees", 0, 270, 1, 2.41421356},
      {"270 degrees clockwise", 30, 300, 0, -2.41421356},
  };
  for (const BulgeCase& c : cases) {
    const TArc arc(P(0, 0), 3, c.start * kPi / 180, c.end * kPi / 180, P(0, 0, 1), c.direction, -1);
    EXPECT_NEAR(GetArcBulge(arc), c.bulge, 1e-8) << c.name;
  }
  // Seen from below, counter-clockwise turns clockwise.
  const TArc under(P(0, 0), 3, 0, kPi / 2, P(0, 0, -1), 1, -1);
  EXPECT_NEAR(GetArcBulge(under), -0.41421356, 1e-8);
}

} // namespace
