// The full circle of the drawing: centre, radius and the normal of its
// plane.
#pragma once

#include <iosfwd>
#include <string>

#include "cad/entities/Entity1D.h"

class TCircle : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TCircle)
public:
  TCircle() = default;
  TCircle(const T3DPoint& centre, double radius, const T3DPoint& normal, int id);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 1; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  int GetNormal(T3DPoint& normal) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // full: centre, normal and radius through the matrix (a scale changes
  // the radius, a rotation the plane); else its translation alone.
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // With circles and lines (a line with intersectExtend counts unbounded).
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  TEntity1D* CreateOffset(double distance, const T3DPoint* side) const override;
  // 0 moves the centre; any other index sets the radius.
  void MoveGripPoint(const T3DPoint& p, int index) override;

  int ExchangeGeometry(TCircle* other, TCommandJournal* journal);

  const T3DPoint& GetCentre() const { return m_centre; }
  double GetRadius() const { return m_radius; }
  const T3DPoint& GetNormalVector() const { return m_normal; }

private:
  // Local (x, y) in the circle's plane to world.
  T3DPoint LocalToWorld(double x, double y) const;

  T3DPoint m_centre;
  double m_radius = 0.0;
  T3DPoint m_normal;
};
