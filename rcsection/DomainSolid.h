// What the concrete and steel resistance domains share: the strain-plane
// lines of a section direction, the stitching of meridians into a closed
// faceted solid, the ray through the facets, the interpolation weights of a
// face and the plane slices.
#pragma once

#include "foundation/GeometryTypes.h"
#include "foundation/Polygon.h"
#include "sections/WEdgeSolid.h"

#include <functional>
#include <vector>

class TSection;

// Plane a x + b y + c of a line: negative on the line's left.
struct TLinePlane {
  double a = 0;
  double b = 0;
  double c = 0;

  double At(const T2DPoint& p) const { return a * p.x + b * p.y + c; }
  // Moved by t along the unit left normal (a unit direction is assumed).
  TLinePlane Offset(double t) const { return {a, b, c + t}; }
  T3DPoint Scaled(double k) const { return {k * a, k * b, k * c}; }
};

// The line through p along the unit direction d.
TLinePlane LineThrough(const T2DPoint& p, const T2DPoint& d);

// The section seen across a unit direction d: its depth h across lines
// parallel to d, P1 the corner on the right (stretched) side and P2 on the
// left (compressed) side, in section coordinates.
struct TDirectionGeometry {
  T2DPoint d;
  T2DPoint left; // unit left normal
  T2DPoint P1;
  T2DPoint P2;
  double h = 0;
};
TDirectionGeometry GetDirectionGeometry(const TSection& section, const T2DPoint& d);

// Vertices and faces of a domain from meridians that all run from the
// compressive pole to the tensile pole: vertex 0 and 1 the poles, then the
// inner points of every meridian; meridian polylines marked as feature
// edges. 0 when the meridians differ in length, are fewer than two, or
// their count is odd (the faces would leave a strip open).
int StitchMeridians(TWEdgeSolid& solid, const std::vector<std::vector<T3DPoint>>& meridians,
                    const std::function<T3DPoint(const T3DPoint&)>& convert);

// The data of the stitched vertices, in their order: the two poles (from
// meridian 0), then the inner points of every meridian.
template <class T> std::vector<T> StitchedVertexData(const std::vector<std::vector<T>>& meridians)
{
  std::vector<T> out;
  if (meridians.empty() || meridians[0].size() < 2)
    return out;
  out.push_back(meridians[0].front());
  out.push_back(meridians[0].back());
  for (const auto& m : meridians)
    out.insert(out.end(), m.begin() + 1, m.begin() + static_cast<long>(meridians[0].size()) - 1);
  return out;
}

// A triangle whose edges named in features (bit k: corner k to corner
// k + 1) are marked as feature edges.
void AddFeatureFace(TWEdgeSolid& solid, int c0, int c1, int c2, int features);

// Where the ray from start along r leaves the domain through its facets.
// ratio = distance to the boundary / |r| (DBL_MAX when no face is hit);
// the earliest face in the list wins a tie.
struct TRayHit {
  double ratio;
  T3DPoint boundary;
  const TFace* face = nullptr;
};
TRayHit CastDomainRay(const TWEdgeSolid& solid, const T3DPoint& start, const T3DPoint& r);

// Weights of p in the triangle v, from the lengths of the cross products
// of its sub-triangles. False when the triangle has no area or p lies off
// it (the weights would not sum to 1); then edge and t locate the point of
// the nearest edge (from v[edge] towards the next corner).
bool TriangleWeights(const T3DPoint v[3], const T3DPoint& p, double w[3], int* edge, double* t);

// The frame of a slice across axis 0 (N), 1 (My) or 2 (Mz) at value;
// false for another axis. The slice's (u, v) are (-My, Mz), (N, Mz) and
// (N, My) respectively.
bool GetAxisSliceFrame(int axis, double value, T3DFrame& frame);

// The loops where the frame's XY plane meets the solid, as polygons
// appended to out (with keepClosing, the first point repeated at the end).
// A walk that fails is retried with the plane moved by 1e-8 of the extent
// along axis; after a few tries the slice fails (0) and out is unchanged.
int SliceSolid(TWEdgeSolid& solid, T3DFrame frame, int extentAxis, bool keepClosing, TPolygonArray& out);

// Writes "x<TAB>y" per point, a blank line after each polygon.
int DumpSlices(const TPolygonArray& polygons, const char* path = "data2D.txt");

// (kx, ky, eps0) divided by the magnitude of its first component above
// 2^-23; unchanged when there is none.
void NormalizeByLeading(T3DPoint* v);
