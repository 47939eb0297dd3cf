// The stresses of a concrete beam's section as the result diagrams and the
// stress check of the section solid read them, on a beam solved by
// TarqSolver and read through either filter: the moments in the sense the
// section takes them, whatever the solver's own.
#include "SolvedBeams.h"
#include "steel/SectionStressHelper.h"

namespace {

// The library's rectangle D 0.5 x B 0.3 on spans of 6 and 4 m, turned
// about its axis: the face the turn puts on top (section coordinates) and
// the depth h and width b it bends with.
struct SStressCase {
  std::string what;
  double angle;
  T2DPoint up;
  double h, b;
  // The sign that turns the local moment of the design plane to sagging.
  int sign;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SStressCase& c, std::ostream* os)
{
  *os << c.what;
}

class SolvedStresses : public SolvedGoverningForces {
protected:
  void SetUp() override
  {
    SolvedGoverningForces::SetUp();
    m_previousEvaluator = TSection::s_stressEvaluator;
    InstallSectionStressEvaluator();
  }
  void TearDown() override
  {
    TSection::s_stressEvaluator = m_previousEvaluator;
    SolvedGoverningForces::TearDown();
  }

  // The largest (which 1) or smallest stress over the section at x and
  // its point, "Sigma p.f." as the stress diagrams read it.
  void Extreme(TConcreteBeam& beam, double x, int which, double& value, T2DPoint& point)
  {
    ASSERT_EQ(beam.VerifySectionComponentAt("Sigma p.f.", which, x, point, value), 0);
  }

  ISectionStressEvaluator* m_previousEvaluator = nullptr;
};

class StressInTheDesignSense : public SolvedStresses, public testing::WithParamInterface<SStressCase> {};

} // namespace

// By hand (three-moment equation, spans 6 and 4 m): under G = 10 kN/m on
// both spans the middle support takes -35 kN m and the first span at 3 m
// R x - g x^2 / 2 = 24.167 x 3 - 45 = 27.5 kN m sagging. Over the support
// the envelope 1.35 G + 1.5 Q (Q 15 kN/m on the first span) runs from -35
// x 1.35 - 40.5 x 1.5 = -108 to -35 kN m (1.0 G alone); its stresses are
// those of its worst record, -108, at every turn (this test held -35 where
// the local moment is the vertical one as it stands: the record of each
// component's largest value, which no combination is). The section's
// elastic stresses are M / W with W = b h^2 / 6 (0.0125 m3 standing,
// 0.0075 lying): tension (positive) on the bottom face under sagging, on
// the top face under hogging, at every turn and on every road, whichever
// sense the solver gives its moments in.
TEST_P(StressInTheDesignSense, TensionOnTheSideTheMomentStretches)
{
  const SStressCase& t = GetParam();
  SolveAndDesign({6.0, 4.0}, UnequalBars(t.up, t.h, t.b), {0.5, 0.3, t.angle}, t.road);
  if (HasFatalFailure())
    return;
  const double w = t.b * t.h * t.h / 6;
  const T2DPoint top(t.up.x * t.h / 2, t.up.y * t.h / 2), bottom(-top.x, -top.y);
  const auto face = [&](const T2DPoint& p) { return p.x * t.up.x + p.y * t.up.y; };
  const struct {
    const char* what;
    int kind, beam;
    double x, moment;
  } places[] = {{"G in span", 0, 0, 3.0, 27.5e3}, {"envelope over the support", 2, 1, 0.0, -108e3}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    m_cases->SetCurrentKind(p.kind);
    m_cases->SetCurrentIndex(0);
    TConcreteBeam& beam = *m_beams[size_t(p.beam)];
    const double stress = std::fabs(p.moment) / w;
    // The tension face: the bottom under sagging, the top under hogging.
    const double tensionFace = p.moment > 0 ? -t.h / 2 : t.h / 2;
    double value = 0;
    T2DPoint point;
    Extreme(beam, p.x, 1, value, point);
    EXPECT_NEAR(value, stress, 1e-5 * stress) << "largest";
    EXPECT_NEAR(face(point), tensionFace, 1e-9) << "largest on the tension face";
    Extreme(beam, p.x, 0, value, point);
    EXPECT_NEAR(value, -stress, 1e-5 * stress) << "smallest";
    EXPECT_NEAR(face(point), -tensionFace, 1e-9) << "smallest on the compressed face";
    // The stress check of the solid, at the middle of each face.
    for (const T2DPoint& at : {top, bottom}) {
      ASSERT_EQ(beam.VerifySectionAt("Sigma p.f.", p.x, at, value), 0);
      EXPECT_NEAR(value, face(at) == tensionFace ? stress : -stress, 1e-5 * stress)
          << "at " << at.x << ", " << at.y;
    }
  }
}

std::vector<SStressCase> StressCasesOnEveryRoad()
{
  const SStressCase turns[] = {
      {"axis1down", 0, {-1, 0}, 0.3, 0.5, -1},
      {"axis2up", kPi / 2, {0, 1}, 0.5, 0.3, 1},
      {"axis1up", kPi, {1, 0}, 0.3, 0.5, 1},
      {"axis2down", 3 * kPi / 2, {0, -1}, 0.5, 0.3, -1},
  };
  return OnEveryRoad(turns);
}

INSTANTIATE_TEST_SUITE_P(Turns, StressInTheDesignSense, testing::ValuesIn(StressCasesOnEveryRoad()),
                         [](const testing::TestParamInfo<SStressCase>& info) { return info.param.what; });

// The outside solver's files without shears: the sense of its moments
// cannot be told, and the stresses are read both ways, the worse kept.
// Standing upright, over the support the envelope's moments run from -108
// to -35 kN m (above): read as given, 108 / W of tension on the top face
// and of compression on the bottom one; read turned, the moments run from
// 35 to 108 and 108 / W stretches the bottom face and compresses the top
// one. Either reading gives 108 / W; the first corner of the outline that
// reaches it is kept, on the bottom face (the smallest's face is either).
// In span under G alone either way gives 27.5 / W, in tension and in
// compression.
TEST_F(SolvedStresses, UntoldMomentSenseKeepsTheWorseReading)
{
  SolveAndDesign({6.0, 4.0}, UnequalBars(), {}, ERoad::St7WithoutShears);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(m_filter->GetDesignMomentSense(), 0);
  const double w = 0.3 * 0.5 * 0.5 / 6;
  double value = 0;
  T2DPoint point;
  Extreme(*m_beams[1], 0.0, 1, value, point);
  EXPECT_NEAR(value, 108e3 / w, 1e-5 * 108e3 / w);
  EXPECT_NEAR(point.y, -0.25, 1e-9) << "the bottom face";
  Extreme(*m_beams[1], 0.0, 0, value, point);
  EXPECT_NEAR(value, -108e3 / w, 1e-5 * 108e3 / w);
  EXPECT_NEAR(std::fabs(point.y), 0.25, 1e-9) << "a face";
  ASSERT_EQ(m_beams[1]->VerifySectionAt("Sigma p.f.", 0.0, T2DPoint(0, -0.25), value), 0);
  EXPECT_NEAR(value, 108e3 / w, 1e-5 * 108e3 / w);

  m_cases->SetCurrentKind(0);
  m_cases->SetCurrentIndex(0);
  for (const int which : {1, 0}) {
    Extreme(*m_beams[0], 3.0, which, value, point);
    EXPECT_NEAR(std::fabs(value), 27.5e3 / w, 1e-5 * 27.5e3 / w) << which;
  }
}
