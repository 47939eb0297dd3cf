// One rational B-spline curve in space and all of its numerics: spans and
// basis functions, points and derivatives, samples for drawing, arc length
// and its inverse, the nearest point, global and cubic interpolation,
// closing into a periodic curve, and its archive record.
//
// Curves are evaluated only inside their domain [U[p], U[m - p - 1]] (the
// whole knot range of a clamped vector); a closed curve is measured over
// one period from U[p + 1]. Lengths count from the start of that range.
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"
#include "graphics/DoubleDC.h"

class CArchive;

class TBSplineHelper {
public:
  explicit TBSplineHelper(int degree = 3) : m_degree(degree) {}
  TBSplineHelper(const TBSplineHelper&) = delete;
  TBSplineHelper& operator=(const TBSplineHelper&) = delete;

  TBSplineHelper& Assign(const TBSplineHelper& other);

  // 0 (nothing changes) unless knots = points + degree + 1. The weights
  // come from the points' fourth coordinates.
  int SetControlPoints(const std::vector<T4DPoint>& points, const std::vector<double>& knots);
  int SetKnots(const std::vector<double>& knots);
  // Control points alone (their weights become 1); knots and samples stay
  // until the caller sets them.
  void SetPoints(const std::vector<T4DPoint>& points);
  void SetDegree(int degree);
  // 0 unless there is one weight per control point (or none).
  int SetWeights(const std::vector<double>& weights);
  // A curve already in the periodic form Close makes.
  void MarkClosed()
  {
    m_closed = 1;
    Changed();
  }

  int GetDegree() const { return m_degree; }
  int IsClosedCurve() const { return m_closed; }
  int GetRational() const { return m_rational; }
  void SetRational(int rational) { m_rational = rational; }
  const std::vector<T4DPoint>& GetControlPoints() const { return m_points; }
  // For edits that keep the count (the curve is checked again).
  std::vector<T4DPoint>& ControlPoints()
  {
    Changed();
    return m_points;
  }
  const std::vector<double>& GetKnots() const { return m_knots; }
  const std::vector<double>& GetWeights() const { return m_weights; }
  const std::vector<T4DPoint>& GetSamples() const { return m_samples; }
  // True when the knots, weights and degree make a curve that can be
  // evaluated (counts agree, knots non-decreasing, a non-empty domain).
  bool IsConsistent() const;

  // Span of u, kept within [p, m - p - 2] so that every evaluation stays
  // inside the control points.
  int FindSpan(double u) const;
  // The p + 1 non-zero basis functions at u of the span.
  void BasisFunctions(int span, double u, std::vector<double>& n) const;
  // Rows 0..order (order at most p + 1) of derivatives of those functions.
  void BasisFunctionDerivatives(int span, double u, int order, std::vector<std::vector<double>>& ders) const;

  // The rational point at u (clamped into the domain).
  T4DPoint PointAt(double u) const;
  // The plain (unweighted) curve's derivative and the rational one.
  T3DPoint Derivative(double u, int order) const;
  T3DPoint RationalDerivative(double u, int order) const;

  // perSpan samples a span, max(n - p, 1) spans, one more for the end; 0
  // when the curve cannot be evaluated. SamplePoints evaluates the plain
  // curve (wholeRange: equal parameter steps; else per knot span),
  // SampleRational divides by the weight sum (weighted: the numerator
  // weighs the points too), SampleClosed walks one period of a closed
  // curve in 128ths of the knot range and ends with the first sample.
  int SamplePoints(int perSpan, bool wholeRange);
  int SampleRational(int perSpan, bool weighted);
  int SampleClosed();
  // Parameter of each sample.
  const std::vector<double>& GetSampleParameters() const { return m_sampleParameters; }

  // The measured range: the domain of an open curve, one period of a
  // closed one. False when the curve cannot be evaluated.
  bool GetRange(double& start, double& end) const;
  // Simpson length of the first `steps` of `divisions` equal steps of the
  // measured range.
  double ArcLength(int steps, int divisions) const;
  // fromTable: the last entry of the length table (32 Simpson panels a
  // span, one running sum); else 64 panels over the range at once.
  double GetLength(bool fromTable) const;
  // Length from the start of the range to u; 0 outside the range.
  int LengthAtParameter(double u, double& length) const;
  // 0 (u unchanged) when the length lies beyond the curve by 1e-5.
  int ParameterAtLength(double length, double& u) const;
  // Outside the curve's length, its nearer end.
  T3DPoint PointAtLength(double length) const;
  // Parameter of the curve point nearest to the point (x, y, z only);
  // the start of the range when there are fewer than two samples.
  double NearestParameter(const T4DPoint& point) const;
  double LengthToNearestPoint(double x, double y, double z) const;
  // First crossing of the sample polyline with the segment a–b.
  bool IntersectSegment(const T3DPoint& a, const T3DPoint& b, T3DPoint& out) const;

  // Global interpolation through the points with the curve's degree
  // (chord-length parameters, averaged knots). False, with the curve
  // unchanged, for fewer than p + 1 points or a singular system.
  bool Interpolate(const std::vector<T3DPoint>& points);
  // Cubic through at least three points with the start tangent (given or
  // from the first chord); c + 2 control points. 0, unchanged, otherwise.
  int InterpolateWithTangent(const std::vector<T3DPoint>& points, bool tangentGiven, const T3DPoint& tangent);
  // Periodic: the control points twice over, knots 0, 1, ..., p + 2n.
  void Close();
  // Control points, knots, weights, degree. Reading checks everything and
  // changes nothing on a bad record (CArchiveException); a record that
  // has the form Close makes reads back closed. Resamples 50 a span.
  void Serialize(CArchive& ar);

  void InvalidateLengths() { m_lengthsValid = false; }

private:
  // The curve changed: lengths and the consistency check are redone.
  void Changed()
  {
    m_lengthsValid = false;
    m_consistency = -1;
  }
  bool CheckConsistency() const;
  // The span of u clamped into the domain and its derivative table; -1
  // when the curve cannot be evaluated.
  int DerivativeTable(double u, int order, std::vector<std::vector<double>>& ders) const;
  double Weight(int k) const;
  // Domain [U[p], U[m - p - 1]].
  double DomainStart() const;
  double DomainEnd() const;
  // |C'(u)| of the rational curve, what the lengths integrate.
  double Speed(double u) const;
  void BuildLengthTable() const;
  // Number of spans with samples: max(n - p, 1).
  int SpanCount() const;
  bool LooksClosed() const;

  int m_rational = 0;
  int m_closed = 0;
  int m_degree = 3;
  std::vector<T4DPoint> m_points;
  std::vector<double> m_knots;
  std::vector<double> m_weights;
  std::vector<T4DPoint> m_samples;
  std::vector<double> m_sampleParameters;
  // Cumulative lengths on their own grid of the measured range, so that
  // measuring never disturbs the drawing's samples.
  mutable bool m_lengthsValid = false;
  mutable int m_consistency = -1; // -1 not checked yet
  mutable std::vector<double> m_lengthParameters;
  mutable std::vector<double> m_lengths;
};
