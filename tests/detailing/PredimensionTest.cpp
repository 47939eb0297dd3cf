#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "beams/BeamFixture.h"
#include "beams/ConcreteBeam.h"
#include "detailing/ProjectBeam.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "platform/core/MessageSink.h"
#include "rcsection/ConcreteSection.h"
#include "detailing/Predimension.h"
#include "femodel/ExtBeamData.h"
#include "femodel/CombiManager.h"
#include "rcsection/ConcretePredim.h"
#include "tests/detailing/UnitScope.h"
#include "tests/femodel/FakeFilter.h"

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

namespace {

// Every registered beam result, by its id.
TElementValue* RegisteredById(int id)
{
  struct Value : TElementValue {
    int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
  };
  static std::map<int, Value> values;
  values[id].m_id = id;
  return &values[id];
}

TCombiManager* Cases()
{
  return GetCurrentModelFem()->GetLoadCaseManager(1);
}

// A 1 m concrete beam whose envelope rows grow with the abscissa and with
// the current envelope (factor 1, 2, ...): moment M1 = 10 x f, normal
// force 3 f, shears 4 f in both rows.
class EnvelopeBeam : public SizedBeam {
public:
  EnvelopeBeam() : SizedBeam(1.0) {}
  // Along x from the origin (a pillar up z), its section not turned.
  void Place(ConcreteFrame& frame, int memberType)
  {
    SetMemberType(memberType);
    m_startNode = frame.Node(0, 0, 0);
    m_endNode = memberType == kMemberPillar ? frame.Node(0, 0, 1) : frame.Node(1, 0, 0);
    ComputeLength();
    ComputeLocalAxes();
  }
  // Its pre-dimensioning into the data: the answer.
  int Predimension(TExtConcreteBeamData& data)
  {
    TProjectBeam beam;
    beam.SourceBeam = this;
    beam.BeamData = &data;
    return beam.Predimension();
  }
  TSection* GetSection() const override { return const_cast<TConcreteSection*>(&section); }
  int GetCombinationValues(const TElementValue& component, double x,
                           std::array<double, 6> out[4]) const override
  {
    const double f = Cases()->GetCurrentEnvelope() + 1;
    for (int r = 0; r < 4; ++r)
      out[r] = {4 * f, 10 * x * f * (r % 2 && !oneSigned ? -1 : 1), 4 * f, 0, 3 * f, 0};
    asked.push_back(component.m_id);
    return 1;
  }
  TConcreteSection section;
  mutable std::vector<int> asked;
  // Every row's M1 of one sign.
  bool oneSigned = false;
};

// A design code: bars of 1 cm² per 10 of |M1| on the top, stirrups of
// 1 cm²/m per 4 of shear spaced at most 0.15 m; the check fails for a
// normal force above `limit`.
class FakeDesign : public TExtSectionData, public IPredimensionDesign {
public:
  bool CheckSection(double normal, double moment1, double, double) override
  {
    last = std::fabs(moment1);
    moments.push_back(moment1);
    return normal <= limit;
  }
  SRebarLayout GetRebarLayout() const override
  {
    SRebarLayout layout;
    layout.kind = kind;
    layout.side1 = 1;
    layout.area[0] = last * 1e-5;
    return layout;
  }
  double GetTransverseArea(double, const std::array<double, 6>& forces, int, double& spacing) override
  {
    spacing = std::min(spacing, 0.15);
    return std::fabs(forces[0]) * 2.5e-5;
  }
  double limit = 1e9;
  double last = 0;
  // The M1 of every check, as asked.
  std::vector<double> moments;
  // 0 for beams, 4 for pillars.
  int kind = 0;
};

FakeDesign* g_design = nullptr;

} // namespace

// Two envelopes: the required bars and stirrups are the largest over
// both (factor 2), the spacing limit the code's; the manager is given back
// as found; a failed check warns once however often it fails; without
// envelopes only the abscissas are filled, with no warning. A beam is
// asked for its vertical moment at quarter metres, a 1 m pillar for its
// normal force and both moments at its ends.
TEST(Predimension, BeamAgainstItsEnvelopes)
{
  ConcreteFrame frame;
  SResultRegistryAccess access;
  access.beamAt = RegisteredById;
  SetResultRegistryAccess(access);
  FakeDesign design;
  g_design = &design;
  SetSectionCheckerSource([](TConcreteSection&) -> TExtSectionData* { return g_design; });

  struct Case {
    const char* what;
    int memberType;
    int envelopes;
    double limit;
    size_t warnings;
  };
  const Case cases[] = {
      {"all checks pass", kMemberBeam, 2, 1e9, 0},
      {"the second envelope fails everywhere", kMemberBeam, 2, 4, 1},
      {"no envelopes", kMemberBeam, 0, 0, 0},
      {"pillar", kMemberPillar, 2, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.model.Init("frame");
    TCombiManager* cases = Cases();
    cases->AddLoadCase("G");
    cases->AddLoadCase("Q");
    for (int i = 0; i < c.envelopes; ++i)
      cases->AddEnvelope("Inv. " + std::to_string(i + 1));
    cases->SetCurrentKind(0);
    cases->SetCurrentIndex(1);
    design.limit = c.limit;
    const bool pillar = c.memberType == kMemberPillar;
    design.kind = pillar ? 4 : 0;

    EnvelopeBeam concrete;
    concrete.Place(frame, c.memberType);
    TExtConcreteBeamData data;
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(concrete.Predimension(data), 1);

    EXPECT_EQ(cases->GetCurrentKind(), 0);
    EXPECT_EQ(cases->GetCurrentIndex(), 1);
    EXPECT_EQ(messages.sink.entries.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(messages.sink.entries[0].text, kPredimensionWarning);
    }
    const std::vector<double> x =
        pillar ? std::vector<double>{0, 1.0} : std::vector<double>{0, 0.25, 0.5, 0.75, 1.0};
    EXPECT_EQ(data.GetPositions(), x);
    ASSERT_EQ(data.GetTransverse(0).size(), x.size());
    const double f = c.envelopes;
    for (size_t j = 0; j < x.size(); ++j) {
      // The code's bars go to whichever slot the beam's turn gives the
      // section's first side.
      double required = 0;
      for (int slot = 0; slot < 5 && data.GetMarker(slot) != kUnusedMarker; ++slot) {
        ASSERT_EQ(data.GetRequired(slot).size(), x.size());
        required = std::max(required, data.GetRequired(slot)[j]);
      }
      EXPECT_NEAR(required, 10 * x[j] * f * 1e-5, 1e-15) << j;
      EXPECT_NEAR(data.GetTransverse(0)[j], 4 * f * 2.5e-5, 1e-15) << j;
      EXPECT_NEAR(data.GetTransverse(1)[j], 4 * f * 2.5e-5, 1e-15) << j;
    }
    EXPECT_EQ(data.GetSmallest(0), c.envelopes ? 0.15 : DBL_MAX);
    EXPECT_EQ(data.GetMarker(0), pillar ? 4 : 0);
    EXPECT_EQ(data.GetMarker(pillar ? 3 : 4), kUnusedMarker);
    if (c.envelopes) {
      // The shear rows, then the force rows of the member's kind.
      const std::vector<int> forces =
          pillar ? std::vector<int>{9, 6, 8} : std::vector<int>{kVerticalMomentId};
      for (int id : forces)
        EXPECT_NE(std::find(concrete.asked.begin(), concrete.asked.end(), id), concrete.asked.end()) << id;
      EXPECT_EQ(std::find(concrete.asked.begin(), concrete.asked.end(), pillar ? int(kVerticalMomentId) : 9),
                concrete.asked.end());
    }
  }
  SetSectionCheckerSource(nullptr);
  SetResultRegistryAccess(SResultRegistryAccess());
  g_design = nullptr;
}

namespace {

// A filter whose moments stand to the design's as told.
struct SensedFilter : FakeFilter {
  int sense = 1;
  int GetDesignMomentSense() const override { return sense; }
};

} // namespace

// The code reads the moments in the in-house solver's sense: an outside
// solver's of the opposite sense are turned before the check (the beam's
// rows all of one sign, the check sees them of the other), and where the
// sense cannot be told the check is asked both ways. The bars required
// stay those of the moment's size.
TEST(Predimension, MomentsInTheSenseTheCodeReads)
{
  ConcreteFrame frame;
  SResultRegistryAccess access;
  access.beamAt = RegisteredById;
  SetResultRegistryAccess(access);
  const struct {
    const char* what;
    int sense;
    bool positive, negative;
  } cases[] = {
      {"the same sense", 1, true, false},
      {"the opposite sense", -1, false, true},
      {"not known", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDesign design;
    g_design = &design;
    SetSectionCheckerSource([](TConcreteSection&) -> TExtSectionData* { return g_design; });
    frame.model.Init("frame");
    auto filter = std::make_unique<SensedFilter>();
    filter->sense = c.sense;
    frame.model.SetFilter(std::move(filter), 1);
    TCombiManager* cases = Cases();
    cases->AddLoadCase("G");
    cases->AddEnvelope("Inv. 1");
    EnvelopeBeam concrete;
    concrete.oneSigned = true;
    concrete.Place(frame, kMemberBeam);
    TExtConcreteBeamData data;
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(concrete.Predimension(data), 1);
    const auto has = [&](auto test) {
      return std::any_of(design.moments.begin(), design.moments.end(), test);
    };
    EXPECT_EQ(has([](double m) { return m > 0; }), c.positive);
    EXPECT_EQ(has([](double m) { return m < 0; }), c.negative);
    double required = 0;
    for (int slot = 0; slot < 5 && data.GetMarker(slot) != kUnusedMarker; ++slot)
      required = std::max(required, data.GetRequired(slot).back());
    EXPECT_NEAR(required, 10 * 1.0 * 1e-5, 1e-15);
  }
  SetSectionCheckerSource(nullptr);
  SetResultRegistryAccess(SResultRegistryAccess());
  SetCurrentFilterFem(nullptr);
  g_design = nullptr;
}
