// Exact points of the ultimate boundary of a section's resistance domain:
// the ultimate strain plane whose resultant lies on a ray, found by a
// Newton solve over the plane's orientation, with the faceted domain as the
// fallback.
//   search A: the ray from the origin through the load;
//   search B: the plane whose resultant is the load itself (inside);
//   search C: the ray in the moment plane at the load's own N, from the
//             point of no moment, or from the chord between the pure-axial
//             points where the slice at that N leaves out no moment.
#pragma once

#include "foundation/GeometryTypes.h"

#include <functional>

class TSafeBall;
class TSectionSolver;

class TDomainSearchBase {
public:
  TDomainSearchBase(const TSafeBall* domain, TSectionSolver* solver, const T3DPoint& target);

protected:
  // Solver set up with the section and the design values; false when they
  // are missing.
  bool PrepareSolver();
  // Conditions the plane for the Newton start: dominant component and its
  // sign.
  int ConditionPlane(T3DPoint plane);
  // Dominant component and sign of the plane the Newton solve starts from.
  void SelectMode(const T3DPoint& plane);
  // The larger side of the outline's bounding rectangle.
  double SectionSize() const;
  // Start plane with the neutral axis of the orientation's direction moved
  // across the section (towards tension while isShort holds for the
  // resultant) to where isShort changes.
  bool StartWhere(const T3DPoint& orientation, const std::function<bool(const T3DPoint&)>& isShort);
  bool PolePoints();
  T3DPoint TrialPlane(const double* x) const;
  void StartValues(double* x) const;
  // Ultimate plane, region code and resultant of a trial orientation.
  bool Evaluate(const T3DPoint& orientation, T3DPoint* plane, int* code, T3DPoint* forces);
  // The larger of the pure-axial resultants (after PolePoints).
  double ForceScale() const;
  // Whether the Newton answer with its flag and residuals f[1..2] is a root.
  bool IsRoot(int check, const double* f) const;

  const TSafeBall* m_domain;
  TSectionSolver* m_solver;
  T3DPoint m_target;
  T3DPoint m_compression, m_tension;
  T3DPoint m_compressionPlane, m_tensionPlane;
  int m_compressionCode = 0, m_tensionCode = 0;
  T3DPoint m_boundary;
  double m_ratio;
  int m_face = -1;
  T3DPoint m_plane;
  T3DPoint m_current; // the plane the Newton solve starts from
  int m_mode = 0;
  double m_sign = 1;
};

class TDomainBoundarySearch : public TDomainSearchBase {
public:
  using TDomainSearchBase::TDomainSearchBase;

  int Find(T3DPoint* boundary, double* ratio, int* face, T3DPoint* plane);
  int FindPlaneForLoad(T3DPoint* plane);
  int GetBoundaryPoint(T3DPoint* point);

  // The faceted answers the exact search fell back to, over the run.
  static long s_fallbacks;

private:
  bool Prepare(bool* degenerate);
  void SetPlane(const T3DPoint* plane);
  int FindBoundaryPoint();
  int SolveRay();
  // Start plane of the current neutral-axis direction with its resultant
  // on the ray.
  bool StartOnRay();
  int BuildFallbackDomain();

  T3DPoint m_direction;
};

class TFixedNBoundarySearch : public TDomainSearchBase {
public:
  using TDomainSearchBase::TDomainSearchBase;

  int Find(T3DPoint* boundary, double* ratio, int* face, T3DPoint* plane);

  static long s_fallbacks;

private:
  void SetPlane(const T3DPoint& moments);
  // The boundary point at the axis point's N whose moments lie from the
  // axis point along d.
  int SolveAlong(const T3DPoint& axis, const T3DPoint& d);
  int SolveFrom(const T3DPoint& axis, const T3DPoint& d);
  // Start plane of the orientation's neutral-axis direction at N.
  bool StartAtN(double N);
  void ChooseAxisPoint();
  int FindBoundaryPoint();
  int BuildFallbackDomain();

  // The point of the slice at the load's N the ratio is measured from.
  T3DPoint m_axisPoint;
  T3DPoint m_momentDirection;
  // The ultimate plane of the moments' elastic neutral axis.
  T3DPoint m_orientation;
  bool m_fromChord = false;
};

// Barycentric weights of p in a triangle of the domain: each the area of
// the triangle with that corner replaced by p over the triangle's area
// (lengths of cross products); 0 when the triangle has no area.
int TriangleWeights(const T3DPoint corners[3], T3DPoint* weights, const T3DPoint& p);

// The two program-wide spare domains of the fallbacks (mode 1, counts 20).
TSafeBall& GetRaySearchSpareDomain();
TSafeBall& GetFixedNSearchSpareDomain();
