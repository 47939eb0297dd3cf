#include "femodel/PostModelFem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FrameFixture.h"
#include "MaterialClassesTest.h"
#include "femodel/ExtBeamData.h"
#include "femodel/SuperBeam.h"
#include "femodel/SuperBeamChains.h"
#include "foundation/CadDocumentInterface.h"
#include "femodel/PostBeam.h"
#include "femodel/MaterialParts.h"
#include "femodel/SectionClassRegistry.h"
#include "femodel/SteelBeam.h"
#include "foundation/ImageList.h"
#include "materials/MaterialCatalogues.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

// A design code that records the indices it is told.
class RecordingCode : public TReferenceRule {
public:
  explicit RecordingCode(std::string name) : m_codeName(std::move(name)) {}
  void Activate(int index) override { told.push_back(index); }
  std::string GetName() const override { return m_codeName; }
  int GetIndex() const override { return m_dataIndex; }
  void SetIndex(int index) override { m_dataIndex = index; }
  std::vector<int> told;

private:
  std::string m_codeName;
  int m_dataIndex = -1;
};

class TestTimberSection : public TSection {
  DECLARE_SERIAL(TestTimberSection)
};
IMPLEMENT_SERIAL(TestTimberSection, TSection, 1)

// A post model with one property per modulus, numbered from 1, and the
// recognition table, manager 4 and the material parts in place.
class PostModel : public MaterialClassesTest {
protected:
  void SetUp() override
  {
    MaterialClassesTest::SetUp();
    model.Init("telaio");
    SetCurrentModelFem(&model);
    part.SetEntityMap(&entities, 0);
  }
  void TearDown() override
  {
    part.RemoveAll(1, 0);
    for (TNode* node : model.GetNodes()) // nodes are the document's
      delete node;
    model.GetNodes().clear();
    model.GetBeams().clear();
    SetCurrentModelFem(nullptr);
    FreeRuntimeClassIdTables();
    MaterialClassesTest::TearDown();
  }
  int Property(int number, double modulus)
  {
    const int index = model.AddBeamProperty(number);
    model.GetBeamProperties().GetAt(index)->m_material[0] = modulus;
    return index;
  }
  int Node(double x)
  {
    model.GetNodes().push_back(new TNode(x, 0, 3));
    return int(model.GetNodes().size()) - 1;
  }
  // A plain post-beam in the part and the beam array, linked to its nodes
  // and its property.
  // From a new node at x = id, or from the given node.
  TBeam* Beam(int property, int id, int start = -1)
  {
    const int a = start >= 0 ? start : Node(double(id));
    const int b = Node(model.GetNodes()[size_t(a)]->x + 1);
    auto* beam = new TPostBeam(a, b, -1, property, 0, 0);
    beam->SetNumber(id);
    beam->SetId(id);
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    beam->LinkNodes();
    part.AddEntity(beam);
    model.GetBeams().push_back(beam);
    if (TBeamProperty* p = beam->GetProperty())
      p->AddLink(beam, 1);
    return beam;
  }
  static bool Links(TParameter& from, const TParameter* to)
  {
    auto& links = from.GetLinks();
    return std::find(links.begin(), links.end(), to) != links.end();
  }

  TPostModelFem model;
  TEntityMap entities;
  TMaterialFemPart part{"Legno", 1, 0};
};

TEST_F(PostModel, OwnsPlatesBricksAndLinksOnly)
{
  EXPECT_EQ(model.GetOwnershipMask(), 28u);
  EXPECT_EQ(model.IsConcreteMaterial(3e10), 1);
  EXPECT_EQ(model.IsConcreteMaterial(2.1e11), 0);
}

TEST_F(PostModel, BeamsConvertedInPlace)
{
  const int timber = Property(1, 1.1e10), steel = Property(2, 2.1e11), none = Property(3, 99);
  TBeam* plainFirst = Beam(-1, 10);   // no property: left as it is
  TBeam* wood = Beam(timber, 11);     // becomes a timber beam
  TBeam* unknown = Beam(none, 12);    // recognised as nothing
  TBeam* steelBeam = Beam(steel, 13); // steel beams cannot be made yet
  wood->m_releases = 0x3F;
  const int woodStart = wood->m_startNode;

  EXPECT_EQ(model.ConvertBeamsByMaterial(), 1);
  auto& beams = model.GetBeams();
  EXPECT_EQ(beams[0], plainFirst);
  EXPECT_EQ(beams[2], unknown);
  EXPECT_EQ(beams[3], steelBeam);
  auto* made = dynamic_cast<TWoodBeam*>(beams[1]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNumber(), 11);
  EXPECT_EQ(made->m_releases, 0x3F);
  EXPECT_EQ(made->m_startNode, woodStart);
  // Its place in the part, the part's map, its nodes and its property.
  const std::vector<TEntity*> inPart(part.GetEntities().begin(), part.GetEntities().end());
  EXPECT_EQ(inPart, (std::vector<TEntity*>{plainFirst, made, unknown, steelBeam}));
  EXPECT_EQ(made->GetPart(), &part);
  EXPECT_EQ(entities.at(11), made);
  TNode* start = model.GetNodes()[size_t(woodStart)];
  EXPECT_EQ(start->GetLinks(), (TParameterList{made}));
  TBeamProperty* timberProperty = model.GetBeamProperties().GetAt(timber);
  EXPECT_TRUE(Links(*timberProperty, made));
  EXPECT_EQ(timberProperty->GetLinks().size(), 1u);

  EXPECT_EQ(model.HasMaterial(2), 1);
  EXPECT_EQ(model.HasMaterial(0), 0);
  for (int index : {timber, steel, none})
    EXPECT_NE(model.GetBeamProperties().GetAt(index)->m_attribute & kPropertyConverted, 0) << index;
}

TEST_F(PostModel, SectionsOfTheMaterialsClass)
{
  const int timberKind = 2;
  auto section = [&](int type, double modulus, int forced) {
    auto region = std::make_unique<TRectSolidRegion>();
    TRegion* raw = region.get();
    std::unique_ptr<TSection> made = model.CreateSection(type, std::move(region), modulus, forced);
    EXPECT_EQ(made->GetRegion(), raw);
    return made->GetRuntimeClass();
  };
  // Without a registry every section is a plain one.
  EXPECT_EQ(section(3, 1e10, kNoForcedMaterial), RUNTIME_CLASS(TSection));
  RegisterRuntimeClassId(timberKind, 3, RUNTIME_CLASS(TestTimberSection));
  EXPECT_EQ(section(3, 1e10, kNoForcedMaterial), RUNTIME_CLASS(TestTimberSection));
  EXPECT_EQ(section(3, 2.1e11, kNoForcedMaterial), RUNTIME_CLASS(TSection));
  EXPECT_EQ(section(3, 2.1e11, timberKind), RUNTIME_CLASS(TestTimberSection));
  EXPECT_EQ(section(5, 1e10, kNoForcedMaterial), RUNTIME_CLASS(TSection));
}

// Timber beams picked by the flags' tests, in the beam array's order.
TEST_F(PostModel, BeamsSelectedByFlags)
{
  const int timber = Property(1, 1.1e10), other = Property(2, 1.2e10), none = Property(3, 99);
  for (int id = 10; id < 14; ++id)
    Beam(id == 13 ? other : timber, id);
  Beam(none, 14); // not a timber beam once converted
  model.ConvertBeamsByMaterial();
  auto beam = [&](int i) { return dynamic_cast<TPostBeam*>(model.GetBeams()[size_t(i)]); };
  ASSERT_NE(beam(3), nullptr);
  for (int i : {0, 2})
    beam(i)->SetFlags(beam(i)->GetFlags() | efSelected);
  model.GetBeamProperties().GetAt(other)->m_attribute &= ~kPropertyConverted;
  model.GetDesignCodes().push_back(std::make_unique<RecordingCode>("EC5"));
  model.GetDesignCodes()[0]->SetIndex(0);
  model.SetActiveReferenceRule(0);
  part.SetFlags(part.GetFlags() & ~0x10000);
  auto failed = std::make_unique<TExtBeamData>();
  failed->SetState(4);
  beam(1)->SetExtBeamData(0, std::move(failed));

  const struct {
    unsigned flags;
    std::vector<int> picked;
  } cases[] = {
      {0, {0, 1, 2, 3}},
      {kCollectSelected, {0, 2}},
      {kCollectUnselected, {1, 3}},
      {kCollectSelected | kCollectUnselected, {0, 2}}, // selected wins
      {kCollectConverted, {0, 1, 2}},
      {kCollectNotFailed, {0, 2, 3}},
      {kCollectPartFlag, {}},
      {kCollectUnselected | kCollectNotFailed | kCollectConverted, {}},
  };
  for (const auto& c : cases) {
    std::vector<TPostBeam*> out, expected;
    for (int i : c.picked)
      expected.push_back(beam(i));
    EXPECT_EQ(model.CollectBeams(2, c.flags, out), expected.empty() ? 0 : 1) << c.flags;
    EXPECT_EQ(out, expected) << c.flags;
  }
  part.SetFlags(part.GetFlags() | 0x10000);
  std::vector<TPostBeam*> out;
  EXPECT_EQ(model.CollectBeams(2, kCollectPartFlag, out), 1);
  EXPECT_EQ(out.size(), 4u);
  out.clear();
  EXPECT_EQ(model.CollectBeams(0, 0, out), 0); // no steel beam
  EXPECT_EQ(model.CollectBeams(3, 0, out), 0);

  // With the twin flag a beam linked to a member stands for the member of
  // its number, and is skipped when that member has another number.
  TPostBeam member;
  member.SetNumber(10);
  beam(0)->SetLinkedMember(&member);
  TPostBeam stranger;
  stranger.SetNumber(99);
  beam(1)->SetLinkedMember(&stranger);
  out.clear();
  model.CollectBeams(2, kCollectTwin, out);
  EXPECT_EQ(out, (std::vector<TPostBeam*>{&member, beam(2), beam(3)}));
  beam(0)->SetLinkedMember(nullptr);
  beam(1)->SetLinkedMember(nullptr);
}

// A chain of collinear timber beams becomes one member beam in their part;
// they move to the document's "~~SuperBeam" part.
TEST_F(PostModel, SuperBeamsBuiltIntoTheDocument)
{
  const int timber = Property(1, 1.1e10);
  std::vector<TPostBeam*> beams;
  {
    TestDocument none;
    SetGlobalDocument(nullptr);
    std::vector<TPostBeam*> created{nullptr};
    EXPECT_EQ(model.BuildSuperBeams(beams, created, 0), 0);
    EXPECT_TRUE(created.empty());
  }
  // Beams 12, 11, 10 from x = 0 along one line.
  for (int id : {12, 11, 10}) {
    TBeam* b = Beam(timber, id, beams.empty() ? -1 : beams.back()->m_endNode);
    beams.push_back(dynamic_cast<TPostBeam*>(b));
  }
  std::vector<TPostBeam*> created;
  EXPECT_EQ(model.BuildSuperBeams(beams, created, 0), 0); // no document
  TestDocument document;
  ASSERT_EQ(model.BuildSuperBeams(beams, created, 0), 1);
  TPostBeam* made = created[0];
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(TPostBeam));
  EXPECT_EQ(made->GetNumber(), 10); // the smallest number's beam is its model
  EXPECT_EQ(made->GetId(), 41);
  EXPECT_EQ(made->GetPart(), &part);
  ASSERT_NE(made->GetSuperBeam(), nullptr);
  EXPECT_EQ(made->GetSuperBeam()->GetBeams(), (std::vector<TBeam*>{beams[0], beams[1], beams[2]}));
  EXPECT_DOUBLE_EQ(made->GetLength(), 3);
  TPart* store = document.GetRootPart()->FindPartByName("~~SuperBeam");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetEntities().size(), 3u);
  for (TPostBeam* b : beams) {
    EXPECT_EQ(b->GetPart(), store);
    EXPECT_NE(b->GetFlags() & kChainVisitMark, 0);
  }
  EXPECT_EQ(part.GetEntities().back(), made);
  // The document's part goes with the document: the chain stays the model's.
  store->RemoveAll(0, 0);
  for (TPostBeam* b : beams)
    part.AddEntity(b);
}

// Design codes that count their set-up; `refusing` is the id of the one
// whose preparation fails.
class SetUpCode : public TReferenceRule {
public:
  static inline int refusing = 0;
  static inline std::vector<int> prepared;
  int Prepare() override
  {
    prepared.push_back(GetRuleId());
    return GetRuleId() != refusing;
  }
  int AttachModel(IDesignCodeModel*) override { return 1; }
  void SetIndex(int index) override { dataIndex = index; }
  int dataIndex = -1;
};
class TimberCodeA : public SetUpCode {
  DECLARE_SERIAL(TimberCodeA)
public:
  int GetRuleId() const override { return 1; }
};
IMPLEMENT_SERIAL(TimberCodeA, TReferenceRule, 1)
class SteelCodeB : public SetUpCode {
  DECLARE_SERIAL(SteelCodeB)
public:
  int GetRuleId() const override { return 2; }
};
IMPLEMENT_SERIAL(SteelCodeB, TReferenceRule, 1)
class TimberCodeC : public SetUpCode {
  DECLARE_SERIAL(TimberCodeC)
public:
  int GetRuleId() const override { return 3; }
};
IMPLEMENT_SERIAL(TimberCodeC, TReferenceRule, 1)

// The codes of the classes asked for, material by material of those
// present, in the order of the classes asked for.
TEST_F(PostModel, DesignCodesCreatedAndSetUp)
{
  FreeRefRuleRegistry();
  SRefRuleID a(RUNTIME_CLASS(TimberCodeA), 2, 1), b(RUNTIME_CLASS(SteelCodeB), 0, 2),
      c(RUNTIME_CLASS(TimberCodeC), 2, 3);
  const std::vector<const CRuntimeClass*> asked{RUNTIME_CLASS(TimberCodeC), RUNTIME_CLASS(TimberCodeA),
                                                RUNTIME_CLASS(SteelCodeB)};
  EXPECT_EQ(model.CreateDesignCodes(asked), 0); // no material present yet
  EXPECT_EQ(model.GetActiveIndex(), -1);
  Beam(Property(1, 1.1e10), 10);
  model.ConvertBeamsByMaterial();
  EXPECT_EQ(model.CreateDesignCodes({}), 0);
  ASSERT_EQ(model.CreateDesignCodes(asked), 1);
  ASSERT_EQ(model.GetDesignCodeCount(), 2);
  EXPECT_EQ(model.GetDesignCode(0)->GetRuntimeClass(), RUNTIME_CLASS(TimberCodeC));
  EXPECT_EQ(model.GetDesignCode(1)->GetRuntimeClass(), RUNTIME_CLASS(TimberCodeA));
  EXPECT_EQ(static_cast<SetUpCode*>(model.GetDesignCode(1))->dataIndex, 1);
  EXPECT_EQ(model.GetActiveIndex(), 0);
  for (const SRefRuleID* entry : GetRefRuleIds())
    EXPECT_EQ(entry->m_selected, 1) << entry->m_identifier;

  const struct {
    int refusing;
    int result;
    std::vector<int> prepared;
  } cases[] = {{0, 1, {3, 1}}, {3, 0, {3}}, {1, 0, {3, 1}}};
  for (const auto& k : cases) {
    SetUpCode::refusing = k.refusing;
    SetUpCode::prepared.clear();
    EXPECT_EQ(model.InitDesignCodes(), k.result) << k.refusing;
    EXPECT_EQ(SetUpCode::prepared, k.prepared) << k.refusing;
  }
  model.GetDesignCodes().emplace_back();
  SetUpCode::refusing = 0;
  EXPECT_EQ(model.InitDesignCodes(), 0); // an empty entry cannot be set up
  FreeRefRuleRegistry();
}

// The design catalogue is keyed by number: the first entry of a number is
// found, and a copy of an entry carries its values without joining.
TEST_F(PostModel, DesignCatalogueFindsByNumberAndCopies)
{
  CCatalogue<TBeamProperty, 1>& catalogue = *model.GetDesignCatalogue();
  const struct {
    const char* name;
    int number;
    double modulus;
  } entries[] = {{"HEA 200", 7, 2.1e11}, {"HEA 200", 9, 2.0e11}, {"IPE 300", 7, 1.9e11}};
  for (const auto& e : entries) {
    auto property = std::make_unique<TBeamProperty>();
    property->m_name = e.name;
    property->m_number = e.number;
    property->m_material[0] = e.modulus;
    catalogue.Add(std::move(property));
  }
  EXPECT_EQ(catalogue.FindByNumber(7), catalogue.GetAt(0));
  EXPECT_EQ(catalogue.FindByNumber(9), catalogue.GetAt(1));
  EXPECT_EQ(catalogue.FindByNumber(8), nullptr);
  std::unique_ptr<TBeamProperty> copy = catalogue.CreateCopy(1, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_name, "HEA 200");
  EXPECT_EQ(copy->m_number, 9);
  EXPECT_EQ(copy->m_material[0], 2.0e11);
  EXPECT_EQ(catalogue.GetItemCount(), 3);
  EXPECT_EQ(catalogue.CreateCopy(3, 0), nullptr);
}

TEST_F(PostModel, PropertiesByMaterial)
{
  const int five = Property(5, 1e9), steel = Property(3, 2e11), two = Property(2, 1.1e10);
  auto& catalogue = model.GetBeamProperties();
  std::vector<TBeamProperty*> out;
  EXPECT_EQ(model.CollectBeamPropertiesByMaterial(2, 0, out), 1);
  EXPECT_EQ(out, (std::vector<TBeamProperty*>{catalogue.GetAt(five), catalogue.GetAt(two)}));
  out.clear();
  EXPECT_EQ(model.CollectBeamPropertiesByMaterial(2, 1, out), 1);
  EXPECT_EQ(out, (std::vector<TBeamProperty*>{catalogue.GetAt(two), catalogue.GetAt(five)}));
  out.clear();
  EXPECT_EQ(model.CollectBeamPropertiesByMaterial(1, 1, out), 0);
  EXPECT_EQ(model.CollectBeamPropertiesByMaterial(0, 1, out), 1);
  EXPECT_EQ(out, (std::vector<TBeamProperty*>{catalogue.GetAt(steel)}));
}

// A steel record that keeps the steel it is given, as the steel codes'
// records do.
class SteelRecord : public TExtSteelBeamData {
public:
  int SetSteelMaterial(const TCatElement* material) override
  {
    steel = material;
    return 1;
  }
  const TCatElement* GetSteelMaterial() const override { return steel; }
  void OnOptionChanged(int value) override { option = value; }
  const TCatElement* steel = nullptr;
  int option = -1;
};

class KindCode : public RecordingCode {
public:
  KindCode(std::string name, int kind) : RecordingCode(std::move(name)), m_kind(kind) {}
  int GetRuleKind() const override { return m_kind; }

private:
  int m_kind;
};

// The active steel code's record gives its steel to the other steel
// records of each steel beam; plain records and other materials' beams
// keep theirs.
TEST_F(PostModel, SteelMaterialsFollowTheActiveCode)
{
  RegisterSteelBeamClasses();
  const int steel = Property(1, 2.1e11), timber = Property(2, 1.1e10);
  Beam(steel, 10);
  Beam(steel, 11);
  Beam(timber, 12);
  model.ConvertBeamsByMaterial();
  ASSERT_NE(dynamic_cast<TSteelBeam*>(model.GetBeams()[0]), nullptr);
  ASSERT_NE(dynamic_cast<TWoodBeam*>(model.GetBeams()[2]), nullptr);
  TCatElement s235, s355;

  const struct {
    int ask;
    int answer;
    int activeKind;
    int result;
    bool copied;
  } cases[] = {
      {1, Platform::IDNO, 0, 0, false},
      {1, Platform::IDYES, 0, 1, true},
      {0, 0, 0, 1, true},
      {0, 0, 1, 1, false}, // a concrete code has no steel to give
  };
  for (const auto& c : cases) {
    model.GetDesignCodes().clear();
    for (int i = 0; i < 3; ++i) {
      model.GetDesignCodes().push_back(std::make_unique<KindCode>("EC3", i == 1 ? c.activeKind : 0));
      model.GetDesignCodes()[size_t(i)]->SetIndex(i);
    }
    model.SetActiveReferenceRule(1);
    std::vector<SteelRecord*> others;
    TExtBeamData* plain = nullptr;
    for (TBeam* b : model.GetBeams()) {
      auto* beam = static_cast<TPostBeam*>(b);
      auto first = std::make_unique<SteelRecord>(), active = std::make_unique<SteelRecord>();
      first->steel = &s235;
      active->steel = &s355;
      others.push_back(first.get());
      beam->SetExtBeamData(0, std::move(first));
      beam->SetExtBeamData(1, std::move(active));
      auto record = std::make_unique<TExtBeamData>();
      plain = record.get();
      beam->SetExtBeamData(2, std::move(record));
    }
    Platform::RecordingMessageSink sink;
    sink.answer = c.answer;
    Platform::MessageSink* old = Platform::SetMessageSink(&sink);
    EXPECT_EQ(model.SyncSteelMaterials(c.ask), c.result) << c.ask << c.answer << c.activeKind;
    Platform::SetMessageSink(old);
    ASSERT_EQ(sink.entries.size(), size_t(c.ask));
    if (c.ask) {
      EXPECT_EQ(sink.entries[0].text, "Sincronizzare i materiali con questa normativa?");
      EXPECT_EQ(sink.entries[0].type & 0x0F, Platform::MB_YESNO);
    }
    EXPECT_EQ(others[0]->steel, c.copied ? &s355 : &s235);
    EXPECT_EQ(others[1]->steel, c.copied ? &s355 : &s235);
    EXPECT_EQ(others[2]->steel, &s235); // the timber beam's
    EXPECT_EQ(plain->GetState(), 0);
  }
  // A steel beam tells its steel records of a new option word.
  auto* first = static_cast<TSteelBeam*>(model.GetBeams()[0]);
  first->SetOption(3);
  EXPECT_EQ(static_cast<SteelRecord*>(first->GetRecord(0))->option, 3);
  EXPECT_EQ(static_cast<SteelRecord*>(first->GetRecord(1))->option, 3);
}

// A steel record is stored and read back as its class, with its state.
TEST_F(PostModel, SteelRecordStoredByItsClass)
{
  RegisterPostBeamClasses();
  TExtSteelBeamData record;
  record.SetState(kStateFailed);
  CArchive out;
  WriteObjectById(out, record);
  CArchive in(out.Bytes());
  std::unique_ptr<CObject> back = ReadObjectById(in);
  EXPECT_EQ(in.Remaining(), 0u);
  auto* steel = dynamic_cast<TExtSteelBeamData*>(back.get());
  ASSERT_NE(steel, nullptr);
  EXPECT_EQ(steel->GetState(), kStateFailed);
  // Its copy is a fresh steel record, state cleared.
  std::unique_ptr<TExtBeamData> copy(steel->Clone(nullptr));
  EXPECT_NE(dynamic_cast<TExtSteelBeamData*>(copy.get()), nullptr);
  EXPECT_EQ(copy->GetStateWord(), 0);
}

class TestConcreteBeam : public TPostBeam {
  DECLARE_SERIAL(TestConcreteBeam)
};
IMPLEMENT_SERIAL(TestConcreteBeam, TPostBeam, 1)

// Records which picture of which strip each icon is cut from.
class RecordingImages : public TImageList {
public:
  void EnsureCreated() override {}
  int GetImageCount() const override { return int(cut.size()); }
  bool AppendImage(int bitmapId, int imageNumber) override
  {
    cut.emplace_back(bitmapId, imageNumber);
    return true;
  }
  std::vector<std::pair<int, int>> cut;
};

// The concrete catalogues go to the dialog in three groups with the
// icons of the catalogue trees; other materials add nothing.
TEST_F(PostModel, ConcreteCataloguesFillTheDialog)
{
  TGroupCatalogueList groups;
  RecordingImages images;
  const struct {
    int kind;
    int result;
  } nothing[] = {{3, 0}, {0, 1}, {2, 1}, {1, 1}}; // no concrete beam yet
  for (const auto& c : nothing) {
    EXPECT_EQ(model.FillCatalogueDialog(c.kind, groups, images), c.result) << c.kind;
    EXPECT_TRUE(groups.empty()) << c.kind;
    EXPECT_TRUE(images.cut.empty()) << c.kind;
  }

  SetMaterialClass(MATERIAL_POS_CONCRETE_BEAM, RUNTIME_CLASS(TestConcreteBeam));
  Beam(Property(1, 3e10), 10);
  model.ConvertBeamsByMaterial();
  ASSERT_EQ(model.HasMaterial(1), 1);
  groups.push_back(std::make_unique<TGroupCatalogue>("Sezioni")); // the dialog's own
  images.cut.emplace_back(1, 0);
  ASSERT_EQ(model.FillCatalogueDialog(1, groups, images), 1);
  ASSERT_EQ(groups.size(), 4u);
  const char* names[] = {"Barre longit. C.A.", "Staffe C.A.", "Materiali C.A."};
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(groups[size_t(g + 1)]->m_name, names[g]);
    EXPECT_EQ(groups[size_t(g + 1)]->m_groupIndex, g + 1);
  }
  const int types[] = {3, 6, 19, 20, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(groups[1]->m_catalogues[size_t(i)], GetRodPropertyCatalogue(types[i]));
    EXPECT_EQ(groups[2]->m_catalogues[size_t(i)], GetHangerPropertyCatalogue(types[i]));
  }
  EXPECT_EQ(groups[3]->m_catalogues,
            (std::vector<CBaseCatalogue*>{&TheConcreteCatalogue(), &TheReinforcementCatalogue()}));
  // Each group's icon, then its catalogues' icons, after the one there was.
  const std::vector<std::pair<int, int>> cut = {
      {1, 0},   {610, 0}, {610, 2}, {610, 3}, {610, 5}, {610, 6}, {610, 7}, {610, 1},
      {610, 2}, {610, 3}, {610, 5}, {610, 6}, {610, 7}, {606, 2}, {606, 7}, {606, 8},
  };
  EXPECT_EQ(images.cut, cut);
  EXPECT_EQ(groups[1]->m_imageIndex, 1);
  EXPECT_EQ(GetHangerPropertyCatalogue(1)->m_imageIndex, 12);
  EXPECT_EQ(TheReinforcementCatalogue().m_imageIndex, 15);
  for (CBaseCatalogue* catalogue : groups[3]->m_catalogues)
    catalogue->m_group = nullptr; // the program's catalogues outlive the list
}

// The groups are the model's own: a second dialog gets the same catalogues
// once, in their places, with icons in its own image list. Clearing empties
// what the bar and stirrup groups list, and the program's concrete and
// reinforcement catalogues, and nothing else.
TEST_F(PostModel, CataloguesArePreparedForConcreteAlone)
{
  SetMaterialClass(MATERIAL_POS_CONCRETE_BEAM, RUNTIME_CLASS(TestConcreteBeam));
  // A timber frame needs none: the user's catalogues stay as they are.
  Beam(Property(1, 1.1e10), 10);
  model.ConvertBeamsByMaterial();
  ASSERT_EQ(model.HasMaterial(2), 1);
  TheConcreteCatalogue().RemoveAll();
  TheReinforcementCatalogue().RemoveAll();
  GetRodPropertyCatalogue(3)->RemoveAll();
  GetHangerPropertyCatalogue(3)->RemoveAll();
  EXPECT_EQ(model.InitMaterialCatalogues(), 1);
  EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), 0);
  EXPECT_EQ(GetRodPropertyCatalogue(3)->GetItemCount(), 0);
  // With concrete, the default layouts, stirrups, concretes and steels.
  Beam(Property(2, 3e10), 20);
  model.ConvertBeamsByMaterial();
  ASSERT_EQ(model.HasMaterial(1), 1);
  EXPECT_EQ(model.InitMaterialCatalogues(), 1);
  EXPECT_GT(TheConcreteCatalogue().GetItemCount(), 0);
  EXPECT_GT(TheReinforcementCatalogue().GetItemCount(), 0);
  for (int type : {3, 6, 19, 20, 1}) {
    EXPECT_GT(GetRodPropertyCatalogue(type)->GetItemCount(), 0) << type;
    EXPECT_GT(GetHangerPropertyCatalogue(type)->GetItemCount(), 0) << type;
  }
}

TEST_F(PostModel, OwnGroupsListTheirCataloguesOnceAndAreCleared)
{
  SetMaterialClass(MATERIAL_POS_CONCRETE_BEAM, RUNTIME_CLASS(TestConcreteBeam));
  Beam(Property(1, 3e10), 10);
  model.ConvertBeamsByMaterial();
  ASSERT_EQ(BuildDefaultRodCatalogues(0), 1);
  ASSERT_EQ(BuildDefaultHangerCatalogues(0), 1);
  ASSERT_EQ(BuildDefaultConcreteCatalogue(), 1);
  ASSERT_EQ(BuildDefaultReinforcementCatalogue(), 1);
  const TGroupCatalogue& bars = model.GetCatalogueGroup(TPostModelFem::kBarGroup);
  const TGroupCatalogue& stirrups = model.GetCatalogueGroup(TPostModelFem::kStirrupGroup);
  const TGroupCatalogue& materials = model.GetCatalogueGroup(TPostModelFem::kMaterialGroup);
  EXPECT_EQ(bars.m_name, "");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TGroupCatalogueList groups;
    RecordingImages images;
    ASSERT_EQ(model.FillCatalogueDialog(1, groups, images), 1);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(images.cut.size(), 15u);
    EXPECT_EQ(bars.m_name, "Barre longit. C.A.");
    EXPECT_EQ(bars.m_groupIndex, 0);
    EXPECT_EQ(materials.m_groupIndex, 2);
    ASSERT_EQ(bars.m_catalogues.size(), 5u);
    EXPECT_EQ(groups[0]->m_catalogues, bars.m_catalogues);
    EXPECT_EQ(groups[1]->m_catalogues, stirrups.m_catalogues);
    EXPECT_EQ(groups[2]->m_catalogues, materials.m_catalogues);
    EXPECT_EQ(groups[2]->m_imageIndex, 12);
    // The circle's bar layouts: fifth in the group, icon 5 of this list.
    EXPECT_EQ(bars.m_catalogues[4], GetRodPropertyCatalogue(1));
    EXPECT_EQ(GetRodPropertyCatalogue(1)->m_group, &bars);
    EXPECT_EQ(GetRodPropertyCatalogue(1)->m_position, 4);
    EXPECT_EQ(GetRodPropertyCatalogue(1)->m_imageIndex, 5);
    EXPECT_EQ(TheReinforcementCatalogue().m_imageIndex, 14);
  }
  EXPECT_TRUE(model.GetCatalogueGroup(0).m_catalogues.empty());

  const int sectionI = GetRodPropertyCatalogue(10)->GetItemCount();
  ASSERT_GT(sectionI, 0);
  ASSERT_GT(GetHangerPropertyCatalogue(3)->GetItemCount(), 0);
  model.ClearMaterialCatalogues();
  for (int type : {3, 6, 19, 20, 1}) {
    EXPECT_EQ(GetRodPropertyCatalogue(type)->GetItemCount(), 0) << type;
    EXPECT_EQ(GetHangerPropertyCatalogue(type)->GetItemCount(), 0) << type;
    EXPECT_EQ(GetRodPropertyCatalogue(type)->m_group, nullptr) << type;
  }
  EXPECT_TRUE(bars.m_catalogues.empty());
  EXPECT_TRUE(stirrups.m_catalogues.empty());
  EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), 0);
  EXPECT_EQ(TheReinforcementCatalogue().GetItemCount(), 0);
  EXPECT_EQ(GetRodPropertyCatalogue(10)->GetItemCount(), sectionI); // listed by none
  // The material group still lists the two, for the dialog opened next.
  EXPECT_EQ(materials.m_catalogues.size(), 2u);

  // The program frees its bar and stirrup catalogues when it ends; a model
  // that outlives them leaves them alone.
  TGroupCatalogueList groups;
  RecordingImages images;
  ASSERT_EQ(model.FillCatalogueDialog(1, groups, images), 1);
  FreeRodPropertyCatalogues();
  FreeHangerPropertyCatalogues();
  TheConcreteCatalogue().Add(std::make_unique<TConcrete>());
  model.ClearMaterialCatalogues();
  EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), 0);
  EXPECT_TRUE(bars.m_catalogues.empty());
}

} // namespace

namespace {

TEST(PostModelCodes, ActiveDesignCode)
{
  TPostModelFem model;
  EXPECT_EQ(model.GetActiveIndex(), -1);
  EXPECT_EQ(model.GetActiveReferenceRule(), nullptr);
  EXPECT_EQ(model.GetDesignCodeName(), "");
  auto& codes = model.GetDesignCodes();
  codes.emplace_back(); // a code this program could not make
  codes.push_back(std::make_unique<RecordingCode>("EC3"));
  codes.push_back(std::make_unique<RecordingCode>("EC2"));
  auto* a = static_cast<RecordingCode*>(codes[1].get());
  auto* b = static_cast<RecordingCode*>(codes[2].get());

  model.SetActiveReferenceRule(-1);
  model.SetActiveReferenceRule(3);
  EXPECT_EQ(model.GetActiveIndex(), -1);
  // The empty entry passes the part on to the first code there is.
  model.SetActiveReferenceRule(0);
  EXPECT_EQ(model.GetActiveIndex(), 1);
  EXPECT_EQ(a->told, (std::vector<int>{1}));
  EXPECT_EQ(model.GetDesignCodeName(), "EC3");

  EXPECT_EQ(model.SelectReferenceRule(b), 2);
  EXPECT_EQ(b->told, (std::vector<int>{2}));
  EXPECT_EQ(model.GetActiveReferenceRule(), b);
  RecordingCode stranger("NTC");
  EXPECT_EQ(model.SelectReferenceRule(&stranger), -1);
  EXPECT_EQ(stranger.told, (std::vector<int>{-1}));
  EXPECT_EQ(model.GetActiveIndex(), 2);
  EXPECT_EQ(model.SelectReferenceRule(nullptr), -1);

  // Every entry empty: the index stays, with no code behind it.
  TPostModelFem bare;
  bare.GetDesignCodes().resize(2);
  bare.SetActiveReferenceRule(1);
  EXPECT_EQ(bare.GetActiveIndex(), 1);
  EXPECT_EQ(bare.GetActiveReferenceRule(), nullptr);
}

// The beams find the codes and the half sections through the current model.
TEST(PostModelCodes, ServesThePostProcessingBeams)
{
  TPostModelFem model;
  SetCurrentModelFem(&model);
  EXPECT_EQ(GetPostBeamModel(), &model);
  auto& codes = model.GetDesignCodes();
  codes.emplace_back();
  codes.push_back(std::make_unique<RecordingCode>("EC2"));
  EXPECT_EQ(model.GetDesignCodeCount(), 2);
  EXPECT_EQ(model.GetDesignCode(0), nullptr);
  EXPECT_EQ(model.GetDesignCode(1), codes[1].get());
  EXPECT_EQ(model.GetDesignCode(2), nullptr);
  EXPECT_EQ(model.GetDesignCode(-1), nullptr);

  const int key = kHalfSectionSecond << 24 | 7;
  EXPECT_EQ(model.FindHalfSectionProperty(key), -1);
  model.AddHalfSectionProperty(key, 12);
  EXPECT_EQ(model.FindHalfSectionProperty(key), 12);
  EXPECT_EQ(model.FindHalfSectionProperty(kHalfSectionFirst << 24 | 7), -1);
  SetCurrentModelFem(nullptr);
  EXPECT_EQ(GetPostBeamModel(), nullptr);
}

} // namespace
