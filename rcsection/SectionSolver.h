// The strain/stress plane of a reinforced-concrete cross-section: one
// concrete region plus its bars. Working-stress solutions (uncracked and
// with concrete that carries no tension), the three resultants of any given
// plane at the ultimate limit state, and a few helpers on the plane.
//
// Plane: value at (x, y) = eps0 + kx*x + ky*y, compression negative.
// Resultants are (N, -integral sigma*x dA, -integral sigma*y dA), N and N*m.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/BreakPointFunction.h"
#include "foundation/GeometryTypes.h"
#include "foundation/SectionProps.h"
#include "rcsection/RodPosition.h"

class TRegion;

// Triangles of a meshed section, for the face-by-face ultimate resultant.
struct TSectionMesh {
  std::vector<std::array<T2DPoint, 3>> faces;
};

class TSectionSolver {
public:
  TSectionSolver();
  TSectionSolver(TRegion* region, TRodArray* rods, double n);
  TSectionSolver(const TSectionSolver&) = delete;
  TSectionSolver& operator=(const TSectionSolver&) = delete;
  ~TSectionSolver();

  void SetSection(TRegion* region, TRodArray* rods, double n);
  void SetMaterialValues(double fcd, double fyd, double es);
  void SetReferenceDirection(bool use, const T2DPoint& direction);
  // Whether the bars are taken on the reference direction's line, and that
  // direction (a unit vector).
  bool UsesReferenceDirection() const { return m_useReference; }
  const T2DPoint& GetReferenceDirection() const { return m_referenceAxis; }
  // The concrete integrated over the region's drawn outline rather than
  // the outline it integrates its own properties over (an L-shaped beam's
  // is the T of the same size).
  void SetDrawnOutline(bool use) { m_drawnOutline = use; }
  void ClearReinforcement();
  void SetRegion(TRegion* region) { m_region = region; }
  void SetReinforcement(TRodArray* rods) { m_rods = rods; }
  void SetHomogenisationFactor(double n) { m_n = n; }
  void SetRodStrainPlane(double ax, double ay, double a0);
  void ClearStrainPlane();
  // Copies everything but the region, the rods and the vertex values.
  void Assign(const TSectionSolver& other);

  // Laws of the piecewise-linear resultant: stress (y) of strain (x).
  TPieceFunction& GetConcreteLaw() { return m_concreteLaw; }
  TPieceFunction& GetSteelLaw() { return m_steelLaw; }
  // The mesh (not owned), one weight per face and two factors per rod
  // (compression, tension). Null mesh: the outline is integrated.
  void SetMesh(const TSectionMesh* mesh, std::vector<double> faceWeights, std::vector<double> rodFactors);

  // Working stresses: 1 on success, the plane stays in the solver.
  int SolveElastic(double N, double My, double Mz);
  int Solve(double N, double My, double Mz);
  int ScanConcreteFibres(bool compressionOnly, double* maxValue, double* minValue);
  int ScanReinforcement(double* maxStress, double* minStress);

  // Resultants of a given plane; a reference point moves the moments to it.
  int ComputeCrackedResultant(double kx, double ky, double eps0, double out[3]);
  int ComputeUltimateResultant(double kx, double ky, double eps0, double out[3],
                               const T2DPoint* referencePoint = nullptr);
  int ComputeMeshResultant(double kx, double ky, double eps0, double out[3], const T2DPoint* referencePoint);
  int ComputeLawResultant(double kx, double ky, double eps0, double out[3],
                          const T2DPoint* referencePoint = nullptr);

  void ComputeSectionProperties(bool withHomogenised);
  // Solves A*e0 + Sx*kx + Sy*ky = L1, Sy*e0 + Ixy*kx + Iyy*ky = L2,
  // Sx*e0 + Ixx*kx + Ixy*ky = L3 with q = (A, Sy, Sx), r = (Ixy, Iyy, Ixx)
  // (Iyy = integral y^2, Ixx = integral x^2); out = (eps0, kx, ky).
  int SolvePlaneSystem(const double q[3], const double r[3], double out[3], const double loads[3]);
  void ComputeCompressedProperties(double q[3], double r[3]);
  void ComputeSteelProperties();
  int ComputeRodProperties(TSectionProps& out) const;
  double GetSteelStress(const SRodPosition& rod, double strain, int lawFlag) const;

  int GetCutFirstMoment(bool aboutX, const T2DPoint& start, double* firstMoment, double* chordLength,
                        const T2DPoint& direction);
  int GetCrackedLeverArmRatio(double* ratio);
  double GetCompressedZoneMoment(const T2DPoint& line, double a, double b);

  double GetKx() const { return m_kx; }
  double GetKy() const { return m_ky; }
  double GetEps0() const { return m_eps0; }
  double GetPlaneValue(double x, double y) const { return m_eps0 + m_kx * x + m_ky * y; }
  double GetHomogenisationFactor() const { return m_n; }
  const TSectionProps& GetHomogenisedProps() const { return m_homogenised; }
  const TSectionProps& GetConcreteProps() const { return m_concrete; }
  const TSectionProps& GetSteelProps() const { return m_steel; }
  // Plane values at the outline vertices after the last linear solution;
  // empty when none was built.
  const std::vector<std::vector<double>>& GetVertexValues() const { return m_vertexValues; }
  TRegion* GetRegion() const { return m_region; }
  TRodArray* GetRods() const { return m_rods; }

private:
  // The position a sum uses: projected onto the reference line when set.
  T2DPoint RodPoint(const SRodPosition& rod) const;
  const TPolygonArray* Polygons() const;
  void FreeVertexValues() { m_vertexValues.clear(); }
  void FinishResultant(double N, double sx, double sy, double out[3], const T2DPoint* referencePoint) const;

  TRegion* m_region = nullptr;
  double m_n = 0.0;
  double m_kx = 0.0, m_ky = 0.0, m_eps0 = 0.0;
  double m_fcd = 0.0, m_fyd = 0.0, m_es = 0.0;
  double m_rodAx = 0.0, m_rodAy = 0.0, m_rodA0 = 0.0;
  bool m_useReference = false;
  bool m_drawnOutline = false;
  T2DPoint m_referenceAxis{1.0, 0.0}; // unit X axis of the reference frame, origin (0, 0)
  std::vector<std::vector<double>> m_vertexValues;
  TRodArray* m_rods = nullptr;
  TSectionProps m_homogenised;
  TSectionProps m_concrete;
  TSectionProps m_steel;
  TPieceFunction m_concreteLaw;
  TPieceFunction m_steelLaw;
  const TSectionMesh* m_mesh = nullptr;
  std::vector<double> m_faceWeights;
  std::vector<double> m_rodFactors;
};
