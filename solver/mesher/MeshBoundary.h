// One loop of a region as the mesher sees it: the loop's points in order
// (its vertices and the boundary points between them), the mesh node of
// each, and which points are corners (the loop's vertices). Segment k runs
// from corner k to corner k + 1, cyclically.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"

namespace Tarq {

class TMeshBoundary {
public:
  TMeshBoundary() = default;
  virtual ~TMeshBoundary() = default;

  // 1 for an outer loop or a hole, 0 for an open line inside a region.
  std::uint8_t closed = 0;
  // x, y and the point's spacing (0 for points the mesher added).
  std::vector<TMeshPoint> points;
  // Parallel to points once the loop is in a mesh.
  std::vector<TMeshNode*> nodes;
  // Increasing positions of the corners in points.
  std::vector<int> corners;
  // The loop's position in its region.
  int loopIndex = -1;

  void AppendPoint(const TMeshPoint& point, bool corner);
  // Inserts every point; its node (new or coincident) is marked fixed.
  // Throws the integer 6 when a point gets no node (outside the mesh).
  void InsertIntoMesh(TGeoMesh2D& mesh);
  // A point at the node's place, at the position; later corners move on.
  void InsertAt(int position, TMeshNode* node);
  // The point positions of segment k: first and last, the last increased
  // by the point count when it would be smaller than the first.
  void SegmentRange(int k, int& first, int& last) const;
  // The segments that are boundary: every corner's of a closed loop, all
  // but the last corner's (back to the first) of an open line.
  int SegmentCount() const;
  // Makes segment k a chain of mesh edges: true when points went into the
  // loop (each also appended to added as x, y, 0). Midpoint mode throws the
  // integer 6 when a midpoint cannot be placed or would not lie between its
  // ends; flip mode flips the crossing edges, or takes in a node lying on
  // the segment, and gives up (false) when no flip is possible.
  bool RecoverSegment(TGeoMesh2D& mesh, int k, std::vector<TMeshPoint>& added, bool flipMode);
  // Inserts a point lying on one of the loop's segments (from the given
  // corner on) into the mesh and the loop; false when on none or refused.
  bool InsertOnSegment(TGeoMesh2D& mesh, const TMeshPoint& point, int firstCorner);
  // The loop on another mesh built from the same geometry (samePoints), or
  // rebuilt along the new mesh's edges between the corners. Null (rebuilt
  // only) when a corner has no node in the new mesh or a walk along the new
  // edges does not reach the next corner.
  std::unique_ptr<TMeshBoundary> CopyToMesh(TGeoMesh2D& oldMesh, TGeoMesh2D& newMesh, bool samePoints) const;

private:
  // Where a point at the given walk position (which may run past the end
  // into the wrapped part) goes in the lists: the end itself appends, so a
  // point on the closing segment lands after the last point.
  int StoragePosition(int position) const;
};

} // namespace Tarq
