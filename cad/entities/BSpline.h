// The free-form curve of the drawing: a rational B-spline through points
// or on a control polygon, open or closed, drawn with its control polygon
// and knot markers.
#pragma once

#include <string>
#include <vector>

#include "cad/entities/Entity1D.h"
#include "graphics/BSplineHelper.h"

class TBSpline : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TBSpline)
public:
  TBSpline();
  // Through the points (interpolate) or on them as control points; in the
  // second case the caller sets the knots (SetUniformKnots). A failed
  // interpolation leaves the curve empty (see IsEmpty).
  TBSpline(const std::vector<T4DPoint>& points, bool interpolate, int id);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // Control point `which` as stored.
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return int(m_spline.GetControlPoints().size()); }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // Every control point through the matrix, whatever the flag.
  void Transform(const TTrfMatrix& matrix, int full) override;
  // Records the whole curve (degree, control points, knots, weights).
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // With lines: the first crossing of the drawn polyline.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  int LiesInPlane(const TTrfMatrix& plane) const override;

  double GetLength() const override;
  int GetPointAtDistance(double s, T3DPoint& point) const override;
  int ProjectPoint(const T3DPoint& point, double& s) const override;
  T3DPoint GetEndPoint2(int which) const override;
  int GetTangentAtDistance(double s, T3DPoint& vector) const override;
  // First and last control point in one place.
  int IsClosed() const override;
  void ReverseChain(TEntity1D* first) override;
  void MoveGripPoint(const T3DPoint& p, int index) override;

  // After the keyword line: degree and the counts of control points, knots
  // and weights, then one line per control point (x y z w), knot and
  // weight. A record the archive would refuse fails the stream and the
  // curve stays as it was.
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;
  // Value lines of the record after its keyword line.
  int GetTextRecordLines() const;

  // Clamped uniform knots and unit weights; 0 below two control points.
  int SetUniformKnots();
  // The SPLINE record of a DXF writer; 0 for any other context.
  int WriteDxf(IDoubleDC* dc);
  void CopyGeometry(const TBSpline& other);
  bool IsEmpty() const { return !m_spline.IsConsistent(); }
  TBSplineHelper& GetSpline() { return m_spline; }
  const TBSplineHelper& GetSpline() const { return m_spline; }
  // Resamples when the geometry changed since the last drawing.
  void EnsureSamples() const;
  void MarkChanged() { m_stale = true; }

private:
  mutable TBSplineHelper m_spline{3};
  mutable bool m_stale = true;
};

// The position of a control point, sample or evaluated point: its x, y, z.
// A control point's fourth coordinate is the weight the evaluation applies
// (0 for points given by hand), and evaluated points are divided by the
// weight sum already: neither is divided again.
T3DPoint CartesianPoint(const T4DPoint& p);
