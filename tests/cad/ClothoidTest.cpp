/*
 * Checks the clothoid curve as pure geometry, then as a transition fitted between two curves, then
 * through crossings, snaps, archive and text records. The Fresnel values are compared with
 * tabulated ones first, because the later expectations build on them: a point lies K √π (C(t),
 * S(t)) from the curve's origin, in the curve's own axes. Fitting tests follow one order: connect
 * two curves that meet, call InsertBetween, which relinks them, then Fit, which reshapes the
 * neighbours. RemoveTransition undoes a successful Fit, so several tests compare the pair before
 * and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/EntityChecks.h"
#include "cad/SnapSegment.h"
#include "cad/entities/Arc.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Construction.h"
#include "cad/entities/CurveRecords.h"
#include "cad/entities/Line.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/MessageSink.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Length per unit of K and t: a piece from t1 to t2 measures K √π (t2 - t1). It is const and not
// constexpr because std::sqrt is not portably a constant expression.
const double kSqrtPi = std::sqrt(kPi);

// ---- the Fresnel pair against scipy.special.fresnel

struct FresnelCase {
  double t;
  // 1 or -1. A turn of -1 mirrors the curve, so only S changes sign, as the pair of rows at t =
  // 0.5 shows.
  int turn;
  double c, s, tolerance;
};

class FresnelPairs : public ::testing::TestWithParam<FresnelCase> {};

TEST_P(FresnelPairs, AgreeWithScipy)
{
  const FresnelCase& f = GetParam();
  const auto [c, s] = ComputeFresnel(f.t, f.turn);
  EXPECT_NEAR(c, f.c, f.tolerance);
  EXPECT_NEAR(s, f.s, f.tolerance);
}

// Both integrals are odd, hence the sign change at t = -0.7. Beyond the domain, at t = 2, the
// result is exactly (0, 0), so a zero pair there is no point of the curve. At t = 1e-16 C equals t
// itself and S is exactly 0. Both rows use a tolerance of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FresnelPairs,
    ::testing::Values(FresnelCase{0.5, 1, 0.4923442258714464, 0.0647324328600830, 1e-12},
                      FresnelCase{0.7, 1, 0.6596523519045932, 0.1721364578634740, 1e-12},
                      FresnelCase{1.0, 1, 0.7798934003768228, 0.4382591473903548, 1e-12},
                      // The 22 terms fall 3.4e-11 short at the domain's end.
                      FresnelCase{1.5, 1, 0.4452611760398216, 0.6975049600820930, 1e-10},
                      FresnelCase{-0.7, 1, -0.6596523519045932, -0.1721364578634740, 1e-12},
                      FresnelCase{0.5, -1, 0.4923442258714464, -0.0647324328600830, 1e-12},
                      FresnelCase{2.0, 1, 0, 0, 0}, FresnelCase{1e-16, 1, 1e-16, 0, 0}));

// ---- one piece: K = 1 from t = 0 to 1

std::unique_ptr<TClothoid> UnitPiece()
{
  auto c = std::make_unique<TClothoid>();
  // The arguments are the origin, the rotation, K, the turn, t1 and t2.
  c->SetCurve(P(0, 0), 0, 1, 1, 0, 1);
  return c;
}

TEST(Clothoid, UnitPieceMeasuresRootPi)
{
  const auto piece = UnitPiece();
  const TClothoid& c = *piece;
  EXPECT_NEAR(c.GetLength(), kSqrtPi, 1e-15);
  double step = 0;
  int count = 0;
  // 18 steps need 19 samples, since both ends are stored.
  c.GetSampling(step, count);
  EXPECT_EQ(count, 18);
  EXPECT_DOUBLE_EQ(step, 1.0 / 18);
  ASSERT_EQ(c.GetSamples().size(), 19u);
  // At t = 0 the curve is straight and its radius infinite, which is reported as -1. Callers must
  // test for that before using the value as a length.
  EXPECT_EQ(c.GetRadiusAtDistance(0, 0), -1.0);
  // The radius at t is K / (√π t), here 1 / √π or about 0.564. Fitting rests on the same relation.
  EXPECT_NEAR(c.GetRadiusAtDistance(c.GetLength(), 0), 1 / kSqrtPi, 1e-15);
  // The end point: √π (C(1), S(1)) with scipy's values.
  ExpectPoint(c.GetEndPoint2(1), kSqrtPi * 0.7798934003768228, kSqrtPi * 0.4382591473903548, 0, 1e-12);
  T3DPoint tangent;
  ASSERT_EQ(c.GetTangentAtDistance(c.GetLength(), tangent), 1);
  // The tangent has turned by π t² / 2, a right angle at t = 1.
  ExpectPoint(tangent, std::cos(kPi / 2), std::sin(kPi / 2), 0, 1e-15);
  T3DPoint p;
  // Distances outside the piece are refused, not clamped to the nearest end.
  EXPECT_EQ(c.GetPointAtDistance(c.GetLength() * 1.01, p), 0);
  EXPECT_EQ(c.GetPointAtDistance(-0.01, p), 0);
  double s = 0;
  // Distance grows evenly with t, so t = 0.5 lies at half of √π. The tolerance of 1e-3 is much
  // wider than elsewhere: the projection is held only to an approximate foot.
  ASSERT_EQ(c.ProjectPoint(c.PointAtParameter(0.5), s), 1);
  EXPECT_NEAR(s, 0.5 * kSqrtPi, 1e-3);
}

TEST(Clothoid, ReversedTwiceIsItselfAgain)
{
  TClothoid c;
  c.SetCurve(P(1, 2), 0.3, 2, -1, 0.1, 0.4);
  TClothoid reversed;
  reversed.CopyFrom(c);
  // Reversal swaps and negates the parameters, so 0.1 to 0.4 becomes -0.4 to -0.1. The point once
  // at t = 0.25 is then found at t = -0.25.
  reversed.ReverseDirection();
  ExpectPoint(reversed.GetEndPoint2(0), c.GetEndPoint2(1).x, c.GetEndPoint2(1).y);
  EXPECT_DOUBLE_EQ(reversed.GetT1(), -0.4);
  // The same points, the other way along.
  ExpectPoint(reversed.PointAtParameter(-0.25), c.PointAtParameter(0.25).x, c.PointAtParameter(0.25).y, 0,
              1e-12);
  reversed.ReverseDirection();
  EXPECT_DOUBLE_EQ(reversed.GetT1(), 0.1);
  EXPECT_DOUBLE_EQ(reversed.GetT2(), 0.4);
  ExpectPoint(reversed.GetEndPoint2(0), c.GetEndPoint2(0).x, c.GetEndPoint2(0).y);
  // Two reversals leave a full turn in the rotation, so the angle must be compared modulo 2π and
  // not for equality.
  EXPECT_NEAR(reversed.GetRotation(), c.GetRotation() + 2 * kPi, 1e-15);
}

TEST(Clothoid, ScaleMultipliesKAndAMirrorTurnsIt)
{
  TClothoid c;
  c.SetCurve(P(1, 0), 0, 1, 1, 0, 1);
  const double length = c.GetLength();
  TTrfMatrix scale;
  scale.SetIdentity();
  scale.Scale(2, 2, 2);
  // The origin scales along with K: (1, 0) moves to (2, 0) and K goes from 1 to 2. The parameters
  // stay, which is why PointAtParameter(1) is still the end.
  c.Transform(scale, 1);
  EXPECT_NEAR(c.GetK(), 2, 1e-15);
  EXPECT_NEAR(c.GetLength(), 2 * length, 1e-14);
  ExpectPoint(c.PointAtParameter(1), 2 + 2 * kSqrtPi * 0.7798934003768228, 2 * kSqrtPi * 0.4382591473903548,
              0, 1e-12);
  TTrfMatrix mirror;
  mirror.SetIdentity();
  mirror.Scale(1, -1, 1);
  // Mirroring in the x axis keeps K positive and puts the change into the turn, so the y
  // coordinate changes sign while x stays.
  c.Transform(mirror, 1);
  EXPECT_EQ(c.GetTurn(), -1);
  ExpectPoint(c.PointAtParameter(1), 2 + 2 * kSqrtPi * 0.7798934003768228, -2 * kSqrtPi * 0.4382591473903548,
              0, 1e-12);
}

// ---- the line–arc transition, against the tangency and curvature
// conditions solved with scipy

struct LineArcPair {
  // Members are destroyed in reverse order, so the clothoid goes before the two curves it is
  // linked to. Keep it declared last.
  std::unique_ptr<TLine> line;
  std::unique_ptr<TArc> arc;
  std::unique_ptr<TClothoid> clothoid;
};

// Line (-10, 0)-(0, 0) into the counter-clockwise arc about (0, 5) to
// (5, 5); or the same path the other way along.
LineArcPair MakePair(bool arcFirst)
{
  LineArcPair pair;
  if (!arcFirst) {
    pair.line = std::make_unique<TLine>(P(-10, 0), P(0, 0), 1);
    pair.arc = std::make_unique<TArc>(P(0, 5), P(0, 0), P(5, 5), 1, 2);
    // The two must be linked and share the point (0, 0) before InsertBetween is called. It returns
    // a raw pointer that the pair then owns, or null when it refuses.
    pair.line->Connect(pair.arc.get(), 0);
    pair.clothoid.reset(TClothoid::InsertBetween(pair.line.get(), pair.arc.get()));
  } else {
    // The same quarter circle run from (5, 5) back to (0, 0), so its direction flag is 0,
    // clockwise, instead of 1.
    pair.arc = std::make_unique<TArc>(P(0, 5), P(5, 5), P(0, 0), 0, 2);
    pair.line = std::make_unique<TLine>(P(0, 0), P(-10, 0), 1);
    pair.arc->Connect(pair.line.get(), 0);
    pair.clothoid.reset(TClothoid::InsertBetween(pair.arc.get(), pair.line.get()));
  }
  return pair;
}

// The solution for K = 2. The values hang together: t = 2 / (√π · 4.99465074) = 0.22591753. Change
// K or the pair and all four constants must be solved again.
constexpr double kFittedRadius = 4.99465074;
constexpr double kFittedT = 0.22591753;
const T3DPoint kLineEnd = P(-0.39499336, 0);
const T3DPoint kJunction = P(0.40534884, 0.02139213);

TEST(ClothoidFit, LineIntoArcMeetsBothWithTangentAndCurvature)
{
  LineArcPair pair = MakePair(false);
  ASSERT_NE(pair.clothoid, nullptr);
  EXPECT_EQ(pair.line->GetNextCurve(), pair.clothoid.get());
  EXPECT_EQ(pair.clothoid->GetNextCurve(), pair.arc.get());
  // Inserted: the junction and the neighbours known, nothing fitted yet.
  ExpectPoint(pair.clothoid->GetJunction(), 0, 0);
  EXPECT_EQ(pair.clothoid->GetIncoming(), pair.line.get());
  EXPECT_EQ(pair.clothoid->GetOutgoing(), pair.arc.get());
  // Insertion alone gives a piece of no length and leaves the line and the arc at their old sizes.
  // Only Fit moves them.
  EXPECT_EQ(pair.clothoid->GetLength(), 0.0);
  ExpectPoint(pair.line->GetEnd(), 0, 0);
  EXPECT_EQ(pair.arc->GetRadius(), 5.0);
  // Fit takes K and a radius, and a zero marks the one to be solved. With K = 2 given, the arc
  // shrinks slightly from radius 5 and the line is cut back to make room.
  ASSERT_EQ(pair.clothoid->Fit(2, 0), 1);
  TClothoid& c = *pair.clothoid;
  EXPECT_NEAR(pair.arc->GetRadius(), kFittedRadius, 1e-8);
  EXPECT_NEAR(c.GetT2(), kFittedT, 1e-8);
  EXPECT_EQ(c.GetT1(), 0);
  EXPECT_EQ(c.GetTurn(), 1);
  ExpectPoint(pair.line->GetEnd(), kLineEnd.x, kLineEnd.y, 0, 1e-8);
  ExpectPoint(c.GetEndPoint2(0), kLineEnd.x, kLineEnd.y, 0, 1e-8);
  ExpectPoint(c.GetEndPoint2(1), kJunction.x, kJunction.y, 0, 1e-8);
  ExpectPoint(pair.arc->GetEndPoint2(0), kJunction.x, kJunction.y, 0, 1e-8);
  ExpectPoint(pair.arc->GetEndPoint2(1), 5, 5, 0, 1e-9);
  // 2 √π · 0.22591753 = 0.80085680.
  EXPECT_NEAR(c.GetLength(), 0.80085680, 1e-8);
  // Tangents and curvatures agree at both ends.
  T3DPoint curveEnd, arcStart;
  c.GetTangentAtDistance(c.GetLength(), curveEnd);
  pair.arc->GetTangentAtDistance(0, arcStart);
  // The angle π t² / 2 at t = 0.22591753 is 0.08017145 radians, the direction in which the arc
  // must now start.
  EXPECT_NEAR(std::atan2(curveEnd.y, curveEnd.x), 0.08017145, 1e-8);
  ExpectPoint(arcStart, curveEnd.x, curveEnd.y, 0, 1e-9);
  EXPECT_NEAR(c.GetRadiusAtDistance(c.GetLength(), 1), pair.arc->GetRadiusAtDistance(0, 1), 1e-9);
  T3DPoint curveStart;
  c.GetTangentAtDistance(0, curveStart);
  ExpectPoint(curveStart, 1, 0, 0, 1e-12);
  // The arc's far tangent is kept.
  T3DPoint farTangent;
  pair.arc->GetTangentAtDistance(pair.arc->GetLength(), farTangent);
  ExpectPoint(farTangent, 0, 1, 0, 1e-9);
}

TEST(ClothoidFit, ArcIntoLineIsTheSameCurveRunBackwards)
{
  LineArcPair pair = MakePair(true);
  ASSERT_NE(pair.clothoid, nullptr);
  ASSERT_EQ(pair.clothoid->Fit(2, 0), 1);
  TClothoid& c = *pair.clothoid;
  // The curve now runs from the arc's curvature to none, so t rises from -0.2259 to 0. The
  // straight end is at t2 here, where the line follows.
  EXPECT_NEAR(c.GetT1(), -kFittedT, 1e-8);
  EXPECT_EQ(c.GetT2(), 0);
  ExpectPoint(c.GetEndPoint2(0), kJunction.x, kJunction.y, 0, 1e-8);
  ExpectPoint(c.GetEndPoint2(1), kLineEnd.x, kLineEnd.y, 0, 1e-8);
  ExpectPoint(pair.arc->GetEndPoint2(1), kJunction.x, kJunction.y, 0, 1e-8);
  ExpectPoint(pair.line->GetStart(), kLineEnd.x, kLineEnd.y, 0, 1e-8);
  EXPECT_NEAR(pair.arc->GetRadius(), kFittedRadius, 1e-8);
}

TEST(ClothoidFit, RemovedTransitionRestoresThePairAndRefitsAlike)
{
  LineArcPair pair = MakePair(false);
  // Without a successful fit there is nothing to restore, and the call reports 0.
  EXPECT_EQ(pair.clothoid->RemoveTransition(), 0); // never fitted
  ASSERT_EQ(pair.clothoid->Fit(2, 0), 1);
  ASSERT_EQ(pair.clothoid->RemoveTransition(), 1);
  ExpectPoint(pair.line->GetEnd(), 0, 0, 0, 1e-12);
  EXPECT_NEAR(pair.arc->GetRadius(), 5, 1e-12);
  ExpectPoint(pair.arc->GetEndPoint2(0), 0, 0, 0, 1e-9);
  ExpectPoint(pair.arc->GetEndPoint2(1), 5, 5, 0, 1e-12);
  // Given the radius, K comes back.
  ASSERT_EQ(pair.clothoid->Fit(0, kFittedRadius), 1);
  // The tolerance is wide for a reason: the fitted radius differs from 5 by only 0.0053, so
  // rounding it at the eighth decimal already shifts K by up to about 5e-7.
  EXPECT_NEAR(pair.clothoid->GetK(), 2, 1e-6);
  EXPECT_EQ(pair.clothoid->IsKGiven(), 0);
  // Far from the last K, where the residual is flat: K = 4.9 or so, with
  // the arc of radius 4.8 through (5, 5).
  ASSERT_EQ(pair.clothoid->RemoveTransition(), 1);
  ASSERT_EQ(pair.clothoid->Fit(0, 4.8), 1);
  EXPECT_NEAR(pair.arc->GetRadius(), 4.8, 1e-12);
  EXPECT_GT(pair.clothoid->GetK(), 4.5);
  // The end of the curve must have the requested radius, which confirms the solved K without
  // needing its exact value.
  EXPECT_NEAR(pair.clothoid->GetRadiusAtDistance(pair.clothoid->GetLength(), 0), 4.8, 1e-9);
  ExpectPoint(pair.arc->GetEndPoint2(0), pair.clothoid->GetEndPoint2(1).x, pair.clothoid->GetEndPoint2(1).y,
              0, 1e-9);
}

TEST(ClothoidFit, RefusesWhatMakesNoTransition)
{
  // Two lines.
  TLine a(P(-1, 0), P(0, 0), 1), b(P(0, 0), P(1, 1), 2);
  a.Connect(&b, 0);
  // Insertion only asks that the curves meet. That two lines have no curvature to lead into is
  // found later, by Fit.
  std::unique_ptr<TClothoid> between(TClothoid::InsertBetween(&a, &b));
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->Fit(2, 0), 0);
  // Curves that do not meet.
  TLine c(P(5, 5), P(6, 6), 3);
  EXPECT_EQ(TClothoid::InsertBetween(&a, &c), nullptr);
  // A K that needs t beyond the series' domain leaves the pair alone.
  LineArcPair pair = MakePair(false);
  // Radius 5 would need t = 20 / (5 √π), about 2.26, and the series is used only up to 1.5. A
  // smaller radius needs a larger t still.
  EXPECT_EQ(pair.clothoid->Fit(20, 0), 0);
  ExpectPoint(pair.line->GetEnd(), 0, 0);
  EXPECT_EQ(pair.arc->GetRadius(), 5);
  EXPECT_EQ(pair.clothoid->Fit(-1, 0), 0);
  // With both values zero nothing is given to solve from.
  EXPECT_EQ(pair.clothoid->Fit(0, 0), 0);
}

// ---- two arcs

T3DPoint OnCircle(const T3DPoint& centre, double r, double degrees)
{
  // Degrees run counter-clockwise from the positive x axis. About (0, 10) with radius 10, -90
  // gives the origin and -120 gives about (-5, 1.34).
  const double a = degrees * kPi / 180;
  return P(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
}

// Each arc is given by centre, radius, start and end angle in degrees, and direction, 1 for
// counter-clockwise and 0 for clockwise. The table's angles make the first arc end and the second
// begin at the origin, which the test relies on.
struct ArcPairCase {
  const char* name;
  T3DPoint c1;
  double r1, from1, to1;
  int dir1;
  T3DPoint c2;
  double r2, from2, to2;
  int dir2;
  // The turn expected of the transition, not of either arc.
  int turn;
  double t1, t2, fittedR2; // 0: not checked
};

class ArcArcTransitions : public ::testing::TestWithParam<ArcPairCase> {};

TEST_P(ArcArcTransitions, MeetBothArcsWithTangentAndCurvature)
{
  const ArcPairCase& c = GetParam();
  TArc in(c.c1, OnCircle(c.c1, c.r1, c.from1), OnCircle(c.c1, c.r1, c.to1), c.dir1, 1);
  TArc out(c.c2, OnCircle(c.c2, c.r2, c.from2), OnCircle(c.c2, c.r2, c.to2), c.dir2, 2);
  in.Connect(&out, 0);
  // Taken before the fit, because Fit changes both arcs in place.
  const T3DPoint inStart = in.GetEndPoint2(0), outEnd = out.GetEndPoint2(1);
  T3DPoint farTangent;
  out.GetTangentAtDistance(out.GetLength(), farTangent);
  std::unique_ptr<TClothoid> clothoid(TClothoid::InsertBetween(&in, &out));
  ASSERT_NE(clothoid, nullptr);
  ASSERT_EQ(clothoid->Fit(2, 0), 1);
  EXPECT_EQ(clothoid->GetTurn(), c.turn);
  // This holds even when the radius grows along the path: the parameters are then negative and
  // rise towards 0, so the curve still runs from t1 up to t2.
  EXPECT_LT(clothoid->GetT1(), clothoid->GetT2());
  if (c.fittedR2 != 0) {
    EXPECT_NEAR(out.GetRadius(), c.fittedR2, 1e-8);
    EXPECT_NEAR(clothoid->GetT1(), c.t1, 1e-8);
    EXPECT_NEAR(clothoid->GetT2(), c.t2, 1e-8);
  }
  // The incoming arc keeps its circle and start, the outgoing one its end
  // and the tangent there.
  EXPECT_EQ(in.GetRadius(), c.r1);
  ExpectPoint(in.GetEndPoint2(0), inStart.x, inStart.y);
  ExpectPoint(out.GetEndPoint2(1), outEnd.x, outEnd.y);
  T3DPoint tangent;
  out.GetTangentAtDistance(out.GetLength(), tangent);
  ExpectPoint(tangent, farTangent.x, farTangent.y, 0, 1e-9);
  // Position, tangent and curvature run on at both junctions.
  const TClothoid& t = *clothoid;
  ExpectPoint(t.GetEndPoint2(0), in.GetEndPoint2(1).x, in.GetEndPoint2(1).y, 0, 1e-9);
  ExpectPoint(t.GetEndPoint2(1), out.GetEndPoint2(0).x, out.GetEndPoint2(0).y, 0, 1e-9);
  T3DPoint a, b;
  t.GetTangentAtDistance(0, a);
  in.GetTangentAtDistance(in.GetLength(), b);
  ExpectPoint(a, b.x, b.y, 0, 1e-9);
  t.GetTangentAtDistance(t.GetLength(), a);
  out.GetTangentAtDistance(0, b);
  ExpectPoint(a, b.x, b.y, 0, 1e-9);
  // The incoming arc has the same radius along its whole length, so reading it at distance 0 also
  // gives the value at its junction end.
  EXPECT_NEAR(t.GetRadiusAtDistance(0, 1), in.GetRadiusAtDistance(0, 1), 1e-9);
  EXPECT_NEAR(t.GetRadiusAtDistance(t.GetLength(), 1), out.GetRadiusAtDistance(0, 1), 1e-9);

  // Removed, the pair meets at the junction again with its radii.
  ASSERT_EQ(clothoid->RemoveTransition(), 1);
  ExpectPoint(in.GetEndPoint2(1), 0, 0, 0, 1e-9);
  ExpectPoint(out.GetEndPoint2(0), 0, 0, 0, 1e-9);
  EXPECT_NEAR(out.GetRadius(), c.r2, 1e-12);
}

// In the first two rows t1 = 2 / (10 √π) = 0.11283792 and t2 = 2 / (4.99866433 √π) = 0.22573614.
// OppositeTurns has to pass through t = 0, where the curvature changes sign.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcArcTransitions,
    ::testing::Values(
        // The figures solved with scipy from the tangency and curvature
        // conditions.
        ArcPairCase{"LargerRadiusFirst", P(0, 10), 10, -120, -90, 1, P(0, 5), 5, -90, -30, 1, 1, 0.11283792,
                    0.22573614, 4.99866433},
        ArcPairCase{"BothClockwise", P(0, -10), 10, 120, 90, 0, P(0, -5), 5, 90, 30, 0, -1, 0.11283792,
                    0.22573614, 4.99866433},
        ArcPairCase{"SmallerRadiusFirst", P(0, 5), 5, -150, -90, 1, P(0, 10), 10, -90, -60, 1, -1, 0, 0, 0},
        ArcPairCase{"OppositeTurns", P(0, 10), 10, -120, -90, 1, P(0, -5), 5, 90, 30, 0, -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClothoidFit, ArcsBeyondTheSeriesDomainAreRefusedAndSaidSo)
{
  // The recorder must exist before Fit runs, or the message would not be captured.
  Platform::ScopedTraceRecorder trace;
  TArc in(P(0, 10), OnCircle(P(0, 10), 10, -120), P(0, 0), 1, 1);
  TArc out(P(0, 5), P(0, 0), OnCircle(P(0, 5), 5, -30), 1, 2);
  in.Connect(&out, 0);
  std::unique_ptr<TClothoid> clothoid(TClothoid::InsertBetween(&in, &out));
  ASSERT_NE(clothoid, nullptr);
  EXPECT_EQ(clothoid->Fit(40, 0), 0); // t1 = 40 / (10 √π) > 1.5
  ASSERT_FALSE(trace.sink.lines.empty());
  EXPECT_EQ(trace.sink.lines.back(), std::string("\r\n") + transitionBeyondLimitText);
  EXPECT_EQ(out.GetRadius(), 5);
  ExpectPoint(in.GetEndPoint2(1), 0, 0);
}

// ---- crossings, archive, records

TEST(Clothoid, CrossingsLieOnTheCurveAndTheSegment)
{
  const auto piece = UnitPiece();
  const TClothoid& c = *piece;
  // x = 0.5 on the curve: √π C(t) = 0.5, by bisection on the checked pair.
  double lo = 0, hi = 1;
  // On 0 to 1 the integral C only rises, from 0 to a value that puts x at about 1.38, so 0.5 is
  // bracketed. The conditional selects lo or hi itself as the target of the assignment, and 200
  // halvings exhaust a double's precision.
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (kSqrtPi * ComputeFresnel(mid, 1).first < 0.5 ? lo : hi) = mid;
  }
  const double y = kSqrtPi * ComputeFresnel(lo, 1).second;
  const TLine crossing(P(0.5, -1), P(0.5, 2), 1);
  std::vector<T3DPoint> points;
  ASSERT_EQ(c.Intersect(&crossing, points, 0), 1);
  ASSERT_EQ(points.size(), 1u);
  ExpectPoint(points[0], 0.5, y, 0, 1e-9);
  // A segment that stops short: none; the unbounded line through it: one.
  const TLine shortOne(P(0.5, -1), P(0.5, -0.5), 2);
  points.clear();
  EXPECT_EQ(c.Intersect(&shortOne, points, 0), 0);
  // The same two points as the short segment, but a construction line extends past them, so it
  // reaches the curve at y of about 0.02.
  const TBuildLine unbounded(P(0.5, -1), P(0.5, -0.5), 3);
  EXPECT_EQ(c.Intersect(&unbounded, points, 0), 1);
  ASSERT_EQ(points.size(), 1u);
  ExpectPoint(points[0], 0.5, y, 0, 1e-9);
  // Asked from the line's side.
  points.clear();
  // Either entity may be asked, and the line must reach the same single crossing.
  EXPECT_EQ(crossing.Intersect(&c, points, 0), 1);
  ASSERT_EQ(points.size(), 1u);
}

// The K = 1 curve snaps at its ends, at its middle (half its length) and
// where a line crosses it; a fence across it gives a point on it.
TEST(Clothoid, SnapsAndFenceFindItsPoints)
{
  auto piece = UnitPiece();
  TClothoid& c = *piece;
  T3DPoint middle;
  ASSERT_EQ(c.GetPointAtDistance(c.GetLength() / 2, middle), 1);
  const T3DPoint end = c.GetEndPoint2(1);
  TLine crossing(P(0.5, -1), P(0.5, 2), 1);
  std::vector<T3DPoint> crossed;
  ASSERT_EQ(c.Intersect(&crossing, crossed, 0), 1);
  PlainMapping view;
  const struct {
    const char* what;
    int modes;
    T3DPoint cursor, expected;
    int kind;
  } cases[] = {
      {"start", snapEnd | snapMiddle, P(0.02, 0.01), P(0, 0), snapEnd},
      {"end", snapEnd | snapMiddle, end.Add(P(0.01, -0.02)), end, snapEnd},
      {"middle", snapEnd | snapMiddle, middle.Add(P(0.01, 0.01)), middle, snapMiddle},
      {"crossing", snapIntersection, crossed[0].Add(P(0.01, 0.01)), crossed[0], snapIntersection},
  };
  for (const auto& k : cases) {
    T3DPoint out;
    int kind = 0;
    // A result of 0 or more means a snap was found and a negative one means none. The crossing
    // line is handed over as a neighbour, since an intersection snap needs a second entity.
    EXPECT_GE(
        c.FindSnapPoint({&c, {}, 1}, k.cursor, P(0, 0), &view, k.modes, out, kind, {{&crossing, {}, 1}}), 0.0)
        << k.what;
    EXPECT_EQ(kind, k.kind) << k.what;
    ExpectPoint(out, k.expected.x, k.expected.y, 0, 1e-12);
  }
  T3DPoint out;
  int kind = 0;
  // A clothoid offers no centre, so this mode finds nothing even with the cursor exactly on the
  // curve.
  EXPECT_LT(c.FindSnapPoint({&c, {}, 1}, middle, P(0, 0), &view, snapCentre, out, kind, {}), 0.0);

  // The fence's corners, counter-clockwise; the first is not repeated at the end.
  const auto square = [](const T3DPoint& at, double half) {
    return std::vector<T2DPoint>{{at.x - half, at.y - half},
                                 {at.x + half, at.y - half},
                                 {at.x + half, at.y + half},
                                 {at.x - half, at.y + half}};
  };
  T3DPoint hit;
  ASSERT_EQ(c.IntersectsFence(square(middle, 0.01), nullptr, &hit), 1);
  // On the curve within its sampling's chord.
  double s = 0;
  ASSERT_EQ(c.ProjectPoint(hit, s), 1);
  T3DPoint foot;
  ASSERT_EQ(c.GetPointAtDistance(s, foot), 1);
  EXPECT_LT(foot.Subtract(hit).Length(), 1e-3);
  // The curve climbs at 22.5 degrees here, so the shift to the lower right moves the small square
  // well clear of it. Both output pointers may be null.
  EXPECT_EQ(c.IntersectsFence(square(middle.Add(P(0.2, -0.2)), 0.01), nullptr, nullptr), 0);
}

TEST(Clothoid, ArchiveKeepsTheFieldsAndRefusesBadParameters)
{
  LineArcPair pair = MakePair(false);
  ASSERT_EQ(pair.clothoid->Fit(2, 0), 1);
  const auto bytes = StoreEntity(*pair.clothoid);
  constexpr size_t kCurveBase = kEntityArchivePart + 8; // entity part and links
  // The size is fixed at 204 bytes after the base. Adding or resizing a stored field breaks this
  // check and the offsets used below.
  ASSERT_EQ(bytes.size(), kCurveBase + 204);
  TClothoid back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(back.GetK(), pair.clothoid->GetK());
  EXPECT_EQ(back.GetT2(), pair.clothoid->GetT2());
  // The arc's radius from before the fit is what gets stored, not the fitted 4.99465.
  EXPECT_EQ(back.GetSecondRadius(), 5);
  EXPECT_EQ(back.GetSamples().size(), pair.clothoid->GetSamples().size());
  ExpectPoint(back.GetJunction(), 0, 0);

  struct Damage {
    size_t offset;
    double value;
  };
  // K at 48 + 4 + 96 + 16 + 4 + 16 after the base, t2 at 8 before it.
  const size_t kAt = kCurveBase + 48 + 4 + 96 + 16 + 4 + 16;
  // K sits 184 bytes after the base and t2 at 176. The value 1.6 lies just past the domain's end
  // at 1.5.
  for (const Damage& d :
       {Damage{kAt, 0.0}, Damage{kAt, -2.0}, Damage{kAt - 8, 1.6}, Damage{kAt, std::nan("")}}) {
    std::vector<std::uint8_t> bad = bytes;
    // Copied bytewise, because the offset need not be aligned for a double.
    std::memcpy(bad.data() + d.offset, &d.value, 8);
    TClothoid refused;
    CArchive damaged(bad);
    EXPECT_THROW(refused.Serialize(damaged), CArchiveException) << d.value;
  }
  // Losing the last 4 bytes must throw as well, not leave the final field at a default.
  TClothoid cut;
  CArchive shortened(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 4));
  EXPECT_THROW(cut.Serialize(shortened), CArchiveException);
}

TEST(ClothoidRecords, WriteSignsAndReadBack)
{
  TClothoid c;
  c.SetCurve(P(1, 2), 0.5, 3, -1, -0.2, 0.3);
  LineArcPair pair = MakePair(false);
  ASSERT_EQ(pair.clothoid->Fit(0, 4.99), 1); // K solved
  pair.clothoid->ReverseDirection();         // turn stays, K solved
  std::ostringstream out;
  pair.clothoid->WriteTextRecord(out);
  const std::string text = out.str();
  // The 13 characters are the keyword, its newline and the indented turn sign with its newline.
  EXPECT_EQ(text.substr(0, 13), "clothoid\n  +\n");
  // The closing sign tells whether K was given: this one was solved from radius 4.99, hence the
  // minus. The record ends without a newline, so one is added when the two are joined for reading.
  EXPECT_EQ(text.substr(text.size() - 4), "\n  -");
  std::ostringstream turned;
  c.WriteTextRecord(turned);
  EXPECT_EQ(turned.str().substr(0, 13), "clothoid\n  -\n");

  std::istringstream in(turned.str() + "\n" + text);
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  ASSERT_EQ(ReadCurveTextRecords(in, curves, error), 1) << error;
  ASSERT_EQ(curves.size(), 2u);
  auto* back = dynamic_cast<TClothoid*>(curves[0].get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetTurn(), -1);
  EXPECT_EQ(back->GetK(), 3);
  // Agreement to 1e-14 means the text must carry nearly the full precision of a double.
  ExpectPoint(back->GetEndPoint2(1), c.GetEndPoint2(1).x, c.GetEndPoint2(1).y, 0, 1e-14);
  EXPECT_EQ(back->GetSamples().size(), c.GetSamples().size());
}

struct BadClothoidRecord {
  const char* name;
  const char* k;
  const char* t2;
  const char* turn;
};

class BadClothoidRecords : public ::testing::TestWithParam<BadClothoidRecord> {};

TEST_P(BadClothoidRecords, AreRefusedWhole)
{
  const BadClothoidRecord& r = GetParam();
  // The fields this test varies are the turn on its own line, and t2 and K after the 0 for t1. The
  // valid line record in front shows whether a later failure discards it too.
  const std::string text = std::string("line\n  0 0 0\n  1 0 0\nclothoid\n  ") + r.turn +
                           "\n  0 0 0\n  1 0 0\n  0 0 0\n  0 0 0\n  -1 5\n  0 " + r.t2 + " " + r.k +
                           " 0\n  +\n";
  std::istringstream in(text);
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  EXPECT_EQ(ReadCurveTextRecords(in, curves, error), 0);
  // Reading is all or nothing: the good line is dropped along with the bad clothoid.
  EXPECT_TRUE(curves.empty());
  // The error names the line where the refused record begins, its keyword, and not the line of the
  // faulty field.
  EXPECT_NE(error.find("line 4"), std::string::npos) << error;
}

// Each row spoils one field and leaves the rest valid. The last one shows that a K above zero can
// still be too small to accept.
INSTANTIATE_TEST_SUITE_P(Table, BadClothoidRecords,
                         ::testing::Values(BadClothoidRecord{"ZeroK", "0", "0.2", "+"},
                                           BadClothoidRecord{"NegativeK", "-2", "0.2", "+"},
                                           BadClothoidRecord{"BeyondTheDomain", "2", "1.6", "+"},
                                           BadClothoidRecord{"NoTurn", "2", "0.2", "x"},
                                           BadClothoidRecord{"NotANumber", "nan", "0.2", "+"},
                                           // Found by the fuzzer: a sample count beyond any integer.
                                           BadClothoidRecord{"HugeK", "2e94", "0.4", "+"},
                                           BadClothoidRecord{"KBelowTheDecimals", "1e-20", "0.4", "+"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clothoid, DescribesItself)
{
  Platform::ScopedTraceRecorder trace;
  const auto piece = UnitPiece();
  const TClothoid& c = *piece;
  std::string text;
  EXPECT_EQ(c.GetInfoText(text), 1);
  EXPECT_NE(text.find("CLOTOIDE"), std::string::npos);
  // The radius is 1 / √π, shown as 0.56, and the length √π, shown as 1.77.
  EXPECT_NE(text.find("T2:\t 1.00\tR2: 0.56"), std::string::npos);
  EXPECT_NE(text.find("Lunghezza:\t 1.77"), std::string::npos);
  EXPECT_EQ(c.GetStoredColor(), 0x00FF00u);
}

} // namespace
