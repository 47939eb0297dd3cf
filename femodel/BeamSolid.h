// A beam's section extruded along its axis as a winged-edge solid: the
// section triangulated as the bottom cap, a copy as the top, side walls in
// one or more divisions. Sections build two of unit length (plain, and
// refined for result values); beams stretch them over their length. The
// verification readers mark their values at its vertices. The finite-
// element class manager names the class, and the library installs
// BuildBeamSolid as the sections' solid builder when it starts.
#pragma once

#include <memory>
#include <vector>

#include "femodel/BeamDrawSolid.h"
#include "platform/core/RuntimeClass.h"
#include "sections/Section.h"
#include "sections/WEdgeMesh.h"

class TRegion;

// Only the mesh's solid part is used; its own point array stays empty.
class TBeamSolid : public TWEdgeMesh, public IBeamSolidVertices, public IBeamDrawSolid {
  DECLARE_SERIAL(TBeamSolid)
public:
  TBeamSolid();
  ~TBeamSolid() override;

  // Mode 1 refines the walls. 0, with the solid unchanged, when the region
  // has no outline that gives a face, or for a length or division count
  // that is not positive.
  int ExtrudeSection(const TRegion& region, double length, int divisions, int mode);
  // Stores the length and extrudes the solid's present faces, bounded by
  // the loops (with the mesh's own vertices), over it. 0 for a solid
  // without faces.
  int ExtrudeFaces(const SMeshLoop* loops, int count, double length, int divisions, int mode);

  // x, y in the section plane, z the relative abscissa along the member.
  // (The solid's own vertex records: GetSolid().GetVertex.)
  int GetVertexCount() const override { return TWEdgeSolid::GetVertexCount(); }
  T3DPoint GetVertex(int i) const override;

  // A measuring context takes every vertex; anything else (a DXF file
  // included) draws the winged-edge solid.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;

  // Every face filled; a measuring context takes every vertex, a DXF file
  // the polyface mesh.
  void DrawSolid(TDoubleDC* dc, int stateFlags) const override;
  void DrawFeatureEdges(TDoubleDC* dc, std::uint32_t colour) const override;
  // Each corner takes the value interpolated linearly between the stations
  // at its abscissa (the end values beyond the first and last station).
  // Through OpenGL the corners carry the scale's texture coordinates, so
  // the bands fall where the values cross their limits; elsewhere each
  // triangle is filled in the colour of its corners' mean. The feature
  // edges in black over them. In an OpenGL frame both wait to go with the
  // other members' (see DeferResultFill).
  void DrawValues(TDoubleDC* dc, const double* positions, const double* values, int count,
                  TColorScale& scale) const override;

  // This solid's geometry, length and ring size copied into target, or into
  // a new solid the caller owns when target is null.
  TBeamSolid* Clone(TBeamSolid* target = nullptr) const;
  // The winged-edge solid's stored form, then the length. Reading refuses a
  // damaged solid or a length that is negative or not finite with the
  // archive exception, the solid unchanged; the ring size is not stored, so
  // a solid read back has none.
  void Serialize(CArchive& ar) override;
  // Moves every vertex of one section ring (0 the first, 1 the second)
  // along the direction onto the XY plane of the frame whose world-to-local
  // matrix (column-major) is given: how a member's end is cut to a joint.
  // Vertices whose line misses the plane stay. The number moved; 0 for a
  // solid without rings or a ring it does not have.
  int ProjectRingOntoPlane(const T3DPoint& direction, const double* planeMatrix, int ring);

  double GetLength() const { return m_length; }
  // Vertices of one section ring: the cap's, midpoints of halved sides included.
  int GetRingSize() const { return m_ringSize; }
  const TWEdgeSolid& GetSolid() const { return *this; }

private:
  // Both ends of every feature edge, one pair an edge.
  std::vector<T3DPoint> FeatureEdgePoints() const;

  double m_length = 0;
  int m_ringSize = 0;
};

// The builder that sections use for their solids (one division plain, the
// refined one in several).
std::unique_ptr<CObject> BuildBeamSolid(const TRegion& region, double length, int segments, bool refine);

// The station value at a relative abscissa, linear between stations.
double InterpolateStations(const double* positions, const double* values, int count, double at);
