/*
 * Tests a slab area: how dome centres are laid over a given size, which sizes are refused, the
 * soil stiffness under the domes, and the record an area reads and writes. The dome and soil
 * catalogues are shared by the whole program, so the fixture releases them around every test and
 * constructing an area fills them again. AreaRecord builds record bytes by hand; tests compare
 * them with what Serialize writes, or feed them to it whole, spoiled or cut short. After a
 * refusal, ExpectUntouched checks the area and the shared soils together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SlabBytes.h"
#include "platform/core/Archive.h"
#include "slab/Area.h"
#include "slab/ProjectFileVersion.h"

namespace {

class SlabArea : public ::testing::Test {
protected:
  // Some tests edit soils in place, so a catalogue left behind would carry a renamed User1 into
  // the next test. Releasing here as well clears what other tests of the same program left.
  void SetUp() override { ReleaseSlabCatalogues(); }
  void TearDown() override { ReleaseSlabCatalogues(); }
};

void ExpectCentres(const std::vector<double>& centres, int count, double first, double step)
{
  // An ASSERT, so that the loop below cannot index past the end. It leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(centres.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    EXPECT_NEAR(centres[i], first + i * step, 1e-12) << i;
}

// Centres run symmetrically about 0, and a dome counts when part of it lies on the slab. For 4 m
// the fourth dome from the middle, at 2.228, starts at 1.9495 and is kept; a fifth would start at
// 2.5065, past the edge at 2. That makes 4 + 1 + 4 = 9.
TEST_F(SlabArea, DomeCentresCoverTheSlab)
{
  TOrvnArea area; // 4 x 4 of the 0.557 module
  ExpectCentres(area.DomeCentresX, 9, -2.228, 0.557);
  ExpectCentres(area.DomeCentresY, 9, -2.228, 0.557);

  area.DomeIndex = 3; // 0.548
  // SetSize lays the centres out with the dome selected by then, so the index is set first. The
  // fifth dome a side, at 2.74, starts at 2.466, just inside the edge at 2.5: 11 in all.
  ASSERT_EQ(area.SetSize(5, 5), 1);
  ExpectCentres(area.DomeCentresX, 11, -2.74, 0.548);

  area.DomeIndex = 6;
  // Half of this side is exactly one module, so the outer centres fall on the slab's edges.
  ASSERT_EQ(area.SetSize(2 * 0.557, 1), 1);
  ExpectCentres(area.DomeCentresX, 3, -0.557, 0.557);
  // 1 m of 0.557 modules: the centre dome and a partial one on each side.
  ExpectCentres(area.DomeCentresY, 3, -0.557, 0.557);
}

TEST_F(SlabArea, LayOutGroupsWithGaps)
{
  // Two modules of 1 per group, gap 0.5 flagged, from offset 0 (mode 0):
  // centres 0.5, 1.5 | gap at 2.25 | 3, 4 | gap at 4.75.
  std::vector<double> centres, gaps;
  double start = 0;
  // The 10 shifts each position listed above: 0.5 becomes 10.5 and 2.25 becomes 12.25. The second
  // gap, from 4.5 to 5, ends exactly at the length and still counts.
  EXPECT_EQ(LayOutModules(start, 5, 10, 1, 0.5, 0, 2, 1, centres, gaps), 4);
  const std::vector<double> expectCentres = {10.5, 11.5, 13, 14};
  const std::vector<double> expectGaps = {12.25, 14.75};
  EXPECT_EQ(centres, expectCentres);
  EXPECT_EQ(gaps, expectGaps);
  // No step, no pattern; a start far before the length ends.
  EXPECT_EQ(LayOutModules(start, 5, 0, 0, 0, 1, 1, 0, centres, gaps), 0);
  // At this magnitude adding a step of 1 leaves a double unchanged, so a walk from here would
  // never reach the length. The call has to give up with 0 instead.
  start = -1e300;
  EXPECT_EQ(LayOutModules(start, 5, 0, 1, 0, 0, 1, 0, centres, gaps), 0);
}

TEST_F(SlabArea, SetSizeRefusesWithoutChange)
{
  TOrvnArea area;
  // NaN makes every ordered comparison false, so a check that only asks whether a side is too
  // small or too large would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Below a centimetre the plate size and the pier step divide by almost 0.
  for (auto [x, y] :
       {std::pair{0.0, 4.0}, {4.0, -1.0}, {nan, 4.0}, {4.0, 1e9}, {4.0e-178, 4.0}, {4.0, 0.0099}}) {
    EXPECT_EQ(area.SetSize(x, y), 0) << x << " " << y;
    EXPECT_EQ(area.SizeX, 4.0);
    EXPECT_EQ(area.SizeY, 4.0);
    EXPECT_EQ(area.DomeCentresX.size(), 9u);
  }
  // The limit itself is accepted; only sides below it are refused.
  EXPECT_EQ(area.SetSize(TOrvnArea::kMinSide, 4), 1);
}

TEST_F(SlabArea, EffectiveWinkler)
{
  // k 1e7 (User3), bearing foot f 0.128 on a module a 0.557:
  // k f²/a² without sub-base; through 0.3 m of aggregate at 60° the foot
  // widens to w = 0.128 + 2 · 0.3 · tan 30° = 0.47441 m.
  struct Case {
    const char* name;
    int mud, aggregate;
    double angle, expected;
  } cases[] = {
    {"bare soil", 0, 0, 60, 528091.95},
    {"aggregate at 60", 0, 1, 60, 7254334.47},
    {"aggregate at -60", 0, 1, -60, 7254334.47},
    {"mud slab", 1, 0, 60, 1e7},
    {"mud slab over aggregate", 1, 1, 60, 1e7},
    {"aggregate at 90", 0, 1, 90, 1e7},
    {"aggregate at 0 spreads past the module", 0, 1, 0, 1e7},
  };
  // A new area has soil 10 and dome 6, which supply the k, f and a above. The widened foot is
  // capped at the module: at 0° the spread has no bound, so w = a and k stays 1e7. A mud slab
  // gives the full k with or without aggregate.
  TOrvnArea area;
  for (const Case& c : cases) {
    // One area serves all cases, so each sets all three inputs; otherwise the previous case would
    // leak in.
    area.MudSlabActive = c.mud;
    area.AggregateActive = c.aggregate;
    area.SpreadAngle = c.angle;
    EXPECT_NEAR(area.GetEffectiveWinkler(), c.expected, 0.01) << c.name;
  }
}

TEST_F(SlabArea, UserSoilDefaultsFollowTheStandard)
{
  TOrvnArea area;
  // Edit one user soil first, so that the reset is seen to overwrite values and not just to find
  // defaults.
  GetSoilEntry(9).Winkler = 5;
  GetSoilEntry(9).AllowableStress = 6;
  ResetUserSoils(kStandardCSA);
  // 100 lb/in³ and 2500 lb/ft² with g 9.80665 and the pound of 0.4536 kg.
  for (int i = 8; i <= 10; ++i) {
    // The tolerance tells the two pounds apart: with 0.45359237 kg the stiffness would come out
    // about 460 lower, well outside the 100 allowed.
    EXPECT_NEAR(GetSoilEntry(i).Winkler, 2.71452e7, 1e2);
    EXPECT_NEAR(GetSoilEntry(i).AllowableStress, 1.19703e5, 1);
  }
  ResetUserSoils(kStandardEC2);
  EXPECT_EQ(GetSoilEntry(9).Winkler, 1e7);
  EXPECT_EQ(GetSoilEntry(9).AllowableStress, 2e5);
  // Gravel, the last soil before the user ones, must come through both resets unchanged.
  EXPECT_EQ(GetSoilEntry(7).Winkler, 180000000.0);
  EXPECT_EQ(GetSoilEntry(7).AllowableStress, 250000.0);
}

// The catalogue soils as a record writes them.
void AppendSoils(SlabBytes& b)
{
  struct Soil {
    const char* name;
    double k, s;
    int user;
  } soils[] = {{"Loose Sand", 4.8e6, 1e5, 0},         {"M.C. Sand", 9.6e6, 1.2e5, 0},
               {"Compact. Sand", 6.4e7, 1.5e5, 0},    {"M.C. Clayed Sand", 3.2e7, 1.5e5, 0},
               {"M.C. Silt Sand", 2.4e7, 1.3e5, 0},   {"Clay (qu<200 kPa)", 1.2e7, 1.5e5, 0},
               {"Clay (qu>400 kPa)", 4.8e7, 2e5, 0},  {"Gravel", 1.8e8, 2.5e5, 0},
               {"User1", 1e7, 2e5, 1},                {"User2", 1e7, 2e5, 1},
               {"User3", 1e7, 2e5, 1}};
  // The count leads, then each soil gives its TypeName, its Name, the two numbers and the user
  // flag. The two texts are equal until a soil is renamed.
  b.Int(11);
  for (const Soil& s : soils)
    b.Text(s.name).Text(s.name).Double(s.k).Double(s.s).Int(s.user);
}

// The defaults are those of a new area, so a test sets only the fields it cares about. The version
// chooses which fields are written but is not itself in the bytes; a reader has to be told it
// separately.
struct AreaRecord {
  double sizeX = 4, sizeY = 4;
  int cols = 4, rows = 4, dome = 6, duvra = 0, soil = 10, mud = 0;
  double mudThickness = 0.1;
  int aggregate = 0;
  double aggregateThickness = 0.3, angle = 60, strength = 12e6;
  int version = 265;

  std::vector<std::uint8_t> Bytes() const
  {
    SlabBytes b;
    b.Double(sizeX).Double(sizeY).Int(cols).Int(rows).Int(dome).Int(duvra).Int(soil).Int(mud).Double(mudThickness);
    if (version >= 258)
      b.Int(aggregate).Double(aggregateThickness).Double(angle);
    AppendSoils(b);
    // The strength follows the soils, not the other mud slab fields, so it is the last thing in
    // the record.
    if (version >= 259)
      b.Double(strength);
    return b.bytes;
  }
};

TEST_F(SlabArea, RecordBytesOfANewArea)
{
  TOrvnArea area;
  CArchive out;
  area.Serialize(out);
  const auto expected = AreaRecord().Bytes();
  EXPECT_EQ(out.Bytes(), expected);
}

TEST_F(SlabArea, RecordReadsEveryField)
{
  // Each value differs from what a new area holds, so a checked field that the reader skipped
  // would still show its old value.
  AreaRecord r;
  r.sizeX = 6;
  r.sizeY = 3;
  r.cols = 2;
  r.rows = 7;
  r.dome = 12;
  r.duvra = 1;
  r.soil = 2;
  r.mud = 1;
  r.mudThickness = 0.08;
  r.aggregate = 1;
  r.aggregateThickness = 0.2;
  r.angle = 45;
  r.strength = 2e7;
  TOrvnArea area;
  CArchive in(r.Bytes());
  area.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(area.SizeX, 6.0);
  EXPECT_EQ(area.Grid.Cols, 2);
  EXPECT_EQ(area.Grid.Rows, 7);
  EXPECT_EQ(area.DomeIndex, 12);
  EXPECT_EQ(area.DuvraIndex, 1);
  EXPECT_EQ(area.SoilIndex, 2);
  EXPECT_EQ(area.MudSlabActive, 1);
  EXPECT_EQ(area.MudSlabThickness, 0.08);
  EXPECT_EQ(area.AggregateActive, 1);
  EXPECT_EQ(area.AggregateThickness, 0.2);
  EXPECT_EQ(area.SpreadAngle, 45.0);
  EXPECT_EQ(area.MudSlabStrength, 2e7);
  // Centres follow the new size and the 0.71 module: 6 m gives 9 columns.
  ExpectCentres(area.DomeCentresX, 9, -2.84, 0.71);
}

TEST_F(SlabArea, OlderRecordsMapDomesAndKeepMissingFields)
{
  struct Case {
    int version, fileDome, dome;
  } cases[] = {{256, 0, 3}, {256, 1, 5}, {256, 2, 10}, {256, 5, 9}, {257, 0, 2},
               {263, 9, 16}, {263, 12, 12}, {264, 9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.fileDome);
    // The reader takes the version from this scope, which must match r.version and outlive
    // Serialize; otherwise the reader would expect fields that the bytes lack.
    TProjectFileVersionScope version(c.version);
    AreaRecord r;
    r.version = c.version;
    r.dome = c.fileDome;
    r.aggregate = 1;
    r.aggregateThickness = 0.5;
    r.strength = 3e7;
    TOrvnArea area;
    // Neither preset equals the record's 60 and 3e7, so a kept value can be told from a read one.
    area.SpreadAngle = 30;
    area.MudSlabStrength = 1e7;
    CArchive in(r.Bytes());
    area.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(area.DomeIndex, c.dome);
    EXPECT_EQ(area.AggregateActive, c.version >= 258 ? 1 : 0);
    EXPECT_EQ(area.AggregateThickness, c.version >= 258 ? 0.5 : 0.3);
    EXPECT_EQ(area.SpreadAngle, c.version >= 258 ? 60.0 : 30.0);
    EXPECT_EQ(area.MudSlabStrength, c.version >= 259 ? 3e7 : 1e7);
  }
}

TEST_F(SlabArea, SoilCatalogueTravelsWithTheRecord)
{
  TOrvnArea area;
  TOrvnSoil* user1 = GetSoilCatalogue()[8].get();
  user1->Name = "Site clay";
  user1->Winkler = 2.5e7;
  CArchive out;
  area.Serialize(out);

  // With a fresh catalogue, the edited name and stiffness can only come from the file. The release
  // also ends the use of user1, which pointed into the old catalogue.
  ReleaseSlabCatalogues();
  EnsureSlabCatalogues();
  TOrvnSoil* fresh = GetSoilCatalogue()[8].get();
  TOrvnArea reader;
  CArchive in(out.Bytes());
  reader.Serialize(in);
  // Same count: the soil objects are overwritten in place.
  EXPECT_EQ(GetSoilCatalogue()[8].get(), fresh);
  EXPECT_EQ(fresh->Name, "Site clay");
  EXPECT_EQ(fresh->TypeName, "User1");
  EXPECT_EQ(fresh->Winkler, 2.5e7);

  // Another count: the catalogue takes the file's.
  SlabBytes b;
  b.Int(2).Text("A").Text("a").Double(1e6).Double(1e5).Int(0).Text("B").Text("b").Double(2e6).Double(2e5).Int(1);
  CArchive soils(b.bytes);
  reader.SerializeSoils(soils);
  ASSERT_EQ(GetSoilCatalogue().size(), 2u);
  EXPECT_EQ(GetSoilEntry(1).Name, "b");
  EXPECT_EQ(GetSoilEntry(1).IsUser, 1);
}

// A refused record leaves area, grid and soils as they were.
void ExpectUntouched(const TOrvnArea& area)
{
  // Holds only for an area left at its defaults. The soil count is asserted before the lookup,
  // which raises on an index outside the catalogue.
  EXPECT_EQ(area.SizeX, 4.0);
  EXPECT_EQ(area.Grid.Cols, 4);
  EXPECT_EQ(area.DomeIndex, 6);
  EXPECT_EQ(area.SoilIndex, 10);
  EXPECT_EQ(area.MudSlabThickness, 0.1);
  EXPECT_EQ(area.DomeCentresX.size(), 9u);
  ASSERT_EQ(GetSoilCatalogue().size(), 11u);
  EXPECT_EQ(GetSoilEntry(0).TypeName, "Loose Sand");
}

TEST_F(SlabArea, BadRecordsAreRefused)
{
  struct Case {
    const char* name;
    void (*edit)(AreaRecord&);
  } cases[] = {
    {"dome past the catalogue", [](AreaRecord& r) { r.dome = 17; }},
    {"negative dome", [](AreaRecord& r) { r.dome = -1; }},
    {"secondary element", [](AreaRecord& r) { r.duvra = 2; }},
    {"soil past the file's soils", [](AreaRecord& r) { r.soil = 11; }},
    {"no cells", [](AreaRecord& r) { r.cols = 0; }},
    {"eleven rows", [](AreaRecord& r) { r.rows = 11; }},
    {"zero size", [](AreaRecord& r) { r.sizeX = 0; }},
    {"infinite size", [](AreaRecord& r) { r.sizeY = INFINITY; }},
    {"size of a million domes", [](AreaRecord& r) { r.sizeY = 1e6; }},
    {"zero mud slab", [](AreaRecord& r) { r.mudThickness = 0; }},
    {"aggregate not a number", [](AreaRecord& r) { r.aggregateThickness = NAN; }},
  };
  // Each case spoils one field of a valid record. The soil index stands before the soils, so it
  // can be checked against their count only once they have been read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaRecord r;
    r.strength = 5e6;
    c.edit(r);
    TOrvnArea area;
    CArchive in(r.Bytes());
    EXPECT_THROW(area.Serialize(in), CArchiveException);
    ExpectUntouched(area);
    EXPECT_EQ(area.MudSlabStrength, 12e6);
  }
}

TEST_F(SlabArea, BadSoilCountsAreRefused)
{
  // The bytes hold a single soil, so the two large counts promise more than follows.
  for (std::int32_t count : {-1, 12, 0x7FFFFFFF}) {
    SlabBytes b;
    b.Int(count).Text("A").Text("a").Double(1).Double(1).Int(0);
    TOrvnArea area;
    CArchive in(b.bytes);
    EXPECT_THROW(area.SerializeSoils(in), CArchiveException) << count;
    ExpectUntouched(area);
  }
}

TEST_F(SlabArea, TruncatedRecordChangesNothing)
{
  AreaRecord r;
  r.sizeX = 6;
  r.cols = 3;
  const auto bytes = r.Bytes();
  // Cuts the record at every byte, down to one short of the end, so nothing may be stored before
  // the last field is in. The size 6 and 3 columns differ from what ExpectUntouched wants, which
  // exposes an early store.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TOrvnArea area;
    CArchive in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n));
    EXPECT_THROW(area.Serialize(in), CArchiveException) << n;
    ExpectUntouched(area);
  }
}

} // namespace
