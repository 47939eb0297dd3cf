// The post-processing beam: its file form across versions, the member it
// stands for (super-beam chains, inner nodes, records), its orientation
// helpers, half sections and the order in which its checks are asked.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "DrawFixtures.h"
#include "FakeFilter.h"
#include "FrameFixture.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/ExtBeamData.h"
#include "femodel/MaterialParts.h"
#include "femodel/PostBeam.h"
#include "femodel/SuperBeam.h"
#include "materials/CheckMessages.h"
#include "WorldRecorder.h"
#include "femodel/FemViewSetting.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "sections/ILTRegions.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

// The program's own pi, so that the window edges fall where its angles do.
const double kPi = 3.0 * std::acos(0.5);

// A record whose checks answer what the test sets.
class ScriptedRecord : public TExtBeamData {
public:
  int VerifySectionAt(TPostBeam&, const std::string&, double, const T2DPoint&, double& value) override
  {
    value = 11;
    return answer;
  }
  int VerifySectionComponentAt(TPostBeam&, const std::string&, int, double, T2DPoint&, double& value) override
  {
    value = 12;
    return answer;
  }
  int Refresh(TPostBeam&) override { return ++refreshed; }
  int answer = kRecordUndecided;
  int refreshed = 0;
};

class CountingRule : public TGenericRule {
public:
  explicit CountingRule(int* count) : m_count(count) {}
  void AttachBeamData(IBeamCodeData&) override { ++*m_count; }

private:
  int* m_count;
};

class Code : public TReferenceRule {
public:
  explicit Code(int index) : m_index(index) {}
  int GetIndex() const override { return m_index; }
  int GetRuleKind() const override { return 1; }

private:
  int m_index;
};

class PostModel : public TModelFem, public IPostBeamModel {
public:
  int GetDesignCodeCount() const override { return int(codes.size()); }
  TReferenceRule* GetDesignCode(int index) const override { return codes[size_t(index)]; }
  int FindHalfSectionProperty(int key) const override
  {
    const auto it = halves.find(key);
    return it == halves.end() ? -1 : it->second;
  }
  void AddHalfSectionProperty(int key, int index) override { halves[key] = index; }

  std::vector<TReferenceRule*> codes;
  std::unordered_map<int, int> halves;
};

class PostBeamTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    EnsureMaterialClassManager();
    RegisterPostBeamClasses();
    model.Init("frame");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
    document.GetRootPart()->SetEntityMap(&entities, 0);
  }
  void TearDown() override
  {
    SetFileVersion(kMaterialClassVersion);
    for (TPostBeam* b : owned)
      delete b;
    SetCurrentModelFem(nullptr);
  }
  static void SetFileVersion(int version)
  {
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  }

  int Node(double x, double y, double z)
  {
    model.GetNodes().push_back(new TNode(x, y, z));
    return int(model.GetNodes().size()) - 1;
  }
  TPostBeam* Beam(int a, int b, int type = kMemberBeam, double roll = 0)
  {
    auto* beam = new TPostBeam(a, b, -1, -1, 0, roll);
    beam->SetNumber(int(owned.size()));
    beam->SetMemberType(type);
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    beam->LinkNodes();
    owned.push_back(beam);
    return beam;
  }
  TPostBeam* Beam(const T3DPoint& p, const T3DPoint& q, int type = kMemberBeam, double roll = 0)
  {
    return Beam(Node(p.x, p.y, p.z), Node(q.x, q.y, q.z), type, roll);
  }
  struct Chain {
    std::vector<TPostBeam*> beams;
    TSuperBeam* superBeam = nullptr;
  };
  static std::unique_ptr<TSuperBeam> Build(const std::vector<TPostBeam*>& beams)
  {
    auto superBeam = std::make_unique<TSuperBeam>();
    EXPECT_EQ(superBeam->Build(std::vector<TBeam*>(beams.begin(), beams.end()), 0), kSuperBeamOk);
    return superBeam;
  }
  // Three collinear beams along X, 2 + 3 + 1 long (numbers 0, 1, 2 when
  // they are the test's first), and a member beam made from the middle one.
  TPostBeam* Member(Chain& chain)
  {
    const int n0 = Node(0, 0, 0), n1 = Node(2, 0, 0), n2 = Node(5, 0, 0), n3 = Node(6, 0, 0);
    chain.beams = {Beam(n0, n1), Beam(n1, n2), Beam(n2, n3)};
    auto superBeam = Build(chain.beams);
    chain.superBeam = superBeam.get();
    TPostBeam* member = Beam(n0, n3);
    member->AssignSuperBeam(std::move(superBeam), chain.beams[1]);
    return member;
  }
  // A property of the model holding a section of the region: its index.
  int SectionProperty(int number, std::unique_ptr<TRegion> region, int type, std::array<double, 4> d)
  {
    const int index = model.AddBeamProperty(number);
    TBeamProperty* property = model.FindBeamProperty(index, 0);
    region->SetDimensions(d[0], d[1], d[2], d[3], 0, 0);
    TSection section(std::move(region));
    property->m_sectionType = type;
    property->SetSection(&section);
    return index;
  }
  static std::vector<std::uint8_t> Store(TPostBeam& beam)
  {
    CArchive out;
    beam.Serialize(out);
    return out.Bytes();
  }

  PostModel model;
  TestDocument document;
  TEntityMap entities;
  std::vector<TPostBeam*> owned;
};

// ------------------------------------------------------------ file form

TEST_F(PostBeamTest, StoresItsOwnFieldsAfterTheBeam)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0), kMemberPillar);
  TPostBeam* member = Beam(T3DPoint(0, 0, 1), T3DPoint(4, 0, 1));
  member->SetId(0x0102);
  beam->SetLinkedMember(member);
  const std::vector<std::uint8_t> bytes = Store(*beam);
  const std::vector<std::uint8_t> tail = {2, 0, 0, 0, 0, 0x02, 0x01, 0, 0, 0, 0, 0, 0};
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - long(tail.size()), bytes.end()), tail);

  TPostBeam copy;
  CArchive in(bytes);
  copy.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(copy.GetMemberType(), kMemberPillar);
  EXPECT_EQ(copy.GetLinkedMember(), nullptr);
  entities[0x0102] = member;
  EXPECT_EQ(copy.Notify(5, 0, 0), 0);
  EXPECT_EQ(copy.GetLinkedMember(), member);
}

// A timber beam reads the same record; only the post-load code resolves
// its references, any other code ends at once.
TEST_F(PostBeamTest, TimberBeamResolvesOnlyAfterLoading)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  TPostBeam* member = Beam(T3DPoint(0, 0, 1), T3DPoint(4, 0, 1));
  member->SetId(0x0103);
  beam->SetLinkedMember(member);
  TWoodBeam copy;
  CArchive in(Store(*beam));
  copy.Serialize(in);
  entities[0x0103] = member;
  for (int code : {1, 4, 7})
    EXPECT_EQ(copy.Notify(code, 0, 0), 1) << code;
  EXPECT_EQ(copy.GetLinkedMember(), nullptr);
  copy.Notify(5, 0, 0);
  EXPECT_EQ(copy.GetLinkedMember(), member);
}

TEST_F(PostBeamTest, OlderFilesLackTheLinkAndTheHalfSection)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  TPostBeam* member = Beam(T3DPoint(0, 0, 1), T3DPoint(4, 0, 1));
  member->SetId(5);
  entities[5] = member;
  beam->SetLinkedMember(member);
  const std::vector<std::uint8_t> full = Store(*beam);
  struct Case {
    int version;
    size_t cut; // bytes the older form lacks
    bool linked;
  } cases[] = {
      {0x041005, 8, false},
      {0x041006, 4, true},
      {0x050726, 4, true},
      {0x050727, 0, true},
  };
  for (const Case& c : cases) {
    SetFileVersion(c.version);
    TPostBeam copy;
    CArchive in(std::vector<std::uint8_t>(full.begin(), full.end() - long(c.cut)));
    copy.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u) << std::hex << c.version;
    copy.Notify(5, 0, 0);
    EXPECT_EQ(copy.GetLinkedMember() == member, c.linked) << std::hex << c.version;
    EXPECT_EQ(copy.GetHalfSectionWord(), 0);
  }
}

TEST_F(PostBeamTest, StoredIdMinusOneMeansNoMember)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  TPostBeam* member = Beam(T3DPoint(0, 0, 1), T3DPoint(4, 0, 1));
  entities[-1] = member;
  const std::vector<std::uint8_t> bytes = Store(*beam);
  TPostBeam copy;
  copy.SetLinkedMember(member);
  CArchive in(bytes);
  copy.Serialize(in);
  copy.Notify(5, 0, 0);
  EXPECT_EQ(copy.GetLinkedMember(), nullptr);
}

TEST_F(PostBeamTest, OnlyNotificationFiveIsHandled)
{
  // The owner id read from the file is resolved by the entity's own
  // notification: another code must not reach it.
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  TPart part("Travata", 17, 0, 0);
  beam->SetPart(&part);
  const std::vector<std::uint8_t> bytes = Store(*beam);
  beam->SetPart(nullptr);
  TPostBeam copy;
  CArchive in(bytes);
  copy.Serialize(in);
  ASSERT_EQ(copy.GetPendingOwnerId(), 17);
  for (int code : {0, 1, 3, 4, 6})
    EXPECT_EQ(copy.Notify(code, 0, 0), 1);
  EXPECT_EQ(copy.GetPendingOwnerId(), 17);
  copy.Notify(5, 0, 0);
  EXPECT_EQ(copy.GetPendingOwnerId(), -1);
}

TEST_F(PostBeamTest, RefusedRecordsLeaveTheBeamAsItWas)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0), kMemberPillar);
  beam->SetId(3);
  const std::vector<std::uint8_t> good = Store(*beam);

  TPostBeam* other = Beam(T3DPoint(1, 1, 1), T3DPoint(2, 2, 2));
  std::vector<std::uint8_t> withChain = Store(*other);
  // Presence byte set: no maker of super-beams is installed.
  withChain[withChain.size() - 9] = 1;

  std::vector<std::vector<std::uint8_t>> bad = {withChain};
  for (size_t cut = 0; cut < good.size(); ++cut)
    bad.emplace_back(good.begin(), good.begin() + long(cut));
  for (const auto& bytes : bad) {
    TPostBeam target(7, 8, 9, 10, 0x3F, 0.5);
    target.SetMemberType(kMemberBeam);
    target.SetNumber(44);
    CArchive in(bytes);
    EXPECT_THROW(target.Serialize(in), CArchiveException) << bytes.size();
    EXPECT_EQ(target.m_startNode, 7);
    EXPECT_EQ(target.m_releases, 0x3F);
    EXPECT_EQ(target.GetNumber(), 44);
    EXPECT_EQ(target.GetMemberType(), kMemberBeam);
    EXPECT_FALSE(target.HasSuperBeam());
  }
}

TEST_F(PostBeamTest, SuperBeamTravelsWithTheBeam)
{
  Chain chain;
  TPostBeam* member = Member(chain);
  ASSERT_EQ(member->AddInnerNode(chain.beams[2]->GetEndNode(0)), 1);
  member->GetSuperBeam()->GetInnerMarkers()[0].lengthBefore = 0.25;
  for (int i = 0; i < 3; ++i)
    chain.beams[size_t(i)]->SetId(0x0200 + i);
  const std::vector<std::uint8_t> bytes = Store(*member);
  TPostBeam copy;
  CArchive in(bytes);
  copy.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_TRUE(copy.HasSuperBeam());
  EXPECT_EQ(copy.GetSuperBeam()->GetPendingIds(), (std::vector<int>{0x0200, 0x0201, 0x0202}));
  EXPECT_EQ(copy.GetSuperBeam()->GetInnerMarkers(), member->GetSuperBeam()->GetInnerMarkers());
  // The chain's ids become its beams once the file's entities are known.
  for (TPostBeam* b : chain.beams)
    entities[b->GetId()] = b;
  copy.Notify(5, 0, 0);
  EXPECT_EQ(copy.GetSuperBeam()->GetBeams(), std::vector<TBeam*>(chain.beams.begin(), chain.beams.end()));
  EXPECT_EQ(copy.GetSuperBeamMembers(), &copy.GetSuperBeam()->GetBeams());
  EXPECT_EQ(chain.beams[0]->GetSuperBeamMembers(), nullptr);
}

TEST_F(PostBeamTest, ClassManagerRecreatesTheBeam)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(3, 0, 0), kMemberPillar);
  CArchive out;
  WriteObjectById(out, *beam);
  CArchive in(out.Bytes());
  std::unique_ptr<CObject> read = ReadObjectById(in);
  auto* copy = dynamic_cast<TPostBeam*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMemberType(), kMemberPillar);
  EXPECT_DOUBLE_EQ(copy->GetLength(), 3.0);
}

TEST_F(PostBeamTest, PlaceholderOrUnknownClassCreatesNoBeam)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(3, 0, 0));
  const std::vector<std::uint8_t> body = Store(*beam);
  // The steel beam's position holds its name only, 66 is past the table.
  for (std::uint32_t id : {0x04000028u, 0x04000042u, 0x7F000001u}) {
    std::vector<std::uint8_t> bytes = {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(id >> 16),
                                       std::uint8_t(id >> 24)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    CArchive in(bytes);
    EXPECT_THROW(ReadObjectById(in), CArchiveException) << std::hex << id;
  }
}

// ------------------------------------------------------------ orientation

TEST_F(PostBeamTest, RotationAngle)
{
  struct Case {
    T3DPoint to;
    int type;
    double roll, angle;
  } cases[] = {
      // Axis 1 points down on a level beam.
      {{4, 0, 0}, kMemberBeam, 0, -kPi / 2},
      {{0, 4, 0}, kMemberBeam, 0, -kPi / 2},
      // Along the vertical the turned vertical is the reference.
      {{0, 0, 4}, kMemberBeam, 0, kPi},
      {{0, 0, 4}, kMemberBeam, kPi / 2, -kPi / 2},
      {{0, 0, 4}, kMemberPillar, 0, 0},
      {{0, 0, 4}, kMemberPillar, kPi / 2, kPi / 2},
  };
  for (const Case& c : cases) {
    TPostBeam* beam = Beam(T3DPoint(0, 0, 0), c.to, c.type, c.roll);
    EXPECT_NEAR(beam->GetRotationAngle(), c.angle, 1e-12) << c.to.x << c.to.y << c.type << c.roll;
  }
}

TEST_F(PostBeamTest, DesignComponentsFollowTheTurn)
{
  // Level beam: turn -pi/2, read as 3pi/2, axis upside down and the
  // vertical plane bending about axis 1. Vertical non-pillar: turn pi.
  struct Case {
    T3DPoint to;
    int component, local, sign;
  } cases[] = {
      {{4, 0, 0}, kVerticalMomentId, 6, -1}, {{4, 0, 0}, kHorizontalShearId, 7, -1},
      {{4, 0, 0}, kReducedMomentId, 6, -1},  {{0, 0, 4}, kVerticalMomentId, 8, -1},
      {{0, 0, 4}, kVerticalShearId, 7, -1},  {{4, 0, 0}, 9, 9, 1},
  };
  for (const Case& c : cases) {
    TPostBeam* beam = Beam(T3DPoint(0, 0, 0), c.to);
    int sign = 0;
    EXPECT_EQ(MapComponentToLocal(*beam, c.component, &sign), c.local) << c.component;
    EXPECT_EQ(sign, c.sign) << c.component;
  }
  EXPECT_FALSE(IsBendingAboutStrongAxis(*Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0))));
  EXPECT_TRUE(IsBendingAboutStrongAxis(*Beam(T3DPoint(0, 0, 0), T3DPoint(0, 0, 4))));
  int sign = 0;
  MapDesignComponent(kVerticalMomentId, 3 * kPi / 4, &sign);
  EXPECT_EQ(sign, -1);
  MapDesignComponent(kVerticalMomentId, 7 * kPi / 4, &sign);
  EXPECT_EQ(sign, 1);
}

TEST(AngleQuadrant, WindowsAndBeyond)
{
  struct Case {
    double angle;
    int quadrant;
  } cases[] = {
      {0, 0},
      {kPi / 4, 0},
      {kPi / 4 + 1e-7, 1},
      {kPi / 2, 1},
      {kPi, 2},
      {-kPi / 2, 3},
      {-kPi, 2},
      {-kPi / 4, 3},
      {-kPi / 4 + 1e-7, 0},
      // Beyond the five windows: the quarter count itself.
      {3 * kPi / 2, 3},
      {2 * kPi, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetAngleQuadrant(c.angle), c.quadrant) << c.angle;
}

TEST_F(PostBeamTest, AxisSignAndInclination)
{
  struct Sign {
    T3DPoint from, to;
    int type, sign;
  } signs[] = {
      {{0, 0, 0}, {4, 0, 0}, kMemberBeam, 1},   {{4, 0, 0}, {0, 0, 0}, kMemberBeam, -1},
      {{0, 0, 0}, {0, 0, 3}, kMemberPillar, 1}, {{0, 0, 3}, {0, 0, 0}, kMemberPillar, -1},
      {{0, 0, 0}, {1, 0, 1}, kMemberBeam, 1},   {{0, 0, 0}, {-1, 0, -1}, kMemberBeam, -1},
  };
  for (const Sign& c : signs)
    EXPECT_EQ(Beam(c.from, c.to, c.type)->GetAxisSign(), c.sign) << c.to.x << " " << c.to.z;
  // 45, 42.3, 39.8 and 51.3 degrees from the vertical.
  struct Inclined {
    T3DPoint to;
    bool near45;
  } inclined[] = {{{1, 0, 1}, true},    {{1, 0, 1.1}, true}, {{1, 0, 1.2}, false},
                  {{1, 0, 0.8}, false}, {{-1, 0, -1}, true}, {{0, 0, 1}, false}};
  for (const Inclined& c : inclined)
    EXPECT_EQ(Beam(T3DPoint(), c.to)->IsInclinedNear45(), c.near45) << c.to.x << " " << c.to.z;
}

// ------------------------------------------------------------ members

TEST_F(PostBeamTest, PlainBeamStandsForItself)
{
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  EXPECT_EQ(beam->GetMemberNodeCount(), 2);
  EXPECT_EQ(beam->GetMemberNode(0), beam->GetEndNode(0));
  EXPECT_EQ(beam->GetMemberNode(1), beam->GetEndNode(1));
  EXPECT_EQ(beam->GetMemberNode(5), beam->GetEndNode(1));
  EXPECT_EQ(beam->GetInnerNodeData(1), nullptr);
  EXPECT_EQ(beam->AddInnerNode(beam->GetEndNode(1)), 0);
  EXPECT_EQ(beam->CopyFrom(beam, nullptr), 0);
  EXPECT_EQ(beam->IsSuperBeamConsistent(), 0);
  EXPECT_DOUBLE_EQ(beam->GetChainAbscissa(1.5, beam), 1.5);
}

TEST_F(PostBeamTest, MemberTakesItsChain)
{
  const int n0 = Node(0, 0, 0), n1 = Node(2, 0, 0), n2 = Node(5, 0, 0), n3 = Node(6, 0, 0);
  const std::vector<TPostBeam*> chain = {Beam(n0, n1), Beam(n1, n2), Beam(n2, n3)};
  std::unique_ptr<TSuperBeam> superBeam = Build(chain);
  TPostBeam* first = chain[0];
  TPostBeam* source = chain[1];
  TPostBeam* last = chain[2];
  // The first beam's start is pinned about two axes, the last beam's end
  // about one.
  first->m_releases = 0b000011'000001;
  last->m_releases = 0b000100'100000;
  source->m_refNode = n3;
  source->m_angle = 0.3;
  source->m_property = 4;
  source->m_offsets = T2DPoint(0.1, 0.2);
  source->SetMemberType(kMemberPillar);

  int attached = 0;
  Code code0(0), code1(1);
  code0.m_genericRules.push_back(std::make_unique<CountingRule>(&attached));
  code0.m_genericRules.push_back(std::make_unique<CountingRule>(&attached));
  model.codes = {&code0, &code1};
  auto record = std::make_unique<ScriptedRecord>();
  record->SetState(kStateVerified);
  record->SetFlags(kRecordNotActive);
  source->SetExtBeamData(0, std::move(record));
  source->SetExtBeamData(1, std::make_unique<TExtBeamData>());

  auto* member = new TPostBeam;
  owned.push_back(member);
  ASSERT_EQ(member->AssignSuperBeam(std::move(superBeam), source), 1);
  EXPECT_EQ(member->GetNumber(), source->GetNumber());
  EXPECT_EQ(member->m_startNode, n0);
  EXPECT_EQ(member->m_endNode, n3);
  EXPECT_EQ(member->m_refNode, n3);
  EXPECT_DOUBLE_EQ(member->m_angle, 0.3);
  EXPECT_EQ(member->m_property, 4);
  EXPECT_DOUBLE_EQ(member->m_offsets.y, 0.2);
  EXPECT_EQ(member->GetMemberType(), kMemberPillar);
  EXPECT_DOUBLE_EQ(member->GetLength(), 6.0);
  EXPECT_EQ(member->m_releases, 0b000011'100000);
  // The clones start over, and each rule of the code saw its clone.
  ASSERT_EQ(member->GetRecordCount(), 2);
  EXPECT_NE(member->GetRecord(0), source->GetRecord(0));
  EXPECT_EQ(member->GetRecord(0)->GetStateWord(), 0);
  EXPECT_EQ(source->GetRecord(0)->GetStateWord(), kStateVerified | kRecordNotActive);
  EXPECT_EQ(attached, 2);
  // Chain beams point at the member; the nodes link the member only.
  for (TPostBeam* b : chain) {
    EXPECT_EQ(b->GetLinkedMember(), member);
    for (int end = 0; end < 2; ++end) {
      const auto& links = b->GetEndNode(end)->GetLinks();
      EXPECT_EQ(std::count(links.begin(), links.end(), b), 0);
      EXPECT_EQ(std::count(links.begin(), links.end(), member), 1);
    }
  }
  EXPECT_EQ(source->GetTwinBeam(), member);
  EXPECT_EQ(first->GetTwinBeam(), nullptr);

  // A record for one code only: cloned into its place.
  Code code3(3);
  source->SetExtBeamData(3, std::make_unique<TExtBeamData>());
  EXPECT_EQ(member->CopyFrom(source, &code3), 1);
  EXPECT_EQ(member->GetRecordCount(), 4);
  EXPECT_NE(member->GetRecord(3), nullptr);
  EXPECT_EQ(member->GetRecord(2), nullptr);
}

TEST_F(PostBeamTest, InnerNodesStaySortedAndUnique)
{
  Chain chain;
  TPostBeam* member = Member(chain);
  const TNode* start1 = chain.beams[1]->GetEndNode(0);
  const TNode* start2 = chain.beams[2]->GetEndNode(0);
  EXPECT_EQ(member->AddInnerNode(start2), 1);
  EXPECT_EQ(member->AddInnerNode(start2), 0);
  EXPECT_EQ(member->AddInnerNode(chain.beams[0]->GetEndNode(0)), 0);
  EXPECT_EQ(member->AddInnerNode(chain.beams[2]->GetEndNode(1)), 0);
  EXPECT_EQ(member->AddInnerNode(start1), 1);
  ASSERT_EQ(chain.superBeam->GetInnerMarkers().size(), 2u);
  EXPECT_EQ(chain.superBeam->GetInnerMarkers()[0].beamIndex, 1);
  EXPECT_EQ(chain.superBeam->GetInnerMarkers()[1].beamIndex, 2);
  EXPECT_EQ(member->GetMemberNodeCount(), 4);
  EXPECT_EQ(member->GetMemberNode(0), chain.beams[0]->GetEndNode(0));
  EXPECT_EQ(member->GetMemberNode(1), start1);
  EXPECT_EQ(member->GetMemberNode(2), start2);
  EXPECT_EQ(member->GetMemberNode(3), chain.beams[2]->GetEndNode(1));
  EXPECT_EQ(member->GetMemberNode(9), chain.beams[2]->GetEndNode(1));
  EXPECT_EQ(member->GetInnerNodeData(0), nullptr);
  EXPECT_EQ(member->GetInnerNodeData(2), &chain.superBeam->GetInnerMarkers()[1]);
  EXPECT_EQ(member->GetInnerNodeData(3), nullptr);

  chain.superBeam->GetInnerMarkers()[1].lengthBefore = 0.3;
  chain.superBeam->GetInnerMarkers()[1].lengthAfter = 0.4;
  double at = 0, before = 0, after = 0;
  ASSERT_EQ(member->GetInnerSupportCount(), 2);
  ASSERT_TRUE(member->GetInnerSupport(1, &at, &before, &after));
  EXPECT_DOUBLE_EQ(at, 5.0);
  EXPECT_DOUBLE_EQ(before, 0.3);
  EXPECT_DOUBLE_EQ(after, 0.4);
  ASSERT_TRUE(member->GetInnerSupport(0, &at, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(at, 2.0);
  EXPECT_FALSE(member->GetInnerSupport(2, &at, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(member->GetChainAbscissa(0.5, chain.beams[2]), 5.5);

  // A chain beam turned about its axis no longer makes one member.
  chain.beams[2]->m_angle = 0.5;
  EXPECT_EQ(member->IsSuperBeamConsistent(), 0);
  EXPECT_EQ(chain.superBeam->CheckConsistency(), kSuperBeamAngle);
  EXPECT_EQ(SuperBeamCheckText(kSuperBeamAngle), "Angolo degli assi locali discorde");
  chain.beams[2]->m_angle = 0;
  EXPECT_EQ(member->IsSuperBeamConsistent(), 1);
}

TEST_F(PostBeamTest, AdjacentBeamOfTheSamePart)
{
  TBeamPart part(0, "Travata 1", 9);
  TPostBeam* left = Beam(T3DPoint(-3, 0, 0), T3DPoint(0, 0, 0));
  TPostBeam* beam = Beam(left->m_endNode, Node(4, 0, 0));
  TPostBeam* right = Beam(Node(8, 0, 0), beam->m_endNode);
  for (TPostBeam* b : {left, beam, right})
    b->SetPart(&part), part.GetEntities().push_back(b);
  int touching = -1;
  EXPECT_EQ(beam->GetAdjacentBeam(0, &touching), left);
  EXPECT_EQ(touching, 1);
  EXPECT_EQ(beam->GetAdjacentBeam(1, &touching), right);
  EXPECT_EQ(touching, 1);
  EXPECT_EQ(left->GetAdjacentBeam(0, &touching), nullptr);
  part.GetEntities().clear();
}

// ------------------------------------------------------------ state

TEST_F(PostBeamTest, VisibilityAndEnabledState)
{
  const int property = model.AddBeamProperty(1);
  TBeamProperty* p = model.FindBeamProperty(property, 0);
  struct Case {
    int attribute;
    bool withProperty, linked;
    int visible, enabled;
  } cases[] = {
      {6, true, false, 1, 1}, {2, true, false, 0, 1},  {4, true, false, 1, 0},
      {0, true, true, 1, 0},  {6, false, false, 0, 0}, {0, false, true, 1, 0},
  };
  TPostBeam* member = Beam(T3DPoint(0, 0, 1), T3DPoint(4, 0, 1));
  for (const Case& c : cases) {
    p->m_attribute = c.attribute;
    TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
    beam->m_property = c.withProperty ? property : -1;
    beam->SetLinkedMember(c.linked ? member : nullptr);
    EXPECT_EQ(beam->IsVisible(), c.visible) << c.attribute << c.withProperty << c.linked;
    EXPECT_EQ(beam->IsEnabled(), c.enabled) << c.attribute << c.withProperty << c.linked;
  }
  // A part switches its beams off unless its flags and state both carry 0x80.
  p->m_attribute = 6;
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  beam->m_property = property;
  TPart part("Parte", 3, 0, 0);
  beam->SetPart(&part);
  part.SetFlags(part.GetFlags() | 0x80);
  part.SetState(part.GetState() & ~0x80);
  EXPECT_EQ(beam->IsEnabled(), 0);
  part.SetState(part.GetState() | 0x80);
  EXPECT_EQ(beam->IsEnabled(), 1);
  beam->SetPart(nullptr);
}

TEST_F(PostBeamTest, SelectionAndVisibilityReachTheChainAndTheTwin)
{
  Chain chain;
  TPostBeam* member = Member(chain);
  EXPECT_EQ(member->SetSecondFlag(1), member);
  EXPECT_TRUE(member->IsSelected());
  for (TPostBeam* b : chain.beams)
    EXPECT_TRUE(b->IsSelected());
  // A chain beam with a twin hands its flag to the twin only.
  member->SetSecondFlag(0);
  TPostBeam* twinSource = chain.beams[1];
  EXPECT_EQ(twinSource->SetSecondFlag(1), member);
  EXPECT_TRUE(member->IsSelected());
  EXPECT_FALSE(twinSource->IsSelected());
  // Visibility goes to the twin and the beam itself.
  twinSource->SetVisible(0);
  EXPECT_FALSE(member->GetFlags() & efVisible);
  EXPECT_FALSE(twinSource->GetFlags() & efVisible);
  EXPECT_TRUE(chain.beams[0]->GetFlags() & efVisible);
  member->SetVisible(1);
  for (TPostBeam* b : chain.beams)
    EXPECT_TRUE(b->GetFlags() & efVisible);
  // A chain beam that is not the twin's source keeps its flag to itself.
  EXPECT_EQ(chain.beams[0]->SetSecondFlag(1), chain.beams[0]);
}

TEST_F(PostBeamTest, ChecksAskSuperBeamThenRecordThenBeam)
{
  Code code0(0);
  model.codes = {&code0};
  code0.Activate(0);
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  auto record = std::make_unique<ScriptedRecord>();
  ScriptedRecord* scripted = record.get();
  beam->SetExtBeamData(0, std::move(record));
  EXPECT_EQ(beam->GetExtBeamData(), scripted);
  EXPECT_EQ(beam->GetExtBeamData(&code0), scripted);
  Code code5(5);
  EXPECT_EQ(beam->GetExtBeamData(&code5), nullptr);

  double value = 0;
  T2DPoint point;
  // Undecided: the beam's own check, which has no forces here (1).
  EXPECT_EQ(beam->VerifySectionAt("Sigma fles.2", 1, point, value), 1);
  EXPECT_EQ(beam->VerifySectionComponentAt("Sigma fles.2", 1, 1, point, value), 1);
  scripted->answer = 0;
  EXPECT_EQ(beam->VerifySectionAt("Sigma fles.2", 1, point, value), 0);
  EXPECT_DOUBLE_EQ(value, 11);
  EXPECT_EQ(beam->VerifySectionComponentAt("Sigma fles.2", 1, 1, point, value), 0);
  EXPECT_DOUBLE_EQ(value, 12);
  EXPECT_EQ(beam->RefreshVerification(), 1);
  EXPECT_EQ(scripted->refreshed, 1);

  // A member asks the beam of its chain at the abscissa (its own check,
  // no forces here: 1), not the member's record.
  Chain chain;
  TPostBeam* member = Member(chain);
  auto own = std::make_unique<ScriptedRecord>();
  own->answer = 0;
  member->SetExtBeamData(0, std::move(own));
  value = 0;
  EXPECT_EQ(member->VerifySectionAt("Sigma fles.2", 3.5, point, value), 1);
  EXPECT_EQ(member->VerifySectionComponentAt("Sigma fles.2", 1, 3.5, point, value), 1);
  EXPECT_DOUBLE_EQ(value, 0);
  // Past the member's end: a cleared record and 0.
  double results[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(member->GetResultsAt(results, 7), 0);
  EXPECT_DOUBLE_EQ(results[0], 0);
  // A member gives no point at an abscissa.
  T3DPoint at(9, 9, 9);
  member->PointAt(at, 2.5, nullptr);
  EXPECT_DOUBLE_EQ(at.Length(), 0);
  // Extents and fences are the chain's: a fence round the last beam only
  // catches the member.
  ZoomMapping view(1);
  const double f = GetDisplayUnitFactor(0);
  T2DRect rect;
  member->GetBoundingRect(rect, &view);
  EXPECT_DOUBLE_EQ(rect.x1, 0);
  EXPECT_DOUBLE_EQ(rect.x2, 6 * f);
  const std::vector<T2DPoint> fence = {{5.5 * f, -1}, {7 * f, -1}, {7 * f, 1}, {5.5 * f, 1}, {5.5 * f, -1}};
  EXPECT_EQ(member->IntersectsFence(fence, &view, nullptr), 1);
  const std::vector<T2DPoint> beyond = {{7 * f, -1}, {8 * f, -1}, {8 * f, 1}, {7 * f, 1}, {7 * f, -1}};
  EXPECT_EQ(member->IntersectsFence(beyond, &view, nullptr), 0);
}

// Values a beam's number times 100 plus the abscissa; extremes 7, 9, 9
// by beam at 0.5 past the beam's number.
struct ChainFilter : FakeFilter {
  int GetBeamValueAt(const TBeam& beam, const TElementValue&, double x, double& value) override
  {
    value = beam.GetNumber() * 100 + x;
    return 1;
  }
  int GetBeamComponentValues(const TBeam& beam, const TElementValue&, int which, double& value,
                             double& position) override
  {
    static const double largest[] = {7, 9, 9};
    value = which ? largest[beam.GetNumber() % 3] : -1;
    position = 0.5 + beam.GetNumber();
    return 1;
  }
};

struct AnyComponent : TElementValue {
  int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
};

TEST_F(PostBeamTest, ForceComponentsByIdGoThroughTheChain)
{
  static const AnyComponent component;
  const TBeamQuantityLookup before = GetBeamQuantityLookup();
  SetBeamQuantityLookup([](int) -> const TElementValue* { return &component; });
  ChainFilter filter;
  SetCurrentFilterFem(&filter);
  Chain chain;
  TPostBeam* member = Member(chain);
  double upper = 0, lower = 0, value = 0, at = 0;
  // Member abscissa 3.5 is 1.5 along the middle beam (number 1).
  EXPECT_EQ(member->GetComponentAt(8, 3.5, &upper, &lower), 1);
  EXPECT_DOUBLE_EQ(upper, 101.5);
  EXPECT_DOUBLE_EQ(lower, 101.5);
  // The largest 9 is on beams 1 and 2: the earlier one, at 2 + 1.5.
  EXPECT_EQ(member->GetComponentExtremes(8, 1, &value, &at), 1);
  EXPECT_DOUBLE_EQ(value, 9);
  EXPECT_DOUBLE_EQ(at, 3.5);
  EXPECT_EQ(member->GetComponentAt(21, 1.5, &upper, &lower), 0);
  EXPECT_EQ(member->GetComponentAt(4, 1.5, &upper, &lower), 0);
  SetCurrentFilterFem(nullptr);
  SetBeamQuantityLookup(before);
}

// ------------------------------------------------------------ half sections

TEST_F(PostBeamTest, HalfOfATSectionIsMadeOncePerKindAndProperty)
{
  const int index = SectionProperty(7, std::make_unique<TSimplexTRegion>(), 6, {0.6, 1.2, 0.2, 0.3});
  TBeamProperty* tee = model.FindBeamProperty(index, 0);
  const TRegion* region = tee->GetSection()->GetRegion();
  TPostBeam* a = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  TPostBeam* b = Beam(T3DPoint(0, 1, 0), T3DPoint(4, 1, 0));
  a->m_property = b->m_property = index;
  const int before = model.GetBeamPropertyCount();

  EXPECT_EQ(a->SetHalfSection(kHalfSectionFirst), 1);
  EXPECT_EQ(b->SetHalfSection(kHalfSectionFirst), 1);
  EXPECT_EQ(model.GetBeamPropertyCount(), before + 1);
  EXPECT_EQ(a->GetHalfSectionWord(), b->GetHalfSectionWord());
  EXPECT_EQ(a->GetHalfSectionKind(), 1);
  TBeamProperty* half = a->GetProperty();
  ASSERT_NE(half, tee);
  EXPECT_EQ(half->m_sectionType, REGION_RECT_L_LEFT);
  EXPECT_EQ(half->m_number, tee->m_number);
  ASSERT_NE(half->GetSection(), nullptr);
  const TRegion* l = half->GetSection()->GetRegion();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetTypeCode(), REGION_RECT_L_LEFT);
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(l->GetDimension(i), region->GetDimension(i));

  EXPECT_EQ(b->SetHalfSection(kHalfSectionSecond), 1);
  EXPECT_EQ(model.GetBeamPropertyCount(), before + 2);
  EXPECT_EQ(b->GetProperty()->GetSection()->GetRegion()->GetTypeCode(), REGION_RECT_L_RIGHT);
  // Unknown kinds change nothing; 0 goes back to the whole section.
  EXPECT_EQ(b->SetHalfSection(7), 1);
  EXPECT_EQ(b->GetHalfSectionKind(), 2);
  EXPECT_EQ(b->SetHalfSection(kHalfSectionNone), 1);
  EXPECT_EQ(b->GetProperty(), tee);
}

TEST_F(PostBeamTest, RectangleHasNoHalfSection)
{
  const int index = SectionProperty(8, std::make_unique<TRectSolidRegion>(), 3, {0.5, 0.3, 0, 0});
  TBeamProperty* rect = model.FindBeamProperty(index, 0);
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  beam->m_property = index;
  EXPECT_EQ(beam->SetHalfSection(kHalfSectionFirst), 0);
  EXPECT_EQ(beam->GetHalfSectionWord(), 0);
  EXPECT_EQ(beam->GetProperty(), rect);
}

} // namespace

namespace {

TEST_F(PostBeamTest, ConcreteRecordVerifiesEnabledBeamsOfItsTypes)
{
  const int index = SectionProperty(9, std::make_unique<TRectSolidRegion>(), 3, {0.5, 0.3, 0, 0});
  TBeamProperty* property = model.FindBeamProperty(index, 0);
  struct Case {
    int elementType, attribute;
    bool withSection;
    int answer, flags;
  } cases[] = {
      {3, 6, true, 1, 0},     {4, 6, true, 1, 0},      {6, 6, true, 1, 0},
      {5, 6, true, 0, 0x400}, {3, 6, false, 0, 0x400}, {3, 4, true, 0, 0x100},
  };
  for (const Case& c : cases) {
    property->m_elementType = c.elementType;
    property->m_attribute = c.attribute;
    TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
    beam->m_property = c.withSection ? index : -1;
    if (!c.withSection) {
      // A property of the type without a section: the beam's own is none.
      const int bare = model.AddBeamProperty(kNewPropertyNumber);
      model.FindBeamProperty(bare, 0)->m_elementType = c.elementType;
      beam->m_property = bare;
    }
    TExtConcreteBeamData record;
    EXPECT_EQ(record.CanVerify(*beam, nullptr), c.answer) << c.elementType << " " << c.attribute;
    EXPECT_EQ(record.GetFlags(), c.flags) << c.elementType << " " << c.attribute;
  }
}

TEST_F(PostBeamTest, MemberStateComesFromTheCurrentRecord)
{
  Code code0(0), code1(1);
  model.codes = {&code0, &code1};
  TPostBeam* beam = Beam(T3DPoint(0, 0, 0), T3DPoint(4, 0, 0));
  TBeam plain;
  auto record = std::make_unique<TExtBeamData>();
  record->SetState(kStateNotVerifiable);
  record->SetFlags(kRecordNotActive);
  beam->SetExtBeamData(1, std::move(record));
  code0.Activate(0);
  EXPECT_EQ(GetPostBeamState(*beam), -1);
  code1.Activate(1);
  EXPECT_EQ(GetPostBeamState(*beam), kStateNotVerifiable);
  EXPECT_EQ(GetPostBeamState(plain), -1);
  // A design code verifies through the record: state 1, then the record's
  // own test and check.
  EXPECT_EQ(code1.VerifyBeam(*beam), 0);
  EXPECT_EQ(beam->GetExtBeamData()->GetState(), kStateVerifying);
}

} // namespace

namespace {

TEST_F(PostBeamTest, BeamsOutsideMembersDrawAsGreyLines)
{
  const int property = model.AddBeamProperty(1);
  TPostBeam* beam = Beam(T3DPoint(1, 0, 0), T3DPoint(4, 0, 0));
  beam->m_property = property;
  CFemViewSetting settings;
  settings.StyleRecord1.modelSwitch = 0;
  CFemViewSetting* before = g_femViewSettingInUse;
  g_femViewSettingInUse = &settings;
  const double f = GetDisplayUnitFactor(0);
  for (int selected : {0, 1}) {
    beam->TEntity::SetSecondFlag(selected);
    WorldRecorder dc;
    EXPECT_EQ(beam->Draw(&dc, 0), 1);
    ASSERT_EQ(dc.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(dc.lines[0].a.x, 1 * f);
    EXPECT_DOUBLE_EQ(dc.lines[0].b.x, 4 * f);
    EXPECT_EQ(dc.lines[0].colour == kColorGreyed, selected == 0);
    EXPECT_EQ(dc.colours.back(), kColorDefault);
  }
  // The element drawing of the settings, or a member part, draws the beam.
  settings.StyleRecord1.modelSwitch = 1;
  settings.BeamResultStyle.flags = 4;
  WorldRecorder full;
  EXPECT_EQ(beam->Draw(&full, 0), 1);
  EXPECT_GT(full.lines.size(), 1u);
  g_femViewSettingInUse = before;
}

} // namespace
