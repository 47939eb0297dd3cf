// A two-storey steel frame solved by TarqSolver, read through the program's
// filter into a post-processing model, and sorted the way verification does
// it: beams converted by their modulus into a steel part of the document,
// grouped into pillar lines and storeys, the chains of each member built
// into member beams, a design code set up. The member beams answer the
// solved forces along their own abscissa.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "femodel/MaterialParts.h"
#include "femodel/PostModelFem.h"
#include "femodel/SteelBeam.h"
#include "femodel/SuperBeam.h"
#include "filters/FilterTarq.h"
#include "materials/ReferenceRule.h"
#include "platform/core/MessageSink.h"
#include "solver/core/TarqSolver.h"
#include "tests/femodel/FrameFixture.h"
#include "tests/femodel/MaterialClassesTest.h"
#include "tests/filters/TarqModelRead.h"

namespace {

constexpr int kNodeKind = 0, kBeamKind = 1, kRestraint = 0, kNodeForce = 5;
constexpr double kLoad = 1e4; // N at each inner node of the floor beams

class FrameSteelCode : public TReferenceRule {
  DECLARE_SERIAL(FrameSteelCode)
public:
  int IsAvailable() override { return 1; }
  int GetRuleId() const override { return 91; }
  int GetRuleKind() const override { return kMaterialSteel; }
  std::string GetName() const override { return "Acciaio EC3"; }
  int Prepare() override { return 1; }
  int AttachModel(IDesignCodeModel*) override { return 1; }
};
IMPLEMENT_SERIAL(FrameSteelCode, TReferenceRule, 1)

std::vector<std::string> SubPartNames(TPart& part)
{
  std::vector<std::string> names;
  for (TPart* sub : part.GetSubParts())
    names.push_back(sub->GetName());
  return names;
}

TPart* SubPart(TPart& part, const std::string& name)
{
  for (TPart* sub : part.GetSubParts())
    if (sub->GetName() == name)
      return sub;
  return nullptr;
}

double PartLength(TPart& part)
{
  double length = 0;
  for (TEntity* e : part.GetEntities())
    length += static_cast<TBeam*>(e)->GetLength();
  return length;
}

class FramePostModel : public MaterialClassesTest {
protected:
  void SetUp() override
  {
    MaterialClassesTest::SetUp();
    RegisterPostBeamClasses();
    RegisterPostModelClass();
    RegisterSteelBeamClasses();
    m_previousSink = Platform::SetMessageSink(&m_messages);
    ASSERT_EQ(ModelAPI_Init(), 0);
    m_path = (std::filesystem::temp_directory_path() / ("frame_post_" + std::to_string(::getpid()) + ".lsr"))
                 .string();
  }
  void TearDown() override
  {
    SetCurrentModelFem(nullptr);
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    std::filesystem::remove(m_path);
    Platform::SetMessageSink(m_previousSink);
    MaterialClassesTest::TearDown();
  }

  static void Restrain(int node)
  {
    double values[12] = {};
    bool flags[12] = {true, true, true, true, true, true};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, node, kRestraint, 0, 0, values, flags, 0, &id), 0);
  }

  // Two parallel plane frames, at y = 0 and 5 m: columns at x = 0 and
  // 6 m (column c at x = 6 (c mod 2), y = 5 (c div 2): nodes 5c to 5c + 4,
  // elements 4c to 4c + 3 upwards), each storey of 3.2 m in two elements;
  // a 6 m floor beam of frame f at 3.2 and 6.4 m in three elements of 2 m
  // between the column nodes (elements 16 + 6f + 3 (floor - 1) onwards).
  // Steel, bases fixed, kLoad downwards at the floor beams' inner nodes.
  static void BuildFrames()
  {
    std::vector<std::array<double, 3>> nodes;
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k <= 4; ++k)
        nodes.push_back({6.0 * (c % 2), 5.0 * (c / 2), 1.6 * k});
    for (int f = 0; f < 2; ++f)
      for (double z : {3.2, 6.4})
        for (double x : {2.0, 4.0})
          nodes.push_back({x, 5.0 * f, z});
    ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, int(nodes.size())), 0);
    for (size_t i = 0; i < nodes.size(); ++i)
      ASSERT_EQ(ModelAPI_SetNodeCoord(int(i), nodes[i].data()), 0);
    std::vector<std::array<int, 2>> beams;
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k)
        beams.push_back({5 * c + k, 5 * c + k + 1});
    for (int f = 0; f < 2; ++f)
      for (int floor = 1; floor <= 2; ++floor) {
        const int inner = 20 + 4 * f + 2 * (floor - 1);
        beams.push_back({10 * f + 2 * floor, inner});
        beams.push_back({inner, inner + 1});
        beams.push_back({inner + 1, 10 * f + 5 + 2 * floor});
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, int(beams.size())), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &index), 0);
    std::vector<double> section(32, 0.0), material(128, 0.0);
    section[0] = 5.38e-3; // HEA 200
    section[1] = 3.69e-5;
    section[2] = 1.34e-5;
    section[3] = 2.1e-7;
    material[0] = 2.1e11;
    material[1] = 0.3;
    material[3] = 8.1e10;
    ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
    for (size_t e = 0; e < beams.size(); ++e) {
      int ends[2] = {beams[e][0], beams[e][1]};
      ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, int(e), 2, ends), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, int(e), index), 0);
    }
    for (int c = 0; c < 4; ++c)
      Restrain(5 * c);
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    for (int node = 20; node < 28; ++node) {
      double force[3] = {double(1 << 2), 1.0, -kLoad};
      ASSERT_EQ(ModelAPI_AddAttribute(kNodeKind, node, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
    }
  }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  std::string m_path;
};

TEST_F(FramePostModel, SolvedFramesSortedIntoMembersThatAnswerAlongThemselves)
{
  BuildFrames();
  TestDocument document;
  TPostModelFem model;
  TFilterTarq* filter = ReadThroughTarq(model, "telaio");
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(filter->SetProblem(kLinearStatic, 0xffff), 1);
  ASSERT_EQ(filter->SolveProblem(m_path), 1);
  ASSERT_EQ(filter->OpenResultFileForType(m_path), 1);
  ASSERT_EQ(filter->ReadLoadCaseTitles(nullptr, 0), 1);
  SetCurrentModelFem(&model);
  ASSERT_EQ(model.GetBeams().size(), 28u);

  // Every beam is steel by its modulus; the document takes the beams.
  ASSERT_EQ(model.ConvertBeamsByMaterial(), 1);
  EXPECT_EQ(model.HasMaterial(kMaterialSteel), 1);
  EXPECT_EQ(model.HasMaterial(kMaterialConcrete), 0);
  auto* steel = new TSteelPart("Acciaio", document.AllocatePartId(), kMaterialSteel);
  document.GetRootPart()->AddSubPart(steel);
  model.SetOwnershipMask(model.GetOwnershipMask() & ~fmBeams);
  for (TBeam* beam : model.GetBeams()) {
    ASSERT_NE(dynamic_cast<TSteelBeam*>(beam), nullptr) << beam->GetNumber();
    ASSERT_EQ(steel->AddEntity(beam), 1) << beam->GetNumber();
  }

  // Four pillar lines of 6.4 m; two 6 m floor beams per storey, the
  // storeys numbered from the lowest up.
  steel->GroupMembers();
  EXPECT_TRUE(steel->GetEntities().empty());
  ASSERT_EQ(SubPartNames(*steel), (std::vector<std::string>{"Pilastrate", "Piano 1", "Piano 2"}));
  TPart& lines = *SubPart(*steel, "Pilastrate");
  ASSERT_EQ(SubPartNames(lines),
            (std::vector<std::string>{"Pilastrata 1", "Pilastrata 2", "Pilastrata 3", "Pilastrata 4"}));
  for (TPart* line : lines.GetSubParts()) {
    SCOPED_TRACE(line->GetName());
    ASSERT_EQ(line->GetEntities().size(), 4u);
    EXPECT_NEAR(PartLength(*line), 6.4, 1e-12);
    // Upwards, one column's elements in their order.
    const int first = static_cast<TBeam*>(line->GetEntities().front())->GetNumber();
    EXPECT_EQ(first % 4, 0);
    int k = 0;
    for (TEntity* e : line->GetEntities())
      EXPECT_EQ(static_cast<TBeam*>(e)->GetNumber(), first + k++);
  }
  const struct {
    const char* storey;
    double level;
    std::vector<int> first; // each member's first element, in member order
  } storeys[] = {{"Piano 1", 3.2, {16, 22}}, {"Piano 2", 6.4, {19, 25}}};
  std::vector<std::string> beamNames;
  for (const auto& s : storeys) {
    SCOPED_TRACE(s.storey);
    auto* storey = dynamic_cast<TFramePart*>(SubPart(*steel, s.storey));
    ASSERT_NE(storey, nullptr);
    EXPECT_NEAR(storey->GetLowestLevel(), s.level, 1e-12);
    EXPECT_NEAR(storey->GetHighestLevel(), s.level, 1e-12);
    std::vector<int> first;
    for (TPart* member : storey->GetSubParts()) {
      beamNames.push_back(member->GetName());
      ASSERT_EQ(member->GetEntities().size(), 3u) << member->GetName();
      EXPECT_NEAR(PartLength(*member), 6.0, 1e-12) << member->GetName();
      first.push_back(static_cast<TBeam*>(member->GetEntities().front())->GetNumber());
    }
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, s.first);
  }
  std::sort(beamNames.begin(), beamNames.end());
  EXPECT_EQ(beamNames, (std::vector<std::string>{"Travata 1", "Travata 2", "Travata 3", "Travata 4"}));

  // The steel beams the conversion looked at; the columns break where the
  // floor beams frame in, the bases are supports.
  std::vector<TPostBeam*> beams;
  ASSERT_EQ(model.CollectBeams(kMaterialSteel, kCollectConverted, beams), 1);
  ASSERT_EQ(beams.size(), 28u);
  std::vector<TPostBeam*> members;
  ASSERT_EQ(model.BuildSuperBeams(beams, members, kBreakAtSupports | kBreakAtReleases | kBreakAtFramingIn),
            12);
  TPart* store = document.GetRootPart()->FindPartByName("~~SuperBeam");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetEntities().size(), 28u);
  // Keyed by their lowest element: each storey height of a column
  // (numbers 0, 2, ..., 14) and each floor beam (16, 19, 22, 25).
  std::map<int, TPostBeam*> byNumber;
  for (TPostBeam* member : members) {
    SCOPED_TRACE(member->GetNumber());
    byNumber[member->GetNumber()] = member;
    ASSERT_NE(member->GetSuperBeam(), nullptr);
    EXPECT_NE(dynamic_cast<TSteelBeam*>(member), nullptr);
    ASSERT_NE(member->GetPart(), nullptr);
    const bool column = member->GetNumber() < 16;
    EXPECT_NEAR(member->GetLength(), column ? 3.2 : 6.0, 1e-12);
    EXPECT_EQ(member->GetSuperBeam()->GetBeams().size(), column ? 2u : 3u);
    // In the member part its first element left.
    TPart* owner = member->GetPart()->GetOwner();
    EXPECT_EQ(owner, column ? &lines : SubPart(*steel, member->GetNumber() % 6 == 4 ? "Piano 1" : "Piano 2"));
  }
  std::vector<int> numbers;
  for (const auto& [number, member] : byNumber)
    numbers.push_back(number);
  EXPECT_EQ(numbers, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 19, 22, 25}));

  // By symmetry each column carries half of what its frame's floors above
  // hold: kLoad·2 in the upper storey, kLoad·4 in the lower; each floor
  // beam's end shear is half its two loads, none between them.
  const struct {
    int number;
    double x;
    bool axial; // else the shear
    double magnitude;
  } answers[] = {{0, 1.0, true, 2 * kLoad}, {0, 3.0, true, 2 * kLoad}, {2, 0.5, true, kLoad},
                 {14, 2.5, true, kLoad},    {16, 1.0, false, kLoad},   {16, 3.0, false, 0.0},
                 {16, 5.0, false, kLoad},   {25, 5.5, false, kLoad}};
  for (const auto& a : answers) {
    SCOPED_TRACE(testing::Message() << a.number << " at " << a.x);
    ASSERT_EQ(byNumber.count(a.number), 1u);
    double v[6] = {};
    ASSERT_EQ(byNumber[a.number]->GetResultsAt(v, a.x), 1);
    const double found = a.axial ? std::fabs(v[4]) : std::hypot(v[0], v[2]);
    EXPECT_NEAR(found, a.magnitude, 1e-6 * kLoad);
  }

  // One steel code, set up and active.
  SRefRuleID registered(RUNTIME_CLASS(FrameSteelCode), kMaterialSteel, 91);
  ASSERT_EQ(model.CreateDesignCodes({RUNTIME_CLASS(FrameSteelCode)}), 1);
  ASSERT_EQ(model.InitDesignCodes(), 1);
  EXPECT_EQ(model.GetDesignCodeName(), "Acciaio EC3");
  EXPECT_EQ(model.GetActiveIndex(), 0);
  FreeRefRuleRegistry();

  // The document's parts hold the beams; they go with it.
  document.GetRootPart()->RemoveAll(1, 0);
  model.GetBeams().clear();
}

} // namespace
