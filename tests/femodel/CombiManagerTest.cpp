#include <gtest/gtest.h>

#include "FemBytes.h"
#include "femodel/CombiManager.h"
#include "femodel/FemClassManager.h"
#include "femodel/ModelFem.h"
#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

namespace {

// Manager 3 announces the given version for the length of a test.
struct FileVersion {
  explicit FileVersion(int version) { GetFemClassManager()->SetFileVersion(version); }
  ~FileVersion() { GetFemClassManager()->ResetFileVersion(); }
};

// The manager of the known record: load case "G" and envelope "E" with one
// item on G, written as a file of `version` holds it.
Bytes KnownManager(int version)
{
  Bytes b;
  b.i32(0).i32(0).i32(1);
  // G: name, index 0, result 0, flags 1, number 1 (from 2008-03-01 on)
  b.str("G").i32(0).i32(0).i32(1);
  if (version >= 0x080301)
    b.i32(1);
  b.i32(-1).i32(0).zeros(96).f64(0);
  b.i32(0).i32(1);
  b.str("E").i32(0).i32(0).i32(1);
  if (version >= 0x080301)
    b.i32(-1);
  b.i32(0).i32(0).i32(0).i32(0).i32(1);
  // the item: permanent, 1.35, case 0, group -1, combination 0, 1.0
  b.i32(1).f64(1.35).i32(0).i32(-1);
  if (version > 0x041125)
    b.i32(0);
  if (version > 0x063030)
    b.f64(1.0);
  return b;
}

} // namespace

TEST(CombiManager, KnownRecordWrittenAndReadAtEveryGate)
{
  TCombiManager manager;
  manager.SetCurrentIndex(0);
  auto g = std::make_unique<TLoadCase>();
  g->m_number = 1;
  g->m_resultIndex = 0;
  manager.AddLoadCase("G", std::move(g));
  auto e = std::make_unique<TEnvelopeCase>();
  SEnvelopeItem item;
  item.permanent = 1;
  item.factor = 1.35;
  item.secondFactor = 1.0;
  item.caseIndex = 0;
  e->m_items.push_back(item);
  e->m_resultIndex = 0;
  manager.AddEnvelope("E", std::move(e));
  manager.GetEnvelope(0)->PrepareEnvelope(manager);

  CArchive out;
  manager.Serialize(out);
  const Bytes expected = KnownManager(0x080301);
  ASSERT_EQ(expected.size(), 220u);
  EXPECT_EQ(out.Bytes(), expected.b);

  const struct {
    int version;
    size_t size;
    int combination;
    double secondFactor;
    int number;
  } gates[] = {
      {0x080301, 220, 0, 1.0, 1},
      // Older files lack the numbers as well as the item fields.
      {0x041125, 200, 0, 0.0, 0},
      {0x063030, 204, 0, 0.0, 0},
      {0x080215, 212, 0, 1.0, 0}, // numbers from result indices
  };
  for (const auto& gate : gates) {
    SCOPED_TRACE(gate.version);
    FileVersion version(gate.version);
    const Bytes file = KnownManager(gate.version);
    ASSERT_EQ(file.size(), gate.size);
    CArchive in(file.b);
    TCombiManager read;
    read.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_EQ(read.GetLoadCaseCount(), 1);
    ASSERT_EQ(read.GetEnvelopeCount(), 1);
    EXPECT_EQ(read.GetLoadCase(0)->m_number, gate.number);
    const SEnvelopeItem& it = read.GetEnvelope(0)->m_items.at(0);
    EXPECT_EQ(it.combination, gate.combination);
    EXPECT_EQ(it.secondFactor, gate.secondFactor);
    EXPECT_EQ(it.factor, 1.35);
    EXPECT_EQ(it.loadCase, read.GetLoadCase(0));
    EXPECT_EQ(read.GetEnvelope(0)->m_number, 0);
  }
}

TEST(CombiManager, HostileRecordsAreRefusedWithoutChange)
{
  const Bytes good = KnownManager(0x080301);
  auto patched = [&](size_t at, std::int32_t v) {
    Bytes b = good;
    for (int k = 0; k < 4; ++k)
      b.b[at + k] = std::uint8_t(std::uint32_t(v) >> (8 * k));
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"load-case count beyond the bytes", patched(8, 0x10000000)},
      {"negative envelope count", patched(146, -3)},
      {"item names load case 1 of 1", patched(200, 1)},
      {"item names group 0 of none", patched(204, 0)},
      {"cut short", Bytes{std::vector<std::uint8_t>(good.b.begin(), good.b.end() - 3)}},
      {"current case of kind 3", patched(0, 3)},
      {"load case out of its place", patched(14, 1)},
      {"load case with flag 2", patched(22, 2)},
      {"negative combination number", patched(34, -1)},
      {"envelope item permanent 2", patched(188, 2)},
      {"envelope item of combination -1", patched(208, -1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCombiManager manager;
    manager.AddLoadCase("keep");
    manager.SetCurrentIndex(0);
    CArchive in(c.bytes.b);
    EXPECT_THROW(manager.Serialize(in), CArchiveException);
    ASSERT_EQ(manager.GetLoadCaseCount(), 1);
    EXPECT_EQ(manager.GetLoadCase(0)->m_name, "keep");
    EXPECT_EQ(manager.GetEnvelopeCount(), 0);
  }
}

// A record read under another version's layout: with the case numbers
// missing, the fields slide by one and show themselves (a negative
// combination number, an envelope item neither permanent nor variable);
// the manager is refused and stays as it was.
TEST(CombiManager, RecordsOfAnotherLayoutAreRefused)
{
  const struct {
    int written, read;
  } cases[] = {
      {0x080301, 0x080215}, {0x080301, 0x063030}, {0x080301, 0x041125},
      {0x063030, 0x080215}, {0x041125, 0x080215}, {0x041125, 0x063030},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " read as " + std::to_string(c.read));
    const Bytes file = KnownManager(c.written);
    FileVersion version(c.read);
    TCombiManager manager;
    manager.AddLoadCase("keep");
    manager.SetCurrentIndex(0);
    CArchive in(file.b);
    EXPECT_THROW(manager.Serialize(in), CArchiveException);
    ASSERT_EQ(manager.GetLoadCaseCount(), 1);
    EXPECT_EQ(manager.GetLoadCase(0)->m_name, "keep");
    EXPECT_EQ(manager.GetEnvelopeCount(), 0);
  }
}

TEST(CombiManager, FlatIndicesRunOverTheThreeLists)
{
  TCombiManager m;
  for (const char* n : {"A", "B", "C"})
    m.AddLoadCase(n);
  m.AddCombination("C1");
  m.AddCombination("C2");
  m.AddEnvelope("E1");
  EXPECT_EQ(m.GetCase(4), m.GetCombination(1));
  EXPECT_EQ(m.GetCase(5), m.GetEnvelope(0));
  EXPECT_EQ(m.GetCase(6), nullptr);
  m.SetCurrentFlatIndex(5);
  EXPECT_EQ(m.GetCurrentKind(), 2);
  EXPECT_EQ(m.GetCurrentIndex(), 0);
  EXPECT_EQ(m.GetCurrentFlatIndex(), 5);
  // Outside the cases nothing changes.
  EXPECT_EQ(m.SetCurrentFlatIndex(6), 5);
  EXPECT_EQ(m.SetCurrentFlatIndex(-2), 5);
  EXPECT_EQ(m.GetCurrentFlatIndex(), 5);
  EXPECT_EQ(m.SetCurrentEnvelope(1), 0);
  EXPECT_EQ(m.SetCurrentEnvelope(0), 1);
}

TEST(CombiManager, CurrentEnvelopeWithoutEnvelopesIsNull)
{
  TCombiManager m;
  m.AddLoadCase("A");
  EXPECT_EQ(m.SetCurrentEnvelope(0), 1);
  m.SetCurrentKind(2);
  m.SetCurrentIndex(3);
  EXPECT_EQ(m.GetCase(-1), nullptr);
  m.SetCurrentKind(0);
  m.SetCurrentIndex(0);
  EXPECT_EQ(m.GetCase(-1), m.GetLoadCase(0));
}

TEST(CombiManager, AddRemoveAndRenumber)
{
  TCombiManager m;
  auto c = std::make_unique<TLoadCase>();
  c->m_flags = 5;
  m.AddLoadCase("A", std::move(c));
  EXPECT_EQ(m.GetLoadCase(0)->m_flags, 1);
  m.AddLoadCase("B");
  m.AddLoadCase("C");
  EXPECT_EQ(m.GetLoadCase(2)->m_number, 2);
  EXPECT_EQ(m.GetLoadCase(2)->m_resultIndex, 2);
  EXPECT_EQ(m.RemoveLoadCase(1), 1);
  EXPECT_EQ(m.RemoveLoadCase(2), 0);
  EXPECT_EQ(m.GetLoadCase(1)->m_name, "C");
  EXPECT_EQ(m.GetLoadCase(1)->m_index, 1);
  m.AddEnvelope("E");
  EXPECT_EQ(m.GetEnvelope(0)->m_number, -1);
  EXPECT_EQ(m.GetEnvelope(0)->m_resultIndex, 0);
}

TEST(CombiManager, NamesAndTexts)
{
  TModelFem model;
  model.Init("m");
  TCombiManager& m = *model.GetLoadCaseManager(1);
  m.AddLoadCase("a");
  m.AddLoadCase("b");
  m.AddLoadCase("c");
  m.GetLoadCase(1)->m_number = 2;
  m.GetLoadCase(2)->m_combination = 3;
  m.AddCombination("Sum");
  EXPECT_EQ(TCombiManager::GetCaseDisplayName(*m.GetLoadCase(1)), "LC 2");
  EXPECT_EQ(TCombiManager::GetCaseDisplayName(*m.GetLoadCase(2)), "Cmb 3");
  EXPECT_EQ(TCombiManager::GetCaseShortName(2), "Cmb3");
  EXPECT_EQ(TCombiManager::GetCaseShortName(1), "LC2");
  EXPECT_EQ(TCombiManager::GetCaseShortName(3), "Sum");
  EXPECT_EQ(TCombiManager::GetCaseShortName(7), "[LC8]");
  EXPECT_EQ(m.GetLoadCase(1)->GetCaseText(1), "2: b");
  m.GetLoadCase(1)->m_flags |= 4;
  EXPECT_EQ(m.GetLoadCase(1)->GetCaseText(1), "b");
}

namespace {
SEnvelopeItem Item(int permanent, double factor, int group)
{
  SEnvelopeItem i;
  i.permanent = permanent;
  i.factor = factor;
  i.group = group;
  return i;
}
} // namespace

TEST(Envelope, CombinationListsForFactoredCases)
{
  TCombiManager m;
  for (const char* n : {"G", "Q1", "W+", "W-", "Q2"})
    m.AddLoadCase(n);
  TEnvelopeCase e;
  e.m_items = {Item(1, 1.35, -1), Item(0, 1.5, -1), Item(0, 1.5, 0), Item(0, 1.5, 0), Item(0, 0.0, -1)};
  for (int k = 0; k < 5; ++k)
    e.m_items[size_t(k)].caseIndex = k;
  e.m_groups.push_back(std::make_unique<SLoadGroup>());
  e.m_groups[0]->indices = {2, 3};
  e.PrepareEnvelope(m);
  e.BuildCombinationLists();
  EXPECT_EQ(e.m_itemIndexList, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(e.m_combinationList, (std::vector<std::int32_t>{0, -1, 1, 2, -1}));
}

TEST(Envelope, EachGroupOnceAtItsFirstItem)
{
  TCombiManager m;
  for (const char* n : {"A", "B", "C", "D"})
    m.AddLoadCase(n);
  TEnvelopeCase e;
  e.m_items = {Item(0, 1.5, 1), Item(0, 1.5, 0), Item(0, 1.5, 1), Item(0, 1.5, 0)};
  for (int k = 0; k < 4; ++k)
    e.m_items[size_t(k)].caseIndex = k;
  for (auto members : {std::vector<int>{1, 3}, std::vector<int>{0, 2}}) {
    e.m_groups.push_back(std::make_unique<SLoadGroup>());
    e.m_groups.back()->indices = members;
  }
  e.PrepareEnvelope(m);
  e.BuildCombinationLists();
  EXPECT_EQ(e.m_combinationList, (std::vector<std::int32_t>{0, 2, -1, 1, 3, -1}));
}

TEST(Envelope, EnvelopeOfActiveCases)
{
  TCombiManager m;
  for (const char* n : {"A", "B", "C"})
    m.AddLoadCase(n);
  m.GetLoadCase(1)->m_flags = 0;
  TEnvelopeCase e;
  e.m_mode = 1;
  e.m_items.resize(3);
  for (int k = 0; k < 3; ++k)
    e.m_items[size_t(k)].caseIndex = k;
  e.PrepareEnvelope(m);
  e.BuildCombinationLists();
  EXPECT_EQ(e.m_itemIndexList, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(e.m_combinationList, (std::vector<std::int32_t>{0, 2, -1}));
}

TEST(CombiManager, CopiesPointAtTheirOwnCases)
{
  TCombiManager m;
  m.AddLoadCase("A");
  m.AddLoadCase("B");
  auto e = std::make_unique<TEnvelopeCase>();
  e->m_items.resize(2);
  e->m_items[1].caseIndex = 1;
  e->m_groups.push_back(std::make_unique<SLoadGroup>());
  e->m_groups[0]->indices = {0};
  m.AddEnvelope("E", std::move(e));
  m.GetEnvelope(0)->PrepareEnvelope(m);
  std::unique_ptr<TCombiManager> copy = m.Clone();
  ASSERT_EQ(copy->GetEnvelopeCount(), 1);
  EXPECT_EQ(copy->GetEnvelope(0)->m_items[1].loadCase, copy->GetLoadCase(1));
  EXPECT_EQ(copy->GetEnvelope(0)->m_items[0].loadCase, nullptr);
  EXPECT_EQ(copy->GetEnvelope(0)->m_groups[0]->cases.at(0), copy->GetLoadCase(0));
  EXPECT_EQ(copy->HasSameLoadCases(m), 1);
}
