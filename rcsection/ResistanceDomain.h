// Resistance domain of a reinforced-concrete section in (N, My, Mz): the
// allowable-stress domain (mode 0), the ultimate domain (mode 1), both held
// as a closed faceted solid truncated on the compression side, and the
// moment-curvature surface of one bending plane (mode 2).
#pragma once

#include "foundation/GeometryTypes.h"
#include "foundation/Polygon.h"
#include "rcsection/RodPosition.h"
#include "sections/WEdgeSolid.h"

#include <memory>
#include <vector>

class TConcrete;
class TConcreteSection;
class TReinforcement;
class TSection;
class TSectionSolver;
struct TDirectionGeometry;

// Failure-region code and ultimate strain plane of a domain point.
struct SSBData {
  int code = 0;
  double kx = 0;
  double ky = 0;
  double eps0 = 0;
};

class TSafeBallSolid : public TWEdgeSolid {
public:
  // Entry i belongs to vertex i; a cut adds the records of the vertices it
  // makes, so the two stay aligned.
  std::vector<SSBData> data;

protected:
  void OnCutVertex(int vertex, int from, int to, double t) override;
  void OnCutCentre(int centre, const std::vector<int>& rim, bool built) override;
};

class TSafeBall {
public:
  explicit TSafeBall(int mode);
  ~TSafeBall();
  TSafeBall(const TSafeBall&) = delete;
  TSafeBall& operator=(const TSafeBall&) = delete;

  void ReleaseAll();
  // The section gives the outline; rods are its bars. Without a solver the
  // object makes and owns one.
  TSafeBall* SetSection(TConcrete* concrete, TReinforcement* steel, TSection* section, TRodArray* rods,
                        TSectionSolver* solver, int designValues);
  TSafeBall* SetSection(TConcrete* concrete, TReinforcement* steel, TConcreteSection* section,
                        TSectionSolver* solver, int designValues);
  void SetUnitConversion(int on) { unitConversion = on; }
  // 1 when the domain (or surface) was built; on failure nothing is left.
  int Build(int rebuild);

  // Ultimate plane of the neutral axis a x + b y + c = 0 (compressed where
  // negative), with the concrete and steel strains and the region code.
  int GetUltimatePlane(double a, double b, double c, T3DPoint* plane, double* ec, double* es, int* code) const;
  int ClassifyStrains(double ec, double es, double esu) const;
  static int ClassifyStrains(double ec, double es, double esu, double eyd);

  // Queries, in the units of the domain solid.
  int GetRayRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code, T3DPoint* plane) const;
  int GetPlaneRayRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code, T3DPoint* plane) const;
  // The same through the exact boundary search (the faceted domain as its
  // fallback): along the ray from the origin, or at the load's own N.
  int GetSearchRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code, T3DPoint* plane) const;
  int GetSearchPlaneRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code,
                          T3DPoint* plane) const;
  int GetSearchBoundaryPoint(const T3DPoint& load, T3DPoint* boundary) const;
  int InterpolateFaceData(const TFace* face, const T3DPoint& p, int* code, T3DPoint* plane) const;
  int SliceAtN(const double forces[6], TPolygonArray& out) const;
  int SliceAxisPlane(int axis, const double forces[6], TPolygonArray& out) const;
  int DumpSlices(const TPolygonArray& polygons) const;

  TSafeBallSolid* GetDomainSolid() const { return m_solid.get(); }
  TWEdgeSolid* GetCurvatureSurface() const { return m_surface.get(); }
  const std::vector<std::vector<T3DPoint>>& GetMeridians() const { return m_meridians; }
  const std::vector<std::vector<SSBData>>& GetMeridianData() const { return m_data; }
  const std::vector<std::vector<T3DPoint>>& GetCurves() const { return m_curves; }
  TSectionSolver* GetSolver() const { return m_solver; }
  TSection* GetSection() const { return m_section; }
  TRodArray* GetRods() const { return m_rods; }
  TConcrete* GetConcrete() const { return m_concrete; }
  TReinforcement* GetReinforcement() const { return m_steel; }
  // The point the moments are taken about: the centroid of the concrete.
  T2DPoint GetReferencePoint() const;

  int pointCount = 20;
  int directionCount = 20;
  int momentSelector = 1;
  int mode;
  double truncation;
  double angleOffset = 0;
  int unitConversion = 1;
  int rebuild = 1;
  int designValues = 1;

  int ApplyDesignValues();
  int GenerateAllowableMeridians();
  int GenerateUltimateMeridians();
  int GenerateUltimateMeridian(double angle, std::vector<T3DPoint>& points, std::vector<SSBData>& data);
  int GenerateCurvatureCurves();
  // The same with the solver's piecewise laws in place of the ultimate
  // block: the parabola-rectangle concrete and the elastic-plastic steel.
  int GenerateLawMeridians();
  int GenerateLawCurves();
  int BuildDomainSolid();
  int BuildCurvatureSurface();

private:
  struct TGeometry;
  TGeometry GetGeometry(const T2DPoint& d) const;
  // Whether the exact searches' loads and answers go through the display
  // units: as the solid was built, or as set when there is none.
  int SearchUnits() const;
  // A load in those units back in N and N m.
  T3DPoint ToSearchUnits(const T3DPoint& load) const;
  bool SetLaws();
  int CurveFamilies(double theta0, bool lawVariant, double ecu, double esu);
  void ReleaseResults();

  std::vector<std::vector<T3DPoint>> m_meridians;
  std::vector<std::vector<T3DPoint>> m_curves;
  std::vector<std::vector<SSBData>> m_data;
  std::unique_ptr<TSafeBallSolid> m_solid;
  std::unique_ptr<TWEdgeSolid> m_surface;
  TConcrete* m_concrete = nullptr;
  TReinforcement* m_steel = nullptr;
  TSection* m_section = nullptr;
  TRodArray* m_rods = nullptr;
  TSectionSolver* m_solver = nullptr;
  std::unique_ptr<TSectionSolver> m_ownSolver;
  int m_builtWithConversion = 0;
};

// Base value of quantity i in the current display unit.
double ToUserUnit(int quantity, double x);
// N through the force unit, the moments through the moment unit.
T3DPoint ConvertDomainPoint(const T3DPoint& point, int convert);

// Interpolation of the data of a triangle at p: weights from the signed
// areas in the triangle's plane (the nearest edge when the triangle has
// almost no area).
int InterpolateTriangleData(const T3DPoint corners[3], const SSBData data[3], T3DPoint* weights, const T3DPoint& p,
                            int* code, T3DPoint* plane);
