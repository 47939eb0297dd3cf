// The finite-element view settings: the largest-value list, reset and
// copy, legends, and the file form read against hand-written bytes with
// the program's registered result components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "femodel/FemAttribute.h"
#include "femodel/FemBytes.h"
#include "femodel/FemViewSetting.h"
#include "femodel/WorldRecorder.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "graphics/ColorScale.h"
#include "graphics/TextFont.h"
#include "platform/core/Archive.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"

namespace {

std::vector<std::uint8_t> Stored(CFemViewSetting& s)
{
  return FuzzCheck::Stored(s, [](CFemViewSetting& object, CArchive& ar) { object.Serialize(ar); });
}

// Reads the whole of the bytes.
void Load(CFemViewSetting& s, std::vector<std::uint8_t> bytes)
{
  const size_t size = bytes.size();
  CArchive in(std::move(bytes));
  s.Serialize(in);
  EXPECT_EQ(in.Position(), size);
}

Bytes& Font(Bytes& b, const std::string& face = {}, std::int32_t value = 0)
{
  b.zeros(SFontRecord::kFaceOffset);
  b.b.insert(b.b.end(), face.begin(), face.end());
  b.zeros(32 - face.size());
  return b.i32(value);
}

// The defaults of a new setting in their stored order, component indices
// as given, without attribute records. Record B's component -1 (none)
// reads back as "Ness. par.", which is written as -1 again.
Bytes DefaultBytes(std::int32_t shownBeam = -1, std::int32_t shownPlate = -1,
                   std::int32_t beamStyleComponent = -1)
{
  Bytes b;
  b.i32(1);
  b.i32(0xFFFF).i32(1).i32(0);
  Font(b);
  b.i32(-1).i32(1).f64(1.0).i32(beamStyleComponent).i32(0).i32(4).i32(32).i32(30).i32(8).i32(1);
  Font(b);
  b.i32(0).i32(0xFF).i32(0x808080).i32(0x8000).i32(0xFF0000).i32(0xC0C0C0);
  b.i32(-1).i32(-1).i32(16);
  Font(b);
  b.i32(0).i32(0xFF0000).i32(0).i32(255).i32(0xFFFF).i32(0xC0C0C0);
  b.i32(4);
  Font(b);
  b.i32(0xFF0000).i32(0);
  b.i32(2);
  Font(b);
  b.i32(0).i32(255).zeros(24);
  b.i32(shownBeam).i32(shownPlate);
  b.i32(7).i32(31).f64(0).f64(0).i32(0).i32(0);
  return b;
}

class ViewSetting : public ::testing::Test {
protected:
  void SetUp() override { RegisterResultComponents(); }
  void TearDown() override
  {
    FreeResultComponents();
    FreeFemAttributes();
  }
};

} // namespace

TEST_F(ViewSetting, DefaultsWriteTheKnownBytesAndReadBack)
{
  CFemViewSetting fresh;
  EXPECT_EQ(Stored(fresh), DefaultBytes().b);
  EXPECT_EQ(DefaultBytes().size(), 528u);

  // Every member changed, then the defaults read over them.
  CFemViewSetting changed;
  changed.ViewOptions = 9;
  changed.StyleRecord1.colour = 1;
  changed.BeamResultStyle.DiagramScale = 3;
  changed.BeamResultStyle.Count = 2;
  changed.PlateResultStyle.PlateDisplayMode = 0;
  changed.StyleRecord5.values[5] = 8;
  changed.ShownBeamResult = TBeamValue::Get(6);
  changed.Range[1] = 4;
  changed.RangeFlags[0] = 2;
  Load(changed, DefaultBytes().b);
  EXPECT_EQ(changed.ShownBeamResult, nullptr);
  EXPECT_EQ(changed.PlateResultStyle.PlateDisplayMode, -1);
  EXPECT_EQ(Stored(changed), DefaultBytes().b);
}

// What a window stores and reads back: a reset setting written, read into
// another and written again gives the same bytes, record B's "no
// component" (at byte 96) included. A file that holds "Ness. par." there
// by its index reads as the same setting.
TEST_F(ViewSetting, AResetSettingWrittenReadAndWrittenAgainKeepsItsBytes)
{
  RegisterFemAttributeTypes();
  CFemViewSetting s;
  s.Reset();
  const std::vector<std::uint8_t> written = Stored(s);
  ASSERT_GT(written.size(), 100u);
  const std::vector<std::uint8_t> none(4, 0xFF);
  EXPECT_TRUE(std::equal(none.begin(), none.end(), written.begin() + 96));
  CFemViewSetting back;
  back.Reset();
  Load(back, written);
  EXPECT_EQ(back.BeamResultStyle.component, GetRegisteredQuantity(0));
  EXPECT_EQ(Stored(back), written);

  std::vector<std::uint8_t> byIndex = written;
  std::fill(byIndex.begin() + 96, byIndex.begin() + 100, 0);
  CFemViewSetting older;
  older.Reset();
  Load(older, byIndex);
  EXPECT_EQ(older.BeamResultStyle.component, GetRegisteredQuantity(0));
  EXPECT_EQ(Stored(older), written);
  // A component chosen keeps its index.
  older.BeamResultStyle.component = TBeamValue::Get(6);
  const std::vector<std::uint8_t> chosen = Stored(older);
  EXPECT_EQ(chosen[96], 6);
  CFemViewSetting again;
  again.Reset();
  Load(again, chosen);
  EXPECT_EQ(again.BeamResultStyle.component, TBeamValue::Get(6));
  EXPECT_EQ(Stored(again), chosen);
}

// Indices back to registered components: -1 is none, except record B's
// component which falls back on "Ness. par."; outside the registry
// "Ness. par." too.
TEST_F(ViewSetting, StoredIndicesBecomeRegisteredComponents)
{
  ASSERT_EQ(GetRegisteredQuantity(0)->m_name, "Ness. par.");
  ASSERT_EQ(GetRegisteredComponent(0)->m_name, "Ness. par.");
  EXPECT_EQ(GetRegisteredQuantity(6), TBeamValue::Get(6));
  EXPECT_EQ(GetRegisteredComponent(7), TPlateValue::Get(7));
  EXPECT_EQ(GetRegisteredQuantity(100000), nullptr);
  const struct {
    std::int32_t stored;
    TElementValue* beam;
    TElementValue* plate;
  } cases[] = {
      {-1, nullptr, nullptr},
      {6, TBeamValue::Get(6), TPlateValue::Get(6)},
      {0, GetRegisteredQuantity(0), GetRegisteredComponent(0)},
      {100000, GetRegisteredQuantity(0), GetRegisteredComponent(0)},
      {-7, GetRegisteredQuantity(0), GetRegisteredComponent(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    CFemViewSetting s;
    Load(s, DefaultBytes(c.stored, c.stored).b);
    EXPECT_EQ(s.ShownBeamResult, c.beam);
    EXPECT_EQ(s.ShownPlateResult, c.plate);
    // Record B's component stored as -1.
    EXPECT_EQ(s.BeamResultStyle.component, GetRegisteredQuantity(0));
  }
}

TEST_F(ViewSetting, FontRecordsKeepTheirBytesAndEndTheFace)
{
  Bytes b = DefaultBytes();
  // Record A's font: a face, its height and the stored int.
  const size_t fontA = 16;
  const std::string face = "Arial";
  std::copy(face.begin(), face.end(), b.b.begin() + long(fontA + SFontRecord::kFaceOffset));
  b.b[fontA] = 0xF5; // lfHeight -11
  b.b[fontA + 1] = b.b[fontA + 2] = b.b[fontA + 3] = 0xFF;
  b.b[fontA + 60] = 7;
  CFemViewSetting s;
  Load(s, b.b);
  EXPECT_EQ(s.StyleRecord1.font.GetFaceName(), "Arial");
  EXPECT_EQ(s.StyleRecord1.font.value, 7);
  EXPECT_EQ(Stored(s), b.b);

  // A face that fills its 32 bytes is cut at the last one.
  std::fill(b.b.begin() + long(fontA + SFontRecord::kFaceOffset), b.b.begin() + long(fontA + 60), 'A');
  Load(s, b.b);
  EXPECT_EQ(s.StyleRecord1.font.GetFaceName(), std::string(31, 'A'));
  EXPECT_EQ(s.StyleRecord1.font.logFont.back(), 0);
}

// The text font is made from the record's bytes: a copy that changes them
// must not leave the old font to be drawn with.
TEST_F(ViewSetting, CopyingOrReadingAnotherFontDropsTheTextFontMadeFromTheOld)
{
  CFemViewSetting source;
  source.BeamResultStyle.font.logFont[SFontRecord::kFaceOffset] = 'X';
  CFemViewSetting s;
  s.BeamResultStyle.font.textFont = std::make_unique<TTextFont>();
  s.StyleRecord1.font.textFont = std::make_unique<TTextFont>();
  s.CopyFrom(source);
  EXPECT_EQ(s.BeamResultStyle.font.GetFaceName(), "X");
  EXPECT_EQ(s.BeamResultStyle.font.textFont, nullptr);
  // The same bytes: the font made from them still serves.
  EXPECT_NE(s.StyleRecord1.font.textFont, nullptr);

  // Reading other bytes drops it as well.
  s.BeamResultStyle.font.textFont = std::make_unique<TTextFont>();
  Load(s, DefaultBytes().b);
  EXPECT_EQ(s.BeamResultStyle.font.GetFaceName(), "");
  EXPECT_EQ(s.BeamResultStyle.font.textFont, nullptr);
}

TEST_F(ViewSetting, DamagedRecordsChangeNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto withDouble = [](size_t at, double v) {
    Bytes b = DefaultBytes();
    Bytes d;
    d.f64(v);
    std::copy(d.b.begin(), d.b.end(), b.b.begin() + long(at));
    return b.b;
  };
  std::vector<std::uint8_t> truncated = DefaultBytes().b;
  truncated.resize(300);
  RegisterFemAttributeTypes();
  // The attribute records: a count beyond the bytes, a negative one.
  Bytes tooMany = DefaultBytes();
  tooMany.i32(1000);
  Bytes negative = DefaultBytes();
  negative.i32(-1);
  Bytes nanScale = DefaultBytes();
  nanScale.i32(1).i32(15).i32(1).i32(9).f64(nan).i32(0).i32(0).i32(0).i32(0).i32(0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"diagram scale NaN", withDouble(88, nan)},
      {"range infinite", withDouble(512, -inf)},
      {"cut short", truncated},
      {"records beyond the bytes", tooMany.b},
      {"negative record count", negative.b},
      {"record scale NaN", nanScale.b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFemViewSetting s;
    s.Reset();
    s.BeamResultStyle.DiagramScale = 5;
    s.AttributeViews[0][0].size = 3;
    const std::vector<std::uint8_t> before = Stored(s);
    CArchive in(c.bytes);
    EXPECT_THROW(s.Serialize(in), CArchiveException);
    EXPECT_EQ(Stored(s), before);
  }
}

// Records are read into one per type registered now: the surplus is
// skipped, missing ones keep what the setting held.
TEST_F(ViewSetting, AttributeRecordCountsUnlikeTheRegistry)
{
  RegisterFemAttributeTypes();
  const auto* nodes = GetFemAttributeList(0);
  const auto* beams = GetFemAttributeList(1);
  ASSERT_TRUE(nodes && beams);
  ASSERT_EQ(GetFemAttributeList(2), nullptr);
  const size_t nodeTypes = nodes->size(), beamTypes = beams->size();
  auto record = [](Bytes& b, int size) { b.i32(size).i32(2).i32(1).f64(0.5).i32(1).i32(2).i32(3).i32(4); };
  const struct {
    const char* what;
    size_t nodeRecords, beamRecords;
  } cases[] = {
      {"as registered", nodeTypes, beamTypes},
      {"fewer", 0, 1},
      {"more", nodeTypes + 2, beamTypes + 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = DefaultBytes();
    b.i32(std::int32_t(c.nodeRecords));
    for (size_t i = 0; i < c.nodeRecords; ++i)
      record(b, 100 + int(i));
    b.i32(std::int32_t(c.beamRecords));
    for (size_t i = 0; i < c.beamRecords; ++i)
      record(b, 200 + int(i));
    CFemViewSetting s;
    Load(s, b.b);
    ASSERT_EQ(s.AttributeViews[0].size(), nodeTypes);
    ASSERT_EQ(s.AttributeViews[1].size(), beamTypes);
    for (size_t i = 0; i < nodeTypes; ++i) {
      const int expected = i < c.nodeRecords ? 100 + int(i) : (*nodes)[i]->m_view.size;
      EXPECT_EQ(s.AttributeViews[0][i].size, expected) << i;
    }
    for (size_t i = 0; i < beamTypes; ++i) {
      // Index 3 is a gap in the registry: a record of defaults.
      const int registered = (*beams)[i] ? (*beams)[i]->m_view.size : SFemAttrView{}.size;
      const int expected = i < c.beamRecords ? 200 + int(i) : registered;
      EXPECT_EQ(s.AttributeViews[1][i].size, expected) << i;
    }
    if (c.nodeRecords) {
      EXPECT_EQ(s.AttributeViews[0][0].scale, 0.5);
    }
  }
}

TEST_F(ViewSetting, ResetMakesTheArraysOnceAndShowsNoResult)
{
  RegisterFemAttributeTypes();
  CFemViewSetting s;
  EXPECT_FALSE(s.HasAttributeArrays());
  EXPECT_EQ(s.ShownPlateResult, nullptr);
  s.Reset();
  ASSERT_TRUE(s.HasAttributeArrays());
  ASSERT_EQ(s.AttributeViews[0].size(), GetFemAttributeList(0)->size());
  EXPECT_EQ(s.ShownBeamResult->m_name, "Ness. par.");
  EXPECT_EQ(s.ShownPlateResult->m_name, "Ness. par.");
  s.AttributeViews[0][0].displayFlags = 0;
  s.ShownBeamResult = TBeamValue::Get(6);
  s.ShownPlateResult = TPlateValue::Get(7);
  s.Reset();
  EXPECT_EQ(s.AttributeViews[0][0].displayFlags, 0);
  EXPECT_EQ(s.ShownBeamResult, GetRegisteredQuantity(0));
  EXPECT_EQ(s.ShownPlateResult, GetRegisteredComponent(0));
  const std::vector<std::uint8_t> stored = Stored(s);
  const std::vector<std::uint8_t> expected = DefaultBytes(0, 0).b;
  ASSERT_GT(stored.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stored.begin()));
}

TEST_F(ViewSetting, CopyFromTakesWhatIsStoredAndClearsRangeFlags)
{
  RegisterFemAttributeTypes();
  CFemViewSetting source;
  source.Reset();
  source.ViewOptions = 3;
  source.StyleRecord1.font.logFont[SFontRecord::kFaceOffset] = 'T';
  source.StyleRecord1.font.value = 5;
  source.BeamResultStyle.BeamDisplayMode = 0;
  source.BeamResultStyle.DiagramScale = 2.5;
  source.BeamResultStyle.Mode = 2;
  source.BeamResultStyle.AddExtremeValue(T3DPoint(1, 2, 3), 4);
  source.PlateResultStyle.PlateFlags = 1;
  source.StyleRecord4.edgeColour = 9;
  source.StyleRecord5.values[2] = 6;
  source.ShownBeamResult = TBeamValue::Get(6);
  source.ShownPlateResult = TPlateValue::Get(7);
  source.ResultKinds = 1;
  source.Range[0] = -8;
  source.RangeFlags[0] = 2;
  source.RangeFlags[1] = 1;
  source.AttributeViews[1][0].scale = 4;
  source.EvaluationFlag = 1;
  source.RunState = 4;

  // A setting never reset gets its arrays first.
  CFemViewSetting target;
  target.BeamResultStyle.Mode = 2;
  target.BeamResultStyle.AddExtremeValue(T3DPoint(), 9);
  target.CopyFrom(source);
  EXPECT_EQ(target.RangeFlags[0], 0);
  EXPECT_EQ(target.RangeFlags[1], 0);
  EXPECT_EQ(target.StyleRecord1.font.GetFaceName(), "T");
  EXPECT_EQ(target.StyleRecord1.font.value, 5);
  ASSERT_EQ(target.AttributeViews[1].size(), source.AttributeViews[1].size());
  EXPECT_EQ(target.AttributeViews[1][0].scale, 4);
  ASSERT_EQ(target.BeamResultStyle.extremes.size(), 1u);
  EXPECT_EQ(target.BeamResultStyle.extremes[0].w, 9);
  EXPECT_EQ(target.EvaluationFlag, 0);
  EXPECT_EQ(target.RunState, 0);
  source.ClearRangeFlags();
  EXPECT_EQ(Stored(target), Stored(source));
}

namespace {

struct Entry {
  double value;
  int point;
};

std::vector<Entry> Kept(const CFemViewSetting& s)
{
  std::vector<Entry> out;
  for (const T4DPoint& e : s.BeamResultStyle.extremes)
    out.push_back({e.w, int(e.x)});
  return out;
}

} // namespace

// Values are added at points (k, 0, 0); the list keeps the Count largest
// by ascending absolute value.
TEST_F(ViewSetting, TheLargestValuesKept)
{
  const std::vector<Entry> spread = {{3, 0}, {8, 1},   {-3, 2},        {8, 3}, {8, 1},
                                     {1, 4}, {-12, 5}, {8.0000001, 6}, {2, 7}, {-8, 8}};
  const struct {
    const char* what;
    int mode, count;
    std::vector<Entry> added, kept;
  } cases[] = {
      {"9 before the equal -9",
       2,
       4,
       {{5, 0}, {-9, 1}, {2, 2}, {7, 3}, {9, 4}},
       {{5, 0}, {7, 3}, {9, 4}, {-9, 1}}},
      {"ties, repeats and a near value", 2, 4, spread, {{8.0000001, 6}, {8, 3}, {8, 1}, {-12, 5}}},
      {"the same with three", 2, 3, spread, {{8, 3}, {8, 1}, {-12, 5}}},
      {"one kept: an equal value does not replace it", 2, 1, {{4, 0}, {4.0000001, 1}, {-4, 2}}, {{4, 0}}},
      {"one kept: a larger one does", 2, 1, {{4, 0}, {5, 1}, {2, 2}}, {{5, 1}}},
      {"a repeat at its point kept once, elsewhere twice",
       2,
       4,
       {{1, 0}, {5, 1}, {5, 1}, {5, 2}},
       {{1, 0}, {5, 2}, {5, 1}}},
      {"equal to the smallest goes in front, also at its point",
       2,
       4,
       {{3, 0}, {6, 1}, {3, 0}},
       {{3, 0}, {3, 0}, {6, 1}}},
      {"only in mode 2", 1, 4, {{3, 0}}, {}},
      {"none with a negative count", 2, -1, {{3, 0}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFemViewSetting s;
    s.BeamResultStyle.Mode = c.mode;
    s.BeamResultStyle.Count = c.count;
    for (const Entry& e : c.added)
      s.AddExtremeValue(T3DPoint(e.point, 0, 0), e.value);
    const std::vector<Entry> kept = Kept(s);
    ASSERT_EQ(kept.size(), c.kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].value, c.kept[i].value) << i;
      EXPECT_EQ(kept[i].point, c.kept[i].point) << i;
    }
  }
}

TEST_F(ViewSetting, ExtremesClearedAndDrawnOnlyForLabelledDiagrams)
{
  const struct {
    const char* what;
    int mode, displayMode;
    bool shown;
    size_t texts;
  } cases[] = {
      {"diagrams labelled", 2, 0, true, 2},
      {"no result shown", 2, 0, false, 0},
      {"contour", 2, 1, true, 0},
      {"labels beside the diagram", 1, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFemViewSetting s;
    s.BeamResultStyle.Mode = 2;
    s.AddExtremeValue(T3DPoint(1, 2, 3), -12.5);
    s.AddExtremeValue(T3DPoint(4, 5, 6), 3);
    s.BeamResultStyle.Mode = c.mode;
    s.BeamResultStyle.BeamDisplayMode = c.displayMode;
    s.ShownBeamResult = c.shown ? TBeamValue::Get(6) : nullptr;
    WorldRecorder dc;
    s.DrawExtremes(&dc);
    ASSERT_EQ(dc.texts.size(), c.texts);
    if (c.texts) {
      EXPECT_EQ(dc.texts[0].text, "3.00");
      EXPECT_EQ(dc.texts[1].text, "-12.50");
      EXPECT_EQ(dc.texts[1].at.z, 3);
      EXPECT_EQ(dc.texts[1].align, 6);
    }
    s.ClearExtremes();
    EXPECT_EQ(s.BeamResultStyle.extremes.size(), c.mode == 2 ? 0u : 2u);
  }
}

// Count comes from the file: a huge one must not take memory for a list
// that only ever holds the values drawn.
TEST_F(ViewSetting, AHugeStoredCountKeepsTheListSmall)
{
  std::vector<std::uint8_t> bytes = DefaultBytes().b;
  Bytes patch;
  patch.i32(2).i32(std::numeric_limits<std::int32_t>::max());
  // Record B's Mode and Count follow ViewOptions, record A and four fields.
  std::copy(patch.b.begin(), patch.b.end(), bytes.begin() + 100);
  CFemViewSetting s;
  Load(s, bytes);
  ASSERT_EQ(s.BeamResultStyle.Mode, 2);
  ASSERT_EQ(s.BeamResultStyle.Count, std::numeric_limits<std::int32_t>::max());
  s.ClearExtremes();
  EXPECT_LT(s.BeamResultStyle.extremes.capacity(), 1024u);
  for (int k = 0; k < 3; ++k)
    s.AddExtremeValue(T3DPoint(k, 0, 0), k + 1.0);
  ASSERT_EQ(Kept(s).size(), 3u);
  EXPECT_EQ(Kept(s).back().value, 3.0);
}

namespace {

struct RecordingFactory : IFemLegendFactory {
  struct Legend : IFemLegend {
    std::unique_ptr<TColorScale> scale;
    TColorScale* GetScale() const override { return scale.get(); }
  };
  std::vector<void*> parents;
  std::unique_ptr<IFemLegend> CreateLegend(void* parent, std::unique_ptr<TColorScale> scale) override
  {
    parents.push_back(parent);
    auto legend = std::make_unique<Legend>();
    legend->scale = std::move(scale);
    return legend;
  }
};

} // namespace

TEST_F(ViewSetting, LegendsComeFromTheInstalledFactory)
{
  CFemViewSetting headless;
  EXPECT_EQ(headless.GetSettingLegend(), nullptr);
  headless.CreateLegends(nullptr);
  ASSERT_NE(headless.GetSettingLegend(), nullptr);
  EXPECT_EQ(headless.GetSettingLegend(), headless.LegendWnd2->GetScale());
  EXPECT_NE(headless.LegendWnd1->GetScale(), headless.LegendWnd3->GetScale());
  headless.DeleteOwnedObjects();
  EXPECT_EQ(headless.GetSettingLegend(), nullptr);
  EXPECT_FALSE(headless.LegendWnd1);

  RecordingFactory factory;
  IFemLegendFactory* old = SetFemLegendFactory(&factory);
  int window = 0;
  CFemViewSetting s;
  s.CreateLegends(&window);
  SetFemLegendFactory(old);
  EXPECT_EQ(factory.parents, (std::vector<void*>{&window, &window, &window}));
  ASSERT_NE(s.GetSettingLegend(), nullptr);
  s.DeleteOwnedObjects();
}
