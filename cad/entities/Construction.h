// Construction geometry: unbounded lines, circles and points that the user
// places to find intersections and snap to, drawn dashed in magenta.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cad/ObjectSnap.h"
#include "cad/entities/Circle.h"
#include "foundation/Entity.h"

constexpr std::uint32_t kConstructionColour = 0xFF00FF;

// (-v.y, v.x, 0), or (1, 0, 0) for a vector along Z; of unit length unless
// it is (nearly) zero.
T3DPoint LeftNormalXY(const T3DPoint& v);

// The line through the base point and the second point, unbounded both ways.
class TBuildLine : public TEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TBuildLine)
public:
  TBuildLine();
  TBuildLine(const T3DPoint& base, const T3DPoint& second, int id);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // 0 the base point, any other index the second point.
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 2; }
  int GetInfoText(std::string& text) const override;
  // The points, not the tag.
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index) override;
  using TEntity::FindSnapPoint;
  // Nearest, intersection and perpendicular: a construction line has no ends.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // With construction lines and circles, and with the curves, which it
  // meets as an unbounded line.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int LiesInPlane(const TTrfMatrix& plane) const override;
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  // A parallel line (id -1) at the distance on the side point's side; the
  // left side in XY when the side point lies on the line; null without one.
  TEntity* CreateOffset(double distance, const T3DPoint* side) const;
  // index != 0 moves the second point, 0 the base point.
  void MoveGripPoint(const T3DPoint& p, int index);
  // Journal of an edit: this line's values, then (with another line) the
  // other's, which this line takes; undo and redo read them back.
  int ExchangeGeometry(TBuildLine* other, TCommandJournal* journal);
  // Points and tag.
  void CopyGeometry(const TBuildLine& other);

  const T3DPoint& GetBase() const { return m_base; }
  const T3DPoint& GetSecond() const { return m_second; }
  int GetTag() const { return m_tag; }
  void SetTag(int tag) { m_tag = tag; }

private:
  T3DPoint m_base;
  T3DPoint m_second;
  int m_tag = 0;
};

class TBuildCircle : public TEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TBuildCircle)
public:
  TBuildCircle();
  TBuildCircle(const T3DPoint& centre, double radius, const T3DPoint& normal, int id);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 1; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetNormal(T3DPoint& normal) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int LiesInPlane(const TTrfMatrix& plane) const override;
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  // The concentric circle of radius + distance (id -1).
  TEntity* CreateOffset(double distance, const T3DPoint* side) const;
  // 0 moves the centre; any other index sets the radius.
  void MoveGripPoint(const T3DPoint& p, int index);
  int ExchangeGeometry(TBuildCircle* other, TCommandJournal* journal);
  void CopyGeometry(const TBuildCircle& other);

  const T3DPoint& GetCentre() const { return m_circle.GetCentre(); }
  double GetRadius() const { return m_circle.GetRadius(); }

private:
  void SetGeometry(const T3DPoint& centre, double radius, const T3DPoint& normal);

  TCircle m_circle;
};

// What draws a construction point's symbol: the drawing context and the point.
using TPointSymbol = std::function<void(IDoubleDC* dc, const T3DPoint& p)>;
// The program's point symbols, indexed by a construction point's symbol.
std::vector<TPointSymbol>& GetPointSymbols();

class TBuildPoint : public TEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TBuildPoint)
public:
  TBuildPoint();
  // symbol -1: the standard point marker.
  TBuildPoint(const T3DPoint& point, int id, int symbol);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 1; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index) override;
  using TEntity::FindSnapPoint;
  // The point itself, as a nearest snap.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int LiesInPlane(const TTrfMatrix& plane) const override;
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  void MoveGripPoint(const T3DPoint& p, int index);
  int ExchangeGeometry(TBuildPoint* other, TCommandJournal* journal);
  void CopyGeometry(const TBuildPoint& other) { m_point = other.m_point; }

  const T3DPoint& GetPoint() const { return m_point; }
  int GetSymbol() const { return m_symbol; }

private:
  T3DPoint m_point;
  int m_symbol = -1;
};

// Whole texts of construction records ("buildline", "buildcircle",
// "buildpoint" and their value lines). All or nothing: on a bad record 0
// with a message naming its line, `entities` unchanged; else they are
// appended (id -1) and the answer is 1.
int ReadConstructionTextRecords(std::istream& in, std::vector<std::unique_ptr<TEntity>>& entities,
                                std::string& error);
void WriteConstructionTextRecords(std::ostream& out, const std::vector<const TEntity*>& entities);
