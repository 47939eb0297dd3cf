// Meshing of the geometric model: contour checks, boundary discretisation,
// a Delaunay mesh per region kept conforming along shared boundaries, the
// quadrilateral split pass, and the finite-element model made from it.
#pragma once

#include <vector>

#include "solver/mesher/GeoModel.h"

namespace Tarq {

class TFemModel;

// Mesh-build flags: bit 0 refinement, 1 at least two segments a boundary,
// 2 six-node triangles, 3 quadrilaterals by a front from the rim, then
// splitting and smoothing, 4 eight-node quadrilaterals, 5 quadrilaterals by
// splitting only.
enum MeshBuildFlag {
  kMeshRefine = 1,
  kMeshAtLeastTwo = 2,
  kMeshQuadraticTriangles = 4,
  kMeshQuadSmooth = 8,
  kMeshQuadraticQuads = 16,
  kMeshQuadSplit = 32,
};

// The most triangles a build may be asked to make (estimated from the
// regions' areas and the smallest spacing of their vertices, and from the
// boundary lengths): larger asks are refused with 1013 before any work.
constexpr double kMeshTriangleBudget = 4.0e6;
// The most boundary segments a discretisation may make in all. Past about
// 300,000 the points of a long thin face (a strip 1 wide with 170,000
// segments a side) meet where a first triangulation cannot place them all,
// and before that a build takes minutes: such a mesh is refused at once.
constexpr double kMeshBoundaryBudget = 2.5e5;

// The triangles a build is judged to make in the region: the larger of its
// area over the smallest spacing of its vertices (with refinement) and
// 2 n + b - 2, what any triangulation of its n inner vertices and b boundary
// segments (one at least per boundary, however short) holds.
double RegionTriangleEstimate(const TGeoModel& model, const TGeoRegion& region, bool refine);

// The interior points of the segment P0-P1 for spacings h0, h1 at its ends;
// false when it gets no subdivision (see the geometric progression below).
bool SubdivideSegment(bool atLeastTwo, const double p0[3], const double p1[3], double h0, double h1,
                      std::vector<TBoundaryPoint>& out);

// Inserts a point in fraction order; false when it lies within 1e-6 of a
// stored fraction or at or beyond the far end.
bool AddBoundaryPoint(const TGeoModel& model, TGeoEdge& edge, double x, double y);

// 0, 1015 two neighbouring loop vertices closer than 1e-6, or 2001 a loop
// crossing or touching itself or another loop of the region, whatever their
// boxes (a sweep over the sides, not a test of every pair).
int CheckLoopCrossings(const TGeoModel& model, const TGeoRegion& region);

// The contour checks of a region: 0, or 2000 no loop, 2001 a loop crossing
// or touching itself or another, 2002 open or wrongly turned, 2003 an inner
// vertex outside, 1015 two neighbouring loop vertices closer than 1e-6.
int CheckRegionContours(const TGeoModel& model, const TGeoRegion& region);

// A spacing over the plane, an adapted earlier mesh's: it replaces the
// vertex spacings where it is positive.
class TMeshSpacingField {
public:
  virtual ~TMeshSpacingField() = default;
  // 0 where the field has no value.
  virtual double SpacingAt(double x, double y) const = 0;
  // The smallest positive value anywhere: it bounds the mesh's size.
  virtual double Smallest() const = 0;
  // The points the field was made from, each with its spacing; a build
  // meshes them into the reference its refinement reads. None: the field
  // is read at the boundaries' points instead.
  virtual std::vector<TBoundaryPoint> Samples() const { return {}; }
};

// The interior points of a boundary for spacings sampled along it (x, y,
// spacing, from its start vertex to its end vertex): as many segments as
// the integral of 1 / spacing over the length asks (at least one, or two
// with atLeastTwo), at equal steps of that integral. Fractions are of the
// whole boundary and ascend, so every region along it gets the same points.
void SubdivideBySamples(bool atLeastTwo, const std::vector<TBoundaryPoint>& samples,
                        std::vector<TBoundaryPoint>& out);

// Which mesher BuildMesh runs on the regions: the face pipeline on the
// half-edge mesh (MeshDomain.h, the default), or the older triangulation,
// kept for tests that compare the two.
enum class TMeshRoad { Triangulation, FaceDomains };
void SetMeshRoad(TMeshRoad road);
TMeshRoad GetMeshRoad();

// Checks, discretises and meshes every region from clean boundaries; 0 or
// a code (region meshes are left empty on failure). With a field, the
// boundaries are discretised from its values at their ends and their
// previous points, and refinement follows it inside.
int BuildMesh(TGeoModel& model, int flags, const TMeshSpacingField* field = nullptr);

// Splits every triangle into three quadrilaterals (and, with smoothing, every
// quadrilateral into four) at face centres and side midpoints; boundary
// midpoints join their boundaries' points. Smoothing moves interior nodes
// only, and only where every face around them stays convex.
void SplitToQuadrilaterals(TGeoModel& model, bool smooth);

// Fills an empty finite-element model: a node per vertex, then the boundary
// points boundary by boundary, then each region's other nodes and, for
// quadratic faces, its new midside nodes; a plate per face. Throws
// kMeshErrorStopped when the stop function asks meanwhile (MeshStop.h).
void GenerateFemModel(TGeoModel& model, TFemModel& fem, int flags);

} // namespace Tarq
