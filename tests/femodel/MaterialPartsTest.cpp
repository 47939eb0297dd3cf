#include "femodel/MaterialParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "FemBytes.h"
#include "FrameFixture.h"
#include "MaterialClassesTest.h"
#include "foundation/ClassManager.h"
#include "foundation/ItemControls.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

using Recognition = MaterialClassesTest;

TEST_F(Recognition, ModulusRangesInPascals)
{
  InitRecognizeMaterialTable();
  struct Case {
    double modulus;
    int found, type;
    const char* beamClass;
  };
  const Case cases[] = {
      {1e11, 1, 0, "TSteelBeam"},
      {2.1e11, 1, 0, "TSteelBeam"},
      {1.8e10, 1, 1, "TConcreteBeam"},
      {3e10, 1, 1, "TConcreteBeam"},
      {99999999999.99998, 1, 1, "TConcreteBeam"},
      {100, 1, 2, "TWoodBeam"},
      {1.1e10, 1, 2, "TWoodBeam"},
      {99, 0, -1, nullptr},
      {2.2e30, 0, -1, nullptr},
      {-5, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modulus);
    int type = 7;
    const CRuntimeClass* beamClass = RUNTIME_CLASS(TWoodPart);
    EXPECT_EQ(RecognizeBeamClass(c.modulus, type, beamClass), c.found);
    EXPECT_EQ(type, c.type);
    if (c.beamClass)
      EXPECT_STREQ(beamClass->m_lpszClassName, c.beamClass);
    else
      EXPECT_EQ(beamClass, nullptr);
  }
  // The timber class is the real one; steel and concrete wait for theirs.
  int type = 0;
  const CRuntimeClass* beamClass = nullptr;
  RecognizeBeamClass(1e9, type, beamClass);
  EXPECT_EQ(beamClass, RUNTIME_CLASS(TWoodBeam));
}

TEST_F(Recognition, BoundsFollowTheInternalStressUnit)
{
  TUnitSystemTexts base = kProductBaseUnits;
  base[uqStress] = "MPa";
  ASSERT_EQ(tables.SetUnits(base, kSIDisplayUnits), 1);
  InitRecognizeMaterialTable();
  int type = -1;
  const CRuntimeClass* beamClass = nullptr;
  EXPECT_EQ(RecognizeBeamClass(2.1e5, type, beamClass), 1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(RecognizeBeamClass(50, type, beamClass), 1);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(RecognizeBeamClass(99e-6, type, beamClass), 0);
}

TEST_F(Recognition, RecordsWithoutAMaterial)
{
  auto& table = GetRecognizeMaterialTable();
  table = {{-1, 0, 50}, {5, 50, 1e12}};
  SetRecognizeMaterialDefaults(); // a table with records keeps them
  EXPECT_EQ(table.size(), 2u);
  int type = 3;
  const CRuntimeClass* beamClass = RUNTIME_CLASS(TWoodPart);
  EXPECT_EQ(RecognizeBeamClass(10, type, beamClass), 1);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(beamClass, nullptr);
  EXPECT_EQ(RecognizeBeamClass(2e11, type, beamClass), 0);
  EXPECT_EQ(type, -1);
}

TEST_F(Recognition, TableArchive)
{
  // An empty table is stored with its defaults.
  CArchive out;
  SerializeRecognizeMaterialTable(out);
  const auto defaults =
      Bytes().i32(3).i32(0).f64(1e11).f64(2.2e30).i32(1).f64(1.8e10).f64(1e11).i32(2).f64(100).f64(1.8e10).b;
  EXPECT_EQ(out.Bytes(), defaults);

  CArchive in(Bytes().i32(1).i32(2).f64(5).f64(6).b);
  SerializeRecognizeMaterialTable(in);
  EXPECT_EQ(GetRecognizeMaterialTable(), (std::vector<SRecognizeMaterial>{{2, 5, 6}}));

  const std::vector<std::uint8_t> bad[] = {
      Bytes().i32(0x7FFFFFFF).b,
      Bytes().i32(-1).b,
      Bytes().i32(2).i32(0).f64(1).f64(2).b,
      Bytes().i32(1).i32(3).f64(1).f64(2).b,
      Bytes().i32(1).i32(0).f64(std::nan("")).f64(2).b,
      Bytes().i32(1).i32(0).f64(1).f64(HUGE_VAL).b,
  };
  for (const auto& bytes : bad) {
    CArchive refused(bytes);
    EXPECT_THROW(SerializeRecognizeMaterialTable(refused), CArchiveException);
    EXPECT_EQ(GetRecognizeMaterialTable(), (std::vector<SRecognizeMaterial>{{2, 5, 6}}));
  }
}

class MaterialPartRules : public Recognition {};

TEST_F(MaterialPartRules, PartsAndBeamsOfOneMaterial)
{
  TWoodPart wood("Legno", 1, 0);
  TPostFemPart timberStorey(kMaterialTimber, "Piano 1", 2, 0),
      concreteStorey(kMaterialConcrete, "Piano 1", 3, 0);
  TConcretePart concrete("Calcestruzzo", 4, 0);
  TWoodPart otherWood("Legno 2", 5, 0);
  EXPECT_EQ(wood.CanAcceptSubPart(&timberStorey), 1);
  EXPECT_EQ(wood.CanAcceptSubPart(&concreteStorey), 0);
  EXPECT_EQ(wood.CanAcceptSubPart(&concrete), 0);
  EXPECT_EQ(wood.CanAcceptSubPart(&otherWood), 1);
  EXPECT_EQ(concrete.CanAcceptSubPart(&concreteStorey), 1);
  EXPECT_EQ(wood.GetMaterialKind(), 2);
  EXPECT_EQ(TSteelPart().GetMaterialKind(), 0);
  EXPECT_EQ(concrete.GetMaterialKind(), 1);

  TWoodBeam timber;
  TPostBeam plain;
  EXPECT_EQ(wood.CanAcceptEntity(&timber), 1);
  EXPECT_EQ(wood.CanAcceptEntity(&plain), 0);
  EXPECT_EQ(concrete.CanAcceptEntity(&timber), 0);
  // Steel beams are not known yet: a steel part takes nothing.
  EXPECT_EQ(TSteelPart().CanAcceptEntity(&timber), 0);
}

TEST_F(MaterialPartRules, RootOfTheSameClass)
{
  TPart plain("Modello", 1, 0, 1);
  auto* outer = new TSteelPart("Acciaio", 2, 0);
  auto* inner = new TSteelPart("Acciaio 2", 3, 0);
  ASSERT_EQ(plain.AddSubPart(outer), 1);
  ASSERT_EQ(outer->AddSubPart(inner), 1);
  EXPECT_EQ(inner->GetRootPart(), outer);
  EXPECT_EQ(outer->GetRootPart(), outer);
  EXPECT_EQ(plain.GetRootPart(), &plain);
}

TEST_F(MaterialPartRules, StoredUnderTheirPositions)
{
  for (const auto& [position, name] : std::vector<std::pair<int, const char*>>{
           {16, "TSteelPart"}, {17, "TConcretePart"}, {53, "TWoodBeam"}, {55, "TWoodPart"}}) {
    const CRuntimeClass* cls = GetMaterialClass(position);
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->m_lpszClassName, name);
    EXPECT_NE(cls->m_pfnCreateObject, nullptr) << name;
  }
  // A timber part's record is its base's and reads back as a timber part.
  TWoodPart wood("Legno", 7, 0);
  CArchive out;
  WriteObjectById(out, wood);
  CArchive in(out.Bytes());
  std::unique_ptr<CObject> read = ReadObjectById(in);
  ASSERT_NE(read, nullptr);
  auto* back = dynamic_cast<TWoodPart*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "Legno");
  EXPECT_EQ(back->GetId(), 7);
}

struct RecordingTree : ITreeControl {
  std::string text;
  int image = -1, selected = -1;
  void* data = nullptr;
  TTreeItem InsertItem(const std::string& t, int i, int s, void* d, TTreeItem) override
  {
    text = t, image = i, selected = s, data = d;
    return 1;
  }
  void SetOverlayImage(TTreeItem, int) override {}
  void EnsureVisible(TTreeItem) override {}
  void SelectItem(TTreeItem) override {}
  void Expand(TTreeItem) override {}
};

TEST(WoodBeam, TreeItem)
{
  TWoodBeam beam;
  beam.SetNumber(11);
  RecordingTree tree;
  EXPECT_EQ(beam.InsertIntoTree(&tree, 0), 1);
  EXPECT_EQ(tree.text, "Trave 12");
  EXPECT_EQ(tree.image, 9);
  EXPECT_EQ(tree.selected, 9);
  EXPECT_EQ(tree.data, &beam);
}

} // namespace
