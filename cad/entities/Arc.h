// The circular arc of the drawing: centre, radius, the counter-clockwise
// sweep from the start angle to the end angle in the plane of the normal,
// and the direction that says which end the curve starts from.
#pragma once

#include <iosfwd>
#include <string>

#include "cad/entities/Entity1D.h"

struct T3DFrame;

class TArc : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TArc)
public:
  TArc() = default;
  TArc(const T3DPoint& centre, double radius, double start, double end, const T3DPoint& normal, int direction,
       int id);
  TArc(const TArc& other);
  TArc(const T3DPoint& centre, const T3DPoint& p1, const T3DPoint& p2, int direction, int id);
  TArc(const T3DFrame& frame, const T2DPoint& p1, const T2DPoint& p2, int direction, int id);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // 0 and 1 the curve's ends, any other index the centre.
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 3; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  int GetNormal(T3DPoint& normal) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // full: start, middle and end through the matrix and the arc through
  // them again (a mirror reverses it); else the translation alone.
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // With intersectExtend this arc counts as its full circle; asked by
  // another curve with it (intersectSwapped), that curve is unbounded.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;
  int Trim(const TEntityList* entities, const T3DPoint& pick, TEntityList* out, IViewMapping* view,
           int flags) override;
  int Extend(const TEntityList* entities, const T3DPoint& pick, TEntity** out, IViewMapping* view,
             int flags) override;
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  double GetLength() const override { return (m_end - m_start) * m_radius; }
  int GetPointAtDistance(double s, T3DPoint& point) const override;
  int ProjectPoint(const T3DPoint& point, double& s) const override;
  T3DPoint GetEndPoint2(int which) const override;
  int GetTangentAtDistance(double s, T3DPoint& vector) const override;
  double GetRadiusAtDistance(double s, int isSigned) const override;
  TEntity1D* SplitAt(const T3DPoint& point) override;
  // Only this arc turns round: the links stay.
  void ReverseChain(TEntity1D* first) override;
  TEntity1D* CreateOffset(double distance, const T3DPoint* side) const override;
  // 0 start, 1 end, 2 middle: the arc through the three points; 3 and 4
  // the tangent handles at the start and the end.
  void MoveGripPoint(const T3DPoint& p, int index) override;

  int ExchangeGeometry(TArc* other, TCommandJournal* journal);
  void GetAngles(double& start, double& end) const;
  T3DPoint GetMidPoint() const;
  void CopyGeometry(const TArc& other);
  // 0 (and the angles kept) when the first point lies on the centre.
  int SetFromCentreAndPoints(const T3DPoint& centre, const T3DPoint& p1, const T3DPoint& p2);
  int SetFromFrame(const T3DFrame& frame, const T2DPoint& p1, const T2DPoint& p2, int direction);
  // From p1 through p2 to p3; 0 and nothing changed for collinear points.
  int SetThroughThreePoints(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3);

  const T3DPoint& GetCentre() const { return m_centre; }
  double GetRadius() const { return m_radius; }
  int GetDirection() const { return m_direction; }
  const T3DPoint& GetNormalVector() const { return m_normal; }

private:
  T3DPoint AtAngle(double a) const;
  void SetAngles(double a1, double a2);
  // Beyond the ends the nearer way round the circle: negative before the
  // start, above the length past the end.
  double UnboundedDistance(const T3DPoint& p) const override;
  TArc* PieceBetween(const T3DPoint& from, const T3DPoint& to) const;
  TEntity1D* CreatePiece(const T3DPoint& from, const T3DPoint& to) const override;

  T3DPoint m_centre;
  double m_start = 0.0;
  double m_end = 0.0;
  double m_radius = 0.0;
  T3DPoint m_normal;
  int m_direction = 0;

private:
  // The record after its keyword line, with every check but the write-back.
  bool ReadRecordBody(std::istream& in);
};

// The counter-clockwise sweep from angle a1 to a2 (from a2 to a1 for
// direction 0), the end raised by 2 pi when it lies below the start.
void OrderArcAngles(double a1, double a2, int direction, double& start, double& end);
