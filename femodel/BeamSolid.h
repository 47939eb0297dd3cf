// A beam's section extruded along its axis as a half-edge surface: one
// ring of section vertices per station, side faces between the rings. The
// verification readers mark their values at its vertices.
#pragma once

#include <memory>

#include "platform/core/RuntimeClass.h"
#include "sections/Section.h"
#include "sections/WEdgeSolid.h"

class TRegion;

class TBeamSolid : public CObject, public IBeamSolidVertices {
public:
  // Rings at 0, length/divisions, ... length, each holding every outline
  // contour's vertices in order; 0 when the region has no outline.
  int ExtrudeSection(const TRegion& region, double length, int divisions);

  // x, y in the section plane, z the relative abscissa along the member.
  int GetVertexCount() const override { return m_solid.GetVertexCount(); }
  T3DPoint GetVertex(int i) const override;

  double GetLength() const { return m_length; }
  int GetRingSize() const { return m_ringSize; }
  const TWEdgeSolid& GetSolid() const { return m_solid; }

private:
  TWEdgeSolid m_solid;
  double m_length = 0;
  int m_ringSize = 0;
};

// The builder that sections use for their solids (one segment plain, the
// refined one in several).
std::unique_ptr<CObject> BuildBeamSolid(const TRegion& region, double length, int segments, bool refine);
