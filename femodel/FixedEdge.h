// The edge lines a concrete beam shows of its solid in the CAD view: three
// per vertex of each outline loop of its section. The user never draws
// them; picking one tells the beam which edge to use, and the beam then
// rebuilds them all. Read from a file an edge is a plain line without beam.
#pragma once

#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"
#include "foundation/Part.h"

class TFixedEdge;
class TTrfMatrix;

// What an edge asks of the beam that made it (the concrete beam of the
// reinforcement design implements it). The beam is a parameter whose links
// hold its edges.
class IFixedEdgeBeam {
public:
  virtual ~IFixedEdgeBeam() = default;
  virtual TParameter* GetEdgeLinkHolder() = 0;
  // The beam's edge geometry recomputed for the picked edge under the
  // view's camera matrix.
  virtual void GetFixedEdgeGeometry(TFixedEdge* edge, const TTrfMatrix& camera) = 0;
  // The old edges among its links deleted, new ones built into the part.
  virtual void UpdateFixedEdgeGeometry(TPart* part) = 0;
};

// The part that holds a beam's fixed edges: a plain part of its own class.
class TFixedEdgePart : public TPart {
  DECLARE_SERIAL(TFixedEdgePart)
public:
  TFixedEdgePart() = default;
  // Kind 0 and flags 1: its image index 0, owning its entities; under the
  // owner when one is given.
  TFixedEdgePart(const std::string& name, TPart* owner);
  void Serialize(CArchive& ar) override;
};

class TFixedEdge : public TEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TFixedEdge)
public:
  TFixedEdge() = default;
  // The position packs loop × 2^24 + vertex. With a beam the edge enters
  // the beam's links (the beam finds its edges there); without one it is a
  // plain line.
  TFixedEdge(const T3DPoint& start, const T3DPoint& end, int kind, int loop, int vertex, IFixedEdgeBeam* beam,
             int referenceNumber);
  ~TFixedEdge() override = default;

  // The entity's data, then start and end (six doubles). Kind, position
  // and beam are not stored. Non-finite coordinates refuse the record and
  // leave the edge as it was.
  void Serialize(CArchive& ar) override;
  // Red (255) when both ends lie in the view's work plane, else its own
  // colour. 0 for an entity that is not drawn.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetCurveKind(int) const override { return 2; }
  int GetDefiningPointCount() const override { return 2; }
  // The ends as the view maps them, or their x and y without a view.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  // The window is the CAD view the edge was picked in (its action view):
  // with a beam, the beam rebuilds its edges under the view's work plane.
  void Activate(void* window) override;
  // Switching on deselects the beam's other selected edges, through the
  // document's selection set: one edge of a beam is selected at a time.
  TEntity* SetSecondFlag(int on) override;
  // The plane distance of the point from the segment, -1 beyond tolerance.
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  using TEntity::FindSnapPoint;
  // Object snap: 1 ends, 2 middle, 0x10 nearest, 8 crossings with the
  // others, 0x20 perpendicular from the reference point.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // With a straight entity: their common point (or the ends of the overlap).
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  // The first fence segment that crosses the projected edge; the out point
  // is the place on the edge at the crossing's share of its projection.
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  // Both ends within 2^-23 of the plane z = 0 of the frame (a local-to-
  // world matrix: columns the axes, translation the origin).
  int LiesInPlane(const TTrfMatrix& plane) const override;
  virtual double GetLength() const;

  // The beam rebuilds its edges for this one under the matrix; nothing
  // without a beam.
  void Refresh(const TTrfMatrix& camera);

  // The beam is found among the edge's back-links, so a deleted beam is
  // never reached.
  IFixedEdgeBeam* GetBeam() const;
  int GetKind() const { return m_kind; }
  int GetOutlinePosition() const { return m_position; }
  int GetLoopIndex() const { return m_position >> 24; }
  int GetVertexIndex() const { return m_position & 0xFFFF; }
  const T3DPoint& GetStart() const { return m_start; }
  const T3DPoint& GetEnd() const { return m_end; }

private:
  T3DPoint m_start;
  T3DPoint m_end;
  int m_kind = 0;
  int m_position = 0;
};
