// Stresses in a beam cross-section under the six internal forces (V1, M1,
// V2, M2, N, MT): normal stresses of bending and axial force, shear
// stresses of the shear forces and of torsion, and von Mises' equivalent
// stress; per-point coefficients for repeated scans.
#pragma once

#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/SkylineMatrix.h"

class TSection;

// Forces in the order of the beam force components.
struct TSectionForces {
  enum { V1, M1, V2, M2, N, MT };
  double v[6] = {};
};

// Result codes of the stress operations beyond 0 (done), 1 (component not
// handled), 2 and 3 (from the torsion stress).
enum {
  STRESS_NO_SECTION = 256,
  STRESS_NO_AREA = 257,
  STRESS_NO_INERTIA = 258,
  STRESS_NO_SHEAR_DATA = 259,
  STRESS_AREA_REDUCED_AWAY = 260,
  STRESS_COMPOSED = 261,
  STRESS_NOT_PREPARED = 262,
};

class TSectionStressHelper {
public:
  TSectionStressHelper(TSection* section, double areaReduction);
  ~TSectionStressHelper();

  void SetAreaReduction(double x)
  {
    if (x >= 0)
      m_areaReduction = x;
  }
  int ComputeStress(const std::string& quantity, const TSectionForces& f, const T2DPoint& p, double& out);
  // parts: tauV1, tauV2, tauT and the three directions' angles in degrees.
  int ComputeVonMises(const TSectionForces& f, const T2DPoint& p, double& vm, double* sigma = nullptr,
                      double* tau = nullptr, std::vector<double>* parts = nullptr);
  int PrepareCoefficients(const std::vector<T2DPoint>& extraPoints);
  int GetMaxVonMises(const TSectionForces& f, double& vm, double* sigma = nullptr, double* tau = nullptr);
  void Reset();
  int GetPointCount() const { return m_count; }
  // Point k of the prepared ones (outline vertices, then the extra points).
  T2DPoint GetPreparedPoint(int k) const;

private:
  // S/t of a shear force along axis 0 (V1) or 1 (V2) with its direction; 0
  // when the section has no shear data there.
  bool UnitShear(int axis, const T2DPoint& p, double& perUnit, T2DPoint& direction);
  int Torsion(const std::string& quantity, double mt, const T2DPoint& p, double& tau, T2DPoint& direction);

  TSection* m_section;
  double m_areaReduction;
  int m_count = 0;
  std::vector<T2DPoint> m_extra;
  std::vector<T2DPoint> m_points;
  Nubo::TMatrix m_normal;
  Nubo::TMatrix m_shear;
};

// Installs the helper as every section's stress evaluator.
void InstallSectionStressEvaluator();
