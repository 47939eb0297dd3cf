// Area, centroid and second moments of a cross-section given as closed
// contours (outer contours counter-clockwise, holes clockwise), and the
// move of those contours into the centroidal principal frame.
#pragma once

#include <utility>
#include <vector>

namespace Tarq {

using SectionPoint = std::pair<double, double>;
using SectionContour = std::vector<SectionPoint>;

struct SectionValues {
  double xg = 0.0, yg = 0.0;          // centroid where the contours were given
  double originX = 0.0, originY = 0.0; // moments are about this point
  double area = 0.0;                  // signed: clockwise outlines give negatives
  double sx = 0.0, sy = 0.0;          // integrals of y and of x
  double ixx = 0.0, iyy = 0.0, ixy = 0.0;
  double i11 = 0.0, i22 = 0.0;
  double j = 0.0;                     // set by whoever computes torsion
  double angle = 0.0;                 // principal angle, radians
  double currentAngle = 0.0;          // rotation left between contours and principal axes
};

// Integrals over the triangle (p0, p1, p2), signed by its orientation.
struct TriangleSectionTerms {
  double area = 0.0, x = 0.0, y = 0.0, xy = 0.0, xx = 0.0, yy = 0.0;
};

void AddTriangleSectionTerms(const SectionPoint& p0, const SectionPoint& p1, const SectionPoint& p2,
                             TriangleSectionTerms& terms);

// Centroid, area and first moments; with translate every contour is moved
// so that the centroid is the origin. False for an empty list.
bool ComputeContourCentroid(std::vector<SectionContour>& contours, SectionValues& values, bool translate);

// The centroid, then second moments, principal values and angle; with
// rotate the contours are turned into the principal axes, where the larger
// principal value is the integral of y squared.
bool ComputeSectionFromContours(std::vector<SectionContour>& contours, SectionValues& values, bool translate,
                                bool rotate);

} // namespace Tarq
