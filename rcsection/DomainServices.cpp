/*
 * Adapts a mode-2 domain to the surface interface the pier check slices, and registers a factory
 * for it. Each surface the factory makes owns its own domain, which Build sets up and SliceAtN
 * then cuts.
 */
#include "rcsection/DomainServices.h"

#include "rcsection/ConcreteSection.h"
#include "rcsection/PierCapacityCheck.h"
#include "rcsection/ResistanceDomain.h"

#include <memory>

namespace {

// The mode-2 surface of a TSafeBall, in N and N m.
class TSafeBallCurvatureSurface : public IMomentCurvatureSurface {
public:
  int Build(TConcrete* concrete, TReinforcement* steel, TConcreteSection* section, TSectionSolver* solver,
            int momentSelector, int points, int directions) override
  {
    // The rod positions are taken through the section pointer below, so a null section ends here
    // with 0 and the domain stays untouched.
    if (!section)
      return 0;
    m_ball.SetSection(concrete, steel, section, &section->GetRodPositionArray(), solver, 1);
    m_ball.momentSelector = momentSelector;
    m_ball.pointCount = points;
    m_ball.directionCount = directions;
    m_ball.SetUnitConversion(0);
    return m_ball.Build(1);
  }
  int SliceAtN(const double forces[6], TPolygonArray& out) override { return m_ball.SliceAtN(forces, out); }

private:
  TSafeBall m_ball{2};
};

std::unique_ptr<IMomentCurvatureSurface> MakeSurface()
{
  return std::make_unique<TSafeBallCurvatureSurface>();
}

} // namespace

void RegisterResistanceDomainServices()
{
  SetCurvatureSurfaceFactory(MakeSurface);
}
