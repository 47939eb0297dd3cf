// The governing force set of a concrete beam solved by TarqSolver and read
// through the program's filter into a post-processing model, checked by the
// model's active design code (Eurocode 2, created from the registry) under
// an envelope the filter builds from the two solved load cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BeamFixture.h"
#include "RodFixture.h"
#include "beams/ConcreteDesignCodes.h"
#include "femodel/CombiManager.h"
#include "femodel/ExtBeamData.h"
#include "femodel/PostModelFem.h"
#include "filters/FilterTarq.h"
#include "materials/MaterialCatalogues.h"
#include "platform/core/MessageSink.h"
#include "rcsection/ConcreteSection.h"
#include "results/ResultTables.h"
#include "solver/core/TarqSolver.h"
#include "tests/femodel/MaterialClassesTest.h"
#include "tests/filters/NodeRestraint.h"

namespace {

constexpr int kNodeKind = 0, kBeamKind = 1, kBeamDistForce = 6, kGlobal = 128;
constexpr double kSpan = 6.0, kG = 10e3, kQ = 15e3; // N/m

// Two 6 m spans along X, one element each, on a pin and two rollers, of a
// concrete modulus; case 0 kG on both spans, case 1 kQ on the first, both
// downwards.
void BuildTwoSpans()
{
  ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 3), 0);
  for (int i = 0; i < 3; ++i) {
    double xyz[3] = {kSpan * i, 0, 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 2), 0);
  int id = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &index), 0);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  section[0] = 0.15;
  section[1] = section[2] = 0.3 * 0.125 / 12;
  section[3] = 2 * section[1];
  material[0] = 3e10;
  material[1] = 0.2;
  material[3] = 3e10 / 2.4;
  ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
  for (int e = 0; e < 2; ++e) {
    int ends[2] = {e, e + 1};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, e, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, e, index), 0);
  }
  RestrainNode(0, {0, 1, 2, 3});
  RestrainNode(1, {1, 2});
  RestrainNode(2, {1, 2});
  ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(0, "G"), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(1, "Q"), 0);
  const struct {
    int beam, loadCase;
    double q;
  } loads[] = {{0, 0, kG}, {1, 0, kG}, {0, 1, kQ}};
  for (const auto& l : loads) {
    double load[5] = {double(kGlobal + 2), -l.q, -l.q, 0, 0};
    ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, l.beam, kBeamDistForce, 0, l.loadCase, load, nullptr, 0, &id),
              0);
  }
}

class SolvedGoverningForces : public MaterialClassesTest {
protected:
  void SetUp() override
  {
    MaterialClassesTest::SetUp();
    RegisterPostBeamClasses();
    RegisterPostModelClass();
    RegisterConcreteBeamClasses();
    RegisterResultComponents();
    BuildDefaultConcreteCatalogue();
    BuildDefaultReinforcementCatalogue();
    m_previousSink = Platform::SetMessageSink(&m_messages);
    ASSERT_EQ(ModelAPI_Init(), 0);
    m_base = (std::filesystem::temp_directory_path() / ("governing_" + std::to_string(::getpid()))).string();
  }
  void TearDown() override
  {
    SetSectionCheckerSource(nullptr);
    SetCurrentModelFem(nullptr);
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    std::filesystem::remove(m_base + ".lsr");
    std::filesystem::remove(m_base + "..env");
    Platform::SetMessageSink(m_previousSink);
    FreeResultComponents();
    MaterialClassesTest::TearDown();
  }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  std::string m_base;
};

int CatalogueIndex(const CElementCatalogue& catalogue, const std::string& name)
{
  for (int i = 0; i < catalogue.GetItemCount(); ++i)
    if (catalogue.GetElementAt(i)->m_name == name)
      return i;
  return -1;
}

} // namespace

// By hand (three-moment equation, L = 6 m): G on both spans gives the
// middle support -g L^2 / 8, Q on the first span alone -q L^2 / 16. In the
// first span M_G = g (3 L x / 8 - x^2 / 2), V_G = g (3 L / 8 - x), M_Q = q
// (7 L x / 16 - x^2 / 2), V_Q = q (7 L / 16 - x); in the second, from its
// start, M_G = g (3 L (L - x) / 8 - (L - x)^2 / 2) and M_Q = -q L (L - x) /
// 16. The envelope adds 1.5 Q where it makes the moment worse to 1.35 G:
// at 2 m on the first span M = 1.35 25 + 1.5 48.75 = 106.875 kN m with V =
// 1.35 2.5 + 1.5 9.375 = 17.4375 kN; at the middle of the second M = 1.35
// 22.5 = 30.375 kN m, V = 1.35 7.5 = 10.125 kN (Q only relieves there).
// The allowable-stress check of the code's checker grows with the moment
// (no axial force), so the governing set is the largest moment's record.
TEST_F(SolvedGoverningForces, TwoSpanBeamUnderAnEnvelopeOfTwoCases)
{
  BuildTwoSpans();
  MapDocument document;
  // The bars' part outlives the model, which deletes the beams it reads
  // (a beam lets go of its bars when it goes).
  TLinearPart rods(0, "Travata", 1, 0);
  TPostModelFem model;
  model.SetOwnershipMask(model.GetOwnershipMask() | fmNodes | fmBeams);
  model.Init(m_base);
  auto owned = std::make_unique<TFilterTarq>();
  TFilterTarq* filter = owned.get();
  ASSERT_EQ(model.SetFilter(std::move(owned), 1), 1);
  ASSERT_EQ(filter->ReadModel(), 1);
  ASSERT_EQ(filter->SetProblem(kLinearStatic, 0xffff), 1);
  ASSERT_EQ(filter->SolveProblem(m_base + ".lsr"), 1);
  ASSERT_EQ(filter->OpenResultFileForType(m_base + ".lsr"), 1);
  ASSERT_EQ(filter->ReadLoadCaseTitles(nullptr, 0), 1);
  SetCurrentModelFem(&model);
  ASSERT_EQ(model.ConvertBeamsByMaterial(), 1);
  ASSERT_EQ(model.GetBeams().size(), 2u);
  TConcreteBeam* beams[2] = {};
  for (int i = 0; i < 2; ++i) {
    beams[i] = dynamic_cast<TConcreteBeam*>(model.GetBeams()[size_t(i)]);
    ASSERT_NE(beams[i], nullptr) << "a concrete modulus makes a concrete beam";
  }

  // The program's EC2 code, from the registry, active.
  RegisterConcreteDesignCodes();
  ASSERT_EQ(model.CreateDesignCodes({RUNTIME_CLASS(TConcreteCodeEC2)}), 1);
  ASSERT_EQ(model.InitDesignCodes(), 1);
  model.SetActiveReferenceRule(0);
  ASSERT_NE(GetModelReferenceRule(), nullptr);

  // Both spans 0.30 x 0.50 (one property), 3 bars of 16 mm at the top and
  // at the bottom over their length, Rck30 and B450C.
  GiveConcreteSection(*beams[0], 0.30, 0.50);
  for (TConcreteBeam* beam : beams) {
    beam->SetExtBeamData(0, std::make_unique<TExtConcreteBeamData>());
    beam->m_concreteIndex = CatalogueIndex(TheConcreteCatalogue(), "Rck30");
    beam->m_reinforcementIndex = CatalogueIndex(TheReinforcementCatalogue(), "B450C");
    T3DPoint start;
    beam->GetEndPoint(start, 0);
    T3DFrame frame;
    frame.SetFromThreePoints(start, start.Add(beam->GetLocalAxis(0)), start.Add(beam->GetLocalAxis(1)));
    const std::pair<int, double> rows[] = {{0x8001, -0.212}, {0x8000, 0.212}};
    for (const auto& [side, y] : rows) {
      auto rod = StraightRod(
          0, kSpan,
          {Bar(-0.112, y, 16, side << 16), Bar(0, y, 16, side << 16 | 1), Bar(0.112, y, 16, side << 16 | 2)},
          frame);
      rod->SideCode = side;
      rod->SetOwnerBeam(beam);
      beam->AddLink(rod.get(), 1);
      rods.AddEntity(rod.release());
    }
  }

  // The envelope 1.35 G (1.0 where it helps) + 1.5 Q, built by the filter.
  TCombiManager* cases = model.GetLoadCaseManager(1);
  ASSERT_EQ(cases->GetLoadCaseCount(), 2);
  auto envelope = std::make_unique<TEnvelopeCase>();
  envelope->m_items.resize(2);
  envelope->m_items[0].permanent = 1;
  envelope->m_items[0].factor = 1.35;
  envelope->m_items[0].secondFactor = 1.0;
  envelope->m_items[0].caseIndex = 0;
  envelope->m_items[1].factor = 1.5;
  envelope->m_items[1].caseIndex = 1;
  cases->AddEnvelope("SLU", std::move(envelope));
  ASSERT_EQ(cases->BuildEnvelopeFiles(0), 1);
  ASSERT_EQ(filter->MergeCombinationFiles(), 1);

  double out[6] = {7, 7, 7, 7, 7, 7};
  cases->SetCurrentKind(1);
  EXPECT_EQ(beams[0]->FindGoverningForcesAt(2.0, out), 1) << "no envelope current";
  EXPECT_EQ(out[1], 7);
  cases->SetCurrentKind(2);
  cases->SetCurrentIndex(0);
  const struct {
    int beam;
    double x, moment, shear;
  } stations[] = {{0, 2.0, 106.875e3, 17.4375e3}, {1, 3.0, 30.375e3, 10.125e3}};
  for (const auto& s : stations) {
    SCOPED_TRACE(testing::Message() << "span " << s.beam + 1 << " at " << s.x);
    std::fill(out, out + 6, 7.0);
    ASSERT_EQ(beams[s.beam]->FindGoverningForcesAt(s.x, out), 0);
    // The record is single precision in the envelope file.
    EXPECT_NEAR(std::hypot(out[1], out[3]), s.moment, 1e-5 * s.moment);
    EXPECT_NEAR(std::hypot(out[0], out[2]), s.shear, 1e-4 * s.shear);
    EXPECT_NEAR(out[4], 0, 1e-3);
    EXPECT_NEAR(out[5], 0, 1e-3);
  }
  EXPECT_TRUE(m_messages.entries.empty());
  model.GetDesignCode(0)->Activate(-1);
}
