// The bending capacity of a compressed pier section left once the
// second-order moment of a pier of length l is taken off: the best point of
// the section's moment-curvature surface at the pier's axial force.
#pragma once

#include <memory>

#include "foundation/Polygon.h"

class TConcrete;
class TConcreteSection;
class TReinforcement;
class TSectionSolver;

// The moment-curvature-axial-force surface of a section (the resistance
// domain's curvature surface). Forces and moments in N and N*m.
class IMomentCurvatureSurface {
public:
  virtual ~IMomentCurvatureSurface() = default;
  // Builds the surface of the section in the bending plane of the moment
  // selector, with `points` curvature steps and `directions` axial-force
  // steps; null solver: the surface uses one of its own. 1 on success.
  virtual int Build(TConcrete* concrete, TReinforcement* reinforcement, TConcreteSection* section,
                    TSectionSolver* solver, int momentSelector, int points, int directions) = 0;
  // The loops of the surface at the axial force of the six-component record
  // (N in component 4): points (1e6 * curvature, moment).
  virtual int SliceAtN(const double forces[6], TPolygonArray& out) = 0;
};

using TCurvatureSurfaceFactory = std::unique_ptr<IMomentCurvatureSurface> (*)();
// Set by the resistance domain at start-up; without it no capacity is given.
void SetCurvatureSurfaceFactory(TCurvatureSurfaceFactory factory);

class TPierCapacityCheck {
public:
  TPierCapacityCheck() = default;
  void Set(TConcrete* concrete, TReinforcement* reinforcement, TConcreteSection* section, double l,
           TSectionSolver* solver);
  // N < 0 (compression) in N; M fills the slice's moment component only.
  // 1 with the capacity (N*m) and the second-order moment of the best
  // point; 0 when no result can be given (outputs untouched).
  int ComputeCapacity(double N, double M, int momentSelector, double* capacity, double* secondOrderMoment);

private:
  TConcreteSection* m_section = nullptr;
  TConcrete* m_concrete = nullptr;
  TReinforcement* m_reinforcement = nullptr;
  TSectionSolver* m_solver = nullptr;
  double m_length = 0.0;
};
