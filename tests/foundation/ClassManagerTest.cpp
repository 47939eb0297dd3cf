/*
 * Checks the registry of class managers, the identifiers it gives to classes, and the version
 * tables and polymorphic objects stored with them. An identifier joins a manager number and a
 * position in that manager's class list; writing an object puts the identifier ahead of its data,
 * and reading looks the class up, creates the object and lets it read itself. Loading a version
 * table sets file versions in the shared registry, so the fixture rebuilds that registry for every
 * test but the last, which builds its managers directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CatElement.h"
#include "foundation/ClassManager.h"
#include "foundation/ClassManagerFixture.h"
#include "platform/core/Archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ClassManagers : public ClassManagerFixture {};

TEST_F(ClassManagers, VersionTableOfManagersOneToFourIs44Bytes)
{
  CArchive out;
  SerializeClassManagerTable(out);
  // The count is 5 because slot 0 is included, and it is written as version -1 and number -1. Each
  // slot takes 8 bytes, so the table has 4 + 5 * 8 = 44. Values are little-endian: 0x090304
  // becomes 04030900.
  EXPECT_EQ(out.Bytes(), HexBytes("05000000 FFFFFFFF FFFFFFFF 04030900 01000000 15020800 02000000"
                                  "01030800 03000000 15120900 04000000"));
}

TEST_F(ClassManagers, ClassFromIdFindsTheClassAtItsPosition)
{
  // The top byte is the manager number and the rest the position: 0x0200000E is manager 2,
  // position 14.
  const struct {
    std::uint32_t id;
    const CRuntimeClass* cls;
  } cases[] = {
      {0x0200000E, RUNTIME_CLASS(TTestPart)},
      {0x05000000, nullptr}, // no manager 5
      {0x00000000, nullptr}, // slot 0 is empty
      {0x01000000, nullptr}, // manager 1 holds no classes
      {0x0200000F, nullptr}, // past the end of manager 2's table
      {0xFFFFFFFF, nullptr}, // the identifier of no class
      {0x03000000, RUNTIME_CLASS(TTestEntity)},
      {0x04000000, RUNTIME_CLASS(TCatElement)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClassFromId(static_cast<int>(c.id)), c.cls) << std::hex << c.id;
}

TEST_F(ClassManagers, IdentifiersComeFromTheManagerThatHoldsTheClass)
{
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TTestPart)), 0x0200000E);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TCatElement)), 0x04000000);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TParameter)), -1);
  // GetClassId searches only its own manager's list, unlike FindClassManagerFor, which goes
  // through the registry.
  EXPECT_EQ(GetClassManager(1)->GetClassId(RUNTIME_CLASS(TTestPart)), -1);
  EXPECT_EQ(GetClassManager(1)->GetClassId(RUNTIME_CLASS(TCatElement)), -1);
  EXPECT_EQ(GetClassManager(3)->GetClassId(RUNTIME_CLASS(TTestPart)), -1);
  // The highest number plus one, not the number of managers registered.
  EXPECT_EQ(GetClassManagerCount(), 5);
  EXPECT_EQ(GetClassManager(0), nullptr);
}

TEST_F(ClassManagers, FileVersionIsTheCurrentOneUntilATableIsRead)
{
  for (int number = 1; number <= 4; ++number)
    EXPECT_EQ(GetClassManager(number)->GetFileVersion(), kTestVersions[number - 1]) << number;
  EXPECT_EQ(GetClassFileVersion(2), 0x080215);
  // With no manager there is no older layout: the newest applies.
  EXPECT_GT(GetClassFileVersion(9), 0x991231);
}

// Loading tables, each on managers 1-4 whose manager 3 had read 0x050505.
struct TableCase {
  const char* what;
  const char* hex;
  bool refused;
  int versions[4];
};

class VersionTables : public ClassManagerFixture, public testing::WithParamInterface<TableCase> {};

TEST_P(VersionTables, SetTheFileVersionsOfTheManagersTheyName)
{
  const TableCase& c = GetParam();
  // Differs from manager 3's current version 0x080301, so a manager left alone can be told from
  // one that was reset.
  GetClassManager(3)->SetFileVersion(0x050505);
  CArchive in(HexBytes(c.hex));
  if (c.refused)
    EXPECT_THROW(SerializeClassManagerTable(in), CArchiveException);
  else
    EXPECT_NO_THROW(SerializeClassManagerTable(in));
  for (int number = 1; number <= 4; ++number)
    EXPECT_EQ(GetClassManager(number)->GetFileVersion(), c.versions[number - 1]) << std::hex << number;
}

// Entries are version first, then number. The table cut short has a complete entry for manager 1
// and ends after the version of the next, yet manager 1 keeps 0x090304: a table is read whole
// before any of it is applied. An entry with version -1, or for a manager that is not registered,
// is skipped without an error, and managers not named keep what they had.
INSTANTIATE_TEST_SUITE_P(
    ClassManagers, VersionTables,
    testing::Values(TableCase{"every manager",
                              "05000000 FFFFFFFF FFFFFFFF 01000900 01000000 25020100 02000000 01010800 "
                              "03000000 01010900 04000000",
                              false,
                              {0x090001, 0x010225, 0x080101, 0x090101}},
                    TableCase{"without manager 3",
                              "03000000 FFFFFFFF FFFFFFFF 01000900 01000000 25020100 02000000",
                              false,
                              {0x090001, 0x010225, 0x050505, 0x091215}},
                    TableCase{"version -1 for a valid number",
                              "02000000 FFFFFFFF 02000000 FFFFFFFF 03000000",
                              false,
                              {0x090304, 0x080215, 0x050505, 0x091215}},
                    TableCase{"unknown manager 7",
                              "01000000 01010100 07000000",
                              false,
                              {0x090304, 0x080215, 0x050505, 0x091215}},
                    TableCase{"empty", "00000000", false, {0x090304, 0x080215, 0x050505, 0x091215}},
                    TableCase{"cut short",
                              "05000000 FFFFFFFF FFFFFFFF 01000900 01000000 25020100",
                              true,
                              {0x090304, 0x080215, 0x050505, 0x091215}},
                    TableCase{"negative count", "FFFFFFFF", true, {0x090304, 0x080215, 0x050505, 0x091215}},
                    TableCase{"count larger than the file",
                              "FFFFFF7F 01000000 01000000",
                              true,
                              {0x090304, 0x080215, 0x050505, 0x091215}}),
    [](const testing::TestParamInfo<TableCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "version -1 for a valid
      // number" becomes version__1_for_a_valid_number. The cast is needed because isalnum is
      // undefined for negative char values.
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(ClassManagers, VersionScopeRestoresTheCurrentVersions)
{
  {
    TClassFileVersionScope scope;
    CArchive in(HexBytes("03000000 FFFFFFFF FFFFFFFF 01000900 01000000 25020100 02000000"));
    SerializeClassManagerTable(in);
    EXPECT_EQ(GetClassManager(2)->GetFileVersion(), 0x010225);
  }
  EXPECT_EQ(GetClassManager(1)->GetFileVersion(), 0x090304);
  EXPECT_EQ(GetClassManager(2)->GetFileVersion(), 0x080215);
}

TEST_F(ClassManagers, RegistrationKeepsNumbersThatIdentifiersCanCarry)
{
  EXPECT_EQ(RegisterClassManager(std::make_unique<TClassManager>()), 0); // number -1
  auto big = std::make_unique<TClassManager>();
  // 256 does not fit in the one byte an identifier has for the manager number. The return value 0
  // means refused.
  big->SetNumber(256);
  EXPECT_EQ(RegisterClassManager(std::move(big)), 0);
  EXPECT_EQ(RegisterClassManager(nullptr), 0);
  EXPECT_EQ(GetClassManagerCount(), 5);

  // A manager registered again under its number replaces the former one.
  const CRuntimeClass* classes[] = {RUNTIME_CLASS(TTestEntity), RUNTIME_CLASS(TTestPart)};
  EXPECT_EQ(RegisterClassManager(2, 0x100101, classes), 1);
  EXPECT_EQ(ClassFromId(0x02000001), RUNTIME_CLASS(TTestPart));
  // The whole class list is replaced: TTestPart moves from position 14 to 1, and the old
  // identifier no longer finds anything.
  EXPECT_EQ(ClassFromId(0x0200000E), nullptr);
  // TTestEntity is now listed by managers 2 and 3 alike; the lower number is the one returned.
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TTestEntity)), 0x02000000);

  // Slots between the registered numbers stay empty.
  EXPECT_EQ(RegisterClassManager(7, 0x100101, classes), 1);
  EXPECT_EQ(GetClassManagerCount(), 8);
  EXPECT_EQ(GetClassManager(6), nullptr);
  EXPECT_EQ(ClassFromId(0x07000001), RUNTIME_CLASS(TTestPart));
}

TEST_F(ClassManagers, FreeingEmptiesTheRegistry)
{
  FreeClassManagers();
  EXPECT_EQ(GetClassManagerCount(), 0);
  EXPECT_EQ(ClassFromId(0x0200000E), nullptr);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TTestPart)), -1);
  CArchive out;
  // With no slots at all, not even the empty slot 0 is written, only the count.
  SerializeClassManagerTable(out);
  EXPECT_EQ(out.Bytes(), HexBytes("00000000"));
}

TEST_F(ClassManagers, PolymorphicMemberIsItsIdentifierAndItsData)
{
  TTestPart part;
  part.value = 42;
  part.label = "P";
  CArchive out;
  WriteObjectById(out, part);
  // Identifier 0x0200000E in little-endian order, then 42 as 2A000000, then the label as its
  // length 1 and the letter P.
  EXPECT_EQ(out.Bytes(), HexBytes("0E000002 2A000000 0150"));

  CArchive in(out.Bytes());
  std::unique_ptr<TTestPart> back = ReadObjectById<TTestPart>(in, RUNTIME_CLASS(TTestPart));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, 42);
  EXPECT_EQ(back->label, "P");
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(ClassManagers, ObjectOfAClassWithoutIdentifierIsNotWritten)
{
  TParameter unregistered;
  CArchive out;
  // The identifier must be looked up before the first byte is written, or the archive would keep
  // part of an object.
  EXPECT_THROW(WriteObjectById(out, unregistered), CArchiveException);
  EXPECT_TRUE(out.Bytes().empty());
}

// A model holding a polymorphic member: it takes a new member only when the
// whole member was read.
struct TTestModel {
  std::unique_ptr<TTestPart> member;
  // The assignment runs only after ReadObjectById has returned, so an exception leaves the former
  // member in place.
  void Read(CArchive& ar) { member = ReadObjectById<TTestPart>(ar, RUNTIME_CLASS(TTestPart)); }
};

TEST_F(ClassManagers, MemberThatCannotBeReadLeavesTheModelAsItWas)
{
  // Identifiers stand in file order: 0F000002 is manager 2, position 15, one past TTestPart.
  // 00000003 is TTestEntity, which is registered but is not a TTestPart, so the requested class is
  // checked as well. In the data cut short, the label announces five bytes and three follow; the
  // cause is then endOfFile, not badClass.
  const struct {
    const char* what;
    const char* hex;
    CArchiveException::Cause cause;
  } cases[] = {
      {"position past the table", "0F000002 2A000000 00", CArchiveException::badClass},
      {"no such manager", "00000005 2A000000 00", CArchiveException::badClass},
      {"manager without classes", "00000001 2A000000 00", CArchiveException::badClass},
      {"identifier of no class", "FFFFFFFF 2A000000 00", CArchiveException::badClass},
      {"class without factory", "00000002 2A000000 00", CArchiveException::badClass},
      {"class of another kind", "00000003 2A000000 00", CArchiveException::badClass},
      {"data cut short", "0E000002 2A000000 05414243", CArchiveException::endOfFile},
      {"identifier cut short", "0E00", CArchiveException::endOfFile},
  };
  for (const auto& c : cases) {
    TTestModel model;
    model.member = std::make_unique<TTestPart>();
    model.member->value = 7;
    TTestPart* before = model.member.get();
    // Taken after the model has its member, so a half-read part that was created and not destroyed
    // would raise the count. The data cut short tests exactly this.
    const int live = TTestPart::live;
    CArchive in(HexBytes(c.hex));
    try {
      model.Read(in);
      ADD_FAILURE() << c.what << ": read";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.what;
      EXPECT_FALSE(std::string(e.what()).empty()) << c.what;
    }
    EXPECT_EQ(model.member.get(), before) << c.what;
    EXPECT_EQ(model.member->value, 7) << c.what;
    EXPECT_EQ(TTestPart::live, live) << c.what;
  }
}

TEST_F(ClassManagers, UnknownIdentifierIsNamedInTheMessage)
{
  // The bytes are reversed on purpose: the message has to show the identifier as a number, not in
  // file order.
  CArchive in(HexBytes("0F000002"));
  try {
    ReadObjectById(in);
    FAIL() << "read";
  } catch (const CArchiveException& e) {
    EXPECT_NE(std::string(e.what()).find("0x0200000F"), std::string::npos) << e.what();
  }
}

} // namespace

// A report-sized table: the class at each position gets that position, the
// last of 61 in manager 4 the identifier the report files hold for it.
TEST(ClassManagerTable, SixtyOneClassesTakeTheirPositions)
{
  static CRuntimeClass classes[61];
  static std::vector<std::string> names;
  std::vector<const CRuntimeClass*> table;
  // Sized once before the loop because the classes keep c_str() pointers; letting the vector grow
  // later could move the strings and leave those pointers dangling.
  names.resize(61);
  for (int i = 0; i < 61; ++i) {
    names[i] = "TReportClass" + std::to_string(i);
    classes[i] = {names[i].c_str(), 1, nullptr, RUNTIME_CLASS(CObject)};
    table.push_back(&classes[i]);
  }
  // Built directly and never registered, so the shared registry is not touched. Position 60 is
  // 0x3C, hence the identifier 0x0400003C.
  TClassManager manager(4, 0x091215, table);
  for (int i = 0; i < 61; ++i)
    EXPECT_EQ(manager.GetClassId(&classes[i]), 0x04000000 | i) << i;
  EXPECT_EQ(manager.GetClassId(&classes[60]), 0x0400003C);
  EXPECT_EQ(manager.GetClassAt(60), &classes[60]);
  EXPECT_EQ(manager.GetClassAt(61), nullptr);
  EXPECT_EQ(manager.GetClassId(RUNTIME_CLASS(TCatElement)), -1);

  // A manager without a table carries only versions: -1 for every class,
  // also for the classes another manager holds.
  TClassManager versionsOnly;
  versionsOnly.SetNumber(4);
  EXPECT_FALSE(versionsOnly.HasClassTable());
  EXPECT_EQ(versionsOnly.GetClassId(&classes[0]), -1);
  EXPECT_EQ(versionsOnly.GetClassId(RUNTIME_CLASS(TCatElement)), -1);
  // Until a file version is set, a manager reports its current version.
  EXPECT_EQ(versionsOnly.GetFileVersion(), versionsOnly.GetCurrentVersion());
}
