// The pier check on the domain's own moment-curvature surface: the Lunetta
// pier (circle D 0.12, one 12 mm bar at the centre, l 0.30, N -100 kN).
// The exact optimum of M(N, k) - 0.4 |N| l^2 k is 1748.6 N m (slice
// integration, section_reference.py); the facets lie inside the true
// surface, so the capacity comes out a little below it.
#include "rcsection/DomainServices.h"

#include "ReinforcedSections.h"
#include "rcsection/PierCapacityCheck.h"

#include <gtest/gtest.h>

TEST(DomainServices, PierCapacityOnTheCurvatureSurface)
{
  TLunettaPier pier;
  RegisterResistanceDomainServices();
  TPierCapacityCheck check;
  check.Set(&pier.concrete, &pier.steel, pier.section.get(), 0.30, nullptr);
  double capacity = 0, second = 0;
  ASSERT_EQ(check.ComputeCapacity(-100000, 0, 1, &capacity, &second), 1);
  EXPECT_LE(capacity, 1748.6 + 0.5);
  EXPECT_GE(capacity, 0.99 * 1748.6);
  EXPECT_GT(second, 0); // 0.4 |N| l^2 k at the best point
  SetCurvatureSurfaceFactory(nullptr);
}
