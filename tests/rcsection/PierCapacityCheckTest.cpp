// The pier check on a moment-curvature surface. The reference surface here
// is built from the section solver by finding, for each curvature up to the
// ultimate one, the plane that carries N (bisection on eps0); the expected
// capacity 1748.6 N*m at the curvature 0.0456 /m was computed independently
// by "section_reference.py pier" (slice integration).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/Units.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/PierCapacityCheck.h"
#include "rcsection/SectionSolver.h"
#include "sections/SolidRegions.h"

namespace {

struct SurfaceLog {
  int builds = 0;
  double slicedN = 0;
  int selector = -1;
};
SurfaceLog g_log;

// Moment-curvature loop of a section at N: (-1e6 * curvature, M) for
// curvatures from 0 to the ultimate one (top fibre at -0.0035 or bars at
// 0.01), top compressed, closed through the origin.
class SolverSurface : public IMomentCurvatureSurface {
public:
  int Build(TConcrete* concrete, TReinforcement* steel, TConcreteSection* section, TSectionSolver*, int selector,
            int, int) override
  {
    ++g_log.builds;
    g_log.selector = selector;
    m_section = section;
    m_solver.SetSection(section->GetRegion(), &section->GetRodPositionArray(), 15);
    m_solver.SetMaterialValues(0.85 * concrete->GetFcd(), steel->GetFyd(), steel->GetElasticModulus());
    m_solver.ComputeSectionProperties(true);
    return 1;
  }
  int SliceAtN(const double forces[6], TPolygonArray& out) override
  {
    const double N = forces[4];
    g_log.slicedN = N;
    auto loop = std::make_unique<TPolygon2D>();
    loop->Add({0, 0});
    const double top = 0.06;
    for (int i = 1; i <= 2000; ++i) {
      const double k = 5e-5 * i;
      double lo = -0.0035, hi = 0.01, e0 = 0, out3[3];
      for (int j = 0; j < 60; ++j) {
        e0 = (lo + hi) / 2;
        m_solver.ComputeUltimateResultant(0, -k, e0, out3);
        (out3[0] > N ? hi : lo) = e0;
      }
      if (e0 - k * top < -0.0035 - 1e-12)
        break;
      loop->Add({-k * 1e6, out3[2]});
    }
    out.push_back(std::move(loop));
    // A smaller loop that must be ignored.
    auto small = std::make_unique<TPolygon2D>();
    small->Add({-1e6, 1e9});
    out.push_back(std::move(small));
    return 1;
  }

private:
  TConcreteSection* m_section = nullptr;
  TSectionSolver m_solver;
};

std::unique_ptr<IMomentCurvatureSurface> MakeSolverSurface()
{
  return std::make_unique<SolverSurface>();
}

// A fixed loop: three points with x <= 0 and one beyond.
class FixedSurface : public IMomentCurvatureSurface {
public:
  static inline std::vector<T2DPoint> points;
  int Build(TConcrete*, TReinforcement*, TConcreteSection*, TSectionSolver*, int, int, int) override { return 1; }
  int SliceAtN(const double forces[6], TPolygonArray& out) override
  {
    g_log.slicedN = forces[4];
    auto loop = std::make_unique<TPolygon2D>();
    for (const T2DPoint& p : points)
      loop->Add(p);
    out.push_back(std::move(loop));
    return 1;
  }
};

std::unique_ptr<IMomentCurvatureSurface> MakeFixedSurface()
{
  return std::make_unique<FixedSurface>();
}

class PierCheck : public ::testing::Test {
protected:
  PierCheck() : concrete(25, 0), steel(255e6, 450e6, 540e6, 0.12, 15)
  {
    concrete.SetGammaC(1.5);
    steel.SetGammaS(1.15);
    steel.SetEs(200e9);
    auto circle = std::make_unique<TCircularSolidRegion>();
    circle->SetDimensions(0.12, 0, 0, 0, 0, 0);
    section = std::make_unique<TConcreteCircularSolid>(std::move(circle));
    SRodPosition bar;
    bar.d = 12;
    section->GetRodPositionArray().push_back(bar);
    check.Set(&concrete, &steel, section.get(), 0.30, nullptr);
  }
  ~PierCheck() override { SetCurvatureSurfaceFactory(nullptr); }

  TConcrete concrete;
  TReinforcement steel;
  std::unique_ptr<TConcreteSection> section;
  TPierCapacityCheck check;
};

TEST_F(PierCheck, CapacityOfTheLunettaPier)
{
  ASSERT_NEAR(concrete.GetFcd(), 25e6 / 1.5, 1);
  SetCurvatureSurfaceFactory(MakeSolverSurface);
  double capacity = -1, second = -1;
  ASSERT_EQ(check.ComputeCapacity(-100e3, 0, 1, &capacity, &second), 1);
  EXPECT_LE(capacity, 1748.6 + 0.5);
  EXPECT_GE(capacity, 1748.6 * 0.99);
  // The best point lies at the ultimate curvature 0.0456 /m.
  EXPECT_NEAR(second, 0.4 * 100e3 * 0.09 * 0.0456, 0.4 * 100e3 * 0.09 * 0.0005);
  EXPECT_EQ(g_log.selector, 1);

}

TEST_F(PierCheck, TensionAndMissingSurfaceGiveNothing)
{
  g_log.builds = 0;
  SetCurvatureSurfaceFactory(MakeSolverSurface);
  double capacity = 7, second = 8;
  EXPECT_EQ(check.ComputeCapacity(0, 0, 1, &capacity, &second), 0);
  EXPECT_EQ(check.ComputeCapacity(10e3, 0, 1, &capacity, &second), 0);
  EXPECT_EQ(g_log.builds, 0) << "nothing built for a pier without compression";
  SetCurvatureSurfaceFactory(nullptr);
  EXPECT_EQ(check.ComputeCapacity(-100e3, 0, 1, &capacity, &second), 0);
  EXPECT_EQ(capacity, 7);
  EXPECT_EQ(second, 8);
}

TEST_F(PierCheck, SecondOrderMomentOfEachPoint)
{
  SetCurvatureSurfaceFactory(MakeFixedSurface);
  double capacity, second = -1;
  FixedSurface::points = {{0, 0}, {-10000, 1000}, {-40000, 1500}, {5000, 9000}};
  ASSERT_EQ(check.ComputeCapacity(-100e3, 0, 0, &capacity, &second), 1);
  // m2 = 0.4 * |N| * l^2 * curvature: 36 and 144 N*m at l = 0.3.
  EXPECT_NEAR(capacity, 1500 - 144, 1e-9);
  EXPECT_NEAR(second, 144, 1e-9);
  check.Set(&concrete, &steel, section.get(), 0.15, nullptr);
  ASSERT_EQ(check.ComputeCapacity(-100e3, 0, 0, &capacity, &second), 1);
  EXPECT_NEAR(capacity, 1500 - 36, 1e-9) << "half the length, a quarter of the moment";
  EXPECT_NEAR(second, 36, 1e-9);
  // Shown in kN and kN*m, the surface is still cut at the force in N and
  // the capacity stays in N*m.
  TAppUnitTables tables;
  ConstructAppUnitTables(tables);
  tables.factor[uqForce] = 1e-3;
  tables.factor[uqMoment] = 1e-3;
  SetAppUnitTables(&tables);
  double shown = -1;
  ASSERT_EQ(check.ComputeCapacity(-100e3, 0, 0, &shown, &second), 1);
  SetAppUnitTables(nullptr);
  EXPECT_EQ(g_log.slicedN, -100e3);
  EXPECT_EQ(shown, capacity);
  // Every point beyond zero curvature: capacity 0, second untouched.
  FixedSurface::points = {{1000, 500}, {2000, 800}};
  second = -5;
  ASSERT_EQ(check.ComputeCapacity(-100e3, 0, 0, &capacity, &second), 1);
  EXPECT_EQ(capacity, 0);
  EXPECT_EQ(second, -5);
}

} // namespace
