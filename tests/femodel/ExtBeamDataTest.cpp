// Verification records: states and their texts, flags kept apart from the
// state, clones that start over, and the record's file form with its
// result records by class identifier.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "femodel/ExtBeamData.h"
#include "femodel/PostBeam.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

std::vector<std::uint8_t> Words(std::initializer_list<std::int32_t> words)
{
  std::vector<std::uint8_t> out;
  for (std::int32_t w : words)
    for (int i = 0; i < 4; ++i)
      out.push_back(std::uint8_t(std::uint32_t(w) >> (8 * i)));
  return out;
}

class ExtBeamDataTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    EnsureMaterialClassManager();
    RegisterPostBeamClasses();
  }
};

TEST_F(ExtBeamDataTest, StateTexts)
{
  struct Case {
    int state;
    const char* text;
  } cases[] = {
      {0, "Da verificare"},     {1, "Verifica in corso"},    {2, "Non attiva/analizzabile"},
      {3, "Non verificato"},    {4, "Verificato"},           {5, "Verificato (*avvisi)"},
      {6, "Verifica in corso"}, {0xFF, "Verifica in corso"},
  };
  for (const Case& c : cases) {
    TExtBeamData record;
    record.SetFlags(kRecordTypeNotVerifiable);
    record.SetState(c.state);
    std::string text;
    record.GetStateText(text);
    EXPECT_EQ(text, c.text) << c.state;
  }
}

TEST_F(ExtBeamDataTest, StateAndFlagsAreKeptApart)
{
  TExtBeamData record;
  record.SetFlags(kRecordNotActive | kRecordTypeNotVerifiable);
  record.SetState(kStateFailed);
  EXPECT_EQ(record.GetState(), kStateFailed);
  EXPECT_EQ(record.GetFlags(), kRecordNotActive | kRecordTypeNotVerifiable);
  record.SetFlags(kRecordNotActive);
  EXPECT_EQ(record.GetState(), kStateFailed);
  EXPECT_EQ(record.GetStateWord(), kStateFailed | kRecordNotActive);
  EXPECT_EQ(record.ResetResults(), 0);
  EXPECT_EQ(record.GetStateWord(), kRecordNotActive);

  record.SetState(kStateVerified);
  std::unique_ptr<TExtBeamData> clone(record.Clone(nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetStateWord(), 0);
  EXPECT_EQ(record.GetStateWord(), kStateVerified | kRecordNotActive);
  TExtBeamData target;
  target.SetState(kStateFailed);
  target.SetFlags(kRecordNotActive);
  EXPECT_EQ(record.Clone(&target), &target);
  EXPECT_EQ(target.GetStateWord(), 0);
}

TEST_F(ExtBeamDataTest, FileKeepsTheStateWord)
{
  TExtBeamData record;
  record.SetFlags(kRecordNotActive);
  record.SetState(kStateVerifiedWithWarnings);
  CArchive out;
  record.Serialize(out);
  EXPECT_EQ(out.Bytes(), Words({0x105, 0}));
  TExtBeamData copy;
  CArchive in(out.Bytes());
  copy.Serialize(in);
  EXPECT_EQ(copy.GetStateWord(), 0x105);
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(ExtBeamDataTest, BadRecordsAreRefusedAndChangeNothing)
{
  std::vector<std::vector<std::uint8_t>> bad = {
      Words({3, -1}),
      Words({3, 1000000000}),
      // A result record whose class is a name-only placeholder, one that is
      // no result record, and one that names no class at all.
      Words({3, 1, 4 << 24 | 40}),
      Words({3, 1, 4 << 24 | kExtBeamDataPosition, 0, 0}),
      Words({3, 1, 0x7F000001}),
  };
  const std::vector<std::uint8_t> good = Words({0x104, 0});
  for (size_t cut = 0; cut < good.size(); ++cut)
    bad.emplace_back(good.begin(), good.begin() + long(cut));
  for (const auto& bytes : bad) {
    TExtBeamData record;
    record.SetState(kStateVerified);
    CArchive in(bytes);
    EXPECT_THROW(record.Serialize(in), CArchiveException) << bytes.size();
    EXPECT_EQ(record.GetStateWord(), kStateVerified);
  }
}

TEST_F(ExtBeamDataTest, PlaceholderIdsCreateNothing)
{
  // The steel beam's position still holds its name only; 63 waits for the
  // concrete record.
  for (std::int32_t id : {4 << 24 | 40, 4 << 24 | kExtConcreteBeamDataPosition, 4 << 24 | 64}) {
    std::vector<std::uint8_t> bytes = Words({id, 0, 0, 0, 0});
    CArchive in(bytes);
    EXPECT_THROW(ReadObjectById(in), CArchiveException) << std::hex << id;
  }
  TExtBeamData record;
  CArchive out;
  WriteObjectById(out, record);
  EXPECT_EQ(out.Bytes(), Words({4 << 24 | kExtBeamDataPosition, 0, 0}));
}

} // namespace
