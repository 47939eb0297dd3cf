// The pier check on the domain's own moment-curvature surface: the Lunetta
// pier (circle D 0.12, one 12 mm bar at the centre, l 0.30, N -100 kN).
// The exact optimum of M(N, k) - 0.4 |N| l^2 k is 1748.6 N m (slice
// integration, section_reference.py); the facets lie inside the true
// surface, so the capacity comes out a little below it.
#include "rcsection/DomainServices.h"

#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/PierCapacityCheck.h"
#include "sections/SolidRegions.h"

#include <gtest/gtest.h>

TEST(DomainServices, PierCapacityOnTheCurvatureSurface)
{
  TConcrete concrete(25, 0);
  TReinforcement steel(255e6, 450e6, 540e6, 0.12, 15);
  concrete.SetGammaC(1.5);
  steel.SetGammaS(1.15);
  steel.SetEs(200e9);
  auto circle = std::make_unique<TCircularSolidRegion>();
  circle->SetDimensions(0.12, 0, 0, 0, 0, 0);
  auto section = std::make_unique<TConcreteCircularSolid>(std::move(circle));
  SRodPosition bar;
  bar.d = 12;
  section->GetRodPositionArray().push_back(bar);

  RegisterResistanceDomainServices();
  TPierCapacityCheck check;
  check.Set(&concrete, &steel, section.get(), 0.30, nullptr);
  double capacity = 0, second = 0;
  ASSERT_EQ(check.ComputeCapacity(-100000, 0, 1, &capacity, &second), 1);
  EXPECT_LE(capacity, 1748.6 + 0.5);
  EXPECT_GE(capacity, 0.99 * 1748.6);
  EXPECT_GT(second, 0); // 0.4 |N| l^2 k at the best point
  SetCurvatureSurfaceFactory(nullptr);
}
