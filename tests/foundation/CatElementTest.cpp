/*
 * Checks the defaults, the archive layouts and the copying of a catalogue element. The layout read
 * depends on the file version held by class manager 2, not by manager 4 that registers the class,
 * so the tests first load a version table and then read the element. That version is shared state:
 * tests that set it inside a larger sequence wrap it in a TClassFileVersionScope, and the base
 * fixture rebuilds the registry for each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CatElement.h"
#include "foundation/ClassManager.h"
#include "foundation/ClassManagerFixture.h"
#include "platform/core/Archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class CatElement : public ClassManagerFixture {
protected:
  // Sets manager 2's file version as a catalogue database would.
  static void ReadGeometryVersion(std::uint32_t version)
  {
    CArchive table;
    // A table is a count followed by pairs of version and manager number. The first pair, -1 and
    // -1, stands for the empty slot 0; manager 1 gets its own current version, so only manager 2
    // can change.
    table << std::int32_t(3) << std::int32_t(-1) << std::int32_t(-1) << std::int32_t(0x090304)
          << std::int32_t(1) << static_cast<std::int32_t>(version) << std::int32_t(2);
    CArchive in(table.Bytes());
    SerializeClassManagerTable(in);
  }

  static void Fill(TCatElement& e)
  {
    e.m_name = "C25/30";
    e.m_colour = 0x00FF00;
    e.m_attribute = 3;
    e.m_number = 7;
  }
};

// "C25/30", colour 0x00FF00, attribute 3, then number 7 in the newest layout.
const char* kOldLayout = "06 43 32 35 2F 33 30 00FF0000 03000000";
// The first byte is the length of the name; the 32-bit values are little-endian, so 00FF0000 is
// the colour 0x00FF00.
const char* kNewLayout = "06 43 32 35 2F 33 30 00FF0000 03000000 07000000";

TEST_F(CatElement, NewElementHasItsDefaults)
{
  TCatElement e;
  EXPECT_EQ(e.GetName(), "");
  EXPECT_EQ(e.m_number, -1);
  EXPECT_EQ(e.m_colour, 255);
  EXPECT_EQ(e.m_attribute, 6);
  EXPECT_EQ(e.GetPageCount(), 0);
  EXPECT_EQ(e.GetPageClass(0), nullptr);
  EXPECT_EQ(e.GetKindName(), "");
}

TEST_F(CatElement, WritesTheNewestLayout)
{
  CArchive out;
  TCatElement e;
  Fill(e);
  e.Serialize(out);
  EXPECT_EQ(out.Bytes(), HexBytes(kNewLayout));
}

// Reading on both sides of the date that added the number.
struct GateCase {
  std::uint32_t version;
  const char* hex;
  int number;
};

class CatElementVersions : public CatElement, public testing::WithParamInterface<GateCase> {};

TEST_P(CatElementVersions, NumberIsReadOnlyFromNewerFiles)
{
  const GateCase& c = GetParam();
  ReadGeometryVersion(c.version);
  CArchive in(HexBytes(c.hex));
  TCatElement e;
  e.Serialize(in);
  // Shows that the right layout was chosen: skipping the number in a new file would leave four
  // bytes unread.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(e.GetName(), "C25/30");
  EXPECT_EQ(e.m_colour, 0x00FF00);
  EXPECT_EQ(e.m_attribute, 3);
  EXPECT_EQ(e.m_number, c.number);
}

// 0x010225 and 0x010226 are neighbours, so they fix the exact version at which the number appears;
// 0x080215 is manager 2's current version.
INSTANTIATE_TEST_SUITE_P(CatElement, CatElementVersions,
                         testing::Values(GateCase{0x000000, kOldLayout, -1},
                                         GateCase{0x010225, kOldLayout, -1},
                                         GateCase{0x010226, kNewLayout, 7},
                                         GateCase{0x080215, kNewLayout, 7}),
                         [](const testing::TestParamInfo<GateCase>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "v%06X", info.param.version);
                           return std::string(name);
                         });

TEST_F(CatElement, WrittenElementReadsBackWhetherOrNotATableWasRead)
{
  TCatElement e;
  Fill(e);
  CArchive out;
  WriteObjectById(out, e);

  // No version table read: the file is taken as this program writes it.
  {
    CArchive in(out.Bytes());
    auto back = ReadObjectById<TCatElement>(in, RUNTIME_CLASS(TCatElement));
    EXPECT_EQ(back->m_number, 7);
    EXPECT_EQ(in.Remaining(), 0u);
  }
  // A catalogue database of this program's version was read before.
  {
    TClassFileVersionScope scope;
    ReadGeometryVersion(0x080215);
    CArchive in(out.Bytes());
    auto back = ReadObjectById<TCatElement>(in, RUNTIME_CLASS(TCatElement));
    EXPECT_EQ(back->m_number, 7);
  }
  // An old catalogue database was read, and its reading has ended.
  {
    TClassFileVersionScope scope;
    // If this version outlived the scope, the read below would take the old layout and leave
    // m_number at -1.
    ReadGeometryVersion(0x010101);
  }
  CArchive in(out.Bytes());
  auto back = ReadObjectById<TCatElement>(in, RUNTIME_CLASS(TCatElement));
  EXPECT_EQ(back->m_number, 7);
  EXPECT_EQ(back->GetName(), "C25/30");
}

TEST_F(CatElement, ReadsTheNewestLayoutWithoutAnyManager)
{
  FreeClassManagers();
  CArchive in(HexBytes(kNewLayout));
  TCatElement e;
  e.Serialize(in);
  EXPECT_EQ(e.m_number, 7);
}

TEST_F(CatElement, ElementCutShortKeepsItsValues)
{
  // The attribute has two of its four bytes. Name and colour are complete, yet must not reach the
  // element, so values may be assigned only once everything has been read.
  CArchive in(HexBytes("06 43 32 35 2F 33 30 00FF0000 0300"));
  TCatElement e;
  EXPECT_THROW(e.Serialize(in), CArchiveException);
  EXPECT_EQ(e.GetName(), "");
  EXPECT_EQ(e.m_colour, 255);
}

TEST_F(CatElement, CopyValuesTakesTheLinksOnlyWhenAsked)
{
  TCatElement source;
  Fill(source);
  TParameter user;
  source.AddLink(&user, 1);

  TCatElement plain, linked;
  plain.CopyValues(source, 0);
  linked.CopyValues(source, 1);
  for (const TCatElement* e : {&plain, &linked}) {
    EXPECT_EQ(e->GetName(), "C25/30");
    EXPECT_EQ(e->m_colour, 0x00FF00);
    EXPECT_EQ(e->m_attribute, 3);
    EXPECT_EQ(e->m_number, 7);
  }
  EXPECT_FALSE(plain.HasLinkList());
  EXPECT_EQ(linked.GetLinks(), TParameterList{&user});
  // Links are kept at both ends: the linked copy has entered itself in the parameter's back links
  // after the source, while the plain copy is absent.
  EXPECT_EQ(user.GetBackLinks(), (TParameterList{&source, &linked}));
}

} // namespace
