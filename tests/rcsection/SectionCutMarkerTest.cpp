// The section mark of a plan beam from (0, 0) to (6, 0), worked by hand:
// symbol size c = 10 x 20 / 1000 = 0.2, so the cut runs 2c past the
// offsets 0.10 and 0.20 on either side.
#include "rcsection/SectionCutMarker.h"
#include "rcsection/MarkedBeam.h"

#include "foundation/Part.h"
#include "foundation/RecordingDoubleDC.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/SolidRegions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstdio>
#include <cmath>

namespace {

class TextRecordingDC : public RecordingDoubleDC {
public:
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    RecordingDoubleDC::DrawText(at, text);
    texts.push_back(text);
  }
  void SelectDrawingLayer(const std::string& name, std::uint32_t colour) override
  {
    calls.push_back({"Layer:" + name, {double(colour)}, 0});
  }
  void SelectTextFont(const std::string& face, double height) override
  {
    calls.push_back({"Font:" + face, {height}, 0});
  }
  IHangerDrawContext* GetReinforcementContext() override { return sheet; }
  std::vector<std::string> texts;
  IHangerDrawContext* sheet = nullptr;
};

std::vector<std::vector<double>> CallsOf(const RecordingDoubleDC& dc, const std::string& op)
{
  std::vector<std::vector<double>> out;
  for (const DrawCall& c : dc.calls)
    if (c.op == op)
      out.push_back(c.values);
  return out;
}

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

class Marker : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUpMarkedBeam(beam, settings);
    marker.number = 0;
    ASSERT_EQ(marker.Place(0.5, nullptr, beam, settings), 1);
  }
  SSectionCutBeam beam;
  SSectionMarkSettings settings;
  TPosConcreteSection marker;
};

} // namespace

TEST_F(Marker, PlacedAcrossTheBeam)
{
  EXPECT_DOUBLE_EQ(marker.abscissa, 3);
  EXPECT_NEAR(marker.cutStart.x, 3, 1e-12);
  EXPECT_NEAR(marker.cutStart.y, -0.2, 1e-12);
  EXPECT_NEAR(marker.cutEnd.x, 3, 1e-12);
  EXPECT_NEAR(marker.cutEnd.y, 0.5, 1e-12);
  T3DPoint p;
  marker.GetEndPoint(p, 1);
  EXPECT_NEAR(p.y, 0.5, 1e-12);
  EXPECT_EQ(marker.GetCurveKind(0), 2);
  T2DRect r;
  marker.GetBoundingRect(r, nullptr);
  EXPECT_NEAR(r.y1, -0.2, 1e-12);
  EXPECT_NEAR(r.y2, 0.5, 1e-12);
}

// The mark's text keeps its decimal point under a locale with a decimal
// comma (the Italian one, which the machine's setup installs).
TEST_F(Marker, InfoLineKeepsItsPointUnderACommaLocale)
{
  if (std::setlocale(LC_NUMERIC, "it_IT.UTF-8") == nullptr)
    GTEST_SKIP() << "the it_IT.UTF-8 locale is not installed";
  char comma[8];
  std::snprintf(comma, sizeof comma, "%.1f", 2.5);
  std::vector<std::string> lines;
  const int answer = marker.GetInfoLines(&lines);
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_STREQ(comma, "2,5") << "the locale writes no decimal comma";
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Pos:   3.000000");
}

TEST_F(Marker, DrawsLinesArrowsAndLetters)
{
  TextRecordingDC dc;
  ASSERT_EQ(marker.Draw(&dc, settings), 1);
  const auto lines = CallsOf(dc, "DrawLine");
  ASSERT_EQ(lines.size(), 4u);
  ExpectValues(lines[0], {3, -0.2, 3, 0});
  ExpectValues(lines[1], {3, 0.5, 3, 0.3});
  ExpectValues(lines[2], {3, -0.2, 3.3, -0.2});
  ExpectValues(lines[3], {3, 0.5, 3.3, 0.5});
  const auto arrows = CallsOf(dc, "FillPolyPolygon");
  ASSERT_EQ(arrows.size(), 2u);
  ExpectValues(arrows[0], {3, -0.2, 3.1, -0.2, 3.1, -0.2 - 0.0375});
  const auto letters = CallsOf(dc, "DrawText");
  ASSERT_EQ(letters.size(), 2u);
  ExpectValues(letters[0], {3.15, 0, 0});
  ExpectValues(letters[1], {3.15, 0.3, 0});
  EXPECT_EQ(dc.texts, (std::vector<std::string>{"A", "A"}));
  // The mark's layer and colour come before its lines; the letters are
  // c = 0.2 high.
  std::size_t layer = 0, firstLine = 0;
  for (std::size_t i = dc.calls.size(); i-- > 0;) {
    if (dc.calls[i].op == "Layer:_SEZIONE")
      layer = i + 1;
    if (dc.calls[i].op == "DrawLine")
      firstLine = i + 1;
  }
  ASSERT_GT(layer, 0u);
  EXPECT_LT(layer, firstLine);
  EXPECT_EQ(dc.calls[layer - 1].values, std::vector<double>{double(0xFF00FF)});
  const auto fonts = CallsOf(dc, "Font:Arial");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_NEAR(fonts[0][0], 0.2, 1e-12);

  TextRecordingDC hidden;
  settings.flags = 0;
  EXPECT_EQ(marker.Draw(&hidden, settings), 1);
  EXPECT_TRUE(CallsOf(hidden, "DrawLine").empty());
  EXPECT_TRUE(CallsOf(hidden, "FillPolyPolygon").empty());
  EXPECT_TRUE(CallsOf(hidden, "DrawText").empty());

  // An entity that is not visible is not drawn at all.
  TextRecordingDC invisible;
  settings.flags = SSectionMarkSettings::SHOW_SECTION_MARKS;
  marker.SetVisible(0);
  EXPECT_EQ(marker.Draw(&invisible, settings), 0);
  EXPECT_TRUE(CallsOf(invisible, "DrawLine").empty());
}

TEST_F(Marker, LettersAndTitle)
{
  struct Case {
    char first;
    int number;
    const char* letter;
  };
  for (const Case& c : {Case{'A', 0, "A"}, Case{'A', 2, "C"}, Case{'B', -1, "A"}}) {
    settings.firstSectionLetter = c.first;
    marker.number = c.number;
    EXPECT_EQ(marker.GetLetter(settings), c.letter);
  }
}

namespace {
// A view that shows the plan at a zoom, shifted.
class ZoomedView : public IViewMapping {
public:
  explicit ZoomedView(double zoom) : m_zoom(zoom) {}
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return {p.x * m_zoom + 7, p.y * m_zoom - 5}; }

private:
  double m_zoom;
};
} // namespace

TEST_F(Marker, SnappingFenceAndWindow)
{
  EXPECT_NEAR(marker.HitTest({3.01, 0.5, 0}, 0.05, nullptr), 0.01, 1e-12);
  EXPECT_EQ(marker.HitTest({3, 0.15, 0}, 0.05, nullptr), -1) << "only the ends hit";

  // Snapping offers the two ends only: the cursor near the middle of the
  // cut takes the nearer end, not a point of the line.
  ZoomedView view(100);
  double best = DBL_MAX;
  T3DPoint snapped;
  marker.FindSnapPoint({3.02, 0.45, 0}, best, snapped, &view);
  EXPECT_NEAR(snapped.x, 3, 1e-12);
  EXPECT_NEAR(snapped.y, 0.5, 1e-12);
  EXPECT_NEAR(best, std::hypot(2.0, 5.0), 1e-9) << "measured on the view";

  // A fence across the cut at 1/2 and at 5/7 of its length gives that plan
  // point, whatever the view's zoom.
  for (double zoom : {1.0, 100.0}) {
    ZoomedView v(zoom);
    auto onView = [&](double x, double y) { return v.SnapToPixelGrid({x, y, 0}); };
    T3DPoint at;
    EXPECT_EQ(marker.IntersectsFence({onView(2, 0.15), onView(4, 0.15)}, &v, &at), 1);
    EXPECT_NEAR(at.x, 3, 1e-9);
    EXPECT_NEAR(at.y, 0.15, 1e-9) << zoom;
    EXPECT_EQ(marker.IntersectsFence({onView(2, 1), onView(4, 1), onView(4, 0.3), onView(2, 0.3)}, &v, &at),
              1);
    EXPECT_NEAR(at.y, 0.3, 1e-9) << zoom;
    EXPECT_EQ(marker.IntersectsFence({onView(2, 1), onView(4, 1), onView(4, 2)}, &v, &at), 0);
  }
  T2DRect onScreen;
  marker.GetBoundingRect(onScreen, &view);
  EXPECT_NEAR(onScreen.x1, 307, 1e-9);
  EXPECT_NEAR(onScreen.y1, -25, 1e-9);
  EXPECT_NEAR(onScreen.y2, 45, 1e-9);

  T3DBox window;
  window.min = {2, 0, -1};
  window.max = {4, 1, 1};
  EXPECT_EQ(marker.IsInsideWindow(window, nullptr, 0), 0) << "one end only";
  EXPECT_EQ(marker.IsInsideWindow(window, nullptr, 1), 1);
  TTrfMatrix up;
  up.SetIdentity();
  up.Translate(0, 0.2, 0);
  EXPECT_EQ(marker.IsInsideWindow(window, &up, 0), 1) << "moved up by the matrix";
  window.min.y = -0.2;
  EXPECT_EQ(marker.IsInsideWindow(window, nullptr, 0), 1) << "inclusive";
}

namespace {
// A bar-position drawing seen as an entity of a part.
class DrawingEntity : public TEntity {
public:
  int SaveLinks(TCommandJournal*) override
  {
    ++saved;
    return 1;
  }
  int saved = 0;
};

class PlanDrawing : public IBarPositionDrawing {
public:
  TEntity* GetEntity() override { return &entity; }
  TConcreteSection* GetSection() override { return nullptr; }
  int GetRodPositionsAt(double, int) override { return 1; }
  DrawingEntity entity;
};
} // namespace

// The marker's record is the entity's record alone: a placed marker with a
// colour writes the bytes of a plain entity with that colour, and reads
// back with its own fields at their defaults.
TEST_F(Marker, FileFormIsTheEntitysAlone)
{
  marker.SetColor(0x123456);
  marker.number = 4;
  TEntity plain;
  plain.SetColor(0x123456);
  CArchive out, reference;
  marker.Serialize(out);
  plain.Serialize(reference);
  EXPECT_EQ(out.Bytes(), reference.Bytes());
  EXPECT_FALSE(out.Bytes().empty());

  CArchive in(out.Bytes());
  TPosConcreteSection back;
  back.Serialize(in);
  EXPECT_EQ(back.GetStoredColor(), 0x123456u);
  EXPECT_EQ(back.number, -1);
  EXPECT_EQ(back.abscissa, 0);
  EXPECT_NEAR(back.cutEnd.y, 0, 0);
  EXPECT_STREQ(TPosConcreteSection().GetRuntimeClass()->m_lpszClassName, "TPosConcreteSection");
}

// Detaching: the drawing is told, leaves its part without being deleted,
// and the project beams that link to the marker drop it.
TEST_F(Marker, DetachingReleasesTheDrawingAndTheBeamLinks)
{
  PlanDrawing drawing;
  ASSERT_EQ(marker.Place(0.5, &drawing, beam, settings), 1);
  TPart part("plan", 7, 0, 0);
  ASSERT_EQ(part.AddEntity(&drawing.entity), 1);
  TParameter beamA, beamB, other;
  beamA.AddLink(&marker, 1);
  beamB.AddLink(&marker, 1);
  other.AddLink(&beamA, 1);
  EXPECT_EQ(marker.SaveLinks(nullptr), 1);
  EXPECT_EQ(drawing.entity.saved, 1);
  EXPECT_EQ(part.FindEntity(&drawing.entity), nullptr);
  EXPECT_TRUE(beamA.GetLinks().empty());
  EXPECT_TRUE(beamB.GetLinks().empty());
  EXPECT_TRUE(marker.GetBackLinks().empty());
  EXPECT_EQ(other.GetLinks().size(), 1u) << "other links stay";
  EXPECT_EQ(marker.LoadLinks(nullptr), 1);
  EXPECT_EQ(marker.IsLinear(), 1);
}

namespace {

// Records what a cut section draws, in sheet coordinates (the translation
// in force added): contour boxes, texts with their layer, fonts.
class SheetRecorder : public IHangerDrawContext {
public:
  struct Text {
    T2DPoint at;
    std::string text, layer;
    double height;
  };
  T2DPoint GetTextExtent(const std::string& text) override
  {
    return {0.6 * font.height * text.size(), font.height};
  }
  int SetTextAlign(int align) override { return align; }
  void SetColor(int, std::uint32_t) override {}
  void SelectLayer(const std::string& name, std::uint32_t, int) override { layer = name; }
  void SelectFont(const THangerFont& f) override { font = f; }
  void DrawText(const T2DPoint& at, const std::string& text) override
  {
    texts.push_back({{at.x + offset.x, at.y + offset.y}, text, layer, font.height});
  }
  void DrawContour(const TExPolygon2D& contour) override
  {
    T2DRect r;
    contour.GetBounds(r);
    r.OffsetByPoint(offset);
    contours.push_back({r, layer});
  }
  void DrawDimension(const T2DPoint&, const T2DPoint&) override {}
  void SetDimensionStyle(const std::string& name) override { dimensionStyle = name; }
  void DrawRegionDimensions(TRegion&, const T2DRect& box, const TRegionQuoteFrame& frame) override
  {
    dimensions.push_back({box, frame, layer, dimensionStyle});
  }
  void PushTransform() override { stack.push_back(offset); }
  void Translate(double dx, double dy) override { offset = {offset.x + dx, offset.y + dy}; }
  void PopTransform() override
  {
    offset = stack.back();
    stack.pop_back();
  }
  const Text* Find(const std::string& text) const
  {
    for (const Text& t : texts)
      if (t.text == text)
        return &t;
    return nullptr;
  }

  THangerFont font;
  std::string layer;
  T2DPoint offset;
  std::vector<T2DPoint> stack;
  std::vector<Text> texts;
  std::vector<std::pair<T2DRect, std::string>> contours;
  struct Dimensions {
    T2DRect box;
    TRegionQuoteFrame frame;
    std::string layer, style;
  };
  std::string dimensionStyle;
  std::vector<Dimensions> dimensions;
};

class StirrupGroup : public IStirrupGroup {
public:
  StirrupGroup(int index, const char* mark) : m_index(index), m_mark(mark) {}
  std::int16_t GetGroupCode() const override { return 0; }
  double GetGroupValue() const override { return 0.2; }
  int GetCatalogueIndex() const override { return m_index; }
  THangerScheduleGroup GetScheduleGroup() const override { return {m_mark, 8, 0.2}; }

private:
  int m_index;
  std::string m_mark;
};

// The rectangle 0.30 x 0.50 (outline over x +-0.15, y +-0.25) cut at the
// middle of the 6 m beam and drawn at (10, 20). The labels are
// h = 2.5 x 25 / 1000 = 0.0625 high, the title 5 x 25 / 1000 = 0.125; the
// schedules' origin lies 0.30 + 2h + h/6 right of the drawing's origin.
class CutSection : public Marker {
protected:
  void SetUp() override
  {
    Marker::SetUp();
    section = MakeCutRectangle();
    ASSERT_NE(section, nullptr);
    THangerPropertyCatalogue* catalogue = GetHangerPropertyCatalogue(section->GetRegionType());
    ASSERT_NE(catalogue, nullptr);
    auto property = std::make_unique<TSteelHangerProperty>();
    property->Notify(6, section->GetRegionType(), 0);
    ASSERT_EQ(property->GetShapes().size(), 1u);
    index = catalogue->Add(std::move(property));
    ASSERT_GE(index, 0);
    cut.section = section.get();
    ASSERT_EQ(marker.Place(0.5, &cut, beam, settings), 1);
    marker.drawingPlace = {10, 20};
  }
  // The schedule of one group measured on its own, as the materials draw it.
  T2DRect Schedule(const IStirrupGroup& group)
  {
    TSteelHangerProperty* property = GetHangerPropertyCatalogue(section->GetRegionType())->GetAt(index);
    property->PlaceShapes(section.get());
    THangerExtentContext measuring;
    THangerFont font;
    font.height = h;
    measuring.SelectFont(font);
    THangerLayerStyle style;
    const THangerScheduleGroup g = group.GetScheduleGroup();
    T2DRect r;
    EXPECT_EQ(property->GetScheduleExtent(&measuring, &g, r, &style, 1.0), 1);
    return r;
  }

  const double h = 0.0625, shift = 0.30 + 2 * 0.0625 + 0.0625 / 6;
  std::unique_ptr<TConcreteSection> section;
  int index = -1;
  CutBeam cut;
};

} // namespace

// Without stirrups: the outline on the formwork layer at the drawing place
// and the title 2h above the section's top at its left side.
TEST_F(CutSection, OutlineAndTitleAtTheDrawingPlace)
{
  SheetRecorder sheet;
  ASSERT_EQ(marker.DrawSectionOnView(sheet, settings), 1);
  ASSERT_EQ(cut.asked.size(), 1u);
  EXPECT_EQ(cut.asked[0], (std::vector<double>{3, 0}));
  ASSERT_EQ(sheet.contours.size(), 1u);
  const T2DRect& outline = sheet.contours[0].first;
  EXPECT_EQ(sheet.contours[0].second, "_CARPENTERIA");
  EXPECT_NEAR(outline.x1, 9.85, 1e-12);
  EXPECT_NEAR(outline.y1, 19.75, 1e-12);
  EXPECT_NEAR(outline.x2, 10.15, 1e-12);
  EXPECT_NEAR(outline.y2, 20.25, 1e-12);
  ASSERT_EQ(sheet.texts.size(), 1u);
  EXPECT_EQ(sheet.texts[0].text, "SEZ.A-A");
  EXPECT_EQ(sheet.texts[0].layer, "_TITOLI");
  EXPECT_NEAR(sheet.texts[0].height, 0.125, 1e-12);
  EXPECT_NEAR(sheet.texts[0].at.x, 9.85, 1e-12);
  EXPECT_NEAR(sheet.texts[0].at.y, 20.25 + 2 * h, 1e-12);
  EXPECT_TRUE(sheet.stack.empty()) << "the translation is undone";
  EXPECT_NEAR(sheet.offset.x, 0, 0);

  // A beam without a section draws no cut; the mark is drawn all the same.
  cut.section = nullptr;
  SheetRecorder none;
  EXPECT_EQ(marker.DrawSectionOnView(none, settings), 0);
  EXPECT_TRUE(none.texts.empty());
  TextRecordingDC plan;
  plan.sheet = &none;
  EXPECT_EQ(marker.Draw(&plan, settings), 1);
  EXPECT_EQ(CallsOf(plan, "DrawLine").size(), 4u);
}

// Two stirrup groups: their schedules side by side right of the section,
// the second one the first's width further on, on the stirrup layer; the
// title over the taller of the section and the schedules. Measured, the cut
// spans the section, the schedules and the title.
TEST_F(CutSection, StirrupScheduleRowAndMeasuredExtent)
{
  StirrupGroup first(index, "1"), second(index, "2");
  ASSERT_EQ(section->BuildTransverseReinforcement({&first, &second}), 1);
  const T2DRect r1 = Schedule(first), r2 = Schedule(second);
  ASSERT_GT(r1.GetWidth(), 0);

  SheetRecorder sheet;
  TextRecordingDC plan;
  plan.sheet = &sheet;
  ASSERT_EQ(marker.Draw(&plan, settings), 1); // the mark, then the cut through the sheet face
  const SheetRecorder::Text* mark1 = sheet.Find("POS.1");
  const SheetRecorder::Text* mark2 = sheet.Find("POS.2");
  ASSERT_NE(mark1, nullptr);
  ASSERT_NE(mark2, nullptr);
  EXPECT_EQ(mark1->layer, "_STAFFE");
  // The schedule's mark is its leftmost text: it opens the measured box.
  EXPECT_NEAR(mark1->at.x, 10 + shift + r1.x1, 1e-12);
  EXPECT_NEAR(mark2->at.x, 10 + shift + r1.GetWidth() + r2.x1, 1e-12);
  EXPECT_NEAR(mark2->at.y, mark1->at.y, 1e-12);
  // Each group's stirrup in the section, then its schedule right of it.
  std::size_t inSection = 0, inSchedules = 0;
  for (const auto& c : sheet.contours)
    if (c.second == "_STAFFE") {
      const bool right = c.first.x1 > 10.15;
      EXPECT_TRUE(right || (c.first.x1 >= 9.85 && c.first.x2 <= 10.15)) << "in the section or right of it";
      ++(right ? inSchedules : inSection);
    }
  EXPECT_GE(inSection, 2u);
  EXPECT_GE(inSchedules, 2u);
  const SheetRecorder::Text* title = sheet.Find("SEZ.A-A");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->at.y, 20 + 2 * h + std::max(0.25, std::max(r1.y2, r2.y2)), 1e-12);

  // Measured at the origin: from the section's left side to the end of the
  // row or of the title, from the lowest schedule text (or the section) up
  // to the title's top.
  THangerExtentContext measuring;
  T2DRect extent;
  cut.asked.clear();
  ASSERT_EQ(marker.DrawSectionCut(measuring, extent, settings), 1);
  EXPECT_EQ(cut.asked[0], (std::vector<double>{3, 1}));
  const double titleTop = 2 * h + std::max(0.25, std::max(r1.y2, r2.y2)) + 0.125;
  EXPECT_NEAR(extent.x1, -0.15, 1e-12);
  EXPECT_NEAR(extent.y2, titleTop, 1e-12);
  EXPECT_NEAR(extent.x2, std::max(shift + r1.GetWidth() + r2.x2, -0.15 + 7 * 0.6 * 0.125), 1e-12);
  EXPECT_NEAR(extent.y1, std::min(-0.25, std::min(r1.y1, r2.y1)), 1e-12);
}

namespace {

// A sheet that also draws leaders and bar symbols.
class LabelRecorder : public SheetRecorder, public ISectionCutContext {
public:
  struct Placed {
    std::string name, layer;
    T2DPoint at;
    double scale;
  };
  void DrawLine(const T2DPoint& a, const T2DPoint& b) override { lines.push_back({a + offset, b + offset}); }
  void DrawBlock(const std::string& name, const T2DPoint& at, double, double scale) override
  {
    blocks.push_back({name, layer, at + offset, scale});
  }
  std::vector<std::pair<T2DPoint, T2DPoint>> lines;
  std::vector<Placed> blocks;
};

struct NamedRod : TEntity, ISteelRodLink {
  explicit NamedRod(const char* name) { SetName(name); }
};

SRodPosition BarAt(NamedRod& rod, double x, double y, int side)
{
  SRodPosition r;
  r.x = x;
  r.y = y;
  r.d = 16;
  r.barLink = &rod;
  r.rowCode = side << 16;
  return r;
}

} // namespace

// Bars on all four sides of the 0.30 x 0.50 cut at (10, 20), h = 0.0625:
// right rods in a column right of the section with diagonal leaders of h
// and 1.5 h, the left rod's column on the left, the upper rod in the row
// above the right-side rows, the lower rod a 2h step below its bar; the
// title over the highest label row.
TEST_F(CutSection, BarLabelsOnEverySide)
{
  NamedRod right1("1"), right2("2"), left("4"), top("5"), bottom("6");
  section->GetRodPositionArray() = {BarAt(right1, 0.12, -0.2, 0x8002), BarAt(right1, 0.12, 0.2, 0x8002),
                                    BarAt(right2, 0.12, 0, 0x8002),    BarAt(left, -0.12, 0, 0x8003),
                                    BarAt(top, -0.1, 0.22, 0x8000),    BarAt(top, 0.1, 0.22, 0x8000),
                                    BarAt(bottom, 0, -0.22, 0x8001)};
  LabelRecorder sheet;
  ASSERT_EQ(marker.DrawSectionOnView(sheet, settings), 1);
  const T2DPoint o(10, 20);
  struct Case {
    const char* text;
    T2DPoint at;
  };
  const Case cases[] = {
      {"POS.1", {0.245 + h / 6, 0.2625 + h / 6}},   {"POS.2", {0.245 + h / 6, 0.09375 + h / 6}},
      {"POS.4", {-0.1825 - h / 6, 0.0625 + h / 6}}, {"POS.5", {0.245 + h / 6, 0.5 + h / 6}},
      {"POS.6", {0.245 + h / 6, -0.345 + h / 6}},   {"SEZ.A-A", {-0.15, 0.5 + 2 * h}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SheetRecorder::Text* t = sheet.Find(c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->at.x, o.x + c.at.x, 1e-12);
    EXPECT_NEAR(t->at.y, o.y + c.at.y, 1e-12);
  }
  EXPECT_EQ(sheet.Find("POS.1")->layer, "_POSIZIONI");
  // One bar symbol of the bar's diameter per bar, one tick per leader end.
  int bars = 0, ticks = 0;
  for (const LabelRecorder::Placed& b : sheet.blocks) {
    if (b.name == "_TONDINO") {
      ++bars;
      EXPECT_EQ(b.layer, "_TONDINI");
      EXPECT_NEAR(b.scale, 0.016, 1e-15);
    } else if (b.name == "_SEGM") {
      ++ticks;
      EXPECT_NEAR(b.scale, h / 4, 1e-15);
    }
  }
  EXPECT_EQ(bars, 7);
  EXPECT_EQ(ticks, 7);
  // The leaders of the right side grow by half an h a rod.
  auto hasLine = [&](T2DPoint a, T2DPoint b) {
    for (const auto& [p, q] : sheet.lines)
      if (Distance2D(p, a + o) < 1e-12 && Distance2D(q, b + o) < 1e-12)
        return true;
    return false;
  };
  EXPECT_TRUE(hasLine({0.12, -0.2}, {0.12 + h, -0.2 + h}));
  EXPECT_TRUE(hasLine({0.12, 0}, {0.12 + 1.5 * h, 1.5 * h}));
  EXPECT_TRUE(hasLine({0.12 + h, -0.2 + h}, {0.12 + h, 0.2 + h})) << "the collector of the first rod";
  EXPECT_TRUE(hasLine({0, -0.22}, {0, -0.345}));
}

// The drawing rotation: quarter turns towards zero unless within 5 % of the
// next one; a pillar turns a quarter back only when its angle was snapped.
// A circular section is drawn by its exact arcs, not by the polygon that
// approximates it: one contour on the formwork layer whose vertices lie
// on the 0.2 m radius about the drawing place, turned with the member.
TEST_F(Marker, CircularCutDrawnByItsArcs)
{
  class ContourRecorder : public SheetRecorder {
  public:
    void DrawContour(const TExPolygon2D& contour) override
    {
      SheetRecorder::DrawContour(contour);
      if (layer == "_CARPENTERIA")
        formwork.push_back(contour);
    }
    std::vector<TExPolygon2D> formwork;
  };
  RegisterStirrupShapes();
  RegisterConcreteSectionClasses();
  auto region = std::make_unique<TCircularSolidRegion>();
  region->SetDimensions(0.4, 0, 0, 0, 0, 0);
  const std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(region));
  ASSERT_NE(section, nullptr);
  CutBeam cut;
  cut.section = section.get();
  cut.angle = std::acos(-1.0) / 2;
  ASSERT_EQ(marker.Place(0.5, &cut, beam, settings), 1);
  marker.drawingPlace = {10, 20};
  ContourRecorder sheet;
  ASSERT_EQ(marker.DrawSectionOnView(sheet, settings), 1);
  ASSERT_EQ(sheet.formwork.size(), 1u);
  const TExPolygon2D& circle = sheet.formwork[0];
  bool arcs = false;
  for (int i = 0; i < circle.GetSize(); ++i) {
    arcs = arcs || circle[i].bulge != 0;
    // Drawn under the translation to the drawing place.
    EXPECT_NEAR(std::hypot(circle[i].x, circle[i].y), 0.2, 1e-12) << i;
  }
  EXPECT_TRUE(arcs);
  const T2DRect& box = sheet.contours[0].first;
  EXPECT_NEAR(box.x1 + box.x2, 20, 1e-12) << "about the drawing place";
}

TEST(SectionRotation, SnapsToQuarterTurns)
{
  const double q = M_PI / 2;
  struct Case {
    double rot;
    bool pillar;
    double expected;
  } const cases[] = {
      {0, false, 0}, {0.3, false, 0},   {0.3, true, -q},      {1.5, false, q},    {1.5, true, 0},
      {q, true, q},  {-1.5, false, -q}, {-1.5, true, -2 * q}, {M_PI, true, M_PI}, {1.4, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SnapSectionRotation(c.rot, c.pillar), c.expected, 1e-15) << c.rot << " pillar " << c.pillar;
}

// The member's section angle turns the outline and the stirrups cut with
// it (the 0.30 x 0.50 rectangle lies down at a quarter turn), the title
// follows the turned top, and the region's dimensions come last on their
// layer and style around the drawing, through the same frame. A pillar at
// 1.5 rad snaps to a quarter turn and back by one: upright.
TEST_F(CutSection, MemberAngleTurnsOutlineStirrupsAndDimensions)
{
  StirrupGroup group(index, "1");
  ASSERT_EQ(section->BuildTransverseReinforcement({&group}), 1);
  struct Case {
    double angle;
    bool pillar;
    double halfWidth, halfHeight, turn;
  } const cases[] = {
      {0, false, 0.15, 0.25, 0},
      {M_PI / 2, false, 0.25, 0.15, M_PI / 2},
      {1.5, false, 0.25, 0.15, M_PI / 2},
      {1.5, true, 0.15, 0.25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle + 10 * c.pillar);
    cut.angle = c.angle;
    cut.pillar = c.pillar;
    SheetRecorder sheet;
    ASSERT_EQ(marker.DrawSectionOnView(sheet, settings), 1);
    ASSERT_FALSE(sheet.contours.empty());
    const T2DRect& outline = sheet.contours[0].first;
    EXPECT_NEAR(outline.x1, 10 - c.halfWidth, 1e-12);
    EXPECT_NEAR(outline.x2, 10 + c.halfWidth, 1e-12);
    EXPECT_NEAR(outline.y1, 20 - c.halfHeight, 1e-12);
    EXPECT_NEAR(outline.y2, 20 + c.halfHeight, 1e-12);
    // The stirrup inside the section lies as the section does.
    int inside = 0;
    for (const auto& [box, layer] : sheet.contours)
      if (layer == "_STAFFE" && box.x2 <= outline.x2 + 1e-9) {
        ++inside;
        EXPECT_GE(box.x1, outline.x1 - 1e-9);
        EXPECT_EQ(box.GetWidth() > box.GetHeight(), c.halfWidth > c.halfHeight);
      }
    EXPECT_GE(inside, 1);
    const SheetRecorder::Text* title = sheet.Find("SEZ.A-A");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->at.x, 10 - c.halfWidth, 1e-12);
    ASSERT_EQ(sheet.dimensions.size(), 1u);
    const auto& d = sheet.dimensions[0];
    EXPECT_EQ(d.style, "CARPENTERIA_1_25");
    EXPECT_EQ(d.layer, "_QUOTE_CARPENTERIA");
    EXPECT_NEAR(d.box.x1, -c.halfWidth, 1e-12);
    EXPECT_NEAR(d.box.y2, c.halfHeight, 1e-12);
    const T2DPoint corner = d.frame.Map({0.15, 0.25});
    EXPECT_NEAR(corner.x, 0.15 * std::cos(c.turn) - 0.25 * std::sin(c.turn), 1e-12);
    EXPECT_NEAR(corner.y, 0.15 * std::sin(c.turn) + 0.25 * std::cos(c.turn), 1e-12);
  }
}
