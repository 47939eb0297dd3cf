// B-spline numerics against The NURBS Book's worked examples and values
// computed with scipy.interpolate (BSpline, make_interp_spline) and
// scipy.integrate.quad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "graphics/BSplineHelper.h"
#include "platform/core/Archive.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<T4DPoint> Points(const std::vector<T3DPoint>& xyz, double w = 0.0)
{
  std::vector<T4DPoint> out;
  for (const T3DPoint& p : xyz)
    out.push_back(T4DPoint{p.x, p.y, p.z, w});
  return out;
}

// Control points (k, 2 sin k, 0.5 cos 0.7k), k = 0..12, on uniform clamped
// knots: ten cubic spans.
void MakeTenSpanCubic(TBSplineHelper& s)
{
  std::vector<T4DPoint> cp;
  for (int k = 0; k <= 12; ++k)
    cp.push_back(T4DPoint{double(k), 2 * std::sin(k), 0.5 * std::cos(0.7 * k), 1.0});
  std::vector<double> knots = {0, 0, 0, 0};
  for (int i = 1; i <= 9; ++i)
    knots.push_back(i / 10.0);
  knots.insert(knots.end(), {1, 1, 1, 1});
  ASSERT_EQ(s.SetControlPoints(cp, knots), 1);
}

void MakeQuarterCircle(TBSplineHelper& s)
{
  const double r = std::sqrt(2.0) / 2;
  ASSERT_EQ(s.SetControlPoints({{1, 0, 0, 1}, {1, 1, 0, r}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}), 1);
}

std::vector<std::uint8_t> Store(TBSplineHelper& s)
{
  CArchive ar;
  s.Serialize(ar);
  return ar.Bytes();
}

} // namespace

TEST(BSplineHelper, FindSpanOnTheBooksKnotVector)
{
  TBSplineHelper s(2);
  s.SetPoints(std::vector<T4DPoint>(8));
  ASSERT_EQ(s.SetKnots({0, 0, 0, 1, 2, 3, 4, 4, 5, 5, 5}), 1);
  const struct {
    double u;
    int span;
  } cases[] = {{0, 2}, {0.5, 2}, {2.5, 4}, {3.99, 5}, {4, 7}, {5, 7}, {-1, 2}, {6, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(s.FindSpan(c.u), c.span) << "u = " << c.u;
}

TEST(BSplineHelper, BasisFunctionsAndDerivativesOfTheBooksExample)
{
  TBSplineHelper s(2);
  s.SetPoints(std::vector<T4DPoint>(8));
  ASSERT_EQ(s.SetKnots({0, 0, 0, 1, 2, 3, 4, 4, 5, 5, 5}), 1);
  std::vector<double> n;
  s.BasisFunctions(4, 2.5, n);
  const double basis[] = {1.0 / 8, 3.0 / 4, 1.0 / 8};
  std::vector<std::vector<double>> ders;
  s.BasisFunctionDerivatives(4, 2.5, 2, ders);
  const double first[] = {-0.5, 0, 0.5}, second[] = {1, -2, 1};
  ASSERT_EQ(ders.size(), 3u);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(n[size_t(j)], basis[j], 1e-15);
    EXPECT_NEAR(ders[0][size_t(j)], basis[j], 1e-15);
    EXPECT_NEAR(ders[1][size_t(j)], first[j], 1e-15);
    EXPECT_NEAR(ders[2][size_t(j)], second[j], 1e-15);
  }
  // Beyond the degree every derivative vanishes.
  s.BasisFunctionDerivatives(4, 2.5, 3, ders);
  for (const double v : ders[3])
    EXPECT_EQ(v, 0.0);
}

TEST(BSplineHelper, ClampedCubicOfFourPointsIsTheirBezierCurve)
{
  TBSplineHelper s(3);
  const std::vector<T3DPoint> p = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, -1}};
  ASSERT_EQ(s.SetControlPoints(Points(p, 1.0), {0, 0, 0, 0, 1, 1, 1, 1}), 1);
  for (const double u : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    const double b[4] = {std::pow(1 - u, 3), 3 * u * (1 - u) * (1 - u), 3 * u * u * (1 - u), u * u * u};
    T3DPoint expected;
    for (int i = 0; i < 4; ++i)
      expected = expected.Add(ScaleVector3D(b[i], p[size_t(i)]));
    const T4DPoint c = s.PointAt(u);
    EXPECT_NEAR(c.x, expected.x, 1e-14);
    EXPECT_NEAR(c.y, expected.y, 1e-14);
    EXPECT_NEAR(c.z, expected.z, 1e-14);
  }
  // Evaluation stays in the domain: outside it the ends.
  EXPECT_EQ(s.PointAt(-1).x, 0.0);
  EXPECT_EQ(s.PointAt(2).x, 4.0);
}

TEST(BSplineHelper, WithUnitWeightsEverySamplingAgrees)
{
  TBSplineHelper s(3);
  MakeTenSpanCubic(s);
  ASSERT_EQ(s.SamplePoints(20, true), 1);
  const std::vector<T4DPoint> plain = s.GetSamples();
  ASSERT_EQ(plain.size(), 201u);
  for (const bool weighted : {false, true}) {
    ASSERT_EQ(s.SampleRational(20, weighted), 1);
    ASSERT_EQ(s.GetSamples().size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      const T4DPoint c = s.PointAt(s.GetSampleParameters()[i]);
      EXPECT_NEAR(s.GetSamples()[i].x, plain[i].x, 1e-13);
      EXPECT_NEAR(s.GetSamples()[i].y, plain[i].y, 1e-13);
      EXPECT_NEAR(c.z, plain[i].z, 1e-13);
    }
  }
}

TEST(BSplineHelper, SampleCountsFollowTheSpans)
{
  for (const int n : {4, 6}) {
    TBSplineHelper s(3);
    std::vector<T4DPoint> cp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      cp[size_t(i)] = T4DPoint{double(i), double(i % 2), 0, 1};
    std::vector<double> knots(size_t(n) + 4, 0.0);
    for (size_t i = 0; i < knots.size(); ++i)
      knots[i] = std::clamp(double(int(i) - 3) / (n - 3), 0.0, 1.0);
    ASSERT_EQ(s.SetControlPoints(cp, knots), 1);
    ASSERT_EQ(s.SamplePoints(20, true), 1);
    EXPECT_EQ(s.GetSamples().size(), size_t(20 * (n - 3) + 1));
    ASSERT_EQ(s.SamplePoints(20, false), 1);
    EXPECT_EQ(s.GetSamples().size(), size_t(20 * (n - 3) + 1));
  }
  TBSplineHelper empty(3);
  EXPECT_EQ(empty.SamplePoints(20, true), 0);
  EXPECT_EQ(empty.SampleRational(20, true), 0);
}

TEST(BSplineHelper, TenSpanCubicMatchesScipyAndItsLength)
{
  TBSplineHelper s(3);
  MakeTenSpanCubic(s);
  // scipy.interpolate.BSpline(t, c, 3)(u).
  const struct {
    double u, x, y, z;
  } cases[] = {{0, 0, 0, 0.5},
               {0.05, 1.1770833333333335, 1.4787192046002473, 0.30643484915896957},
               {0.33, 4.3, -1.5473901671145027, -0.45658888200934516},
               {0.5, 6.0, -0.47319988958001774, -0.22591563360258515},
               {0.77, 8.7, 1.1190734435225524, 0.45202340490464565},
               {1.0, 12.0, -1.0731458360008697, -0.259644327058342}};
  for (const auto& c : cases) {
    const T4DPoint p = s.PointAt(c.u);
    EXPECT_NEAR(p.x, c.x, 1e-12) << c.u;
    EXPECT_NEAR(p.y, c.y, 1e-12) << c.u;
    EXPECT_NEAR(p.z, c.z, 1e-12) << c.u;
  }
  // quad of |C'| over [0, 1]: 17.9688872451; the table has 320 panels.
  EXPECT_NEAR(s.GetLength(true), 17.968887245106224, 1e-7);
  // 64 panels at once: coarser across the ten spans.
  EXPECT_NEAR(s.GetLength(false), 17.968887245106224, 1e-4);
  // The table is one running sum: the same bits as the Simpson pass.
  EXPECT_EQ(s.GetLength(true), s.ArcLength(320, 320));

  double u = -1, back = -1;
  const double total = s.GetLength(true);
  ASSERT_EQ(s.ParameterAtLength(total / 2, u), 1);
  ASSERT_EQ(s.LengthAtParameter(u, back), 1);
  EXPECT_NEAR(back, total / 2, 1e-10);
  ASSERT_EQ(s.ParameterAtLength(0, u), 1);
  EXPECT_EQ(u, 0.0);
  ASSERT_EQ(s.ParameterAtLength(total, u), 1);
  EXPECT_EQ(u, 1.0);
  u = 0.25;
  EXPECT_EQ(s.ParameterAtLength(total + 2e-5, u), 0);
  EXPECT_EQ(u, 0.25);
  EXPECT_EQ(s.LengthAtParameter(1.5, back), 0);
}

TEST(BSplineHelper, InterpolationOfTheBooksExampleMatchesScipy)
{
  TBSplineHelper s(3);
  const std::vector<T3DPoint> q = {{0, 0, 0}, {3, 4, 0}, {-1, 4, 0}, {-4, 0, 0}, {-4, -3, 0}};
  ASSERT_TRUE(s.Interpolate(q));
  const std::vector<double> knots = {0, 0, 0, 0, 28.0 / 51, 1, 1, 1, 1};
  ASSERT_EQ(s.GetKnots().size(), knots.size());
  for (size_t i = 0; i < knots.size(); ++i)
    EXPECT_NEAR(s.GetKnots()[i], knots[i], 1e-15);
  // make_interp_spline(t, q, k=3, t=knots).c
  const double cp[5][2] = {{0, 0},
                           {7.316963517111997, 3.6867775257587376},
                           {-2.9581305658514294, 6.678276528176593},
                           {-4.494953466891105, -0.6736915062424759},
                           {-4, -3}};
  ASSERT_EQ(s.GetControlPoints().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(s.GetControlPoints()[i].x, cp[i][0], 1e-12);
    EXPECT_NEAR(s.GetControlPoints()[i].y, cp[i][1], 1e-12);
  }
  // Through every point at its chord-length parameter.
  const double t[] = {0, 5.0 / 17, 9.0 / 17, 14.0 / 17, 1};
  for (size_t k = 0; k < q.size(); ++k) {
    const T4DPoint p = s.PointAt(t[k]);
    EXPECT_NEAR(p.x, q[k].x, 1e-12);
    EXPECT_NEAR(p.y, q[k].y, 1e-12);
  }
}

TEST(BSplineHelper, InterpolationRefusesWhatItCannotCarryAndChangesNothing)
{
  TBSplineHelper s(3);
  const std::vector<T3DPoint> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  ASSERT_TRUE(s.Interpolate(line));
  const std::vector<double> clamped = {0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(s.GetKnots(), clamped);
  for (int i = 0; i <= 3; ++i)
    EXPECT_NEAR(s.PointAt(i / 3.0).x, i, 1e-14);
  EXPECT_FALSE(s.Interpolate({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));            // fewer than p + 1
  EXPECT_FALSE(s.Interpolate({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}})); // all in one place
  EXPECT_EQ(s.GetKnots(), clamped);
  EXPECT_EQ(s.GetControlPoints().size(), 4u);
}

TEST(BSplineHelper, RationalQuarterCircle)
{
  TBSplineHelper s(2);
  MakeQuarterCircle(s);
  const T4DPoint mid = s.PointAt(0.5);
  EXPECT_NEAR(mid.x, std::sqrt(2.0) / 2, 1e-15);
  EXPECT_NEAR(mid.y, std::sqrt(2.0) / 2, 1e-15);
  for (const double u : {0.1, 0.3, 0.7})
    EXPECT_NEAR(std::hypot(s.PointAt(u).x, s.PointAt(u).y), 1.0, 1e-15);
  const T3DPoint d = s.RationalDerivative(0, 1);
  EXPECT_NEAR(d.x, 0, 1e-15);
  EXPECT_NEAR(d.y, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(s.GetLength(true), kPi / 2, 3e-9);
  // The length's inverse lands on the circle's angle.
  double u = 0;
  ASSERT_EQ(s.ParameterAtLength(kPi / 6, u), 1);
  const T4DPoint p = s.PointAt(u);
  EXPECT_NEAR(p.x, std::cos(kPi / 6), 1e-8);
  EXPECT_NEAR(p.y, std::sin(kPi / 6), 1e-8);
  const T3DPoint q = s.PointAtLength(kPi / 3);
  EXPECT_NEAR(q.x, 0.5, 1e-8);
  // A point off the circle finds the foot on its ray.
  const double near = s.NearestParameter(T4DPoint{0, 0, 0, 1});
  EXPECT_GE(near, 0.0);
  s.SampleRational(32, true);
  const double foot = s.NearestParameter(T4DPoint{2 * std::cos(0.4), 2 * std::sin(0.4), 0, 1});
  EXPECT_NEAR(std::atan2(s.PointAt(foot).y, s.PointAt(foot).x), 0.4, 1e-9);
  EXPECT_NEAR(s.LengthToNearestPoint(3 * std::cos(1.0), 3 * std::sin(1.0), 0), 1.0, 1e-8);
}

TEST(BSplineHelper, NearestParameterOfASampleIsItsParameter)
{
  TBSplineHelper s(3);
  MakeTenSpanCubic(s);
  ASSERT_EQ(s.SampleRational(32, true), 1);
  // The search leaves no trace file in the working folder.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bspline-nearest-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  s.NearestParameter(T4DPoint{3, 1, 0, 1});
  const bool traced = !std::filesystem::is_empty(folder);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(traced);
  for (const size_t k : {size_t(0), size_t(17), size_t(160), size_t(320)}) {
    const T4DPoint p = s.GetSamples()[k];
    EXPECT_NEAR(s.NearestParameter(p), s.GetSampleParameters()[k], 1e-9) << k;
  }
}

TEST(BSplineHelper, InterpolationWithAStartTangent)
{
  const std::vector<std::vector<T3DPoint>> cases = {
      {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
      {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}},
      {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {5, 0, 0}, {6, 2, 0}}};
  for (const auto& q : cases) {
    for (const bool given : {false, true}) {
      TBSplineHelper s(3);
      const T3DPoint tangent(0, 3, 0);
      ASSERT_EQ(s.InterpolateWithTangent(q, given, tangent), 1);
      const size_t c = q.size();
      ASSERT_EQ(s.GetControlPoints().size(), c + 2);
      ASSERT_EQ(s.GetKnots().size(), c + 6);
      // The curve meets point i at knot i + 3.
      for (size_t i = 0; i < c; ++i) {
        const T4DPoint p = s.PointAt(s.GetKnots()[i + 3]);
        EXPECT_NEAR(p.x, q[i].x, 1e-12) << c << " " << i;
        EXPECT_NEAR(p.y, q[i].y, 1e-12) << c << " " << i;
        EXPECT_NEAR(p.z, q[i].z, 1e-12) << c << " " << i;
      }
      const T3DPoint d = s.Derivative(0, 1);
      if (given) {
        EXPECT_NEAR(d.x, 0, 1e-12);
        EXPECT_NEAR(d.y, 3, 1e-12);
      } else {
        // Along the first chord.
        const T3DPoint chord = q[1].Subtract(q[0]);
        EXPECT_NEAR(d.CrossProduct(chord).Length(), 0, 1e-12);
        EXPECT_GT(d.Dot(chord), 0);
      }
    }
  }
  TBSplineHelper s(3);
  EXPECT_EQ(s.InterpolateWithTangent({{0, 0, 0}, {1, 0, 0}}, false, T3DPoint()), 0);
  TBSplineHelper quadratic(2);
  EXPECT_EQ(quadratic.InterpolateWithTangent(cases[0], false, T3DPoint()), 0);
}

TEST(BSplineHelper, ClosedCurveIsEvaluatedOverOnePeriod)
{
  TBSplineHelper s(3);
  s.SetPoints(Points({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1.5, 0}}));
  s.Close();
  EXPECT_EQ(s.IsClosedCurve(), 1);
  ASSERT_EQ(s.GetControlPoints().size(), 8u);
  ASSERT_EQ(s.GetKnots().size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(s.GetKnots()[i], double(i));
  ASSERT_EQ(s.SampleClosed(), 1);
  const auto& params = s.GetSampleParameters();
  ASSERT_EQ(s.GetSamples().size(), 48u);
  EXPECT_EQ(params.front(), 4.0);
  EXPECT_EQ(params[46], 7.953125);
  EXPECT_EQ(params[1] - params[0], 11.0 / 128);
  EXPECT_EQ(s.GetSamples().back().x, s.GetSamples().front().x);
  // scipy.interpolate.BSpline(range(12), points twice, 3).
  const struct {
    double u, x, y;
  } cases[] = {{4, 1.6666666666666665, 0.9166666666666666},
               {5.5, 0.08333333333333333, 0.7395833333333334},
               {7.953125, 1.7113444010416665, 0.8809868494669596},
               {8, 1.6666666666666665, 0.9166666666666666}};
  for (const auto& c : cases) {
    EXPECT_NEAR(s.PointAt(c.u).x, c.x, 1e-14) << c.u;
    EXPECT_NEAR(s.PointAt(c.u).y, c.y, 1e-14) << c.u;
  }
  // One period's length (quad over [4, 8]: 4.830471614478792), measured
  // from its start.
  EXPECT_NEAR(s.GetLength(true), 4.830471614478792, 1e-7);
  double length = -1;
  ASSERT_EQ(s.LengthAtParameter(4, length), 1);
  EXPECT_EQ(length, 0.0);
  EXPECT_EQ(s.LengthAtParameter(3.5, length), 0);
  ASSERT_EQ(s.SampleRational(20, true), 1);
  EXPECT_EQ(s.GetSampleParameters().front(), 4.0);
  EXPECT_EQ(s.GetSampleParameters().back(), 8.0);
}

// Uniform knots 0..7 on four points: the domain is [3, 4]; samples,
// lengths and points stay inside it.
TEST(BSplineHelper, UnclampedCurveIsEvaluatedInsideItsDomain)
{
  TBSplineHelper s(3);
  ASSERT_EQ(
      s.SetControlPoints({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}}, {0, 1, 2, 3, 4, 5, 6, 7}),
      1);
  ASSERT_EQ(s.SampleRational(20, true), 1);
  EXPECT_EQ(s.GetSampleParameters().front(), 3.0);
  EXPECT_EQ(s.GetSampleParameters().back(), 4.0);
  // At 3 the uniform cubic starts at (p0 + 4 p1 + p2) / 6.
  const T4DPoint start = s.PointAt(3);
  EXPECT_NEAR(start.x, (0 + 4 * 1 + 3) / 6.0, 1e-14);
  EXPECT_NEAR(start.y, (0 + 4 * 2 + 2) / 6.0, 1e-14);
  EXPECT_EQ(s.PointAt(0).x, start.x);
  EXPECT_TRUE(std::isfinite(s.GetLength(true)));
  double length = -1;
  ASSERT_EQ(s.LengthAtParameter(3, length), 1);
  EXPECT_EQ(length, 0.0);
  EXPECT_EQ(s.LengthAtParameter(2.5, length), 0);
}

TEST(BSplineHelper, ArchiveRecordAndItsReadBack)
{
  TBSplineHelper s(3);
  ASSERT_EQ(
      s.SetControlPoints({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}),
      1);
  const std::vector<std::uint8_t> bytes = Store(s);
  EXPECT_EQ(bytes.size(), 240u);
  TBSplineHelper back(2);
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(back.GetDegree(), 3);
  EXPECT_EQ(back.GetKnots(), s.GetKnots());
  EXPECT_EQ(back.IsClosedCurve(), 0);
  EXPECT_EQ(back.GetSamples().size(), 51u);

  // The record has no closed flag: the form Close makes is recognised.
  s.Close();
  TBSplineHelper closed(3);
  CArchive in2(Store(s));
  closed.Serialize(in2);
  EXPECT_EQ(closed.IsClosedCurve(), 1);
  EXPECT_EQ(closed.GetSampleParameters().front(), 4.0);
}

TEST(BSplineHelper, DamagedRecordsAreRefusedWhole)
{
  const auto record = [](std::int32_t n, std::vector<double> knots, std::int32_t weights, std::int32_t degree,
                         double value) {
    CArchive ar;
    ar << n;
    for (std::int32_t i = 0; i < n; ++i)
      ar << value << 0.0 << 0.0 << 1.0;
    ar << std::int32_t(knots.size());
    for (const double k : knots)
      ar << k;
    ar << weights;
    for (std::int32_t i = 0; i < weights; ++i)
      ar << 1.0;
    ar << degree;
    return ar.Bytes();
  };
  const std::vector<double> good = {0, 0, 0, 0, 1, 1, 1, 1};
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"knot count", record(4, {0, 0, 0, 1, 1, 1, 1}, 4, 3, 1.0)},
      {"degree 0", record(4, {0, 0, 0, 0, 1}, 4, 0, 1.0)},
      {"degree n", record(4, {0, 0, 0, 0, 0, 1, 1, 1, 1}, 4, 4, 1.0)},
      {"decreasing knots", record(4, {0, 0, 0, 0, 1, 0.5, 1, 1}, 4, 3, 1.0)},
      {"weight count", record(4, good, 3, 3, 1.0)},
      {"not a number", record(4, good, 4, 3, std::nan(""))},
      {"infinite knot", record(4, {0, 0, 0, 0, 1, 1, 1, HUGE_VAL}, 4, 3, 1.0)},
  };
  for (const auto& c : cases) {
    TBSplineHelper s(2);
    s.SetPoints({{5, 5, 5, 0}});
    CArchive in(c.bytes);
    EXPECT_THROW(s.Serialize(in), CArchiveException) << c.what;
    EXPECT_EQ(s.GetDegree(), 2) << c.what;
    EXPECT_EQ(s.GetControlPoints().size(), 1u) << c.what;
  }
  // A count beyond the bytes left.
  std::vector<std::uint8_t> huge = record(4, good, 4, 3, 1.0);
  huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x0F;
  TBSplineHelper s(3);
  CArchive in(huge);
  EXPECT_THROW(s.Serialize(in), CArchiveException);
  // No weights at all is a plain curve: read.
  TBSplineHelper plain(2);
  CArchive in4(record(4, good, 0, 3, 1.0));
  EXPECT_NO_THROW(plain.Serialize(in4));
  EXPECT_EQ(plain.GetDegree(), 3);
  EXPECT_EQ(plain.GetControlPoints().size(), 4u);
  // The empty curve stores and reads back.
  TBSplineHelper empty(3), again(3);
  CArchive in3(Store(empty));
  again.Serialize(in3);
  EXPECT_TRUE(again.GetControlPoints().empty());
}
