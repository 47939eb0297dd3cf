// Plastic interaction domain (N, My, Mz) of a section of one homogeneous
// material: every boundary point is the resultant of -fy where a plane is
// negative and +fy where it is positive.
#pragma once

#include "foundation/GeometryTypes.h"
#include "foundation/Polygon.h"
#include "sections/WEdgeSolid.h"

#include <memory>
#include <vector>

class TSection;

// The plane of a meridian point, scaled so that its larger magnitude at the
// two extreme fibres is 1.
struct SSteelSBData {
  double kx = 0;
  double ky = 0;
  double eps0 = 0;
};

class TSteelSafeBallSolid : public TWEdgeSolid {
public:
  std::vector<SSteelSBData> data; // entry i belongs to vertex i
};

class TSteelSafeBall {
public:
  TSteelSafeBall() = default;
  TSteelSafeBall(TSection* section, double fy);
  ~TSteelSafeBall();
  TSteelSafeBall(const TSteelSafeBall&) = delete;
  TSteelSafeBall& operator=(const TSteelSafeBall&) = delete;

  void Init(TSection* section, double fy);
  void ClearPlane() { m_plane = T3DPoint(0, 0, 0); }
  void SetPlane(const T3DPoint& plane) { m_plane = plane; }
  void GetPlane(double* kx, double* ky, double* eps0, int normalise) const;

  int BuildDomainSolid();
  int GenerateMeridians();
  int GenerateMeridian(double angle, std::vector<T3DPoint>& points, std::vector<SSteelSBData>& data);

  // (N, -int sigma x dA, -int sigma y dA); with a reference point the
  // moments are taken about it.
  int GetPlasticForces(double kx, double ky, double eps0, T3DPoint* forces, const T2DPoint* reference);
  // The plane is the stress itself.
  int GetElasticForces(double kx, double ky, double eps0, T3DPoint* forces, const T2DPoint* reference);
  void GetElasticPlane(const T3DPoint& load, double* kx, double* ky, double* eps0, int normalise) const;

  // Safety ratio of the load along the ray from the origin, or with
  // fromAxialForce from (N, 0, 0) in the moment plane; boundary and plane
  // where the ray leaves the domain. 0 without a domain.
  int GetRayRatio(const T3DPoint& load, int fromAxialForce, T3DPoint* boundary, double* ratio, T3DPoint* plane);
  int InterpolateFaceData(const TFace* face, const T3DPoint& p, T3DPoint* plane) const;

  TSteelSafeBallSolid* GetDomainSolid() const { return m_solid.get(); }
  const std::vector<std::vector<T3DPoint>>& GetMeridians() const { return m_meridians; }
  const std::vector<std::vector<SSteelSBData>>& GetMeridianData() const { return m_data; }

  int meridianCount = 24;
  int sweepCount = 24;

private:
  TSection* m_section = nullptr;
  T3DPoint m_plane;
  double m_fy = 0;
  std::vector<std::vector<T3DPoint>> m_meridians;
  std::vector<std::vector<SSteelSBData>> m_data;
  std::unique_ptr<TSteelSafeBallSolid> m_solid;
};

// Slice of a domain solid across axis 0 (N), 1 (My) or 2 (Mz) at the value
// the six internal forces give (N in 4, My in 1, Mz in 3), in the solid's
// own units.
int SliceSolidAxisPlane(TWEdgeSolid* solid, int axis, const double forces[6], TPolygonArray& out);
