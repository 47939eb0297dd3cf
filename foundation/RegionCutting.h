// Operations that reshape or rearrange polygon regions: parallel offsets,
// cutting and splitting by a line, and sorting loose contours into outer
// boundaries with their holes.
#pragma once

#include <vector>

#include "foundation/Polygon.h"

// Parallel of an open or closed polyline, every edge moved along its left
// normal by d (or by perEdge[i], one value per edge): a positive distance
// moves a counterclockwise contour inwards. 0 for fewer than two points.
int OffsetPolyline(const T2DPointArray& points, T2DPointArray& out, bool closed, double d,
                   const double* perEdge);

// Cuts the region by the line start + s*vector and appends the piece on the
// left of the chord nearest to the line's start point whose middle lies in
// the region (holes excluded); the chord's two ends are appended to
// chordPoints. 0, appending nothing, when nothing can be cut or that chord
// leaves the region in one piece (it runs from the outline to a hole).
int CutRegionByLine(const T2DSegment& line, const TPolygonArray& region, TPolygonArray& pieces,
                    T2DPointArray& chordPoints);

// Splits every contour of the region by a*x + b*y + c = 0 into the pieces
// below (negative) and above (positive) it, as many crossings as there are.
// toLineCoordinates expresses the pieces in the line's own frame. 0 when a
// contour lies entirely on the line.
int SplitPolygonsByLine(double a, double b, double c, const TPolygonArray& region, TPolygonArray& negative,
                        TPolygonArray& positive, bool toLineCoordinates);

enum {
  ORGANIZE_DONE = 0,
  ORGANIZE_NOTHING = 1,
  ORGANIZE_CROSSING = 2,  // contours cross, overlap or touch
  ORGANIZE_NOT_CLOSED = 3 // an outer boundary does not end on its first vertex
};

// Orders the contours as outer boundaries (counterclockwise, solid) each
// followed by its holes (clockwise, not solid). With points3d the contours
// are taken from the 3-D point lists, and those are reordered and reversed
// instead. Null entries are dropped.
int OrganizeRegionContours(TPolygonArray& contours, std::vector<T3DPointArray>* points3d = nullptr);
