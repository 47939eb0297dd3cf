/*
 * Cuts segments and polygons to a rectangle by parameters along each edge, where 0 is its start
 * and 1 its end. Segments keep the interval that survives all four sides; polygons are walked edge
 * by edge, adding rectangle corners where the outline passes around them. Results become pixels
 * through one shared rounding.
 */
#include "graphics/Clipping.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

int RoundHalfAway(double v)
{
  // 2.5 becomes 3 and -2.5 becomes -3. The negated comparisons below also catch NaN, which ends as
  // INT_MIN, so the cast never sees a value outside int.
  const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
  if (!(r > INT_MIN))
    return INT_MIN;
  if (!(r < INT_MAX))
    return INT_MAX;
  return int(r);
}

// One boundary of the Liang-Barsky test; false rejects the segment.
bool LiangBarskyTest(double p, double q, double& t0, double& t1)
{
  // The inside is where t * p >= q. A segment parallel to the side has p = 0 and is kept or
  // rejected by q alone.
  if (p == 0.0)
    return !(q > 0.0);
  const double r = q / p;
  // A positive p enters across this side and can raise t0; a negative one leaves and can lower t1.
  // From x 0 to 10 with the left side at 4, t0 becomes 0.4.
  if (p > 0.0) {
    if (r > t1)
      return false;
    if (r > t0)
      t0 = r;
  } else {
    if (r < t0)
      return false;
    if (r < t1)
      t1 = r;
  }
  return true;
}

} // namespace

CPoint RoundPoint(double x, double y)
{
  return {RoundHalfAway(x), RoundHalfAway(y)};
}

int ClipSegmentToRect(double& x0, double& y0, double& x1, double& y1, const T2DRect& rect)
{
  const double dx = x1 - x0, dy = y1 - y0;
  if (dx == 0.0 && dy == 0.0)
    return x0 >= rect.x1 && x0 <= rect.x2 && y0 >= rect.y1 && y0 <= rect.y2 ? 1 : 0;
  double t0 = 0.0, t1 = 1.0;
  if (!LiangBarskyTest(dx, rect.x1 - x0, t0, t1) || !LiangBarskyTest(-dx, x0 - rect.x2, t0, t1) ||
      !LiangBarskyTest(dy, rect.y1 - y0, t0, t1) || !LiangBarskyTest(-dy, y0 - rect.y2, t0, t1))
    return 0;
  int result = 1;
  // The end moves first, since both formulas start from the old x0 and y0. For x 0 to 10 cut to 4
  // to 8, t1 = 0.8 gives 8, then t0 = 0.4 gives 4, and the result is 7.
  if (t1 < 1.0) {
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    result = 5;
  }
  if (t0 > 0.0) {
    x0 += t0 * dx;
    y0 += t0 * dy;
    result += 2;
  }
  return result;
}

int ClipIntSegment(CPoint& a, CPoint& b, const CRect& rect)
{
  T2DRect r;
  r.SetNormalized(rect.left, rect.top, rect.right, rect.bottom);
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  const int result = ClipSegmentToRect(x0, y0, x1, y1, r);
  if (result) {
    a = RoundPoint(x0, y0);
    b = RoundPoint(x1, y1);
  }
  return result;
}

void ClipPolygonToRect(const double* xy, int n, const T2DRect& rect, std::vector<CPoint>& out)
{
  out.clear();
  const double xmin = rect.x1, ymin = rect.y1, xmax = rect.x2, ymax = rect.y2;
  for (int i = 0; i < n; ++i) {
    const double x = xy[2 * i], y = xy[2 * i + 1];
    const int j = (i + 1) % n;
    const double dx = xy[2 * j] - x, dy = xy[2 * j + 1] - y;
    double xin, xout, yin, yout;
    // An edge with dx = 0 counts as heading for the side it lies beyond, so that any corner added
    // is on that side.
    if (dx > 0 || (dx == 0 && x > xmax)) {
      xin = xmin;
      xout = xmax;
    } else {
      xin = xmax;
      xout = xmin;
    }
    if (dy > 0 || (dy == 0 && y > ymax)) {
      yin = ymin;
      yout = ymax;
    } else {
      yin = ymax;
      yout = ymin;
    }
    const double toutx = dx != 0 ? (xout - x) / dx : (xmin <= x && x <= xmax ? DBL_MAX : -DBL_MAX);
    const double touty = dy != 0 ? (yout - y) / dy : (ymin <= y && y <= ymax ? DBL_MAX : -DBL_MAX);
    const double tout1 = std::fmin(toutx, touty), tout2 = std::fmax(toutx, touty);
    if (!(tout2 > 0))
      continue;
    const double tinx = dx != 0 ? (xin - x) / dx : -DBL_MAX;
    const double tiny = dy != 0 ? (yin - y) / dy : -DBL_MAX;
    const double tin2 = std::fmax(tinx, tiny);
    if (tout1 < tin2) {
      // The edge passes a corner region outside the rectangle.
      if (0 < tout1 && tout1 <= 1)
        out.push_back(tinx < tiny ? RoundPoint(xout, yin) : RoundPoint(xin, yout));
    } else if (tout1 > 0 && tin2 <= 1) {
      if (tin2 > 0)
        out.push_back(tinx > tiny ? RoundPoint(xin, y + tinx * dy) : RoundPoint(x + tiny * dx, yin));
      if (tout1 >= 1)
        out.push_back(RoundPoint(xy[2 * j], xy[2 * j + 1]));
      else
        out.push_back(touty > toutx ? RoundPoint(xout, y + toutx * dy) : RoundPoint(x + touty * dx, yout));
    }
    // Leaving both ranges within the edge adds a corner. In a 0 to 10 square, (5,5) to (15,25)
    // gives (8,10), then (10,10).
    if (0 < tout2 && tout2 < 1)
      out.push_back(RoundPoint(xout, yout));
  }
}

int RangesOverlap(const CRect& a, const CRect& b)
{
  auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  // Testing both ways catches containment: for 0 to 10 against 2 to 5, only the second range's
  // ends lie inside the other.
  const bool x = within(a.left, b.left, b.right) || within(a.right, b.left, b.right) ||
                 within(b.left, a.left, a.right) || within(b.right, a.left, a.right);
  const bool y = within(a.top, b.top, b.bottom) || within(a.bottom, b.top, b.bottom) ||
                 within(b.top, a.top, a.bottom) || within(b.bottom, a.top, a.bottom);
  return x || y ? 1 : 0;
}
