#include "femodel/PostModelFem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "MaterialClassesTest.h"
#include "femodel/PostBeam.h"
#include "femodel/MaterialParts.h"
#include "femodel/SectionClassRegistry.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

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
  TBeam* Beam(int property, int id)
  {
    const int a = Node(double(id)), b = Node(double(id) + 1);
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

} // namespace

namespace {

// A design code that records the indices it is told.
class RecordingCode : public TReferenceRule {
public:
  explicit RecordingCode(std::string name) : m_codeName(std::move(name)) {}
  void Activate(int index) override { told.push_back(index); }
  std::string GetName() const override { return m_codeName; }
  std::vector<int> told;

private:
  std::string m_codeName;
};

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
