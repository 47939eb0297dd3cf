/*
 * Finds the largest moment a compressed pier section can still carry after its second-order moment
 * is deducted. A surface made by the registered factory is built for the section and sliced at the
 * axial force, and the points of the slice are then compared one by one. Set must supply the
 * section data before the computation.
 */
#include "rcsection/PierCapacityCheck.h"

namespace {
TCurvatureSurfaceFactory g_factory = nullptr;
}

void SetCurvatureSurfaceFactory(TCurvatureSurfaceFactory factory)
{
  g_factory = factory;
}

void TPierCapacityCheck::Set(TConcrete* concrete, TReinforcement* reinforcement, TConcreteSection* section,
                             double l, TSectionSolver* solver)
{
  m_concrete = concrete;
  m_reinforcement = reinforcement;
  m_section = section;
  m_length = l;
  m_solver = solver;
}

int TPierCapacityCheck::ComputeCapacity(double N, double M, int momentSelector, double* capacity,
                                        double* secondOrderMoment)
{
  if (N >= 0 || !g_factory)
    return 0;
  std::unique_ptr<IMomentCurvatureSurface> surface = g_factory();
  if (!surface || !surface->Build(m_concrete, m_reinforcement, m_section, m_solver, momentSelector, 20, 20))
    return 0;
  double forces[6] = {};
  forces[4] = N;
  // A nonzero selector puts the moment in component 3, zero in component 1.
  forces[momentSelector ? 3 : 1] = M;
  TPolygonArray loops;
  if (!surface->SliceAtN(forces, loops))
    return 0;
  const TPolygon2D* loop = nullptr;
  // The slice can hold several loops; the one with most points is used, and the first wins a tie.
  for (const auto& p : loops)
    if (p && (!loop || p->GetSize() > loop->GetSize()))
      loop = p.get();
  if (!loop)
    return 0;
  // The surface and the slice are both in N and N*m: no display factor.
  const double c = 0.4 * N;
  double best = 0;
  for (const T2DPoint& v : *loop) {
    if (v.x > 0)
      continue;
    // N and the curvature are both negative here, so m2 is positive. With N = -1e6, a length of 5
    // and v.x = -2000, c is -4e5 and m2 is 20000; dividing by 1e6 undoes the scale of the
    // curvature.
    const double m2 = c * m_length * m_length * v.x / 1e6;
    const double f = v.y - m2;
    if (f > best) {
      best = f;
      *secondOrderMoment = m2;
    }
  }
  *capacity = best;
  return 1;
}
