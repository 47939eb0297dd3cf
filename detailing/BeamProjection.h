// How a concrete beam becomes elevation entities: its section solid placed
// between its end faces, seen through the drawing's transform, gives a
// project beam (edges and outline), or, for a member crossing the drawing,
// a project solid cut by the drawing plane or seen from the side.
#pragma once

#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"

class TConcreteBeam;
class TNode;
class TProjectBeam;
class TProjectSolid;
class TTrfMatrix;
class TWEdgeMesh;

// p lies within t of a or b, or within t of the segment ab between its
// ends (float-epsilon slack on the parameter). A zero-length segment holds
// only a itself.
bool IsPointOnSegment(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p, double t);

// The outer boundary of the segments' plane graph, clockwise, appended to
// out; the segments become the graph's edges. When the graph cannot be
// built, the four corners of the segments' box are appended and 0 comes
// back; splitting the segments to more than fifty times their number
// gives 0 with nothing appended. Otherwise the number of points.
int BuildOutlineFromSegments(std::vector<T2DSegment>& segments, std::vector<T2DPoint>& out);

// A debugging aid: the segments, one line each (start x, start y, end x,
// end y, tab-separated), written to "segm.txt" in the temporary folder when
// the switch is on. The path written, empty when nothing was.
extern bool DumpProjectionSegments;
std::string DumpSegments(const std::vector<T2DSegment>& segments);

// The beam's frame at its first face (the end face's when its axis runs
// against the drawing's sense): the face axes, z along the beam.
T3DFrame GetStartFaceFrame(const TConcreteBeam& beam);
// The beam's elevation seen through the drawing-to-model frame; null
// without a section solid.
TProjectBeam* CreateProjectBeam(TConcreteBeam& beam, const T3DFrame& drawingToModel);
// A member crossing the drawing: cut 2 cm in front of the drawing plane
// (flags 5) or 2 cm behind it (flags 1) when seen end-on, else seen from
// the side starting at the node (flags 2); null when nothing is cut.
TProjectSolid* BuildProjection(TConcreteBeam& beam, const T3DFrame& drawingToModel, TNode* node);

// Makes the concrete beams answer the drawings through the functions
// above; at start-up.
void InstallBeamProjector();
