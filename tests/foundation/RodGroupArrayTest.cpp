#include <gtest/gtest.h>

#include "foundation/ClassManager.h"
#include "foundation/ClassManagerFixture.h"
#include "foundation/RodGroupArray.h"
#include "platform/core/Archive.h"

namespace {

// Two groups {1, 2, 0.5, 3} and {-1, 7, 2.0, 0}, written by hand.
const char kTwoGroups[] = "02000000 0100 0200 000000000000E03F 0300 FFFF 0700 0000000000000040 0000";
const char kTwoGroupsOld[] = "02000000 0100 0200 000000000000E03F FFFF 0700 0000000000000040";

TRodGroupArray TwoGroups()
{
  TRodGroupArray a;
  a.SetAtGrow(0, {1, 2, 0.5, 3});
  a.SetAtGrow(1, {-1, 7, 2.0, 0});
  return a;
}

class RodGroupArrayTest : public ClassManagerFixture {};

TEST_F(RodGroupArrayTest, StoresCountAndGroups)
{
  const TRodGroupArray source = TwoGroups();
  TRodGroupArray a(source);
  EXPECT_EQ(a.GetCapacity(), 2); // the copy sizes itself exactly
  CArchive ar;
  a.Serialize(ar);
  EXPECT_EQ(ar.Bytes(), HexBytes(kTwoGroups));
}

TEST_F(RodGroupArrayTest, ReadsBothVersionsOfTheRecord)
{
  struct Case {
    int version;
    const char* bytes;
    std::int16_t third;
  } cases[] = {{0x060516, kTwoGroups, 3}, {0x060515, kTwoGroupsOld, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GetClassManager(4)->SetFileVersion(c.version);
    TRodGroupArray a;
    CArchive ar(HexBytes(c.bytes));
    a.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetAt(0).value, 0.5);
    EXPECT_EQ(a.GetAt(0).third, c.third);
    EXPECT_EQ(a.GetAt(1).first, -1);
    EXPECT_EQ(a.GetAt(1).second, 7);
  }
}

TEST_F(RodGroupArrayTest, ACountOfZeroEmptiesAndABadCountChangesNothing)
{
  TRodGroupArray a = TwoGroups();
  CArchive zero(HexBytes("00000000"));
  a.Serialize(zero);
  EXPECT_EQ(a.GetSize(), 0);

  for (const char* bad : {"FFFFFFFF", "03000000 0100", "7FFFFFFF", "02000000 0100 0200 000000000000E03F 0300"}) {
    SCOPED_TRACE(bad);
    TRodGroupArray b = TwoGroups();
    CArchive ar(HexBytes(bad));
    EXPECT_THROW(b.Serialize(ar), CArchiveException);
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetAt(1).second, 7);
  }
}

TEST_F(RodGroupArrayTest, AssigningAnEmptyArrayRestoresTheDefaultGrowBy)
{
  TRodGroupArray a = TwoGroups();
  const TRodGroupArray empty;
  a = empty;
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);
  EXPECT_EQ(a.GetGrowBy(), 5);
  const TRodGroupArray source = TwoGroups();
  TRodGroupArray b;
  b = source;
  EXPECT_EQ(b.GetGrowBy(), 2);
  EXPECT_EQ(b.GetAt(0).third, 3);
}

} // namespace
