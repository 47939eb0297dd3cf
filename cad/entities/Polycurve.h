// The compound curve of the drawing: member curves joined end to start,
// drawn, measured and stored as one entity.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cad/entities/Entity1D.h"

class TArc;
class TTrfMatrix;

class TPolycurve : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TPolycurve)
public:
  TPolycurve() = default;
  // Takes the members out of the document's entity-id map, then frees them.
  ~TPolycurve() override;

  // The curves become members in list order (see AppendMembers).
  static std::unique_ptr<TPolycurve> ConstructFromList(std::vector<std::unique_ptr<TEntity1D>> curves,
                                                       int id);
  // One line from each point to the next (n points, n - 1 lines), ids
  // from the current document's counter (-1 without one); a last point on
  // the first closes the chain. Fewer than two points: no member.
  static std::unique_ptr<TPolycurve> ConstructFromPolygon(const std::vector<T3DPoint>& points, int id);
  // The same for plane points (x, y, 0) mapped through the matrix.
  static std::unique_ptr<TPolycurve> ConstructFromPointArray(const std::vector<T2DPoint>& points,
                                                             const TTrfMatrix& matrix, int id);

  // Appends each curve, joined to the one before (which may reverse it so
  // that it starts where that one ends), then CloseChainLinks. 1.
  int AppendMembers(std::vector<std::unique_ptr<TEntity1D>> curves);
  // Links the last member to the first when the chain is closed: 1; else 0.
  int CloseChainLinks();
  // The members' start points through the inverse of the matrix (x and y),
  // then the open chain's end, or with `repeatFirst` the closed chain's
  // first point again. Curved members give only their start points.
  int GetOutlinePoints(std::vector<T2DPoint>& points, const TTrfMatrix& matrix, int repeatFirst) const;

  // Fills an empty polycurve with a closed chain made of the list's curves,
  // taking the first and then, in list order, the first that continues the
  // chain at its end (then at its start). Entities that are no curve leave
  // the list; curves used pass from the list to the polycurve. When the
  // chain does not close the members go back to the end of the list (none
  // is freed) unless the open chain covers every curve, and `openEnd` gets
  // the end where the search stopped. The outcome is printed.
  int BuildClosedChain(std::vector<TEntity*>& curves, T3DPoint& openEnd);
  // The member holding arc length s and, when asked, its point there; null
  // off an open chain or for an empty one.
  TEntity1D* GetMemberAtDistance(double s, T3DPoint* point) const;

  size_t GetMemberCount() const { return m_members.size(); }
  TEntity1D* GetMember(size_t i) const { return m_members[i].get(); }
  // The members, in order, no longer owned by this polycurve (its own
  // links stay).
  std::vector<std::unique_ptr<TEntity1D>> ReleaseMembers();

  void Serialize(CArchive& ar) override;
  int Notify(int code, int a, std::intptr_t b) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // The empty rectangle for a polycurve without members.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  int GetInfoText(std::string& text) const override;
  std::uint32_t SetColor(std::uint32_t colour) override;
  int SetLineType(int lineType) override;
  // The clone's members are copies, not joined to each other.
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void Transform(const TTrfMatrix& matrix, int full) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  // The members' crossing nearest to the centre of the fence's bounds.
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  int LiesInPlane(const TTrfMatrix& plane) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;
  // After the keyword line: the member count, then the members' records.
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  double GetLength() const override;
  int GetPointAtDistance(double s, T3DPoint& point) const override;
  int ProjectPoint(const T3DPoint& point, double& s) const override;
  // The first member's start, or the last member's end; the origin for a
  // polycurve without members.
  T3DPoint GetEndPoint2(int which) const override;
  int GetTangentAtDistance(double s, T3DPoint& vector) const override;
  int IsClosed() const override;
  void ReverseChain(TEntity1D* first) override;

private:
  // Cuts every member's links and joins each to the one before it.
  void RejoinMembers();
  // A link of this polycurve's own to one of its members is cut.
  void DropLinksToMembers();

  std::vector<std::unique_ptr<TEntity1D>> m_members;
};

// The bulge of an arc between its ends as a polyline vertex: the tangent
// of a quarter of its sweep, negative when it runs clockwise.
double GetArcBulge(const TArc& arc);

// A new polycurve of lines through the points (id -1, the lines' ids from
// the document's counter): the curve a solid's plane section is drawn with.
TEntity* NewSectionPolycurve(const std::vector<T3DPoint>& points);
