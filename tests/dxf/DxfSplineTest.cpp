// B-splines through the DXF exchange: the writer's SPLINE records as ezdxf
// reads and evaluates them, and splines of ezdxf's files drawn by the
// program's own numerics at the points ezdxf computes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DxfTestSupport.h"
#include "dxf/DxfEntities.h"
#include "dxf/DxfFilter.h"
#include "graphics/BSplineHelper.h"

using namespace dxftest;

namespace {

// The tests compare curves numerically on both sides of the exchange, with text from a Python
// helper script as the reference. HaveEzdxf decides whether the two tests that need that script
// run or are skipped, while the others work on raw bytes or on hatch text built in memory. On the
// writing side MakeCurves fills two splines, Write puts them in a scratch file, and ListSplines
// and At turn the script's output back into lines and points. On the reading side a TDxfFilter
// loads the entities, whose curves are then tessellated or outlined.
bool HaveEzdxf()
{
  return std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") == 0;
}

// Stderr goes into the same file as stdout, so a Python traceback comes back as lines and shows up
// in the callers' size and text checks. Each call overwrites splines.txt, which is read before
// returning.
std::vector<std::string> ListSplines(const std::string& path)
{
  const std::string out = ScratchFolder() + "/splines.txt";
  const std::string script = std::string(MIRANDEL_TEST_DATA) + "/dxf/list_splines.py";
  std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "' 2>&1").c_str());
  std::istringstream in(FileBytes(out));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Twelve significant digits, joined by single spaces, must match the script's format because
// callers compare whole lines as text. The quarter's weights give "1 0.707106781187 1", and an
// empty vector gives an empty string.
std::string Numbers(const std::vector<double>& values)
{
  std::string text;
  char buffer[64];
  for (const double v : values) {
    std::snprintf(buffer, sizeof buffer, "%.12g", v);
    text += (text.empty() ? "" : " ") + std::string(buffer);
  }
  return text;
}

// Takes a line such as "at 0.5 x y z"; the parameter is parsed only to step over it.
T3DPoint At(const std::string& line)
{
  double t = 0;
  T3DPoint p;
  std::sscanf(line.c_str(), "at %lf %lf %lf %lf", &t, &p.x, &p.y, &p.z);
  return p;
}

// Fills its arguments and returns void because gtest's ASSERT macros need a void function.
void MakeCurves(TBSplineHelper& quarter, TBSplineHelper& cubic)
{
  // Weight cos 45° on the corner point makes the quadratic an exact quarter of the unit circle. At
  // t = 0.5, x is (0.25 + 0.5r) / (0.5 + r) = 0.7071, and y is the same.
  const double r = std::sqrt(2.0) / 2;
  ASSERT_EQ(quarter.SetControlPoints({{1, 0, 0, 1}, {1, 1, 0, r}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}), 1);
  std::vector<T4DPoint> cp;
  for (int k = 0; k <= 6; ++k)
    cp.push_back(T4DPoint{double(k), 2 * std::sin(k), 0.5 * std::cos(0.7 * k), 1.0});
  // Knot count is control points plus degree plus one: 7 + 3 + 1 = 11 here, 3 + 2 + 1 = 6 for the
  // quarter. The fourfold end knots pin the curve to its first and last points.
  ASSERT_EQ(cubic.SetControlPoints(cp, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}), 1);
}

} // namespace

TEST(DxfSpline, WrittenSplinesReadBackInEzdxfWithTheirData)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  TBSplineHelper quarter(2), cubic(3);
  MakeCurves(quarter, cubic);
  for (const int version : {1, 2}) {
    const TWritten written = Write(version, [&](TDxfDC& dc) {
      EXPECT_EQ(dc.DrawSpline(quarter), 1);
      EXPECT_EQ(dc.DrawSpline(cubic), 1);
    });
    ASSERT_EQ(written.finished, 1) << written.error;
    // Both versions write to the same default file name, so the script has to read it before the
    // next round replaces it.
    const std::vector<std::string> lines = ListSplines(written.path);
    // One error line plus eight lines per curve: degree, knots, weights, control points and four
    // samples. The check also guards the indexing below.
    ASSERT_GE(lines.size(), 17u) << written.bytes;
    EXPECT_EQ(lines[0], "errors 0");
    const TBSplineHelper* curves[] = {&quarter, &cubic};
    for (int c = 0; c < 2; ++c) {
      const TBSplineHelper& s = *curves[c];
      const size_t at = 1 + size_t(c) * 8;
      EXPECT_EQ(lines[at], "degree " + std::to_string(s.GetDegree()));
      EXPECT_EQ(lines[at + 1], "knots " + Numbers(s.GetKnots()));
      // Weights only where they are not all 1.
      EXPECT_EQ(lines[at + 2], c == 0 ? "weights " + Numbers(s.GetWeights()) : "weights ");
      std::string control = "control";
      char buffer[96];
      for (const T4DPoint& p : s.GetControlPoints()) {
        std::snprintf(buffer, sizeof buffer, " %.12g,%.12g,%.12g", p.x, p.y, p.z);
        control += buffer;
      }
      EXPECT_EQ(lines[at + 3], control);
      // These must follow the order of the script's samples. For the cubic, 0.25 and 0.5 fall on
      // inner knots, where two polynomial pieces meet.
      const double ts[] = {0, 0.25, 0.5, 1};
      for (int i = 0; i < 4; ++i) {
        const T3DPoint theirs = At(lines[at + 4 + size_t(i)]);
        const T4DPoint ours = s.PointAt(ts[i]);
        EXPECT_NEAR(theirs.x, ours.x, 1e-11) << lines[at + 4 + size_t(i)];
        EXPECT_NEAR(theirs.y, ours.y, 1e-11);
        EXPECT_NEAR(theirs.z, ours.z, 1e-11);
      }
    }
  }
}

TEST(DxfSpline, R12GetsThePolylineOfTheCurve)
{
  TBSplineHelper quarter(2), cubic(3);
  MakeCurves(quarter, cubic);
  const TWritten written = Write(0, [&](TDxfDC& dc) { EXPECT_EQ(dc.DrawSpline(quarter), 1); });
  ASSERT_EQ(written.finished, 1) << written.error;
  // "POLYLINE" does not contain "SPLINE", so the two searches are independent.
  EXPECT_EQ(written.bytes.find("SPLINE"), std::string::npos);
  EXPECT_NE(written.bytes.find("POLYLINE"), std::string::npos);
  // An empty curve writes nothing.
  TBSplineHelper empty(3);
  // Version 2 is used because it writes SPLINE records for real curves, so their absence here
  // comes from the empty curve.
  const TWritten none = Write(2, [&](TDxfDC& dc) { EXPECT_EQ(dc.DrawSpline(empty), 0); });
  EXPECT_EQ(none.bytes.find("SPLINE"), std::string::npos);
}

TEST(DxfSpline, SplinesOfEzdxfFilesDrawWhereEzdxfEvaluatesThem)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string fixture = std::string(MIRANDEL_TEST_DATA) + "/dxf/ezdxf_r2000.dxf";
  TDxfFilter filter;
  ASSERT_EQ(filter.ReadFile(fixture), 1) << filter.GetReadError();
  // Points into an entity held by the filter, so the filter has to outlive it. The loop keeps the
  // last spline it meets.
  const TDxfSpline* spline = nullptr;
  for (const auto& e : filter.Entities())
    if (const auto* s = dynamic_cast<const TDxfSpline*>(e.get()))
      spline = s;
  ASSERT_NE(spline, nullptr);
  std::vector<T3DPoint> points;
  ASSERT_TRUE(GetDxfSplineEvaluator()->Tessellate(spline->m_degree, spline->m_knots, spline->m_control,
                                                  spline->m_weights, points));
  const std::vector<std::string> lines = ListSplines(fixture);
  ASSERT_GE(lines.size(), 9u);
  // Samples at equal parameter steps: the first, the middle and the last.
  const size_t ends[] = {0, (points.size() - 1) / 2, points.size() - 1};
  // Row 0 is the error count and rows 1 to 4 describe the spline, so its samples start at row 5.
  // Row 6, the quarter-way sample, is left out.
  const size_t rows[] = {5, 7, 8};
  for (int i = 0; i < 3; ++i) {
    const T3DPoint theirs = At(lines[rows[i]]);
    EXPECT_NEAR(points[ends[i]].x, theirs.x, 1e-9) << lines[rows[i]];
    EXPECT_NEAR(points[ends[i]].y, theirs.y, 1e-9);
  }
  // Knots that run backwards give nothing to draw.
  std::vector<double> bad = spline->m_knots;
  std::swap(bad.front(), bad.back());
  EXPECT_FALSE(GetDxfSplineEvaluator()->Tessellate(spline->m_degree, bad, spline->m_control,
                                                   spline->m_weights, points));
}

TEST(DxfSpline, HatchSplineEdgesFollowTheCurve)
{
  // A quadratic edge from (0, 0) over (1, 2) to (2, 0), closed by a line.
  const auto hatch = [](const char* knots) {
    // The codes describe one boundary path of two edges: a spline of degree 2 with 6 knots and 3
    // control points, then a line from (2, 0) back to (0, 0). The knots are spliced in so that
    // both cases share everything else.
    return std::string("0\nSECTION\n2\nENTITIES\n0\nHATCH\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n2\n"
                       "72\n4\n94\n2\n73\n0\n74\n0\n95\n6\n96\n3\n") +
           knots +
           "10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n0\n"
           "72\n1\n10\n2\n20\n0\n11\n0\n21\n0\n97\n0\n0\nENDSEC\n0\nEOF\n";
  };
  {
    TDxfFilter filter;
    std::istringstream in(hatch("40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"));
    ASSERT_EQ(filter.ReadStream(in), 1) << filter.GetReadError();
    ASSERT_EQ(filter.Entities().size(), 1u);
    const auto outlines = static_cast<const TDxfHatch&>(*filter.Entities()[0]).Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    // Twenty steps of the curve; the line's start is the curve's end.
    ASSERT_EQ(outlines[0].size(), 21u);
    // Point 10 of 20 steps is t = 0.5, where the control points weigh 0.25, 0.5 and 0.25: x = 0.5
    // + 0.5 = 1 and y = 0.5 * 2 = 1.
    EXPECT_NEAR(outlines[0][10].x, 1.0, 1e-15);
    EXPECT_NEAR(outlines[0][10].y, 1.0, 1e-15);
  }
  {
    // Knots that run backwards: the edge draws nothing, the line alone
    // makes no area.
    TDxfFilter filter;
    std::istringstream in(hatch("40\n0\n40\n0\n40\n1\n40\n0\n40\n1\n40\n1\n"));
    ASSERT_EQ(filter.ReadStream(in), 1) << filter.GetReadError();
    // Bad knots do not fail the read: the hatch stays in the entity list and just has no outlines.
    ASSERT_EQ(filter.Entities().size(), 1u);
    EXPECT_TRUE(static_cast<const TDxfHatch&>(*filter.Entities()[0]).Outlines().empty());
  }
}
