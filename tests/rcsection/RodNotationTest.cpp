// Bar areas and notation, the bar record's file form against hand-written
// bytes, groups and direction labels.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/ClassManager.h"
#include "foundation/GlobalVertical.h"
#include "materials/ByteWriter.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "rcsection/RodPosition.h"

namespace {

// Exercises SRodPosition by feeding it size texts and archive bytes and comparing the fields, text
// and bytes that come back. The record layout read from an archive depends on the file version
// held by the shared material class manager, so the RodFile fixture registers that manager before
// a test and resets the versions after it. Failure cases start from known field values, which
// shows that a refused text or record leaves the bar as it was. The last test also switches the
// global vertical, which is shared state, and puts Z up back at its end.
struct NotationCase {
  const char* text;
  double mm2; // area before the multiplier
  const char* formatted;
};

TEST(RodNotation, ReadAreaAndFormatBack)
{
  // A plain number is a diameter: 16 gives pi x 16 x 16 / 4 = 201.06 mm2. Q is a square side (12 x
  // 12 = 144), R two sides (20 x 10 = 200) and A the area itself. Letter case and outer blanks are
  // accepted but not kept in the formatted text.
  const NotationCase cases[] = {
      {"16", 201.0619298, "16"}, {"Q12", 144, "Q12"},           {"q12", 144, "Q12"},
      {"R20x10", 200, "R20x10"}, {"R20X10", 200, "R20x10"},     {"A113", 113, "A113"},
      {" Q12", 144, "Q12"},      {"  16  ", 201.0619298, "16"}, {"Q12 ", 144, "Q12"},
  };
  for (const NotationCase& c : cases) {
    SRodPosition rod;
    ASSERT_TRUE(rod.ParseSize(c.text)) << c.text;
    EXPECT_NEAR(rod.GetNominalArea(), c.mm2, 1e-6) << c.text;
    EXPECT_NEAR(rod.GetScaledArea(), c.mm2 * 1e-6, 1e-12) << c.text;
    std::string out;
    rod.FormatSize(out);
    EXPECT_EQ(out, c.formatted) << c.text;
  }
  SRodPosition rod;
  rod.multiplier = 2;
  // The text rounds to whole mm2 while the stored area stays 112.6, so the scaled area is 2 x
  // 112.6 x 1e-6 = 225.2e-6 m2.
  rod.SetArea(112.6);
  std::string out;
  rod.FormatSize(out);
  EXPECT_EQ(out, "A113");
  EXPECT_NEAR(rod.GetScaledArea(), 225.2e-6, 1e-15);
  rod.SetArea(0);
  EXPECT_EQ(rod.area, 112.6) << "a non-positive area changes nothing";
}

TEST(RodNotation, IncompleteAndZeroNotationsAreRefused)
{
  // Signs, inner blanks, trailing characters, missing or zero sizes and a number too large for a
  // 32-bit int must all fail.
  for (const char* text : {"", "   ", "-16", "A-5", "R20-10", "abc", "12abc", "Q0", "R0x5", "R5x0", "A0", "0",
                           "Q", "R20x", "A 113", "Q12.5", "16 16", "99999999999"}) {
    SRodPosition rod;
    // Non-zero start values reveal a parse that writes fields before it has accepted the whole
    // text.
    rod.d = 7;
    rod.area = 55;
    EXPECT_FALSE(rod.ParseSize(text)) << '"' << text << '"';
    EXPECT_EQ(rod.d, 7) << text;
    EXPECT_EQ(rod.secondSize, 0) << text;
    EXPECT_EQ(rod.area, 55) << text;
  }
  // A stale area does not come back through a zero size.
  SRodPosition rod;
  ASSERT_TRUE(rod.ParseSize("A113"));
  ASSERT_TRUE(rod.ParseSize("Q12"));
  EXPECT_FALSE(rod.ParseSize("Q0"));
  EXPECT_FALSE(rod.IsAreaGiven());
  EXPECT_EQ(rod.GetNominalArea(), 144);
}

class RodFile : public ::testing::Test {
protected:
  RodFile() { EnsureMaterialClassManager(); }
  // OlderRecords sets an old version on the shared manager; left in place, it would change the
  // layout that later tests read.
  ~RodFile() override { ResetClassFileVersions(); }

  // The values differ from one another, so two fields swapped in the file form show up in the byte
  // comparison.
  static SRodPosition Sample()
  {
    SRodPosition r;
    r.x = 0.1;
    r.y = -0.2;
    r.d = 20;
    r.secondSize = 10;
    r.area = 3.5;
    r.firstIndex = 4;
    r.secondRowCode = 5;
    r.rowCode = 0x00020001;
    r.catalogueIndex = 6;
    r.flags = 1;
    r.multiplier = 2.5;
    r.extraX = 7;
    r.extraY = 8;
    r.materialIndex = 3;
    return r;
  }
};

TEST_F(RodFile, CurrentRecordIs84KnownBytes)
{
  SRodPosition r = Sample();
  r.barLink = reinterpret_cast<ISteelRodLink*>(0x1234);
  CArchive out;
  r.Serialize(out);
  ByteWriter w;
  // The 0 between firstIndex 4 and secondRowCode 5 is the link's slot. Six doubles and nine ints
  // make 48 + 36 = 84 bytes.
  w.F64(0.1).F64(-0.2).I32(20).I32(10).F64(3.5).I32(4).I32(0).I32(5).I32(0x00020001).I32(6).I32(1);
  w.F64(2.5).F64(7).F64(8).I32(3);
  ASSERT_EQ(w.bytes.size(), 84u);
  EXPECT_EQ(out.Bytes(), w.bytes) << "the link is written as 0";

  CArchive in(out.Bytes());
  SRodPosition back;
  back.barLink = reinterpret_cast<ISteelRodLink*>(0x99);
  back.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(back.barLink, nullptr) << "a link read from a file is never used";
  CArchive again;
  back.Serialize(again);
  EXPECT_EQ(again.Bytes(), w.bytes) << "what is written reads back whole";
}

TEST_F(RodFile, OlderRecords)
{
  struct Case {
    int version;
    std::size_t bytes;
  };
  // The oldest form has three doubles and seven ints, 24 + 28 = 52 bytes. The next adds secondSize
  // and three doubles (+28 = 80), the last materialIndex (+4 = 84).
  for (const Case& c : {Case{0x060112, 52}, Case{0x090112, 80}, Case{0x090113, 84}}) {
    ByteWriter w;
    w.F64(0.1).F64(-0.2).I32(20);
    if (c.bytes > 52)
      w.I32(10);
    // A non-zero link slot proves that its four bytes are consumed but not turned into a pointer.
    w.F64(3.5).I32(4).I32(0x5555).I32(5).I32(0x00020001).I32(6).I32(1);
    if (c.bytes > 52)
      w.F64(2.5).F64(7).F64(8);
    if (c.bytes > 80)
      w.I32(3);
    ASSERT_EQ(w.bytes.size(), c.bytes);
    // The bytes carry no version of their own, so it has to be set before Serialize reads them.
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(c.version);
    CArchive in(w.bytes);
    SRodPosition r;
    r.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u) << std::hex << c.version;
    EXPECT_EQ(r.d, 20);
    EXPECT_EQ(r.rowCode, 0x00020001);
    // Fields absent from an older record take the defaults 0, 1.0 and -1.
    EXPECT_EQ(r.secondSize, c.bytes > 52 ? 10 : 0);
    EXPECT_EQ(r.multiplier, c.bytes > 52 ? 2.5 : 1.0);
    EXPECT_EQ(r.materialIndex, c.bytes > 80 ? 3 : -1);
    EXPECT_EQ(r.barLink, nullptr);
  }
}

TEST_F(RodFile, ShortOrDamagedRecordChangesNothing)
{
  CArchive out;
  Sample().Serialize(out);
  const std::vector<std::uint8_t>& bytes = out.Bytes();
  // Steps of 3 cut both inside fields and between them, from 0 to 81 bytes; the full 84 is not
  // reached.
  for (std::size_t n = 0; n < bytes.size(); n += 3) {
    CArchive in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    SRodPosition r;
    EXPECT_THROW(r.Serialize(in), CArchiveException) << n;
    // From n = 21 on, the bytes of x and d are present, yet both must stay 0: nothing is stored
    // until the whole record has been read.
    EXPECT_EQ(r.d, 0) << n;
    EXPECT_EQ(r.x, 0) << n;
  }
  ByteWriter w;
  // This record has its full 84 bytes, so the refusal comes from the NaN coordinate and not from
  // the length.
  w.F64(std::nan("")).F64(0).I32(20).I32(0).F64(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
  w.F64(1).F64(0).F64(0).I32(-1);
  CArchive in(w.bytes);
  SRodPosition r;
  EXPECT_THROW(r.Serialize(in), CArchiveException);
  EXPECT_EQ(r.d, 0);
}

TEST(RodNotation, GroupsAndLabels)
{
  TRodArray rods(3);
  rods[0].d = 20;
  rods[1].d = 16;
  rods[2].SetArea(100);
  TRodGroupArray groups;
  // Starting with seven groups shows that the copy shrinks the array to one group per rod.
  groups.SetSize(7);
  CopyRodsToGroups(rods, groups);
  ASSERT_EQ(groups.GetSize(), 3);
  EXPECT_EQ(groups.GetAt(0).Count, 1);
  EXPECT_EQ(groups.GetAt(0).Diameter, 20);
  EXPECT_EQ(groups.GetAt(1).Diameter, 16);
  EXPECT_EQ(groups.GetAt(2).Diameter, 0);
  EXPECT_EQ(groups.GetAt(2).Spacing, 0);

  std::string text;
  SetGlobalZUp(false); // Y up
  // 0x8003 still finds a side's label despite its high bit. The text is reused between calls, so 9
  // and -1 must clear the label left by the previous index.
  const std::pair<int, const char*> labels[] = {
      {0, "Superiore"}, {1, "Inferiore"}, {0x8003, "Sinistra"}, {4, "Angolo"}, {5, "Dir.XX"},
      {6, "Dir.ZZ"},    {7, "Parete"},    {8, "Bordo inf."},    {9, ""},       {-1, ""}};
  for (const auto& [index, label] : labels) {
    GetDirectionLabel(text, index);
    EXPECT_EQ(text, label) << index;
  }
  GetDirectionName(text);
  EXPECT_EQ(text, "ZZ");
  SetGlobalZUp(true);
  GetDirectionLabel(text, 6);
  EXPECT_EQ(text, "Dir.YY");
  GetDirectionName(text);
  EXPECT_EQ(text, "YY");
  // Any vertical but Y labels the third direction YY; only Z is "Z up".
  GetGlobalVertical() = T3DPoint(1, 0, 0);
  GetDirectionLabel(text, 6);
  EXPECT_EQ(text, "Dir.YY");
  EXPECT_FALSE(IsGlobalZUp());
  SetGlobalZUp(true);
}

} // namespace
