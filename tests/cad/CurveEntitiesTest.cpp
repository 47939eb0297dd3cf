/*
 * Drives lines, circles, texts and the links between curves through their public calls, and checks
 * return codes, geometry, archive bytes and text output against worked values. Much of it turns on
 * round trips: an entity is stored into an archive, journal or text stream, read back and
 * compared, then read again from shortened or altered input that must be refused. Curve links are
 * pointers in memory but ids in an archive, so the tests that resolve them run with a global
 * document set. The class table and its file versions are shared by the whole process, so tests
 * that change them put them back. Calls that hand out new entities get their results wrapped in
 * unique_ptr at once, because the caller owns them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/PointExpectations.h"
#include "cad/SnapSegment.h"
#include "cad/entities/Circle.h"
#include "cad/entities/CurveRecords.h"
#include "cad/entities/Line.h"
#include "cad/entities/Text.h"
#include "foundation/ClassManager.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "foundation/VarRegistry.h"
#include "graphics/TextFont.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "sections/GeometryClassManager.h"

namespace {

// Byte offsets below count from here. For a line, the next link's id is at +0, the previous link's
// at +4 and the start's x at +8.
constexpr int kEntityPart = 21; // bytes of the entity part of an archive

// A default-constructed archive stores, while one built from bytes loads, so the same Serialize
// call serves both ways. That is also why the entity cannot be const.
std::vector<std::uint8_t> Store(TEntity& entity)
{
  CArchive ar;
  entity.Serialize(ar);
  return ar.Bytes();
}

// A curve that keeps the base chain walk and counts its reversals.
class WalkCurve : public TEntity1D {
public:
  // The ends are kept as plain points, which is all Connect needs to match curves through
  // GetEndPoint2.
  WalkCurve(T3DPoint a, T3DPoint b) : start(a), end(b) {}
  T3DPoint GetEndPoint2(int which) const override { return which == 0 ? start : end; }
  // Swapping the ends makes GetEndPoint2 answer for the turned curve at once. The count is needed
  // as well: two reversals would restore the geometry and look like none.
  void ReverseDirection() override
  {
    std::swap(start, end);
    ++reversals;
  }
  T3DPoint start, end;
  int reversals = 0;
};

// The expected value is the int that PointsCoincide returns: 1 for coincident, 0 for apart.
struct CoincideCase {
  T3DPoint a, b;
  int expected;
};

class Coincidence : public ::testing::TestWithParam<CoincideCase> {};

// At 1000 from the origin a tolerance of 1e-7 allows about 1e-4, so a gap of 1e-5 passes and one
// of 1e-3 fails. Near the origin a purely relative limit would shrink to almost nothing, yet
// points about 7e-9 apart must still coincide, while points 1.4e-6 apart must not.
TEST_P(Coincidence, IsRelativeToTheDistanceFromTheOrigin)
{
  EXPECT_EQ(PointsCoincide(GetParam().a, GetParam().b, 1e-7), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Coincidence,
                         ::testing::Values(CoincideCase{P(1000, 0), P(1000.00001, 0), 1},
                                           CoincideCase{P(1000, 0), P(1000.001, 0), 0},
                                           CoincideCase{P(5e-9, 0), P(0, -5e-9), 1},
                                           CoincideCase{P(1e-6, 0), P(0, 1e-6), 0}));

// The return value and the links are stated separately, so a call that reports success without
// linking, or links while reporting 0, is caught.
struct ConnectCase {
  int mode;
  int result;
  bool linked;
};

class ConnectModes : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectModes, JoinOnlyTheEndsTheModeNames)
{
  TLine first(P(0, 0), P(1, 0), 1), second(P(1, 0), P(2, 0), 2);
  EXPECT_EQ(first.Connect(&second, GetParam().mode), GetParam().result);
  // A link has two halves, and both must appear or both be absent. A half link would leave one
  // curve pointing at a neighbour that does not know of it.
  EXPECT_EQ(first.GetNextCurve() == &second, GetParam().linked);
  EXPECT_EQ(second.GetPreviousCurve() == &first, GetParam().linked);
}

// Only the first line's end meets the second's start: mode 0 and 2 try it,
// 1 (and above 2, taken as 1) and below 0 do not.
INSTANTIATE_TEST_SUITE_P(Table, ConnectModes,
                         ::testing::Values(ConnectCase{0, 1, true}, ConnectCase{1, 0, false},
                                           ConnectCase{2, 1, true}, ConnectCase{3, 0, false},
                                           ConnectCase{-1, 0, false}));

TEST(CurveChain, ConnectReversesAnOtherThatMeetsEndToEnd)
{
  TLine first(P(0, 0), P(1, 0), 1), second(P(2, 0), P(1, 0), 2);
  // A curve is never joined to itself; the call answers 0 and the line stays free for the next
  // connection.
  EXPECT_EQ(first.Connect(&first, 2), 0);
  // The second line runs from (2,0) to (1,0), so its end, not its start, lies on the first line's
  // end. Connect turns it round so that the chain runs one way, 0 to 1 to 2.
  ASSERT_EQ(first.Connect(&second, 0), 1);
  ExpectPoint(second.GetStart(), 1, 0);
  ExpectPoint(second.GetEnd(), 2, 0);
  EXPECT_EQ(second.GetPreviousCurve(), &first);

  // No other curve: mode 2 cuts both links and the back links.
  TLine before(P(-1, 0), P(0, 0), 3);
  // Mode 1 joins the first line's start to the other's end, here both (0,0). The first line now
  // has a neighbour on each side, so the cut below has two links and two back links to clear.
  ASSERT_EQ(first.Connect(&before, 1), 1);
  EXPECT_EQ(first.Connect(nullptr, 2), 1);
  EXPECT_EQ(first.GetNextCurve(), nullptr);
  EXPECT_EQ(first.GetPreviousCurve(), nullptr);
  EXPECT_EQ(second.GetPreviousCurve(), nullptr);
  EXPECT_EQ(before.GetNextCurve(), nullptr);
}

// The inner scope ends the second line's life while the first still points at it. Its destructor
// has to clear that pointer, or the first line would be left with a dangling next link.
TEST(CurveChain, DestroyedCurveCutsItsNeighboursLinks)
{
  TLine first(P(0, 0), P(1, 0), 1);
  {
    TLine second(P(1, 0), P(2, 0), 2);
    ASSERT_EQ(first.Connect(&second, 0), 1);
  }
  EXPECT_EQ(first.GetNextCurve(), nullptr);
}

TEST(CurveChain, ReverseChainReversesEachMemberOnce)
{
  // Open: a -> b -> c, reversed from the last.
  WalkCurve a(P(0, 0), P(1, 0)), b(P(1, 0), P(2, 0)), c(P(2, 0), P(3, 0));
  ASSERT_EQ(a.Connect(&b, 0), 1);
  ASSERT_EQ(b.Connect(&c, 0), 1);
  // Starting at the last curve means the walk has to follow the previous links back to a. Next and
  // previous change places on each member, so the chain afterwards reads c, b, a.
  c.ReverseChain(nullptr);
  for (const WalkCurve* w : {&a, &b, &c})
    EXPECT_EQ(w->reversals, 1);
  EXPECT_EQ(c.GetNextCurve(), &b);
  EXPECT_EQ(b.GetNextCurve(), &a);
  EXPECT_EQ(a.GetNextCurve(), nullptr);
  EXPECT_EQ(c.GetPreviousCurve(), nullptr);

  // Closed triangle: the walk stops where it began.
  WalkCurve p(P(0, 0), P(1, 0)), q(P(1, 0), P(0, 1)), r(P(0, 1), P(0, 0));
  ASSERT_EQ(p.Connect(&q, 0), 1);
  ASSERT_EQ(q.Connect(&r, 0), 1);
  // Joins p's start to r's end, both at (0,0), which closes the ring. With no free end left, the
  // walk can stop only by recognising the curve it started from; a second pass would show as two
  // reversals.
  ASSERT_EQ(p.Connect(&r, 1), 1);
  p.ReverseChain(nullptr);
  for (const WalkCurve* w : {&p, &q, &r})
    EXPECT_EQ(w->reversals, 1);
  // The ring ran p, q, r before and runs p, r, q now.
  EXPECT_EQ(p.GetNextCurve(), &r);
  EXPECT_EQ(r.GetNextCurve(), &q);
  EXPECT_EQ(q.GetNextCurve(), &p);
}

// Loaded link ids are looked up in the global document, so it must be set before a curve resolves
// them. TearDown runs before the member is destroyed, so the global pointer does not outlive the
// document.
class CurveDocument : public ::testing::Test {
protected:
  void SetUp() override { SetGlobalDocument(&document); }
  void TearDown() override { SetGlobalDocument(nullptr); }
  TCadDocument document;
};

TEST_F(CurveDocument, ArchiveLinksAreIdsResolvedAfterLoading)
{
  TLine lone(P(0, 0), P(1, 0), 7);
  const std::vector<std::uint8_t> bytes = Store(lone);
  // The 56 bytes after the entity part are two 4-byte link ids and six 8-byte coordinates.
  ASSERT_EQ(bytes.size(), size_t(kEntityPart + 56));
  std::int32_t links[2];
  std::memcpy(links, bytes.data() + kEntityPart, 8);
  // A missing neighbour is stored as this value, not as 0 or -1.
  EXPECT_EQ(links[0], 0x7FFFFFFF);
  EXPECT_EQ(links[1], 0x7FFFFFFF);

  // Both lines start with id -1, so the lookup below can tell them apart only by the ids they have
  // once the document has taken them. The test does not delete them after AddEntity.
  auto* first = new TLine(P(0, 0), P(1, 0), -1);
  auto* second = new TLine(P(1, 0), P(2, 0), -1);
  document.AddEntity(first);
  document.AddEntity(second);
  ASSERT_EQ(first->Connect(second, 0), 1);
  CArchive ar(Store(*second));
  TLine loaded;
  loaded.Serialize(ar);
  EXPECT_EQ(loaded.GetPreviousCurve(), nullptr); // ids until code 5
  // Loading alone cannot set the pointers, since a neighbour may come later in the same drawing.
  // Code 5 tells the curve that lookups can now succeed, and it trades the stored ids for
  // pointers.
  loaded.Notify(5, 0, 0);
  EXPECT_EQ(loaded.GetPreviousCurve(), first);
  EXPECT_EQ(loaded.GetNextCurve(), nullptr);
  ExpectPoint(loaded.GetEnd(), 2, 0);
}

TEST_F(CurveDocument, DamagedLineArchivesAreRefused)
{
  TLine line(P(1, 2, 3), P(4, 5, 6), 3);
  const std::vector<std::uint8_t> bytes = Store(line);
  // The archive has 77 bytes, so the cuts run 0, 5, up to 75 and fall inside the entity part, the
  // links and the coordinates alike. Each must throw and not yield a half-read line.
  for (size_t cut = 0; cut < bytes.size(); cut += 5) {
    CArchive ar(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
    TLine read;
    EXPECT_THROW(read.Serialize(ar), CArchiveException) << cut;
  }
  // A coordinate that is no number; a link to an id the drawing lacks.
  std::vector<std::uint8_t> infinite = bytes;
  const double inf = HUGE_VAL;
  // Skipping the two link ids puts the infinity into the start's x. The length is still right, so
  // only a check of the value itself can refuse it.
  std::memcpy(infinite.data() + kEntityPart + 8, &inf, 8);
  CArchive bad(infinite);
  TLine refused;
  EXPECT_THROW(refused.Serialize(bad), CArchiveException);

  std::vector<std::uint8_t> stray = bytes;
  const std::int32_t missing = 999;
  // Overwrites the next link's id. Unlike a bad coordinate this does not spoil the load: the id is
  // accepted, and when it cannot be resolved the link becomes null.
  std::memcpy(stray.data() + kEntityPart, &missing, 4);
  CArchive ar(stray);
  TLine read;
  read.Serialize(ar);
  read.Notify(5, 0, 0);
  EXPECT_EQ(read.GetNextCurve(), nullptr);
}

TEST_F(CurveDocument, SavedLinksLoadBack)
{
  auto* a = new TLine(P(0, 0), P(1, 0), -1);
  auto* b = new TLine(P(1, 0), P(2, 0), -1);
  auto* c = new TLine(P(2, 0), P(3, 0), -1);
  for (TLine* line : {a, b, c})
    document.AddEntity(line);
  ASSERT_EQ(a->Connect(b, 0), 1);
  ASSERT_EQ(b->Connect(c, 0), 1);

  TCommandJournal journal(std::make_unique<TMemoryJournalStream>());
  journal.SetDocument(&document);
  // Saving also detaches: a and c drop their pointers to b, while b keeps its own, which LoadLinks
  // needs matched again on the neighbours' side.
  EXPECT_EQ(b->SaveLinks(&journal), 1);
  // The neighbours let go of b; b keeps its own links.
  EXPECT_EQ(a->GetNextCurve(), nullptr);
  EXPECT_EQ(c->GetPreviousCurve(), nullptr);
  EXPECT_EQ(journal.GetStream().GetLength(), 16);

  // Saving leaves the stream position behind the 16 bytes written, so it must go back to the start
  // before they can be read.
  journal.GetStream().Seek(0, IJournalStream::begin);
  EXPECT_EQ(b->LoadLinks(&journal), 1);
  EXPECT_EQ(a->GetNextCurve(), b);
  EXPECT_EQ(c->GetPreviousCurve(), b);
  // Without a journal there is nothing to write to, but the call still reports success.
  EXPECT_EQ(b->SaveLinks(nullptr), 1);
}

// The order is k, then n: {2, 4} asks how many pairs four items have, which is 6.
struct CountCase {
  int k, n, expected;
};

class Binomials : public ::testing::TestWithParam<CountCase> {};

// 15 of 30 is 155117520 and fits an int. 16 of 34 is 2203961430, above 2147483647, so it must give
// -1 and not a wrapped number. A k below 0 or above n gives -1 too. 13 of 13 must be 1 although
// 13! itself does not fit, so dividing factorials would not do.
TEST_P(Binomials, AreExactOrRefused)
{
  EXPECT_EQ(BinomialCoefficient(GetParam().k, GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Binomials,
                         ::testing::Values(CountCase{2, 4, 6}, CountCase{0, 0, 1},
                                           CountCase{15, 30, 155117520}, CountCase{13, 13, 1},
                                           CountCase{16, 34, -1}, CountCase{5, 3, -1}, CountCase{-1, 3, -1}));

// 12! is 479001600, the last that fits; 13! is 6227020800 and is refused with -1, as is a negative
// argument.
TEST(Factorials, FitThirtyTwoBitsOrAreRefused)
{
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(5), 120);
  EXPECT_EQ(Factorial(12), 479001600);
  EXPECT_EQ(Factorial(13), -1);
  EXPECT_EQ(Factorial(-1), -1);
}

// ---- line

TEST(Line, DescribesItselfAndMeasures)
{
  Platform::ScopedTraceRecorder trace;
  TLine line(P(0, 0), P(3, 4), 9);
  EXPECT_DOUBLE_EQ(line.GetLength(), 5.0);
  std::string text;
  EXPECT_EQ(line.GetInfoText(text), 1);
  EXPECT_NE(text.find("\r\n\tLINEA\t#9"), std::string::npos);
  // Delta 3 and 4 give length 5 and the angle atan2(4, 3), 53.13 degrees. The info text rounds to
  // two decimals, while GetLengthText keeps fifteen.
  EXPECT_NE(text.find("\r\n\tLunghezza:\t 5.00\tAngolo:\t 53.13"), std::string::npos);
  EXPECT_NE(text.find("\r\n\tDelta X:3.00 \tDelta Y:4.00 Delta Z:0.00 \r\n"), std::string::npos);
  EXPECT_EQ(line.GetLengthText(), "r 5.000000000000000");

  T3DPoint v;
  // The tangent is the undivided difference end minus start, (3,4), not a unit vector. A distance
  // may pass the end by a small slack: 1e-9 over is accepted, 2e-8 over is not.
  EXPECT_EQ(line.GetTangentAtDistance(5 + 1e-9, v), 1);
  ExpectPoint(v, 3, 4);
  EXPECT_EQ(line.GetTangentAtDistance(5 + 2e-8, v), 0);
  // Unlike the tangent, the point is not limited to the line's length: 10 along the direction
  // (0.6, 0.8) gives (6,8), beyond the end.
  EXPECT_EQ(line.GetPointAtDistance(10, v), 1);
  ExpectPoint(v, 6, 8);
}

// A split at either end would leave a piece of zero length, and (1,0) is off the line, so these
// return null. At (1.5,2) the line keeps the first half and the returned line is the rest.
TEST(Line, SplitsOnlyInside)
{
  TLine line(P(0, 0), P(3, 4), 1);
  EXPECT_EQ(line.SplitAt(P(0, 0)), nullptr);
  EXPECT_EQ(line.SplitAt(P(3, 4)), nullptr);
  EXPECT_EQ(line.SplitAt(P(1, 0)), nullptr);
  std::unique_ptr<TEntity1D> rest(line.SplitAt(P(1.5, 2)));
  ASSERT_NE(rest, nullptr);
  ExpectPoint(line.GetEnd(), 1.5, 2);
  auto* piece = dynamic_cast<TLine*>(rest.get());
  ASSERT_NE(piece, nullptr);
  ExpectPoint(piece->GetStart(), 1.5, 2);
  ExpectPoint(piece->GetEnd(), 3, 4);
  // The new piece does not copy the id 1 of the line it came from, so two entities do not share
  // one id.
  EXPECT_EQ(piece->GetId(), -1);
}

// The result says whether the lines meet, not how often: the overlap case expects 1 with two
// points. Points are compared by index, so their order counts too.
struct CrossCase {
  const char* name;
  T3DPoint a0, a1, b0, b1;
  int flags;
  int result;
  std::vector<T3DPoint> points;
};

class LineCrossings : public ::testing::TestWithParam<CrossCase> {};

TEST_P(LineCrossings, GiveThePointsInThePlane)
{
  const CrossCase& c = GetParam();
  const TLine a(c.a0, c.a1, 1), b(c.b0, c.b1, 2);
  std::vector<T3DPoint> points;
  EXPECT_EQ(a.Intersect(&b, points, c.flags), c.result) << c.name;
  ASSERT_EQ(points.size(), c.points.size()) << c.name;
  for (size_t i = 0; i < points.size(); ++i)
    ExpectPoint(points[i], c.points[i].x, c.points[i].y);
}

// The lines y = x and x + y = 4 meet at (2,2), past the first line's end at (1,1), so they cross
// only when extension is asked for. Lines on one axis report the ends of their common stretch, x
// from 1 to 2. A shared end point counts as a crossing.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCrossings,
    ::testing::Values(
        CrossCase{"crossing", P(0, 0), P(2, 2), P(0, 2), P(2, 0), 0, 1, {P(1, 1)}},
        CrossCase{"apart", P(0, 0), P(1, 1), P(0, 4), P(4, 0), 0, 0, {}},
        CrossCase{"apart, extended", P(0, 0), P(1, 1), P(0, 4), P(4, 0), intersectExtend, 1, {P(2, 2)}},
        CrossCase{"overlap", P(0, 0), P(2, 0), P(1, 0), P(3, 0), 0, 1, {P(1, 0), P(2, 0)}},
        CrossCase{"touching", P(0, 0), P(1, 0), P(1, 0), P(1, 5), 0, 1, {P(1, 0)}}));

TEST(Line, ItselfAndCirclesAnswer)
{
  const TLine line(P(-2, 0), P(2, 0), 1);
  const TCircle circle(P(0, 0), 1, P(0, 0, 1), 2);
  std::vector<T3DPoint> points;
  EXPECT_EQ(line.Intersect(&line, points, 0), 0);
  EXPECT_EQ(line.Intersect(&circle, points, 0), 1);
  ASSERT_EQ(points.size(), 2u);
  // The order of the two points is left open. One x of size 1 and a sum of 0 still force one point
  // at -1 and the other at 1.
  EXPECT_NEAR(std::abs(points[0].x), 1.0, 1e-12);
  EXPECT_NEAR(points[0].x + points[1].x, 0.0, 1e-12);
}

// The pick at x = 5 lies between the crossings at 3 and 7, so that stretch goes and new lines from
// 0 to 3 and from 7 to 10 remain. The trimmed line itself is not altered; its end is still at 10.
TEST(Line, TrimCutsBetweenTheNearestCrossings)
{
  auto line = std::make_unique<TLine>(P(0, 0), P(10, 0), 1);
  TLine c1(P(3, -1), P(3, 1), 2), c2(P(7, -1), P(7, 1), 3);
  // The line is in its own boundary list, as when a user selects everything. Meeting itself yields
  // no crossing, so it does not disturb the cut.
  TEntityList boundaries{line.get(), &c1, &c2};
  TEntityList pieces;
  ASSERT_EQ(line->Trim(&boundaries, P(5, 0), &pieces, nullptr, 0), 1);
  ASSERT_EQ(pieces.size(), 2u);
  std::unique_ptr<TEntity> p0(pieces[0]), p1(pieces[1]);
  ExpectPoint(dynamic_cast<TLine*>(p0.get())->GetEnd(), 3, 0);
  ExpectPoint(dynamic_cast<TLine*>(p1.get())->GetStart(), 7, 0);
  ExpectPoint(line->GetEnd(), 10, 0);

  // Only a crossing after the pick: one piece from it to the end.
  TEntityList after{&c2};
  // The list holds bare pointers that p0 and p1 already own, so clearing it frees nothing and the
  // next count starts from zero.
  pieces.clear();
  ASSERT_EQ(line->Trim(&after, P(5, 0), &pieces, nullptr, 0), 1);
  ASSERT_EQ(pieces.size(), 1u);
  std::unique_ptr<TEntity> only(pieces[0]);
  ExpectPoint(dynamic_cast<TLine*>(only.get())->GetStart(), 7, 0);
  ExpectPoint(dynamic_cast<TLine*>(only.get())->GetEnd(), 10, 0);
  pieces.clear();
  // A pick at (5,1) is off the line and selects no stretch, so the trim is refused.
  EXPECT_EQ(line->Trim(&after, P(5, 1), &pieces, nullptr, 0), 0);
}

// The pick decides which end moves: x = 3 is nearer the end at 4, x = 1 nearer the start at 0. On
// that side the nearest boundary wins whatever the list order, so the end goes to 6 although the
// line at 9 comes first.
TEST(Line, ExtendReachesTheNearestBoundaryOnThePickedSide)
{
  TLine line(P(0, 0), P(4, 0), 1);
  TLine near(P(6, -1), P(6, 1), 2), far(P(9, -1), P(9, 1), 3), behind(P(-2, -1), P(-2, 1), 4);
  TEntityList boundaries{&far, &near, &behind};
  TEntity* out = nullptr;
  ASSERT_EQ(line.Extend(&boundaries, P(3, 0), &out, nullptr, 0), 1);
  std::unique_ptr<TEntity> longer(out);
  ExpectPoint(dynamic_cast<TLine*>(out)->GetStart(), 0, 0);
  ExpectPoint(dynamic_cast<TLine*>(out)->GetEnd(), 6, 0);

  ASSERT_EQ(line.Extend(&boundaries, P(1, 0), &out, nullptr, 0), 1);
  std::unique_ptr<TEntity> before(out);
  ExpectPoint(dynamic_cast<TLine*>(out)->GetStart(), -2, 0);

  // The sole boundary lies behind the start, so it cannot serve the end that was picked. The out
  // pointer must be reset as well, since it still holds the line from the previous call, which
  // another unique_ptr owns.
  TEntityList none{&behind};
  EXPECT_EQ(line.Extend(&none, P(3, 0), &out, nullptr, 0), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(Line, GripsAndOffset)
{
  TLine line(P(0, 0), P(2, 0), 1);
  std::vector<std::unique_ptr<TKnotArray>> grips;
  line.AddGripPoints(grips, 1 | 2 | 8);
  ASSERT_EQ(grips.size(), 1u);
  ASSERT_EQ(grips[0]->GetSize(), 3);
  ExpectPoint(grips[0]->GetAt(2)->point, 1, 0);

  // Grip 2 is the midpoint at (1,0). Dragging it to (5,5) shifts both ends by (4,5), so length and
  // direction stay.
  line.MoveGripPoint(P(5, 5), 2);
  ExpectPoint(line.GetStart(), 4, 5);
  ExpectPoint(line.GetEnd(), 6, 5);

  // The distance alone does not say on which side the parallel goes, so without a side point there
  // is no offset.
  std::unique_ptr<TEntity1D> parallel(line.CreateOffset(2, nullptr));
  EXPECT_EQ(parallel, nullptr);
  // The line now lies at y = 5 and this point below it, so an offset of 2 goes down to y = 3.
  const T3DPoint side = P(5, 0);
  parallel.reset(line.CreateOffset(2, &side));
  auto* shifted = dynamic_cast<TLine*>(parallel.get());
  ASSERT_NE(shifted, nullptr);
  ExpectPoint(shifted->GetStart(), 4, 3);
  ExpectPoint(shifted->GetEnd(), 6, 3);
}

// An edit recorded through the journal: the line takes the other's points.
struct LineEdit : TCommand {
  TLine* line = nullptr;
  TLine* edited = nullptr;
  int Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t) override
  {
    return line->ExchangeGeometry(edited, journal);
  }
};

TEST(Line, ExchangeGeometryRecordsOldThenNew)
{
  auto stream = std::make_unique<TMemoryJournalStream>();
  // The journal takes ownership of the stream, so this bare pointer is good only as long as the
  // journal lives.
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  TLine line(P(0, 0), P(1, 0), 1), edited(P(5, 5), P(6, 6), 2);
  LineEdit edit;
  edit.line = &line;
  edit.edited = &edited;
  journal.ExecuteAndRecord(&edit, 1);
  // 96 bytes are twelve doubles, four points of three: old start, old end, new start, new end.
  // Index 3 is therefore the old end's x and index 6 the new start's x.
  ASSERT_EQ(bytes->GetLength(), 96);
  double recorded[12];
  std::memcpy(recorded, bytes->Bytes().data(), sizeof recorded);
  EXPECT_EQ(recorded[3], 1.0); // old end x
  EXPECT_EQ(recorded[6], 5.0); // new start x
  ExpectPoint(line.GetStart(), 5, 5);
}

TEST(Line, PropertiesAreTenAndLengthIsReadOnly)
{
  TLine line(P(0, 0), P(3, 4), 1);
  std::vector<var_property*> properties;
  ASSERT_EQ(line.GetProperties(properties), 1);
  ASSERT_EQ(properties.size(), 10u);
  EXPECT_EQ(properties[0]->caption, "Colore");
  EXPECT_EQ(properties[6]->caption, "X finale");
  EXPECT_EQ(properties[9]->caption, "Lunghezza");
  EXPECT_EQ(properties[9]->flag, 1);

  // Length follows from the end points, so setting it answers 0 and leaves the line as it was.
  EXPECT_EQ(line.SetPropertyValue(properties[9], TVarValue::Double(1)), 0);
  EXPECT_DOUBLE_EQ(line.GetLength(), 5.0);
  // An integer value is accepted for a coordinate held as a double. Moving the end's x from 3 to 7
  // gives (7,4), and the length read below follows to the square root of 65.
  EXPECT_EQ(line.SetPropertyValue(properties[6], TVarValue::Int(7)), 1);
  ExpectPoint(line.GetEnd(), 7, 4);
  TVarValue value;
  ASSERT_EQ(line.GetPropertyValue(properties[9], value), 1);
  EXPECT_DOUBLE_EQ(value.GetDouble(), std::hypot(7, 4));
  EXPECT_EQ(line.GetPropertyValue(properties[1], value), 0); // no part

  // Asked again, the same descriptors: registered once.
  std::vector<var_property*> again;
  line.GetProperties(again);
  // Compares pointers, not contents: a second call must return the very same descriptors, or each
  // query would add new ones.
  EXPECT_EQ(again, properties);
}

// A locale that writes and reads numbers with a decimal comma.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(TextRecords, LineRecordIsExactInAnyLocale)
{
  const TLine line(P(1, 2, 3), P(4, 5, 6), 1);
  std::ostringstream out;
  // The locale takes over the facet made with new and deletes it, so no delete is needed here.
  out.imbue(std::locale(std::locale::classic(), new CommaPunct));
  line.WriteTextRecord(out);
  const std::string expected = "line\n  1.000000000000000 2.000000000000000 3.000000000000000\n"
                               "  4.000000000000000 5.000000000000000 6.000000000000000";
  // Four letters, a line break, two lines of 55 characters and the break between them make 116.
  // The record ends without a line break of its own.
  EXPECT_EQ(expected.size(), 116u);
  EXPECT_EQ(out.str(), expected);

  // Skips "line" and its line break, because ReadTextRecord expects the keyword to be consumed
  // already. The comma locale on this stream must not affect how the numbers are parsed.
  std::istringstream in(out.str().substr(5));
  in.imbue(std::locale(std::locale::classic(), new CommaPunct));
  TLine read;
  read.ReadTextRecord(in);
  ASSERT_FALSE(in.fail());
  ExpectPoint(read.GetStart(), 1, 2, 3, 0);
  ExpectPoint(read.GetEnd(), 4, 5, 6, 0);
}

TEST(TextRecords, CircleRecordReadsBackEqual)
{
  const TCircle circle(P(1, 2, 3), 4, P(0, 0, 1), 1);
  std::ostringstream out;
  circle.WriteTextRecord(out);
  const std::string text = out.str();
  // The radius stands last and alone: a line break, two spaces and 17 characters make 20. Finding
  // it at size minus 20 shows that nothing follows it.
  EXPECT_EQ(text.rfind("\n  4.000000000000000"), text.size() - 20);
  std::istringstream in(text.substr(text.find('\n')));
  TCircle read;
  read.ReadTextRecord(in);
  ASSERT_FALSE(in.fail());
  ExpectPoint(read.GetCentre(), 1, 2, 3, 0);
  ExpectPoint(read.GetNormalVector(), 0, 0, 1, 0);
  EXPECT_EQ(read.GetRadius(), 4.0);
}

class BadLineRecords : public ::testing::TestWithParam<const char*> {};

// The points must stay at 7 and 8 even where several numbers were read before the fault, so a
// reader has to collect all six values before assigning one.
TEST_P(BadLineRecords, AreRefusedAndChangeNothing)
{
  TLine line(P(7, 7), P(8, 8), 1);
  std::istringstream in(GetParam());
  line.ReadTextRecord(in);
  EXPECT_TRUE(in.fail());
  ExpectPoint(line.GetStart(), 7, 7, 0, 0);
  ExpectPoint(line.GetEnd(), 8, 8, 0, 0);
}

// In turn: too few numbers, a nan, a decimal comma, a value beyond the range of double, and
// hexadecimal notation.
INSTANTIATE_TEST_SUITE_P(Table, BadLineRecords,
                         ::testing::Values("  1 2 3\n  4 5", "  1 2 3\n  4 5 nan", "  1,5 2 3 4 5 6",
                                           "  1 2 3 4 5 1e999", "  0x10 2 3 4 5 6"));

struct RecordsCase {
  const char* text;
  int result;
  size_t curves;
};

class CurveRecordTexts : public ::testing::TestWithParam<RecordsCase> {};

// The vector already holds one curve, so the test shows that good records are appended and that a
// failure removes and adds nothing. The error text is filled exactly when the result is 0.
TEST_P(CurveRecordTexts, ReadWholeOrNotAtAll)
{
  std::vector<std::unique_ptr<TEntity1D>> curves;
  curves.push_back(std::make_unique<TLine>());
  std::istringstream in(GetParam().text);
  std::string error;
  EXPECT_EQ(ReadCurveTextRecords(in, curves, error), GetParam().result) << GetParam().text;
  EXPECT_EQ(curves.size(), 1 + GetParam().curves);
  EXPECT_EQ(error.empty(), GetParam().result == 1);
}

// Blank lines are skipped and an empty text is a success with no curves. An unknown keyword, a
// circle lacking its radius or a seventh number fails the whole text, dropping the good line
// before it as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CurveRecordTexts,
    ::testing::Values(RecordsCase{"line\n  0 0 0\n  1 1 0\ncircle\n  0 0 0\n  0 0 1\n  2", 1, 2},
                      RecordsCase{"\n\nline\n  0 0 0\n  1 1 0\n\n", 1, 1}, RecordsCase{"", 1, 0},
                      RecordsCase{"line\n  0 0 0\n  1 1 0\narc\n  0 0 0", 0, 0},
                      RecordsCase{"line\n  0 0 0\n  1 1 0\ncircle\n  0 0 0\n  0 0 1", 0, 0},
                      RecordsCase{"line\n  0 0 0\n  1 1 0 7", 0, 0}));

// Numbers of the largest magnitude make the longest value lines the
// records have: they read back; a line beyond any the writers make is
// refused whole.
TEST(CurveRecordTexts, LongestLinesReadAndLongerAreRefused)
{
  // In fixed notation 1.7e308 takes 309 digits, a point and 15 decimals. Three such numbers with
  // signs and spaces make a line of up to 981 characters, which must still be read.
  const TLine line(P(-1.7e308, 1.7e308, -1.7e308), P(1.7e308, -1.7e308, 1.7e308), 1);
  std::ostringstream out;
  WriteCurveTextRecords(out, {&line});
  const std::string written = out.str();
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  std::istringstream in(written);
  ASSERT_EQ(ReadCurveTextRecords(in, curves, error), 1) << error;
  ASSERT_EQ(curves.size(), 1u);

  // The padding is only spaces, first before valid numbers and then on a blank line after a whole
  // record, so it is the length alone that refuses them. The curve read earlier stays.
  for (const std::string& text : {"line\n" + std::string(2000, ' ') + "0 0 0\n  1 1 0",
                                  "line\n  0 0 0\n  1 1 0\n" + std::string(2000, ' ')}) {
    std::istringstream longer(text);
    EXPECT_EQ(ReadCurveTextRecords(longer, curves, error), 0);
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    EXPECT_EQ(curves.size(), 1u);
  }
}

TEST(CurveRecordTexts, WrittenRecordsReadBack)
{
  const TLine line(P(1, 2, 3), P(4, 5, 6), 1);
  const TCircle circle(P(0, 0, 0), 2.5, P(0, 0, 1), 2);
  std::ostringstream out;
  WriteCurveTextRecords(out, {&line, &circle});
  std::istringstream in(out.str());
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  ASSERT_EQ(ReadCurveTextRecords(in, curves, error), 1) << error;
  ASSERT_EQ(curves.size(), 2u);
  // Records come back in the order written; the cast also proves that the keyword chose the right
  // class.
  EXPECT_EQ(dynamic_cast<TCircle*>(curves[1].get())->GetRadius(), 2.5);
}

// ---- circle

TEST(Circle, DescribesItselfAndItsExtent)
{
  Platform::ScopedTraceRecorder trace;
  const TCircle circle(P(0, 0), 2, P(0, 0, 1), 3);
  std::string text;
  EXPECT_EQ(circle.GetInfoText(text), 1);
  // With radius 2 the circumference and the area both come to 4 pi, 12.57.
  EXPECT_NE(text.find("\r\n\tCirconferenza: 12.57\r\n\tArea: 12.57\r\n"), std::string::npos);
  T2DRect r;
  circle.GetBoundingRect(r, nullptr);
  EXPECT_EQ(r.x1, -2.0);
  EXPECT_EQ(r.y1, -2.0);
  EXPECT_EQ(r.x2, 2.0);
  EXPECT_EQ(r.y2, 2.0);
}

// Grip 0 is the centre; 1 to 4 go clockwise from the top. Each grip's flags hold its index, the
// number MoveGripPoint takes to name it.
TEST(Circle, GripsAreTheCentreAndTheQuadrants)
{
  TCircle circle(P(0, 0), 2, P(0, 0, 1), 3);
  std::vector<std::unique_ptr<TKnotArray>> grips;
  circle.AddGripPoints(grips, 48);
  ASSERT_EQ(grips[0]->GetSize(), 5);
  const T3DPoint expected[5] = {P(0, 0), P(0, 2), P(2, 0), P(0, -2), P(-2, 0)};
  for (int i = 0; i < 5; ++i) {
    ExpectPoint(grips[0]->GetAt(i)->point, expected[i].x, expected[i].y);
    EXPECT_EQ(grips[0]->GetAt(i)->flags, i);
  }
  // Dragging a quadrant sets the radius to the new point's distance from the centre, here 5, and
  // leaves the centre alone. The point need not stay on that quadrant's side: grip 3 was the
  // bottom one.
  circle.MoveGripPoint(P(0, 5), 3);
  EXPECT_DOUBLE_EQ(circle.GetRadius(), 5.0);
  ExpectPoint(circle.GetCentre(), 0, 0);
}

// Two unit circles with centres 1 apart cross at x = 1/2 and y = plus or minus the square root of
// 3/4, 0.866. A circle with itself, or with a smaller one inside it, gives 0 and adds no points.
TEST(Circle, IntersectsCircles)
{
  const TCircle a(P(0, 0), 1, P(0, 0, 1), 1), b(P(1, 0), 1, P(0, 0, 1), 2),
      inner(P(0, 0), 0.5, P(0, 0, 1), 3);
  std::vector<T3DPoint> points;
  EXPECT_EQ(a.Intersect(&a, points, 0), 0);
  EXPECT_EQ(a.Intersect(&inner, points, 0), 0);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(a.Intersect(&b, points, 0), 1);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, 0.5, 1e-12);
  EXPECT_NEAR(points[1].x, 0.5, 1e-12);
  EXPECT_NEAR(std::abs(points[0].y), 0.8660254, 1e-7);
  EXPECT_NEAR(points[0].y + points[1].y, 0.0, 1e-12);
}

TEST(Circle, OffersNoTangentFromInside)
{
  TCircle circle(P(0, 0), 2, P(0, 0, 1), 1);
  PlainMapping view;
  T3DPoint out;
  int kind = 0;
  // A negative return means no snap was found. The third argument is where the tangent starts:
  // (0.5,0) lies inside the radius of 2, so no tangent exists, while (4,0) outside has one.
  EXPECT_LT(circle.FindSnapPoint({}, P(1.5, 1.5), P(0.5, 0), &view, snapTangent, out, kind, {}), 0.0);
  EXPECT_GE(circle.FindSnapPoint({}, P(2, 2), P(4, 0), &view, snapTangent, out, kind, {}), 0.0);
  EXPECT_EQ(kind, snapTangent);
  EXPECT_NEAR(out.Subtract(P(0, 0)).Length(), 2.0, 1e-12);
}

// The steps build on each other. The move takes the centre from 1 to 6, doubling about the origin
// takes it to 12 and the radius from 2 to 4, and a quarter turn about X tips the normal from +Z to
// -Y without changing the radius.
TEST(Circle, TransformsScaleAndTurnIt)
{
  TCircle circle(P(1, 0), 2, P(0, 0, 1), 1);
  TTrfMatrix move;
  move.Translate(5, 0, 0);
  circle.Transform(move, 0);
  ExpectPoint(circle.GetCentre(), 6, 0);
  EXPECT_DOUBLE_EQ(circle.GetRadius(), 2.0);

  TTrfMatrix scale;
  scale.Scale(2, 2, 2);
  circle.Transform(scale, 1);
  ExpectPoint(circle.GetCentre(), 12, 0);
  EXPECT_NEAR(circle.GetRadius(), 4.0, 1e-12);
  ExpectPoint(circle.GetNormalVector(), 0, 0, 1);

  TTrfMatrix turn;
  turn.Rotate(90, P(1, 0, 0));
  circle.Transform(turn, 1);
  ExpectPoint(circle.GetNormalVector(), 0, -1, 0);
  EXPECT_NEAR(circle.GetRadius(), 4.0, 1e-12);
}

TEST(Circle, ArchiveRoundTrip)
{
  TCircle circle(P(1, 2, 3), 4, P(0, 0, 1), 5);
  const std::vector<std::uint8_t> bytes = Store(circle);
  // The 64 bytes are the two link ids and seven doubles: centre, normal and radius. The radius
  // comes last, so the damage below goes into the final 8 bytes.
  EXPECT_EQ(bytes.size(), size_t(kEntityPart + 64));
  CArchive ar(bytes);
  TCircle read;
  read.Serialize(ar);
  ExpectPoint(read.GetCentre(), 1, 2, 3, 0);
  EXPECT_EQ(read.GetRadius(), 4.0);
  ExpectPoint(read.GetNormalVector(), 0, 0, 1, 0);

  // A radius that is no number is refused.
  std::vector<std::uint8_t> bad = bytes;
  const double nan = std::nan("");
  std::memcpy(bad.data() + bad.size() - 8, &nan, 8);
  CArchive damaged(bad);
  TCircle refused;
  EXPECT_THROW(refused.Serialize(damaged), CArchiveException);
}

TEST(CurveClasses, HaveTheirPlacesInTheGeometryManager)
{
  EnsureGeometryClassManager();
  // The class table is global, so the classes found there are kept and put back at the end, once
  // the circle has been read; reading by identifier needs TCircle in its place.
  const CRuntimeClass* oldLine = GetGeometryClass(GEOMETRY_POS_LINE);
  const CRuntimeClass* oldCircle = GetGeometryClass(GEOMETRY_POS_CIRCLE);
  ASSERT_NE(oldCircle, nullptr);
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_LINE, RUNTIME_CLASS(TLine)), 1);
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_CIRCLE, RUNTIME_CLASS(TCircle)), 1);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TLine)), 0x02000006);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TCircle)), 0x02000024);
  const CRuntimeClass* oldText = GetGeometryClass(GEOMETRY_POS_TEXT);
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_TEXT, RUNTIME_CLASS(TText)), 1);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TText)), 0x02000001);
  SetGeometryClass(GEOMETRY_POS_TEXT, oldText);
  // The positions before it stay where files have them.
  EXPECT_EQ(std::strcmp(GetGeometryClass(35)->m_lpszClassName, "TBSpline"), 0);

  // A circle is written by its identifier and read back whole.
  TCircle circle(P(1, 2, 0), 3, P(0, 0, 1), 4);
  CArchive out;
  WriteObjectById(out, circle);
  CArchive in(out.Bytes());
  const std::unique_ptr<TCircle> read = ReadObjectById<TCircle>(in, RUNTIME_CLASS(TCircle));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetRadius(), 3.0);
  SetGeometryClass(GEOMETRY_POS_LINE, oldLine);
  SetGeometryClass(GEOMETRY_POS_CIRCLE, oldCircle);
}

// ---- text

TEST(Text, DefaultsMoveAndSnapOnlyByInsertion)
{
  TText text;
  EXPECT_EQ(std::string(text.GetFont().GetLogFont().lfFaceName), "arial");
  EXPECT_EQ(text.GetFont().m_height, 10.0);
  EXPECT_EQ(text.GetFont().m_angle, 0.0);
  EXPECT_EQ(text.GetAlignment(), 8);
  EXPECT_TRUE(text.GetText().empty());

  TTrfMatrix move;
  move.Translate(10, 0, 0);
  text.Transform(move, 0);
  EXPECT_EQ(text.GetInsertion(), P(10, 0));

  PlainMapping view;
  T3DPoint out;
  int kind = 0;
  // A text has no ends, so end snap finds nothing even with the cursor right on the insertion
  // point. Nearest snap takes that point from one unit away.
  EXPECT_LT(text.FindSnapPoint({}, P(10, 0), P(0, 0), &view, snapEnd, out, kind, {}), 0.0);
  EXPECT_GE(text.FindSnapPoint({}, P(10, 1), P(0, 0), &view, snapNearest, out, kind, {}), 0.0);
  EXPECT_EQ(kind, 128);
}

// File versions are global and one of these tests sets an old one. Resetting before and after
// keeps it from leaking into the next test, even when a test stops early.
class TextArchive : public ::testing::Test {
protected:
  void SetUp() override
  {
    EnsureGeometryClassManager();
    ResetClassFileVersions();
  }
  void TearDown() override { ResetClassFileVersions(); }
};

TEST_F(TextArchive, TextSurvivesItsArchive)
{
  TTextFont font;
  ASSERT_EQ(font.Create("Arial", TTextFont::kindGdi, 2.5, 0.1, 30, 0x30000), 1);
  TText text("Quota €", P(5, 5), font, P(0, 0, 1), 12);
  CArchive out;
  text.Serialize(out);
  CArchive in(out.Bytes());
  TText read;
  read.Serialize(in);
  // Nothing may be left over: a reader that stops short would make the next object in a file start
  // at the wrong byte.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.GetText(), "Quota €");
  EXPECT_EQ(read.GetInsertion(), P(5, 5));
  EXPECT_EQ(read.GetNormalVector(), P(0, 0, 1));
  EXPECT_EQ(read.GetFont().m_height, 2.5);
  EXPECT_EQ(read.GetFont().m_angle, 30.0);

  // Cut anywhere, the archive is refused and the text stays as it was.
  for (size_t cut = 0; cut + 1 < out.Bytes().size(); cut += 7) {
    CArchive shortened(std::vector<std::uint8_t>(out.Bytes().begin(), out.Bytes().begin() + long(cut)));
    TText kept;
    EXPECT_THROW(kept.Serialize(shortened), CArchiveException) << cut;
    EXPECT_TRUE(kept.GetText().empty());
  }
}

TEST_F(TextArchive, FilesOfOlderVersionsHoldNoTextData)
{
  // Stands for having opened an older file. Loading a text then takes no bytes at all, which is
  // why the three in the archive are still there afterwards.
  GetClassManager(kGeometryManagerNumber)->SetFileVersion(0x080215);
  TText text;
  CArchive in(std::vector<std::uint8_t>{1, 2, 3});
  text.Serialize(in);
  EXPECT_EQ(in.Remaining(), 3u);

  // Saved again after such a file was read, a text is written whole: the
  // class table of the new file names the current version.
  CArchive out;
  text.Serialize(out);
  // 21 bytes are the entity part alone, so anything longer shows that the text's own data was
  // written despite the old version set for reading.
  EXPECT_GT(out.Bytes().size(), 21u);
}

} // namespace
