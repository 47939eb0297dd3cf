#include "beams/ConcreteBeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BeamFixture.h"
#include "femodel/ExtBeamData.h"
#include "femodel/FemBytes.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "materials/Concrete.h"
#include "materials/MaterialCatalogues.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "materials/Reinforcement.h"
#include "materials/SteelHangerProperty.h"
#include "platform/core/Archive.h"

namespace {

const double kPi = 3 * std::acos(0.5);

// The beam's own part for a beam without stirrups: 2 ints, 2 x 14 doubles,
// 2 doubles, the list count.
constexpr size_t kOwnPartBytes = 8 + 2 * 14 * 8 + 16 + 4;

// The post-processing beam's part of a stored beam (its form is the
// model's own), in the layout of the file version: the linked member and
// the half-section word, its last two ints, came later.
std::vector<std::uint8_t> BasePart(int version = 0x091215)
{
  TConcreteBeam beam;
  beam.m_startNode = 0;
  beam.m_endNode = 1;
  beam.m_length = 5.0;
  CArchive out;
  beam.Serialize(out);
  std::vector<std::uint8_t> bytes = out.Bytes();
  bytes.resize(bytes.size() - kOwnPartBytes);
  if (version <= kHalfSectionAfter)
    bytes.resize(bytes.size() - 4);
  if (version <= kLinkedMemberAfter)
    bytes.resize(bytes.size() - 4);
  return bytes;
}

// One end face as stored, SupportLength last and only when asked.
void Face(Bytes& b, double base, bool withSupportLength)
{
  for (int i = 0; i < 10; ++i)
    b.f64(base + i);
  b.f64(base + 20).f64(base + 21).f64(base + 22);
  if (withSupportLength)
    b.f64(base + 23);
}

void GroupRecord(Bytes& b, double relStart, double relEnd, bool withEndOffset, bool withFlags)
{
  b.i32(0xFF000000).i32(0).i32(1).i32(-1).i32(-1).u8(0);
  b.i32(1).i32(7).u8(8).u8(0).f64(0.2).f64(0.05);
  if (withEndOffset)
    b.f64(0.05);
  b.f64(relStart).f64(relEnd);
  if (withFlags)
    b.i32(0);
  else
    b.i32(0).i32(0);
}

std::unique_ptr<TConcreteBeam> Load(const std::vector<std::uint8_t>& bytes)
{
  auto beam = std::make_unique<TConcreteBeam>();
  CArchive in(bytes);
  beam->Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  return beam;
}

// A tree that records what is put into it.
class RecordingTree : public ITreeControl {
public:
  TTreeItem InsertItem(const std::string& text, int image, int selectedImage, void* data,
                       TTreeItem parent) override
  {
    items.push_back({text, image, selectedImage, data, parent});
    return TTreeItem{};
  }
  void SetOverlayImage(TTreeItem, int) override {}
  void EnsureVisible(TTreeItem) override {}
  void SelectItem(TTreeItem) override {}
  void Expand(TTreeItem) override {}
  struct Item {
    std::string text;
    int image, selected;
    void* data;
    TTreeItem parent;
  };
  std::vector<Item> items;
};

} // namespace

TEST(ConcreteBeam, NewBeam)
{
  TConcreteBeam beam;
  for (int e = 0; e < 2; ++e) {
    const SEndZone& z = beam.GetEndZone(e);
    EXPECT_EQ(z.Origin, T3DPoint());
    EXPECT_EQ(z.FaceAxis1, T3DPoint());
    EXPECT_EQ(z.Setback, 0);
    EXPECT_EQ(z.DefaultOffset, 0.03);
    EXPECT_EQ(z.SupportOffset, 0);
    EXPECT_EQ(z.SupportLength, 0);
    EXPECT_EQ(z.RedistributionShare, 0);
  }
  EXPECT_EQ(beam.m_concreteIndex, 0);
  EXPECT_EQ(beam.m_reinforcementIndex, 0);
  EXPECT_TRUE(beam.GetHangerGroupLists().empty());
  EXPECT_EQ(beam.GetReductionAngle(), kPi / 2);
  EXPECT_EQ(beam.GetGeometricOffset().x, 0);
  EXPECT_EQ(beam.QueryDefault(), 1);
}

// The own part read under each file version.
TEST(ConcreteBeam, FileFormAndItsGates)
{
  EnsureMaterialClassManager();
  struct Case {
    const char* what;
    int version;
    bool supportLength, endOffset, flags;
    double start, end;         // stored group range
    double readStart, readEnd; // as the group has it (5 m beam)
  };
  const Case cases[] = {
      {"current", 0x091215, true, true, true, 0.2, 0.5, 0.2, 0.5},
      {"support lengths from", 0x050916, true, false, true, 0.2, 0.5, 0.2, 0.5},
      {"support lengths not yet", 0x050915, false, false, true, 0.2, 0.5, 0.2, 0.5},
      {"relative ranges from", 0x050215, false, false, false, 0.2, 0.5, 0.2, 0.5},
      {"absolute ranges", 0x050214, false, false, false, 1.0, 2.5, 0.2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(c.version);
    Bytes b;
    b.b = BasePart(c.version);
    b.i32(3).i32(1);
    Face(b, 100, c.supportLength);
    Face(b, 200, c.supportLength);
    b.f64(0.01).f64(-0.02);
    b.i32(1).i32(2);
    GroupRecord(b, c.start, c.end, c.endOffset, c.flags);
    GroupRecord(b, c.start, c.end, c.endOffset, c.flags);
    auto beam = Load(b.b);
    EXPECT_EQ(beam->m_concreteIndex, 3);
    EXPECT_EQ(beam->m_reinforcementIndex, 1);
    const SEndZone& z = beam->GetEndZone(1);
    EXPECT_EQ(z.Origin, T3DPoint(200, 201, 202));
    EXPECT_EQ(z.Setback, 203);
    EXPECT_EQ(z.FaceAxis1, T3DPoint(204, 205, 206));
    EXPECT_EQ(z.FaceAxis2, T3DPoint(207, 208, 209));
    EXPECT_EQ(z.DefaultOffset, 220);
    EXPECT_EQ(z.SupportOffset, 221);
    EXPECT_EQ(z.RedistributionShare, 222);
    EXPECT_EQ(z.SupportLength, c.supportLength ? 223 : 0);
    EXPECT_EQ(beam->GetEndZone(0).SupportLength, c.supportLength ? 123 : 0);
    EXPECT_EQ(beam->GetGeometricOffset().x, 0.01);
    EXPECT_EQ(beam->GetGeometricOffset().y, -0.02);
    ASSERT_EQ(beam->GetHangerGroupLists().size(), 1u);
    const THangerGroupList& list = *beam->GetHangerGroupLists()[0];
    ASSERT_EQ(list.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(list[size_t(k)]->GetSecondaryIndex(), k);
      EXPECT_DOUBLE_EQ(list[size_t(k)]->GetRelativeStart(), c.readStart);
      EXPECT_DOUBLE_EQ(list[size_t(k)]->GetRelativeEnd(), c.readEnd);
      // The stored owner stays a number until references are resolved.
      EXPECT_EQ(list[size_t(k)]->GetOwnerBeam(), nullptr);
      EXPECT_EQ(list[size_t(k)]->GetPendingOwnerNumber(), 7);
    }
  }
}

TEST(ConcreteBeam, SavedAndReadBackWhole)
{
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0), frame.Rectangle(0.3, 0.5));
  beam->m_concreteIndex = 2;
  beam->GetEndZone(0).SupportLength = 0.2;
  beam->GetEndZone(1).RedistributionShare = 15;
  beam->SetGeometricOffset({0.01, 0.02});
  auto* g = beam->AddHangerGroup(1, std::make_unique<THangerGroup>());
  g->m_diameter = 10;
  g->m_spacing = 0.15;
  g->SetRange(0.1, 0.4);
  beam->AddHangerGroup(1, std::make_unique<THangerGroup>())->SetRange(0.4, 0.9);
  CArchive out;
  beam->Serialize(out);

  auto read = Load(out.Bytes());
  EXPECT_EQ(read->m_concreteIndex, 2);
  EXPECT_EQ(read->GetEndZone(0).SupportLength, 0.2);
  EXPECT_EQ(read->GetEndZone(1).RedistributionShare, 15);
  EXPECT_EQ(read->GetEndZone(1).Origin, beam->GetEndZone(1).Origin);
  ASSERT_EQ(read->GetHangerGroupLists().size(), 2u);
  EXPECT_TRUE(read->GetHangerGroupLists()[0]->empty());
  const THangerGroupList& list = *read->GetHangerGroupLists()[1];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->m_diameter, 10);
  EXPECT_EQ(list[0]->GetListIndex(), 1);
  EXPECT_EQ(list[1]->GetSecondaryIndex(), 1);
  EXPECT_EQ(list[1]->GetRelativeEnd(), 0.9);
  // Writes the same bytes again.
  CArchive again;
  read->Serialize(again);
  EXPECT_EQ(again.Bytes(), out.Bytes());

  // Without stirrups the list count 0 ends the beam.
  TConcreteBeam bare;
  CArchive bareOut;
  bare.Serialize(bareOut);
  EXPECT_TRUE(Load(bareOut.Bytes())->GetHangerGroupLists().empty());
}

TEST(ConcreteBeam, DamagedBeamsAreRefusedWhole)
{
  EnsureMaterialClassManager();
  auto make = [](std::int32_t lists, std::int32_t groups, double faceValue) {
    Bytes b;
    b.b = BasePart();
    b.i32(0).i32(0);
    for (int f = 0; f < 2; ++f)
      for (int i = 0; i < 14; ++i)
        b.f64(i == 4 ? faceValue : 0.0);
    b.f64(0).f64(0).i32(lists);
    if (lists > 0)
      b.i32(groups);
    if (groups > 0)
      GroupRecord(b, 0, 1, true, true);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"list count 0x7FFFFFFF", make(0x7FFFFFFF, 1, 0)}, {"negative list count", make(-1, 0, 0)},
      {"group count beyond the file", make(1, 5000, 0)}, {"negative group count", make(1, -3, 0)},
      {"NaN face value", make(0, 0, std::nan(""))},      {"infinite face value", make(0, 0, -HUGE_VAL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TConcreteBeam beam;
    beam.AddHangerGroup(0, std::make_unique<THangerGroup>());
    beam.m_concreteIndex = 4;
    CArchive in(c.bytes.b);
    EXPECT_THROW(beam.Serialize(in), CArchiveException);
    EXPECT_EQ(beam.m_concreteIndex, 4);
    EXPECT_EQ(beam.GetHangerGroupLists().size(), 1u);
    EXPECT_EQ(beam.GetEndZone(0).DefaultOffset, 0.03);
    // Nor is the post-processing beam's part kept.
    EXPECT_EQ(beam.GetLength(), 0);
  }
  // Cut anywhere in a beam with a group.
  const Bytes whole = make(1, 1, 0);
  const size_t base = BasePart().size();
  for (size_t n = base; n < whole.size(); ++n) {
    TConcreteBeam beam;
    CArchive in(std::vector<std::uint8_t>(whole.b.begin(), whole.b.begin() + long(n)));
    EXPECT_THROW(beam.Serialize(in), CArchiveException) << n;
    EXPECT_TRUE(beam.GetHangerGroupLists().empty()) << n;
  }
}

// Code 5 resolves the groups' stored owner; a number that names no concrete
// beam leaves the group without one.
TEST(ConcreteBeam, ReferencesResolvedOnCodeFive)
{
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0));
  beam->SetId(7);
  TConcreteBeam* stranger = frame.Beam(frame.Node(0, 1, 0), frame.Node(5, 1, 0));
  stranger->SetId(9);
  for (int owner : {7, 9, 12}) {
    Bytes b;
    GroupRecord(b, 0, 1, true, true);
    b.b[25] = std::uint8_t(owner); // the stored owner number
    CArchive in(b.b);
    auto group = std::make_unique<THangerGroup>();
    group->Serialize(in);
    ASSERT_EQ(group->GetPendingOwnerNumber(), owner);
    THangerGroup* raw = group.get();
    beam->GetHangerGroupLists().clear();
    beam->GetHangerGroupLists().push_back(
        std::make_unique<THangerGroupList>(THangerGroupList{group.release()}));
    EXPECT_EQ(beam->Notify(5, 0, 0), 1);
    EXPECT_EQ(raw->GetOwnerBeam(), owner == 7 ? beam : nullptr) << owner;
    EXPECT_EQ(raw->GetPendingOwnerNumber(), -1);
    delete raw;
    beam->GetHangerGroupLists()[0]->clear();
  }
}

// Through the document's entity map a group finds its beam even when
// another beam asks.
TEST(ConcreteBeam, ReferencesResolvedThroughTheDocument)
{
  ConcreteFrame frame;
  MapDocument document;
  TConcreteBeam* owner = frame.Beam(frame.Node(0, 0, 0), frame.Node(5, 0, 0));
  owner->SetId(31);
  TPostBeam plain;
  document.entities[31] = owner;
  document.entities[32] = &plain;
  TConcreteBeam* holder = frame.Beam(frame.Node(0, 1, 0), frame.Node(5, 1, 0));
  for (int number : {31, 32}) {
    Bytes b;
    GroupRecord(b, 0, 1, true, true);
    b.b[25] = std::uint8_t(number);
    CArchive in(b.b);
    auto group = std::make_unique<THangerGroup>();
    group->Serialize(in);
    THangerGroup* raw = holder->AddHangerGroup(0, std::move(group));
    // Added groups know their beam: forget it, as a file leaves it.
    CArchive again(b.b);
    raw->Serialize(again);
    holder->Notify(5, 0, 0);
    // A number naming something other than a concrete beam gives none.
    EXPECT_EQ(raw->GetOwnerBeam(), number == 31 ? owner : nullptr) << number;
  }
}

namespace {
// A beam design code whose activation sets the program's current index.
class BeamCode : public TReferenceRule {
public:
  int GetRuleKind() const override { return 1; }
};
} // namespace

// The model's design code under the program's current index: none without a
// model, for no index or for an index beyond the model's codes.
TEST(ConcreteBeam, ModelDesignCode)
{
  BeamCode code;
  struct Case {
    bool model;
    int index;
    bool found;
  };
  for (const Case& c :
       {Case{false, 0, false}, Case{true, 0, true}, Case{true, -1, false}, Case{true, 1, false}}) {
    ConcreteFrame f;
    f.model.codes.push_back(&code);
    if (!c.model)
      SetCurrentModelFem(nullptr);
    code.Activate(c.index);
    EXPECT_EQ(GetModelReferenceRule(), c.found ? &code : nullptr) << c.model << " " << c.index;
    code.Activate(-1);
  }
}

TEST(ConcreteBeam, Notifications)
{
  TConcreteBeam beam;
  IProjectionEntity* out = nullptr;
  EXPECT_EQ(beam.Notify(257, 0, reinterpret_cast<std::intptr_t>(&out)), 0xFFFF);
  EXPECT_EQ(out, static_cast<IProjectionEntity*>(&beam));
  EXPECT_EQ(beam.Notify(257, 0, 0), 0xFFFF);

  // Code 1 stops at the beam; a group's change (code 3) resets the beam's
  // verification records.
  beam.SetExtBeamData(0, std::make_unique<TExtBeamData>());
  beam.GetRecord(0)->SetState(kStateVerified);
  EXPECT_EQ(beam.Notify(1, 0, 0), 1);
  EXPECT_EQ(beam.GetRecord(0)->GetState(), kStateVerified);
  auto* group = beam.AddHangerGroup(0, std::make_unique<THangerGroup>());
  group->Notify(3, 0, 0);
  EXPECT_EQ(beam.GetRecord(0)->GetState(), kStateToVerify);
}

TEST(ConcreteBeam, TreeItemByMemberType)
{
  struct Case {
    int memberType;
    const char* text;
    int image;
  };
  const Case cases[] = {
      {kMemberPillar, "Pilastro 7", 5}, {kMemberBeam, "Trave 7", 4}, {kMemberOther, "Trave 7", 4}};
  for (const Case& c : cases) {
    TConcreteBeam beam;
    beam.SetNumber(6);
    beam.SetMemberType(c.memberType);
    RecordingTree tree;
    EXPECT_EQ(beam.InsertIntoTree(&tree, TTreeItem{}), 1);
    ASSERT_EQ(tree.items.size(), 1u);
    EXPECT_EQ(tree.items[0].text, c.text);
    EXPECT_EQ(tree.items[0].image, c.image);
    EXPECT_EQ(tree.items[0].selected, c.image);
    EXPECT_EQ(tree.items[0].data, &beam);
  }
}

// A member beam made from a chain of concrete beams takes the chain's end
// faces and hands its reduction angle on to them.
TEST(ConcreteBeam, MemberBeamOfAChain)
{
  ConcreteFrame f;
  const int a = f.Node(0, 0, 0), m = f.Node(3, 0, 0), e = f.Node(6, 0, 0);
  TConcreteBeam* first = f.Beam(a, m);
  TConcreteBeam* last = f.Beam(m, e);
  first->GetEndZone(0).Setback = 0.11;
  first->GetEndZone(1).Setback = 0.99;
  last->GetEndZone(1).SupportLength = -0.2;
  TConcreteBeam* member = f.Beam(a, e);
  // Without a chain there is nothing to copy.
  EXPECT_EQ(member->CopyFrom(first, nullptr), 0);
  EXPECT_EQ(member->GetEndZone(0).Setback, 0);

  EXPECT_EQ(member->AssignSuperBeam(BeamChain({first, last}), first), 1);
  EXPECT_EQ(member->GetEndZone(0).Setback, 0.11);
  EXPECT_EQ(member->GetEndZone(1).Setback, 0);
  EXPECT_EQ(member->GetEndZone(1).SupportLength, -0.2);

  struct Case {
    double angle;
    bool inRange;
  };
  for (const Case& c : {Case{kPi / 4, false}, Case{kPi / 2, true}, Case{kPi / 3, true}, Case{2.0, false}}) {
    EXPECT_EQ(member->SetReductionAngle(c.angle), c.inRange) << c.angle;
    EXPECT_EQ(member->GetReductionAngle(), c.angle);
    EXPECT_EQ(first->GetReductionAngle(), c.angle);
    EXPECT_EQ(last->GetReductionAngle(), c.angle);
  }
  // A source that is no concrete beam: the base copy only, and 0.
  auto plain = std::make_unique<TPostBeam>(a, m, -1, -1, 0, 0);
  TConcreteBeam* other = f.Beam(a, e);
  EXPECT_EQ(other->AssignSuperBeam(BeamChain({plain.get()}), plain.get()), 0);
  EXPECT_EQ(other->GetEndZone(0).Setback, 0);
}

TEST(ConcreteBeam, CatalogueElementsAndRelinking)
{
  TConcreteCatalogue& concretes = TheConcreteCatalogue();
  TReinforcementCatalogue& steels = TheReinforcementCatalogue();
  while (concretes.GetItemCount() < 2)
    concretes.Add(std::make_unique<TConcrete>());
  if (steels.GetItemCount() == 0)
    steels.Add(std::make_unique<TReinforcement>());
  {
    TConcreteBeam beam;
    beam.m_concreteIndex = 1;
    EXPECT_EQ(beam.GetConcrete(), concretes.GetElementAt(1));
    EXPECT_EQ(beam.GetConcrete(concretes.GetItemCount()), nullptr);
    EXPECT_EQ(beam.GetConcrete(-2), nullptr);
    EXPECT_EQ(beam.GetReinforcement(0), steels.GetElementAt(0));
    EXPECT_EQ(&beam.GetSelectionRef(2), &CatalogueEndMarker());
    EXPECT_EQ(beam.RelinkCatalogues(), 1);
    const TParameterList& links = concretes.GetElementAt(1)->GetLinks();
    EXPECT_NE(std::find(links.begin(), links.end(), &beam), links.end());
  }
  // A deleted beam leaves no link behind.
  const TParameterList& links = concretes.GetElementAt(1)->GetLinks();
  for (TParameter* p : links)
    EXPECT_EQ(dynamic_cast<TConcreteBeam*>(p), nullptr);
}

// Relinking attaches each group to the stirrup property of its index in
// the catalogue of the beam's section type.
TEST(ConcreteBeam, RelinkingReachesTheGroups)
{
  FreeHangerPropertyCatalogues();
  THangerPropertyCatalogue& rectangles = *GetHangerPropertyCatalogue(3);
  for (int i = 0; i < 2; ++i)
    rectangles.Add(std::make_unique<TSteelHangerProperty>());
  ConcreteFrame f;
  TConcreteBeam* beam = f.Beam(f.Node(0, 0, 0), f.Node(5, 0, 0), f.Rectangle(0.3, 0.5));
  THangerGroup* group = beam->AddHangerGroup(0, std::make_unique<THangerGroup>());
  group->m_hangerIndex = 1;
  EXPECT_EQ(group->GetSectionTypeCode(), 3);
  EXPECT_EQ(group->GetHangerProperty(), rectangles.GetAt(1));
  EXPECT_EQ(beam->RelinkCatalogues(), 1);
  const TParameterList& links = rectangles.GetAt(1)->GetLinks();
  EXPECT_NE(std::find(links.begin(), links.end(), group), links.end());
  EXPECT_TRUE(rectangles.GetAt(0)->GetLinks().empty());
  // A group reset keeps its property, re-selected.
  group->m_spacing = 0.2;
  group->Reset();
  EXPECT_EQ(group->m_hangerIndex, 1);
  EXPECT_EQ(group->m_spacing, 0);
  FreeHangerPropertyCatalogues();
}

TEST(ConcreteBeam, RegisteredInItsClassManagerPlace)
{
  RegisterConcreteBeamClasses();
  EXPECT_EQ(GetMaterialClass(MATERIAL_POS_CONCRETE_BEAM), RUNTIME_CLASS(TConcreteBeam));
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TConcreteBeam)), 0x04000000);
  // A model's beam written and read by its identifier comes back a
  // concrete beam with its groups.
  TConcreteBeam beam;
  beam.m_reinforcementIndex = 3;
  beam.AddHangerGroup(0, std::make_unique<THangerGroup>())->m_spacing = 0.25;
  CArchive out;
  WriteObjectById(out, beam);
  CArchive in(out.Bytes());
  auto read = ReadObjectById<TPostBeam>(in, RUNTIME_CLASS(TPostBeam));
  auto* concrete = dynamic_cast<TConcreteBeam*>(read.get());
  ASSERT_NE(concrete, nullptr);
  EXPECT_EQ(concrete->m_reinforcementIndex, 3);
  ASSERT_EQ(concrete->GetHangerGroupLists().size(), 1u);
  EXPECT_EQ((*concrete->GetHangerGroupLists()[0])[0]->m_spacing, 0.25);
}
