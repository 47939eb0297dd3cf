/*
 * Tests the shared catalogues of domes, secondary elements and soils: their contents, the lookups
 * by index, and the records of single entries. The fixture refills the catalogues before each
 * test, because the lookups raise on an empty one. Record tests write a catalogue entry and
 * compare the bytes with a hand-built record, then read such bytes into a new object; a
 * default-built CArchive collects bytes, and one built from bytes supplies them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Archive.h"
#include "slab/ProjectFileVersion.h"
#include "slab/SlabCatalogues.h"
#include "SlabBytes.h"

namespace {

class DomeCatalogue : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Release comes before ensure, so that each test starts from newly built entries and not from
    // ones changed earlier.
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
  }
  void TearDown() override { ReleaseSlabCatalogues(); }
};

TEST_F(DomeCatalogue, RowsAsListed)
{
  ASSERT_EQ(GetDomeCatalogue().size(), 17u);
  ASSERT_EQ(GetDuvraCatalogue().size(), 2u);
  struct Row {
    int index;
    const char* name;
    double module, height, bearing, fill;
    int lunetta;
  };
  // A sample of the 17 entries, with the first and the last among them, so a row added or dropped
  // in between shifts an index and shows.
  const Row rows[] = {
    {0, "Tessal H5", 0.56, 0.005, 0.185, 115.5, 0},    {3, "Orvana H13.5", 0.548, 0.135, 0.118, 216.2, 0},
    {6, "Orvana H26-1B", 0.557, 0.26, 0.128, 330, 0},  {10, "Orvana H45", 0.548, 0.45, 0.11, 565.77, 0},
    {15, "Orvana H70", 0.71, 0.7, 0.085, 883.2, 0},    {16, "Lunetta", 0.57, 0.7, 0.107, 171.5, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TOrvanaObject& dome = GetDomeEntry(row.index);
    EXPECT_EQ(dome.Name, row.name);
    EXPECT_EQ(dome.ModuleX, row.module);
    EXPECT_EQ(dome.ModuleY, row.module);
    EXPECT_EQ(dome.Height, row.height);
    EXPECT_EQ(dome.BearingWidth, row.bearing);
    EXPECT_EQ(dome.FillWeight, row.fill);
    EXPECT_EQ(dome.IsLunetta, row.lunetta);
    EXPECT_EQ(dome.SectionP, 0.05);
    EXPECT_EQ(dome.SectionR, 4.0);
    EXPECT_EQ(dome.Profile.size(), 6u);
  }
  EXPECT_EQ(GetDuvraEntry(1).Values[3], 0.227);
  EXPECT_EQ(GetDuvraEntry(1).Profile.size(), 5u);
  EXPECT_EQ(GetDuvraEntry(0).Profile[1].y, -0.073);
}

TEST_F(DomeCatalogue, ProfilesTraceHalfTheModule)
{
  // The H26-1B profile spans exactly half its module; Tessal's six flat
  // steps of 0.04667 add to 0.28002.
  double x = 0;
  // Profile points are steps from one to the next, not positions, so their x values add up to the
  // width covered.
  for (const T2DPoint& v : GetDomeEntry(6).Profile)
    x += v.x;
  EXPECT_NEAR(x, 0.557 / 2, 1e-9);
  x = 0;
  for (const T2DPoint& v : GetDomeEntry(1).Profile) {
    EXPECT_EQ(v.y, 0.0);
    x += v.x;
  }
  EXPECT_NEAR(x, 0.28002, 1e-12);
  // Families share one profile.
  EXPECT_EQ(GetDomeEntry(13).Profile[4].y, -0.02671);
  EXPECT_EQ(GetDomeEntry(10).Profile[1].x, 0.096154);
}

TEST_F(DomeCatalogue, FillWeightPerArea)
{
  // 382 N over 0.548 m x 0.548 m = 382 / 0.300304.
  EXPECT_NEAR(GetDomeEntry(5).GetFillWeightPerArea(), 1272.0443, 1e-4);
  // The module is 0.57 m square, or 0.3249 m², which gives about 527.9 N/m².
  EXPECT_NEAR(GetDomeEntry(16).GetFillWeightPerArea(), 171.5 / 0.3249, 1e-9);
}

TEST_F(DomeCatalogue, LegacyNames)
{
  struct Case {
    double height;
    int lunetta;
    const char* name;
  } cases[] = {{0.26, 0, "Orvana26"},  {0.095, 0, "Orvana9.5"}, {0.135, 0, "Orvana13.5"},
               {0.7, 0, "Orvana70"},   {0.005, 0, "Orvana0.5"}, {0.7, 1, "Lunetta"}};
  // The name is the height in centimetres without trailing zeros: 0.095 gives 9.5 and 0.26 gives
  // 26. The lunetta flag overrides the height, so 0.7 yields either Orvana70 or Lunetta.
  for (const Case& c : cases) {
    TOrvanaObject dome;
    dome.Height = c.height;
    dome.IsLunetta = c.lunetta;
    EXPECT_EQ(dome.BuildLegacyName(), c.name) << c.height;
  }
}

TEST_F(DomeCatalogue, LookupOutsideRaises)
{
  // Each upper case is the first index past the end: 17 domes, 2 secondary elements and 11 soils,
  // counted from 0.
  EXPECT_THROW(GetDomeEntry(17), std::invalid_argument);
  EXPECT_THROW(GetDomeEntry(-1), std::invalid_argument);
  EXPECT_THROW(GetDuvraEntry(2), std::invalid_argument);
  EXPECT_THROW(GetSoilEntry(11), std::invalid_argument);
}

TEST_F(DomeCatalogue, ReleaseEmptiesAndEnsureRefills)
{
  ReleaseSlabCatalogues();
  EXPECT_TRUE(GetDomeCatalogue().empty());
  EXPECT_TRUE(GetDuvraCatalogue().empty());
  EXPECT_TRUE(GetSoilCatalogue().empty());
  // A lookup does not refill a released catalogue; it raises until EnsureSlabCatalogues has run.
  EXPECT_THROW(GetDomeEntry(0), std::invalid_argument);
  EnsureSlabCatalogues();
  // The second call must find the catalogues filled and add nothing, or the counts below would
  // double.
  EnsureSlabCatalogues();
  EXPECT_EQ(GetDomeCatalogue().size(), 17u);
  EXPECT_EQ(GetSoilCatalogue().size(), 11u);
}

SlabBytes DomeRecord(bool withName)
{
  SlabBytes b;
  // In order: both module sides, height, SectionP, SectionR, bearing width and fill weight. The
  // name comes last and is left out for older versions.
  b.Double(0.557).Double(0.557).Double(0.26).Double(0.05).Double(4).Double(0.128).Double(330);
  if (withName)
    b.Text("Orvana H26-1B");
  return b;
}

TEST_F(DomeCatalogue, DomeRecordBytes)
{
  CArchive out;
  // Serialize both reads and writes, so it is not const; the cast lets a catalogue entry be
  // written.
  const_cast<TOrvanaObject&>(GetDomeEntry(6)).Serialize(out);
  EXPECT_EQ(out.Bytes(), DomeRecord(true).bytes);

  TOrvanaObject read;
  read.IsLunetta = 1; // not in the record: kept
  CArchive in(DomeRecord(true).bytes);
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.Name, "Orvana H26-1B");
  EXPECT_EQ(read.BearingWidth, 0.128);
  EXPECT_EQ(read.SectionR, 4.0);
  EXPECT_EQ(read.IsLunetta, 1);
}

TEST_F(DomeCatalogue, OlderDomeRecordsTakeTheLegacyName)
{
  TProjectFileVersionScope version(263);
  TOrvanaObject read;
  CArchive in(DomeRecord(false).bytes);
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  // With no name in the record, it is built from the height just read, 0.26. A new object's own
  // name has a space, "Orvana 26", so this one was not simply kept.
  EXPECT_EQ(read.Name, "Orvana26");
}

TEST_F(DomeCatalogue, ShortDomeRecordChangesNothing)
{
  auto bytes = DomeRecord(true).bytes;
  // The cut falls in the name, after all seven numbers could be read. They must still not reach
  // the object, which keeps its defaults.
  bytes.resize(bytes.size() - 3);
  TOrvanaObject read;
  CArchive in(bytes);
  EXPECT_THROW(read.Serialize(in), CArchiveException);
  EXPECT_EQ(read.Name, "Orvana 26");
  EXPECT_EQ(read.ModuleX, 0.5415);
  EXPECT_EQ(read.FillWeight, 412.5);
}

TEST_F(DomeCatalogue, SecondaryElementRecord)
{
  SlabBytes b;
  // The record is just the six values in order, with no count, name or profile.
  for (double v : {0.283, 0.2, 0.283, 0.227, 1190.0, 210.0})
    b.Double(v);
  CArchive out;
  const_cast<TDuvraObject&>(GetDuvraEntry(1)).Serialize(out);
  EXPECT_EQ(out.Bytes(), b.bytes);
  TDuvraObject read;
  // This differs from the 1190 in the record, so the check after reading proves that the value was
  // replaced.
  EXPECT_EQ(read.Values[4], 377.5); // first entry's values by default
  CArchive in(b.bytes);
  read.Serialize(in);
  EXPECT_EQ(read.Values[4], 1190.0);
}

} // namespace
