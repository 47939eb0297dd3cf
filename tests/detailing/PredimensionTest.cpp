#include <gtest/gtest.h>

#include <vector>

#include "beams/ConcreteBeam.h"
#include "detailing/Predimension.h"
#include "femodel/ExtBeamData.h"
#include "femodel/CombiManager.h"
#include "rcsection/ConcretePredim.h"
#include "tests/detailing/UnitScope.h"

namespace {

std::vector<double> Stepped(double from, double to, double by)
{
  std::vector<double> v;
  for (int k = 0; from + k * by <= to + 1e-9; ++k)
    v.push_back(from + k * by);
  return v;
}

std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace

TEST(Predimension, AbscissasAlongBeamsAndPillars)
{
  struct Case {
    const char* what;
    double length;
    bool pillar;
    double startOffset, endOffset;
    std::vector<double> expected; // metres
  };
  const Case cases[] = {
      {"1.0 m", 1.0, false, 0, 0, {0, 0.25, 0.5, 0.75, 1.0}},
      {"1.05 m, small rest", 1.05, false, 0, 0, {0, 0.25, 0.525, 0.8, 1.05}},
      {"1.1 m, rest above a quarter step", 1.1, false, 0, 0, {0, 0.25, 0.5, 0.6, 0.85, 1.1}},
      {"0.2 m", 0.2, false, 0, 0, {0, 0.2}},
      {"0.05 m, one interval", 0.05, false, 0, 0, {0.025, 0.05}},
      {"5.9 m", 5.9, false, 0, 0, Concat(Concat(Stepped(0, 2.75, 0.25), {2.95}), Stepped(3.15, 5.9, 0.25))},
      {"pillar with supports", 3.0, true, 0.25, 0.3, {0, 0.25, 2.7, 3.0}},
      {"pillar without", 3.0, true, 0, 0, {0, 3.0}},
      {"pillar, supports longer than it", 3.0, true, -0.1, 3.5, {0, 3.0}},
  };
  for (bool cm : {false, true}) {
    LengthUnitScope unit(cm);
    const double u = cm ? 100 : 1;
    const double step = GetPredimensionStep(0, nullptr);
    EXPECT_DOUBLE_EQ(step, 0.25 * u);
    for (const Case& c : cases) {
      const auto x =
          ComputePredimensionAbscissas(c.length * u, step, c.pillar, c.startOffset * u, c.endOffset * u);
      ASSERT_EQ(x.size(), c.expected.size()) << c.what;
      for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(x[i], c.expected[i] * u, 1e-9 * u) << c.what << " #" << i;
    }
  }
  EXPECT_EQ(ComputePredimensionAbscissas(5.9, 0.25, false, 0, 0).size(), 25u);
  EXPECT_TRUE(ComputePredimensionAbscissas(1, 0, false, 0, 0).empty());
  EXPECT_TRUE(ComputePredimensionAbscissas(1e300, 0.25, false, 0, 0).empty());
}

TEST(Predimension, StepFromTheSettings)
{
  TConcretePredim byCount;
  byCount.flags = 0;
  byCount.stationCount = 8;
  EXPECT_DOUBLE_EQ(GetPredimensionStep(6, &byCount), 0.75);
  TConcretePredim bySpacing;
  bySpacing.flags = TConcretePredim::BY_SPACING;
  bySpacing.stationSpacing = 0.4;
  LengthUnitScope unit(true);
  EXPECT_DOUBLE_EQ(GetPredimensionStep(600, &bySpacing), 40);
}

TEST(Predimension, CombinationManagerComesBackAsFound)
{
  TCombiManager manager;
  manager.AddLoadCase("G");
  manager.AddLoadCase("Q");
  manager.AddEnvelope("Inv. 1");
  manager.AddEnvelope("Inv. 2");
  struct Case {
    int kind, index, envelope;
  };
  const Case cases[] = {{0, 1, 0}, {2, 1, 1}, {1, -1, 0}};
  for (const Case& c : cases) {
    manager.SetCurrentKind(c.kind);
    manager.SetCurrentIndex(c.index);
    {
      TCombiManagerScope scope(&manager);
      manager.SetCurrentKind(2);
      manager.SetCurrentIndex(0);
    }
    EXPECT_EQ(manager.GetCurrentKind(), c.kind);
    EXPECT_EQ(manager.GetCurrentIndex(), c.index);
    EXPECT_EQ(manager.GetCurrentEnvelope(), c.envelope);
  }
  TCombiManagerScope none(nullptr);
}

namespace {

// A concrete beam of a given length without a model around it.
class SizedBeam : public TConcreteBeam {
public:
  explicit SizedBeam(double length) : m_length(length) {}
  double GetLength() const override { return m_length; }

private:
  double m_length;
};

} // namespace

TEST(Predimension, AbscissasIntoTheBeamData)
{
  struct Case {
    const char* what;
    double length;
    int memberType;
    double offsets[2];
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"beam 1.1 m", 1.1, 0, {0.2, 0.2}, {0, 0.25, 0.5, 0.6, 0.85, 1.1}},
      {"pillar 3 m", 3.0, kMemberPillar, {0.25, 0.3}, {0, 0.25, 2.7, 3.0}},
  };
  for (const Case& c : cases) {
    SizedBeam beam(c.length);
    beam.SetMemberType(c.memberType);
    beam.GetEndZone(0).SupportOffset = c.offsets[0];
    beam.GetEndZone(1).SupportOffset = c.offsets[1];
    TExtConcreteBeamData data;
    data.GetPositions() = {9, 9};
    EXPECT_EQ(ComputePredimensionAbscissas(&beam, &data), 1) << c.what;
    ASSERT_EQ(data.GetPositions().size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(data.GetPositions()[i], c.expected[i], 1e-12) << c.what << " #" << i;
  }
  TExtConcreteBeamData data;
  EXPECT_EQ(ComputePredimensionAbscissas(nullptr, &data), 0);
}
