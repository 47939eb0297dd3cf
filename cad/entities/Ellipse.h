// The elliptical arc of the drawing: centre, semi-major axis (in the plane
// of the normal), axis ratio and the parameter range, with a table of
// samples and their arc lengths through which it is drawn and measured.
#pragma once

#include <string>
#include <vector>

#include "cad/entities/Entity1D.h"

class TEllipse : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TEllipse)
public:
  TEllipse();
  TEllipse(const T3DPoint& centre, const T2DPoint& major, double ratio, double start, double end,
           const T3DPoint& normal, int id);

  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 1; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetNormal(T3DPoint& normal) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // full: centre, axes and normal through the matrix (it turns and
  // scales); else the translation alone.
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // With lines (the segment's part; unbounded with intersectExtend).
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  // Each edge of the closed fence against the samples' polyline (taken to
  // the view's pixels): the point where the last edge that meets it does.
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;

  // The operations by length build the samples first when there are none.
  double GetLength() const override;
  int GetPointAtDistance(double s, T3DPoint& point) const override;
  int ProjectPoint(const T3DPoint& point, double& s) const override;
  // 0 the start parameter's point, else the end's.
  T3DPoint GetEndPoint2(int which) const override;
  int GetTangentAtDistance(double s, T3DPoint& vector) const override;
  double GetRadiusAtDistance(double s, int isSigned) const override;
  void ReverseChain(TEntity1D* first) override;

  int ExchangeGeometry(TEllipse* other, TCommandJournal* journal);
  void GetParameters(double& start, double& end) const;
  // Semi-axes and eccentricity.
  void GetAxes(double& a, double& b, double& e) const;
  T3DPoint PointAtParameter(double t) const;
  T3DPoint GetMidPoint() const;
  void BuildSamples() const;
  int ParameterAtLength(double s, double& t) const;
  int LengthAtParameter(double t, double& s) const;
  void CopyGeometry(const TEllipse& other);
  size_t GetSampleCount() const { return m_points.size(); }
  const T3DPoint& GetCentre() const { return m_centre; }
  int GetDirection() const { return m_direction; }

private:
  // Unit axes of the plane along the major and the minor axis.
  void GetPlaneAxes(T3DPoint& x, T3DPoint& y) const;
  T2DPoint ToPlane(const T3DPoint& p) const;
  void EnsureSamples() const;

  T3DPoint m_centre;
  T2DPoint m_major{0, 0};
  double m_ratio = 1.0;
  double m_start = 0.0;
  double m_end;
  T3DPoint m_normal{0, 0, 1};
  int m_direction = 1;
  // The samples are a cache of the geometry.
  mutable double m_step = 0.0;
  mutable std::vector<T3DPoint> m_points;
  mutable std::vector<double> m_lengths;
};

// Simpson's rule over n panels of the ellipse's speed from t0 to t1 (the
// form a sqrt(1 - (e cos t)^2) for e <= 0.9); 0 for n <= 0.
double EllipseArcLength(double a, double b, double e, double t0, double t1, int n);
// The line through p and q with x^2/a^2 + y^2/b^2 = 1: 3 with both points
// (equal for a tangent), 0 for none.
int IntersectLineEllipse(const T2DPoint& p, const T2DPoint& q, double a, double b, T2DPoint* out1,
                         T2DPoint* out2);
