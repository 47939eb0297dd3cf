/*
 * Integrates area, first and second moments over polygons by cutting them into signed triangles
 * from one apex. ComputeSectionFromContours first calls ComputeContourCentroid, which may shift
 * the contours, and then sums the fan again on the shifted points, so the second moments are
 * centroidal only when translate is set. The contours are changed in place, and the rotation comes
 * last because its angle depends on those moments.
 */
#include "solver/elements/SectionIntegrals.h"

#include <algorithm>
#include <cmath>

namespace Tarq {

// Overwrites terms rather than adding to them, so the caller does the summing. The triangle (0,0),
// (1,0), (0,1) gives area 1/2, x 1/6, xx 1/12 and xy 1/24; swapping two points flips every sign.
void AddTriangleSectionTerms(const SectionPoint& p0, const SectionPoint& p1, const SectionPoint& p2,
                             TriangleSectionTerms& terms)
{
  const auto [x0, y0] = p0;
  const auto [x1, y1] = p1;
  const auto [x2, y2] = p2;
  const double a = ((x0 * y1 - x1 * y0) + (x1 * y2 - x2 * y1) + (x2 * y0 - x0 * y2)) / 2.0;
  terms.area = a;
  terms.x = a * (x0 + x1 + x2) / 3.0;
  terms.y = a * (y0 + y1 + y2) / 3.0;
  terms.xy = a * (2.0 * (x0 * y0 + x1 * y1 + x2 * y2) + x0 * y1 + x1 * y0 + x0 * y2 + x2 * y0 + x1 * y2 + x2 * y1) /
             12.0;
  terms.xx = a * (x0 * x0 + x1 * x1 + x2 * x2 + x0 * x1 + x0 * x2 + x1 * x2) / 6.0;
  terms.yy = a * (y0 * y0 + y1 * y1 + y2 * y2 + y0 * y1 + y0 * y2 + y1 * y2) / 6.0;
}

namespace {

// Sums the terms of a triangle fan from the first point of the first
// contour: its own degenerate triangles are skipped, every side of the
// other contours counts, so holes subtract through their orientation.
TriangleSectionTerms FanTerms(const std::vector<SectionContour>& contours)
{
  TriangleSectionTerms sum;
  if (contours.empty() || contours.front().empty())
    return sum;
  const SectionPoint apex = contours.front().front();
  auto add = [&](const SectionPoint& a, const SectionPoint& b) {
    TriangleSectionTerms t;
    AddTriangleSectionTerms(apex, a, b, t);
    sum.area += t.area, sum.x += t.x, sum.y += t.y;
    sum.xy += t.xy, sum.xx += t.xx, sum.yy += t.yy;
  };
  const SectionContour& first = contours.front();
  for (size_t i = 2; i < first.size(); ++i)
    add(first[i - 1], first[i]);
  for (size_t c = 1; c < contours.size(); ++c) {
    const SectionContour& q = contours[c];
    // The modulo adds the closing side. A four-point hole gives four triangles, while a four-point
    // first contour gives two.
    for (size_t i = 1; i <= q.size(); ++i)
      add(q[i - 1], q[i % q.size()]);
  }
  return sum;
}

} // namespace

bool ComputeContourCentroid(std::vector<SectionContour>& contours, SectionValues& values, bool translate)
{
  if (contours.empty())
    return false;
  const TriangleSectionTerms sum = FanTerms(contours);
  values.area = sum.area;
  // The net area must not be zero. For a clockwise outline both signs cancel, so the centroid is
  // still right.
  values.xg = sum.x / sum.area;
  values.yg = sum.y / sum.area;
  values.originX = values.originY = 0.0;
  if (translate) {
    for (SectionContour& contour : contours)
      for (auto& [x, y] : contour)
        x -= values.xg, y -= values.yg;
    // First moments about the centroid vanish by definition.
    values.sx = values.sy = 0.0;
  } else {
    values.sx = sum.y;
    values.sy = sum.x;
  }
  return true;
}

bool ComputeSectionFromContours(std::vector<SectionContour>& contours, SectionValues& values, bool translate,
                                bool rotate)
{
  if (!ComputeContourCentroid(contours, values, translate))
    return false;
  const TriangleSectionTerms sum = FanTerms(contours);
  // Ixx is the integral of y squared, hence the crossed names.
  values.ixx = sum.yy;
  values.iyy = sum.xx;
  values.ixy = sum.xy;
  const double mean = (values.ixx + values.iyy) / 2.0;
  const double d = values.ixx - values.iyy;
  double h = std::sqrt(std::max(d * d + 4.0 * values.ixy * values.ixy, 0.0)) / 2.0;
  // The sign keeps I11 paired with Ixx: Ixx 2, Iyy 6 and Ixy 0 give mean 4 and h -2, so I11 is 2
  // and I22 is 6.
  if (d < 0.0)
    h = -h;
  values.i11 = mean + h;
  values.i22 = mean - h;
  // A product moment below a millionth of the mean counts as zero. Otherwise rounding noise with
  // Ixx < Iyy would put atan2 near pi and turn a symmetric section by a quarter.
  const double theta = std::fabs(values.ixy / mean) < 1e-6 ? 0.0 : std::atan2(-2.0 * values.ixy, d) / 2.0;
  values.angle = values.currentAngle = theta;
  if (rotate) {
    const double c = std::cos(theta), s = std::sin(theta);
    for (SectionContour& contour : contours)
      for (auto& [x, y] : contour) {
        // Both old coordinates are needed for both results, and x is a reference that the next
        // line overwrites.
        const double x0 = x, y0 = y;
        x = x0 * c + y0 * s;
        y = y0 * c - x0 * s;
      }
    values.currentAngle = 0.0;
  }
  return true;
}

} // namespace Tarq
