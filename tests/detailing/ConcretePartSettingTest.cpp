/*
 * Checks that a structural line's concrete setting is stored and loaded byte for byte, that a
 * damaged record is refused as a whole, and that its lists become texts and stirrup candidates.
 * Stored turns a setting into bytes, and equal bytes stand for equal settings throughout.
 * DefaultBytes is a record built by hand, which the damage test alters at fixed offsets. Changed
 * differs from the defaults everywhere, so a member that a load misses or wrongly touches shows
 * up. FileVersion sets the version that loading goes by.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "detailing/ConcretePartSetting.h"
#include "femodel/StructuralParts.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

std::vector<std::uint8_t> Stored(TConcretePartSetting& s)
{
  // The archive decides the direction of Serialize: one made empty stores, one made from bytes
  // loads.
  CArchive out;
  s.Serialize(out);
  return out.Bytes();
}

void Int(std::vector<std::uint8_t>& b, std::uint32_t v)
{
  // Lowest byte first, whatever the machine's own order.
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}

void Dbl(std::vector<std::uint8_t>& b, double v)
{
  std::uint8_t raw[8];
  std::memcpy(raw, &v, 8);
  b.insert(b.end(), raw, raw + 8);
}

// The default setting as files hold it.
std::vector<std::uint8_t> DefaultBytes()
{
  // The offsets matter to the damage test: after five bytes and one integer the diameter count
  // stands at 9, the legs count at 25 and the spacing count at 33. The four spacings start at 37
  // and end the record at 69.
  std::vector<std::uint8_t> b{0x41, 0x01, 0x31, 0x01, 0x31};
  Int(b, 16);
  Int(b, 3);
  for (int d : {6, 8, 10})
    Int(b, d);
  Int(b, 1);
  Int(b, 2);
  Int(b, 4);
  for (double s : {0.05, 0.1, 0.15, 0.2})
    Dbl(b, s);
  return b;
}

// A setting unlike the defaults in every stored member.
TConcretePartSetting Changed()
{
  TConcretePartSetting s;
  s.FirstLetter = 'M';
  s.FirstRodNumber = "101";
  s.FirstHangerNumber = "7";
  s.ReferenceDiameter = 20;
  // The lists also differ from the defaults in length, so a load has to resize them and not just
  // overwrite elements.
  s.StirrupDiameters = {12};
  s.StirrupLegs = {2, 4};
  s.StirrupSpacings = {0.3};
  return s;
}

class FileVersion {
public:
  explicit FileVersion(int version)
  {
    // The member m_scope is constructed before this body runs, so it is already in place when the
    // version changes.
    EnsureMaterialClassManager();
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  }

private:
  TClassFileVersionScope m_scope;
};

std::string Label(const SRodGroup& g)
{
  // The spacing is shown in centimetres, 0.15 as 15. It is rounded because a plain cast would cut
  // a product that falls just below a whole number.
  return "ø" + std::to_string(g.Diameter) + "/" + std::to_string(int(std::lround(g.Spacing * 100)));
}

} // namespace

TEST(ConcretePartSetting, DefaultsHaveTheirKnownBytes)
{
  TConcretePartSetting s;
  const auto bytes = Stored(s);
  EXPECT_EQ(bytes.size(), 69u);
  EXPECT_EQ(bytes, DefaultBytes());

  // Loading into a setting that differs everywhere proves that each default comes from the bytes
  // and was not there before.
  TConcretePartSetting back = Changed();
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(Stored(back), bytes);
}

TEST(ConcretePartSetting, OldFilesHoldTheLabelSeedsOnly)
{
  // Stored takes a non-const reference, which a temporary cannot bind to; the dereferenced pointer
  // can. The record has 43 bytes, of which the seeds are the first 7.
  const auto bytes = Stored(*std::make_unique<TConcretePartSetting>(Changed()));
  // The letter, "101" and "7".
  const std::vector<std::uint8_t> seeds(bytes.begin(), bytes.begin() + 1 + 4 + 2);
  FileVersion old(0x050703);
  TConcretePartSetting s;
  CArchive in(seeds);
  s.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(s.FirstLetter, 'M');
  EXPECT_EQ(s.FirstRodNumber, "101");
  EXPECT_EQ(s.FirstHangerNumber, "7");
  // The rest keeps the defaults.
  TConcretePartSetting defaults;
  defaults.FirstLetter = 'M';
  defaults.FirstRodNumber = "101";
  defaults.FirstHangerNumber = "7";
  EXPECT_EQ(Stored(s), Stored(defaults));

  // From the gate on the whole record is read.
  FileVersion gate(0x050704);
  // One version higher, the same 43 bytes are read to the end, where the version before stopped
  // after 7.
  TConcretePartSetting whole;
  CArchive all(bytes);
  whole.Serialize(all);
  EXPECT_EQ(all.Remaining(), 0u);
  EXPECT_EQ(Stored(whole), bytes);
}

TEST(ConcretePartSetting, NoStoredSpacingsKeepTheOnesThere)
{
  // The lists are treated differently when their stored count is 0: the spacings of the receiving
  // setting stay, while its legs are cleared. An emptied spacing list therefore comes back as the
  // four defaults.
  TConcretePartSetting empty;
  empty.StirrupSpacings.clear();
  empty.StirrupLegs.clear();
  TConcretePartSetting s;
  CArchive in(Stored(empty));
  s.Serialize(in);
  EXPECT_EQ(s.StirrupSpacings, (std::vector<double>{0.05, 0.1, 0.15, 0.2}));
  EXPECT_TRUE(s.StirrupLegs.empty()) << "the int lists are replaced";
}

TEST(ConcretePartSetting, DamagedRecordLeavesTheSettingUnchanged)
{
  const auto good = DefaultBytes();
  // Overwrites a count in place and leaves the length at 69, so the count contradicts the bytes
  // that follow. Five spacings, for instance, need 40 bytes where 32 are left.
  auto withCount = [&](size_t at, std::uint32_t count) {
    auto b = good;
    std::memcpy(b.data() + at, &count, 4);
    return b;
  };
  auto withSpacing = [&](double v) {
    auto b = good;
    std::memcpy(b.data() + good.size() - 8, &v, 8);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"negative diameter count", withCount(9, 0xFFFFFFFF)},
      {"diameter count beyond the bytes", withCount(9, 1000)},
      {"legs count 2^31-1", withCount(25, 0x7FFFFFFF)},
      {"negative spacing count", withCount(33, 0x80000000)},
      {"spacing count beyond the bytes", withCount(33, 5)},
      {"infinite spacing", withSpacing(std::numeric_limits<double>::infinity())},
      {"NaN spacing", withSpacing(std::nan(""))},
      {"string beyond the bytes", {0x41, 0x20, 0x31}},
  };
  for (const Case& c : cases) {
    TConcretePartSetting s = Changed();
    // A load that throws must leave the setting as it was, including members whose bytes were read
    // before the damage was met.
    const auto before = Stored(s);
    CArchive in(c.bytes);
    EXPECT_THROW(s.Serialize(in), CArchiveException) << c.what;
    EXPECT_EQ(Stored(s), before) << c.what;
  }
  // Every shorter beginning of the record, from 0 to 68 bytes, has to throw, wherever the cut
  // falls.
  for (size_t n = 0; n < good.size(); ++n) {
    TConcretePartSetting s = Changed();
    const auto before = Stored(s);
    CArchive in(std::vector<std::uint8_t>(good.begin(), good.begin() + n));
    EXPECT_THROW(s.Serialize(in), CArchiveException) << n;
    ASSERT_EQ(Stored(s), before) << "cut at " << n;
  }
}

TEST(ConcretePartSetting, ListsAsTexts)
{
  struct Case {
    const char* text;
    std::vector<std::int32_t> ints;
    std::string written;
  };
  // Spaces, tabs, commas and semicolons separate. A piece counts by the number it starts with, so
  // 10x gives 10 and y4 nothing. A number too large for 32 bits is dropped, not clamped, and
  // negative ones are kept.
  const Case cases[] = {
      {"6, 8;10 x 12", {6, 8, 10, 12}, "6,8,10,12"},
      {"", {}, ""},
      {" ;,, ", {}, ""},
      {"2", {2}, "2"},
      {"10x,y4\t-3", {10, -3}, "10,-3"},
      {"99999999999 5", {5}, "5"},
  };
  for (const Case& c : cases) {
    TConcretePartSetting s;
    s.SetDiametersText(c.text);
    EXPECT_EQ(s.StirrupDiameters, c.ints) << c.text;
    EXPECT_EQ(s.GetDiametersText(), c.written) << c.text;
    s.SetLegsText(c.text);
    EXPECT_EQ(s.StirrupLegs, c.ints) << c.text;
    EXPECT_EQ(s.GetLegsText(), c.written) << c.text;
  }

  TConcretePartSetting s;
  EXPECT_EQ(s.GetSpacingsText(), "0.05,0.10,0.15,0.20");
  s.SetSpacingsText("0.05 0.1");
  EXPECT_EQ(s.GetSpacingsText(), "0.05,0.10");
  // The text rounds to two decimals while the list keeps 0.126, so setting the text back would
  // change the value to 0.13. Words are dropped, including inf, which a number parser may accept.
  s.SetSpacingsText("0.126;abc,.3e0 inf");
  EXPECT_EQ(s.StirrupSpacings, (std::vector<double>{0.126, 0.3}));
  EXPECT_EQ(s.GetSpacingsText(), "0.13,0.30");
}

TEST(ConcretePartSetting, StirrupCandidatesByAscendingAreaPerLength)
{
  // Band height 1000 × area per length (Ks of the zone diagrams).
  struct Expected {
    const char* label;
    double height;
  };
  const Expected defaults[] = {
      {"ø6/20", 0.282743}, {"ø6/15", 0.376991},  {"ø8/20", 0.502655}, {"ø6/10", 0.565487},
      {"ø8/15", 0.670206}, {"ø10/20", 0.785398}, {"ø8/10", 1.005310}, {"ø10/15", 1.047198},
      {"ø6/5", 1.130973},  {"ø10/10", 1.570796}, {"ø8/5", 2.010619},  {"ø10/5", 3.141593},
  };
  TConcretePartSetting s;
  // The dummy group must be gone afterwards: the call replaces the list and does not append.
  std::vector<SRodGroup> candidates{{1, 1, 1, 1}};
  s.BuildStirrupCandidates(candidates);
  ASSERT_EQ(candidates.size(), std::size(defaults));
  for (size_t i = 0; i < candidates.size(); ++i) {
    EXPECT_EQ(Label(candidates[i]), defaults[i].label) << i;
    EXPECT_EQ(candidates[i].Count, 2) << i;
    EXPECT_EQ(candidates[i].Thickness, 0) << i;
    // For two legs of ø6 every 0.20 m: 2 · π · 0.003² / 0.2 = 0.000282743, times 1000 = 0.282743.
    // The tolerance is half of the last digit given.
    EXPECT_NEAR(1000 * GetStirrupAreaPerLength(candidates[i]), defaults[i].height, 5e-7) << i;
  }

  s.StirrupDiameters = {8, 10};
  s.SetSpacingsText("0.1, 0.2");
  s.BuildStirrupCandidates(candidates);
  std::vector<std::string> labels;
  for (const SRodGroup& g : candidates)
    labels.push_back(Label(g));
  EXPECT_EQ(labels, (std::vector<std::string>{"ø8/20", "ø10/20", "ø8/10", "ø10/10"}));

  // Each candidate combines a diameter, a legs count and a spacing, so one empty list leaves none.
  s.StirrupLegs.clear();
  s.BuildStirrupCandidates(candidates);
  EXPECT_TRUE(candidates.empty());
  // A spacing of 0 must give 0, not a division by zero.
  EXPECT_EQ(GetStirrupAreaPerLength({2, 8, 0.0, 0}), 0);
}

TEST(ConcretePartSetting, TravelsWithItsStructuralLine)
{
  // Registered first, so that the class can be found by its number when the line is loaded.
  RegisterConcretePartSetting();
  EXPECT_EQ(ClassFromId(0x0400002F), RUNTIME_CLASS(TConcretePartSetting));
  TLinearPart line(1, "Travata 1", 3, 7);
  auto setting = std::make_unique<TConcretePartSetting>(Changed());
  line.SetPartSetting(std::move(setting));
  EXPECT_EQ(GetConcretePartSetting(&line)->FirstRodNumber, "101");

  CArchive out;
  line.Serialize(out);
  TLinearPart back;
  CArchive in(out.Bytes());
  back.Serialize(in);
  TConcretePartSetting* read = GetConcretePartSetting(&back);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Stored(*read), Stored(*GetConcretePartSetting(&line)));

  TLinearPart bare(1, "Travata 2", 4, 7);
  EXPECT_EQ(GetConcretePartSetting(&bare), nullptr);
  // This part does hold a setting of the right class, yet the answer is null because of the kind
  // of part.
  TPostFemPart storey(1, "Piano 1", 5, 0);
  storey.SetPartSetting(std::make_unique<TConcretePartSetting>());
  EXPECT_EQ(GetConcretePartSetting(&storey), nullptr) << "only structural lines";
  EXPECT_EQ(GetConcretePartSetting(nullptr), nullptr);
}
