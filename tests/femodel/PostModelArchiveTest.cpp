// The post-processing model's file form: its record after the model's,
// written by hand from the field order, read back whole, refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeFilter.h"
#include "FrameFixture.h"
#include "FemBytes.h"
#include "MaterialClassesTest.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemClassManager.h"
#include "femodel/PostModelFem.h"
#include "femodel/StructuralParts.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "materials/MaterialCatalogues.h"
#include "materials/ReferenceRule.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"

namespace {

// A steel code the registry knows by 77, and one by 78 that says it
// cannot be used here.
class SteelCode : public TReferenceRule {
  DECLARE_SERIAL(SteelCode)
public:
  int IsAvailable() override { return 1; }
  int GetRuleId() const override { return 77; }
  int GetRuleKind() const override { return 0; }
  void SetIndex(int index) override { dataIndex = index; }
  int GetIndex() const override { return dataIndex; }
  int dataIndex = -1;
};
IMPLEMENT_SERIAL(SteelCode, TReferenceRule, 1)

class MissingCode : public TReferenceRule {
  DECLARE_SERIAL(MissingCode)
public:
  int GetRuleId() const override { return 78; }
};
IMPLEMENT_SERIAL(MissingCode, TReferenceRule, 1)

// Empty program catalogues: what an empty block holds.
void EmptyProgramCatalogues()
{
  FreeRodPropertyCatalogues();
  FreeHangerPropertyCatalogues();
  TheConcreteCatalogue().RemoveAll();
  TheConcreteCatalogue().SetName("");
  TheConcreteCatalogue().m_catalogueId = -1;
  TheReinforcementCatalogue().RemoveAll();
  TheReinforcementCatalogue().SetName("");
  TheReinforcementCatalogue().m_catalogueId = -1;
}

// The material catalogues block of empty catalogues: 21 bar-layout and 21
// stirrup catalogues by section type (id, name, id, no entries), then the
// concrete and the reinforcement catalogue.
Bytes EmptyCatalogueBlock()
{
  Bytes b;
  for (int group = 0; group < 2; ++group) {
    b.i32(21);
    for (int t = 0; t < 21; ++t)
      b.i32(t).str("").i32(t).i32(0);
  }
  b.str("").i32(-1).i32(0);
  b.str("").i32(-1).i32(0);
  return b;
}

Bytes& Append(Bytes& to, const std::vector<std::uint8_t>& bytes)
{
  to.b.insert(to.b.end(), bytes.begin(), bytes.end());
  return to;
}

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PostModelArchive : public MaterialClassesTest {
protected:
  void SetUp() override
  {
    MaterialClassesTest::SetUp();
    InstallFemClass(fcFilterSt7, RUNTIME_CLASS(FakeFilter));
    FakeFilter::connectAnswer = FakeFilter::openAnswer = 1;
    FakeFilter::resultType = 0;
    RegisterPostModelClass();
    codes.push_back(std::make_unique<SRefRuleID>(RUNTIME_CLASS(SteelCode), 0, 77));
    codes.push_back(std::make_unique<SRefRuleID>(RUNTIME_CLASS(MissingCode), 0, 78));
    EmptyProgramCatalogues();
  }
  void TearDown() override
  {
    SetCurrentModelFem(nullptr);
    SetCurrentFilterFem(nullptr);
    ResetClassFileVersions();
    FreeRefRuleRegistry();
    EmptyProgramCatalogues();
    MaterialClassesTest::TearDown();
  }
  // A model with a filter, property 1, and what the record carries.
  void Fill(TPostModelFem& model)
  {
    model.Init("M");
    model.SetFilter(std::make_unique<FakeFilter>(), 1);
    model.AddBeamProperty(1);
    auto code = std::make_unique<SteelCode>();
    model.GetDesignCodes().push_back(std::move(code));
    model.GetDesignCodes().emplace_back(); // a code this program could not make
    model.SetActiveReferenceRule(0);
    auto half = std::make_unique<TBeamProperty>();
    half->m_number = 1;
    const int index = model.GetDesignCatalogue()->Add(std::move(half));
    model.GetDesignCatalogue()->GetAt(index)->SetIndex(index);
    model.AddHalfSectionProperty(kHalfKey, index);
  }
  static std::vector<std::uint8_t> BaseRecord(TPostModelFem& model)
  {
    CArchive out;
    model.TModelFem::Serialize(out);
    return out.Bytes();
  }
  static std::vector<std::uint8_t> PropertyRecord(const TBeamProperty& property)
  {
    CArchive out;
    WriteObjectById(out, property);
    return out.Bytes();
  }
  // The model's own record written by hand: steel present, code 77 active
  // then an empty entry, one design property with its key.
  Bytes Tail(const TPostModelFem& source, bool withCatalogue = true)
  {
    Bytes b;
    b.i32(3).i32(1).i32(0).i32(0).i32(0).i32(2).i32(77).i32(-1);
    if (withCatalogue)
      Append(b.i32(1), PropertyRecord(*const_cast<TPostModelFem&>(source).GetDesignCatalogue()->GetAt(0)))
          .i32(kHalfKey);
    return Append(b, EmptyCatalogueBlock().b);
  }
  // A file of `source` from before the design catalogue, to be read as
  // one of its time.
  std::vector<std::uint8_t> OlderFile(TPostModelFem& source)
  {
    Fill(source);
    std::vector<std::uint8_t> file = Join(BaseRecord(source), Tail(source, false).b);
    SetMaterialFileVersion(kDesignCatalogueFrom - 1);
    return file;
  }
  static void SetMaterialFileVersion(int version)
  {
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  }

  static constexpr int kHalfKey = 2 << 24 | 1;
  std::vector<std::unique_ptr<SRefRuleID>> codes;
};

TEST_F(PostModelArchive, StoredAsWrittenByHandAndReadBack)
{
  TPostModelFem source;
  Fill(source);
  source.ConvertBeamsByMaterial(); // no beams: nothing present
  CArchive out;
  source.Serialize(out);
  Bytes expected;
  Append(expected, BaseRecord(source));
  Bytes tail = Tail(source);
  tail.b[4] = 0; // the source has no material yet
  Append(expected, tail.b);
  ASSERT_EQ(out.Bytes(), expected.b);

  TestDocument document;
  TPostModelFem read;
  CArchive in(Join(BaseRecord(source), Tail(source).b));
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(GetCurrentModelFem(), &read);
  EXPECT_EQ(read.HasMaterial(0), 1);
  EXPECT_EQ(read.HasMaterial(1), 0);
  ASSERT_EQ(read.GetDesignCodeCount(), 2);
  auto* code = dynamic_cast<SteelCode*>(read.GetDesignCode(0));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->dataIndex, 0);
  EXPECT_EQ(read.GetDesignCode(1), nullptr);
  EXPECT_EQ(read.GetActiveReferenceRule(), code);
  ASSERT_EQ(read.GetDesignCatalogue()->GetItemCount(), 1);
  EXPECT_EQ(read.GetDesignCatalogue()->GetAt(0)->GetIndex(), 0);
  EXPECT_EQ(read.FindHalfSectionProperty(kHalfKey), 0);
  EXPECT_EQ(read.GetStoredValue(0), kHalfKey);
  // The empty entry goes out as -1 again; the program's catalogues now
  // hold their defaults.
  CArchive again;
  read.Serialize(again);
  const size_t own = in.Bytes().size() - EmptyCatalogueBlock().size();
  ASSERT_GT(again.Bytes().size(), own);
  EXPECT_EQ(std::mismatch(in.Bytes().begin(), in.Bytes().begin() + long(own), again.Bytes().begin()).first -
                in.Bytes().begin(),
            long(own));
  // The program's catalogues kept their section types through the read,
  // so what is stored now reads back.
  EXPECT_EQ(GetRodPropertyCatalogue(3)->m_catalogueId, 3);
  EXPECT_EQ(GetHangerPropertyCatalogue(20)->m_catalogueId, 20);
  TPostModelFem third;
  CArchive back(again.Bytes());
  third.Serialize(back);
  EXPECT_EQ(back.Remaining(), 0u);
}

// Codes the registry does not know, or that cannot be used, leave empty
// entries; an active index at an empty entry passes to the first code.
TEST_F(PostModelArchive, UnknownAndUnavailableCodesLeaveEmptyEntries)
{
  TPostModelFem source;
  Fill(source);
  Bytes file;
  Append(file, BaseRecord(source));
  file.i32(3).i32(0).i32(1).i32(0).i32(1).i32(3).i32(78).i32(12345).i32(77).i32(0);
  Append(file, EmptyCatalogueBlock().b);
  TestDocument document;
  TPostModelFem read;
  CArchive in(file.b);
  read.Serialize(in);
  ASSERT_EQ(read.GetDesignCodeCount(), 3);
  EXPECT_EQ(read.GetDesignCode(0), nullptr);
  EXPECT_EQ(read.GetDesignCode(1), nullptr);
  ASSERT_NE(read.GetDesignCode(2), nullptr);
  EXPECT_EQ(static_cast<SteelCode*>(read.GetDesignCode(2))->dataIndex, 2);
  EXPECT_EQ(read.GetActiveIndex(), 2);
  EXPECT_EQ(read.HasMaterial(1), 1);
}

// Files before the design catalogue have none; the program's catalogues
// come from the file, the empty ones then get their defaults.
TEST_F(PostModelArchive, OlderFilesHaveNoDesignCatalogue)
{
  TClassFileVersionScope versions;
  TPostModelFem source;
  const std::vector<std::uint8_t> file = OlderFile(source);
  TestDocument document;
  TPostModelFem read;
  read.AddHalfSectionProperty(kHalfKey, 5);
  CArchive in(file);
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.GetDesignCatalogue()->GetItemCount(), 0);
  EXPECT_EQ(read.FindHalfSectionProperty(kHalfKey), -1);
  EXPECT_GT(GetRodPropertyCatalogue(3)->GetItemCount(), 0);
  EXPECT_GT(GetHangerPropertyCatalogue(3)->GetItemCount(), 0);
}

// A model whose file was read holds the program's material catalogues as
// its own and empties them when it goes; a model whose file was refused
// leaves them as they were.
TEST_F(PostModelArchive, ModelThatReadItsCataloguesEmptiesThemWhenItGoes)
{
  TClassFileVersionScope versions;
  TPostModelFem source;
  const std::vector<std::uint8_t> file = OlderFile(source);
  TestDocument document;
  TheConcreteCatalogue().Add(std::make_unique<TConcrete>());
  {
    TPostModelFem refused;
    CArchive in(std::vector<std::uint8_t>(file.begin(), file.end() - 1));
    EXPECT_THROW(refused.Serialize(in), CArchiveException);
  }
  EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), 1);
  {
    TPostModelFem read;
    CArchive in(file);
    read.Serialize(in);
    EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), 0); // the file's
    TheConcreteCatalogue().Add(std::make_unique<TConcrete>());
    TheReinforcementCatalogue().Add(std::make_unique<TReinforcement>());
  }
  EXPECT_EQ(TheConcreteCatalogue().GetItemCount(), 0);
  EXPECT_EQ(TheReinforcementCatalogue().GetItemCount(), 0);
  // The bar layouts were in none of its groups.
  EXPECT_GT(GetRodPropertyCatalogue(3)->GetItemCount(), 0);
}

TEST_F(PostModelArchive, RefusedFileChangesNothing)
{
  TPostModelFem source;
  Fill(source);
  const std::vector<std::uint8_t> base = BaseRecord(source);
  const Bytes good = Tail(source);
  const size_t designCount = 8 * 4; // k, three flags, active, n, two ids
  const size_t blockStart = good.size() - EmptyCatalogueBlock().size();
  auto with = [&](size_t at, std::int32_t value) {
    Bytes b = good;
    for (int k = 0; k < 4; ++k)
      b.b[at + size_t(k)] = std::uint8_t(std::uint32_t(value) >> (8 * k));
    return b.b;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> tail;
  } cases[] = {
      {"four material flags", with(0, 4)},
      {"a negative flag count", with(0, -1)},
      {"active index past the codes", with(16, 2)},
      {"active index below -1", with(16, -2)},
      {"2^31 - 1 codes", with(20, 0x7FFFFFFF)},
      {"a negative code count", with(20, -5)},
      {"more design properties than bytes", with(designCount, 0x01000000)},
      {"a design property of an unknown class", with(designCount + 4, 0x03000063)},
      {"an unknown bar-layout catalogue", with(blockStart + 4, 21)},
      {"cut in the reinforcement catalogue", std::vector<std::uint8_t>(good.b.begin(), good.b.end() - 1)},
  };
  TestDocument document;
  TPostModelFem current;
  current.Init("current");
  current.SetFilter(std::make_unique<FakeFilter>(), 1);
  TheConcreteCatalogue().Add(std::make_unique<TConcrete>());
  const TConcrete* concrete = TheConcreteCatalogue().GetAt(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPostModelFem read;
    read.Init("before");
    read.GetDesignCodes().push_back(std::make_unique<SteelCode>());
    SetCurrentModelFem(&current);
    SetCurrentFilterFem(current.GetFilter());
    Bytes file;
    Append(Append(file, base), c.tail);
    CArchive in(file.b);
    EXPECT_THROW(read.Serialize(in), CArchiveException);
    EXPECT_EQ(GetCurrentModelFem(), &current);
    EXPECT_EQ(read.GetName(), "before");
    EXPECT_EQ(read.GetDesignCodeCount(), 1);
    EXPECT_EQ(read.GetDesignCatalogue()->GetItemCount(), 0);
    ASSERT_EQ(TheConcreteCatalogue().GetItemCount(), 1);
    EXPECT_EQ(TheConcreteCatalogue().GetAt(0), concrete);
    EXPECT_EQ(GetRodPropertyCatalogue(3)->GetItemCount(), 0);
  }
}

// Older files kept the concrete pillar lines in a plain material part.
TEST_F(PostModelArchive, OldPillarLinesTakeTheirClass)
{
  TPostModelFem source;
  Fill(source);
  const std::vector<std::uint8_t> base = BaseRecord(source);
  const struct {
    int version;
    const char* owner;
    bool converted;
  } cases[] = {
      {kOldPillarsUpTo, "Calcestruzzo", true},
      {kOldPillarsUpTo + 1, "Calcestruzzo", false},
      {kOldPillarsUpTo, "calcestruzzo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << c.owner);
    TClassFileVersionScope versions;
    TestDocument document;
    auto* owner = new TMaterialFemPart(c.owner, 2, 0);
    document.GetRootPart()->AddSubPart(owner);
    auto* old = new TMaterialFemPart("Pilastrate", 3, 0);
    owner->AddSubPart(old);
    auto* line = new TMaterialFemPart("Pilastrata 1", 4, 0);
    old->AddSubPart(line);
    SetMaterialFileVersion(c.version);
    TPostModelFem read;
    CArchive in(Join(base, Tail(source).b));
    read.Serialize(in);
    TPart* pillars = document.GetRootPart()->FindPartByName("Pilastrate");
    ASSERT_NE(pillars, nullptr);
    EXPECT_EQ(dynamic_cast<TPillarsPart*>(pillars) != nullptr, c.converted);
    EXPECT_EQ(pillars->GetOwner(), owner);
    EXPECT_EQ(owner->GetSubParts().size(), 1u);
    ASSERT_EQ(pillars->GetSubParts().size(), 1u);
    EXPECT_EQ(pillars->GetSubParts().front(), line);
    EXPECT_EQ(line->GetOwner(), pillars);
    if (c.converted) {
      EXPECT_EQ(pillars->GetId(), 101);
    }
  }
}

} // namespace
