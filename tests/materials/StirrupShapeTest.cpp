// Stirrup shapes placed in sections: their outlines and lengths against
// hand-computed geometry, the hooks, the zone frames, the kind table, the
// multiple stirrup, the file forms and the stirrup schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "materials/ByteWriter.h"
#include "materials/MaterialClassManager.h"
#include "materials/StirrupShapes.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "sections/GeometryClassManager.h"
#include "sections/HollowRegions.h"
#include "sections/ILTRegions.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

std::unique_ptr<TSection> Rectangle(double d, double b)
{
  auto s = std::make_unique<TSection>(std::make_unique<TRectSolidRegion>());
  s->GetRegion()->SetDimensions(d, b, 0, 0, 0, 0);
  return s;
}

double Distance(const TEx2DPoint& a, const TEx2DPoint& b)
{
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Records what the schedule draws: texts with their place and the
// translation in force, and the contours.
// What a drawing's view setting tells the shapes.
struct ViewSetting : IHangerViewSetting {
  ViewSetting(std::string dim, THangerLayerStyle style)
      : dimStyle(std::move(dim)), layerStyle(std::move(style))
  {
  }
  std::string GetReinforcementDimStyle() const override { return dimStyle; }
  THangerLayerStyle GetReinforcementStyle() const override { return layerStyle; }
  std::string dimStyle;
  THangerLayerStyle layerStyle;
};

class RecordingContext : public IHangerDrawContext {
public:
  struct Text {
    T2DPoint at;
    std::string text;
  };
  T2DPoint GetTextExtent(const std::string& text) override { return {0.01 * text.size(), 0.02}; }
  int SetTextAlign(int align) override { return align; }
  void SetColor(int, std::uint32_t colour) override { colours.push_back(colour); }
  void SelectLayer(const std::string& name, std::uint32_t, int) override { layers.push_back(name); }
  void SelectFont(const THangerFont& f) override { font = f; }
  void DrawText(const T2DPoint& at, const std::string& text) override { texts.push_back({at, text}); }
  void DrawContour(const TExPolygon2D& contour) override
  {
    contours.push_back(contour);
    offsets.push_back(offset);
  }
  void DrawDimension(const T2DPoint& p1, const T2DPoint& p2) override
  {
    ++dimensions;
    dimensionEnds.push_back({p1, p2});
  }
  void SetDimensionStyle(const std::string& name) override { dimensionStyles.push_back(name); }
  void PushTransform() override { stack.push_back(offset); }
  void Translate(double dx, double dy) override { offset = {offset.x + dx, offset.y + dy}; }
  void PopTransform() override
  {
    offset = stack.back();
    stack.pop_back();
  }

  std::vector<Text> texts;
  std::vector<TExPolygon2D> contours;
  std::vector<T2DPoint> offsets;
  std::vector<std::string> layers;
  std::vector<std::uint32_t> colours;
  THangerFont font;
  int dimensions = 0;
  std::vector<std::pair<T2DPoint, T2DPoint>> dimensionEnds;
  std::vector<std::string> dimensionStyles;
  T2DPoint offset;
  std::vector<T2DPoint> stack;
};

class StirrupShapes : public ::testing::Test {
protected:
  StirrupShapes()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    RegisterStirrupShapes();
  }
  ~StirrupShapes() override
  {
    SetAppUnitTables(nullptr);
    FreeHangerPropertyCatalogues();
  }
};

} // namespace

TEST_F(StirrupShapes, OctagonAndRectangleInRectangularSections)
{
  // 0.4 x 0.4, covers 0.025, no hooks: a regular octagon whose sides are
  // the span between the covers times tan 22.5 degrees.
  auto square = Rectangle(0.4, 0.4);
  TShapeOctagonHanger octagon;
  octagon.BuildFormulas(true);
  octagon.SetHookType(0);
  ASSERT_EQ(octagon.PlaceOnSection(square.get()), 1);
  const TExPolygon2D& ring = octagon.GetOutline();
  ASSERT_EQ(ring.GetSize(), 9);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(Distance(ring[i], ring[i + 1]), 0.1449747, 1e-7) << "side " << i;
  EXPECT_NEAR(octagon.GetLength(), 1.159798, 1e-6);

  // The default rectangle D 0.3, B 0.4 runs over x = +-0.175, y = +-0.125.
  auto section = Rectangle(0.3, 0.4);
  TShapeRectHanger rect;
  rect.BuildFormulas(true);
  rect.SetHookType(0);
  ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
  T2DRect box;
  ASSERT_EQ(rect.GetExtent(box, 1.0, 0), 1);
  EXPECT_NEAR(box.x1, -0.175, 1e-12);
  EXPECT_NEAR(box.x2, 0.175, 1e-12);
  EXPECT_NEAR(box.y1, -0.125, 1e-12);
  EXPECT_NEAR(box.y2, 0.125, 1e-12);
  EXPECT_NEAR(rect.GetLength(), 1.2, 1e-12);
  EXPECT_EQ(rect.GetSegmentFlags(), (std::vector<std::uint8_t>{2, 2, 0, 0}));

  // A quarter turn in the same frame exchanges D and B, so the stirrup
  // still fits the section.
  rect.SetRotation(1);
  ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
  rect.GetExtent(box, 1.0, 0);
  EXPECT_NEAR(box.x2, 0.175, 1e-12);
  EXPECT_NEAR(box.y2, 0.125, 1e-12);

  // Bent hooks (the default) add two arms of A2 then A1 at each end.
  TShapeRectHanger hooked;
  hooked.BuildFormulas(true);
  ASSERT_EQ(hooked.PlaceOnSection(section.get()), 1);
  EXPECT_NEAR(hooked.GetLength(), 1.2 + 2 * (0.025 + 0.1), 1e-12);
  EXPECT_FALSE(hooked.GetOutline().IsClosed());
}

TEST_F(StirrupShapes, OtherShapesByTheirFormulas)
{
  auto section = Rectangle(0.5, 0.4);
  T2DRect box;

  // A rhomb with A3 = 0 is the diamond through the four cover midpoints.
  TShapeRhombHanger rhomb;
  rhomb.BuildFormulas(true);
  rhomb.SetHookType(0);
  rhomb.SetParameterValue("A3", 0);
  ASSERT_EQ(rhomb.PlaceOnSection(section.get()), 1);
  const TExPolygon2D& diamond = rhomb.GetOutline();
  EXPECT_NEAR(diamond[0].x, 0, 1e-12);
  EXPECT_NEAR(diamond[0].y, -0.225, 1e-12);
  EXPECT_NEAR(diamond[2].x, 0.175, 1e-12);
  EXPECT_NEAR(diamond[2].y, 0, 1e-12);
  EXPECT_NEAR(rhomb.GetLength(), 4 * std::hypot(0.175, 0.225), 1e-12);

  // Generic rectangle: X1 0.2 aligned right puts its right side at
  // B/2 - C2; its width share decides the section factor.
  TShapeGenericRectHanger generic;
  generic.BuildFormulas(true);
  generic.SetHookType(0);
  generic.SetParameterValue("X1", 0.2);
  generic.SetParameterValue("ALLINEA", 1);
  ASSERT_EQ(generic.PlaceOnSection(section.get()), 1);
  generic.GetExtent(box, 1.0, 0);
  EXPECT_NEAR(box.x2, 0.175, 1e-12);
  EXPECT_NEAR(box.x1, -0.025, 1e-12);
  generic.SetParameterValue("X1", 0.6 * 0.4);
  EXPECT_EQ(generic.GetSectionFactor(), 2.0);
  generic.SetParameterValue("X1", 0.5 * 0.4);
  EXPECT_EQ(generic.GetSectionFactor(), 1.0);

  // Z tie at the middle: one vertical leg from C1 to D - C3 with arms A1.
  TShapeHookZHanger tie;
  tie.BuildFormulas(true);
  ASSERT_EQ(tie.PlaceOnSection(section.get()), 1);
  EXPECT_NEAR(tie.GetLength(), 0.45 + 2 * 0.05, 1e-12);
  int h, v;
  tie.GetLegCounts(h, v);
  EXPECT_EQ(h * 10 + v, 1);
  tie.SetRotation(1);
  tie.GetLegCounts(h, v);
  EXPECT_EQ(h * 10 + v, 10);
  EXPECT_EQ(tie.GetHookType(), 0);
  tie.SetHookType(2);
  EXPECT_EQ(tie.GetHookType(), 0);

  // C tie aligned left: arms A1 0.05 and width A2 0.05 from the left cover.
  TShapeHookCHanger c;
  c.BuildFormulas(true);
  c.SetParameterValue("ALLINEA", 0);
  ASSERT_EQ(c.PlaceOnSection(section.get()), 1);
  c.GetExtent(box, 1.0, 0);
  EXPECT_NEAR(box.x1, -0.175, 1e-12);
  EXPECT_NEAR(box.x2, -0.125, 1e-12);
  EXPECT_NEAR(c.GetLength(), 0.05 + 0.05 + 0.45 + 0.05 + 0.05, 1e-12);

  // Omega: U between the covers with outward arms A1 and A2 of 0.1.
  TShapeOmegaHanger omega;
  omega.BuildFormulas(true);
  ASSERT_EQ(omega.PlaceOnSection(section.get()), 1);
  EXPECT_NEAR(omega.GetLength(), 0.1 + 0.45 + 0.35 + 0.45 + 0.1, 1e-12);

  // Generic octagon: the widest side beyond half the width doubles.
  TShapeGenericOctHanger oct;
  oct.BuildFormulas(true);
  oct.SetHookType(0);
  ASSERT_EQ(oct.PlaceOnSection(section.get()), 1);
  const TExPolygon2D& o = oct.GetOutline();
  EXPECT_NEAR(Distance(o[4], o[5]), 0.2, 1e-12); // bottom X1
  EXPECT_NEAR(Distance(o[6], o[7]), 0.2, 1e-12); // right X2
  EXPECT_EQ(oct.GetSectionFactor(), 1.0);
  oct.SetParameterValue("X2", 0.3);
  EXPECT_EQ(oct.GetSectionFactor(), 2.0);

  // Circle in a circular section of diameter 0.4: diameter less 2 C1 and
  // two half circles.
  TSection round(std::make_unique<TCircularSolidRegion>());
  round.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  TShapeCircularHanger circle;
  circle.BuildFormulas(true);
  circle.SetHookType(0);
  ASSERT_EQ(circle.PlaceOnSection(&round), 1);
  EXPECT_NEAR(circle.GetLength(), std::acos(-1.0) * 0.35, 1e-9);
}

namespace {

// A shape whose outlines are set by hand, so the hooks can be checked on
// the corner geometry of a worked example.
class HandShape : public TShapeHanger {
public:
  void GetLegCounts(int& h, int& v) const override { h = v = 0; }
  double GetVariableValue(const std::string& name, int& kind) const override
  {
    kind = 0;
    return name == "A1" ? 0.1 : name == "A2" ? 0.05 : 0.0;
  }
  void Set(const std::vector<T2DPoint>& points, int hookType)
  {
    m_outline.RemoveAll();
    m_drawn.RemoveAll();
    m_outline.m_flags = m_drawn.m_flags = TExPolygon2D::kClosed;
    for (const auto& p : points) {
      m_outline.Add(TEx2DPoint(p, 0));
      m_drawn.Add(TEx2DPoint(p, 0));
    }
    m_formulaFlags.assign(points.size() - 1, 2);
    m_hookType = hookType;
    BuildStirrupHooks(*this);
  }
};

void ExpectPoint(const TEx2DPoint& p, double x, double y, const char* what)
{
  EXPECT_NEAR(p.x, x, 1e-12) << what;
  EXPECT_NEAR(p.y, y, 1e-12) << what;
}

} // namespace

TEST_F(StirrupShapes, HooksAtTheStartCorner)
{
  const std::vector<T2DPoint> rect = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}, {0, 0}};
  HandShape s;

  s.Set(rect, 1); // straight
  const TExPolygon2D& o = s.GetOutline();
  ASSERT_EQ(o.GetSize(), 7);
  ExpectPoint(o[0], 0, 0.1, "outline start");
  ExpectPoint(o[1], 0, 0, "P0");
  ExpectPoint(o[5], 0, 0, "P0 again");
  ExpectPoint(o[6], 0.1, 0, "outline end");
  const TExPolygon2D& d = s.GetDrawnOutline();
  ASSERT_EQ(d.GetSize(), 9);
  ExpectPoint(d[0], -0.01, 0.1, "drawn start");
  ExpectPoint(d[1], -0.01, 0, "drawn c");
  ExpectPoint(d[2], 0, 0, "drawn P0");
  ExpectPoint(d[7], 0, -0.01, "drawn c'");
  ExpectPoint(d[8], 0.1, -0.01, "drawn end");
  EXPECT_EQ(s.GetSegmentFlags(), (std::vector<std::uint8_t>{3, 0, 2, 2, 2, 2}));
  EXPECT_FALSE(o.IsClosed());
  EXPECT_NEAR(s.GetLength(), 1.6 + 0.2, 1e-12);

  s.Set(rect, 3); // closed: arms at right angles to the laps
  ExpectPoint(s.GetOutline()[0], 0.1, 0.05, "closed start");
  ExpectPoint(s.GetOutline()[1], 0, 0.05, "closed lap start");
  ExpectPoint(s.GetOutline()[s.GetOutline().GetSize() - 2], 0.05, 0, "closed lap end");
  ExpectPoint(s.GetOutline()[s.GetOutline().GetSize() - 1], 0.05, 0.1, "closed end");
  const auto& flags = s.GetSegmentFlags();
  ASSERT_EQ(flags.size(), static_cast<std::size_t>(s.GetDrawnOutline().GetSize() - 1));
  EXPECT_EQ(flags.front(), 0);
  EXPECT_EQ(flags.back(), 3);

  s.Set(rect, 2); // bent: both arms along the bisector
  const double r = std::sqrt(0.5);
  ExpectPoint(s.GetOutline()[0], 0.1 * r, 0.05 + 0.1 * r, "bent start");

  // A closing side of 0.015 takes the short-side form: the start lap runs
  // from the point before it.
  const std::vector<T2DPoint> shortClose = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}, {0, 0.015}, {0, 0}};
  s.Set(shortClose, 1);
  ExpectPoint(s.GetOutline()[0], 0, 0.115, "Pb + A1 a");
  ExpectPoint(s.GetOutline()[1], 0, 0.015, "Pb");
  ExpectPoint(s.GetOutline()[2], 0, 0, "P0");

  // No hooks: closed, flags as the formulas give them.
  s.Set(rect, 0);
  EXPECT_TRUE(s.GetOutline().IsClosed());
  EXPECT_EQ(s.GetSegmentFlags(), (std::vector<std::uint8_t>{2, 2, 2, 2}));
}

TEST_F(StirrupShapes, ZoneFramesBySectionType)
{
  T2DRect frame;
  double angle = 1;
  EXPECT_EQ(GetHangerFrameInRegion(nullptr, 0, frame, angle), 0);

  auto rect = Rectangle(0.3, 0.4);
  ASSERT_EQ(GetHangerFrameInRegion(rect->GetRegion(), 0, frame, angle), 1);
  EXPECT_NEAR(frame.GetWidth(), 0.4, 1e-12);
  EXPECT_NEAR(frame.GetHeight(), 0.3, 1e-12);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(GetHangerFrameInRegion(rect->GetRegion(), 1, frame, angle), 0);

  TCircularSolidRegion circle;
  circle.SetDimensions(0.5, 0, 0, 0, 0, 0);
  ASSERT_EQ(GetHangerFrameInRegion(&circle, 0, frame, angle), 1);
  EXPECT_NEAR(frame.x1, -0.2, 1e-12);
  EXPECT_NEAR(frame.GetWidth(), 0.4, 1e-12);

  // Hollow rectangles and channels have zones but no frame: answering 1
  // with no rectangle would place stirrups in a stale frame.
  TRectHollowRegion hollow;
  hollow.SetDimensions(0.5, 0.4, 0.05, 0.05, 0, 0);
  frame = T2DRect(9, 9, 9, 9);
  EXPECT_EQ(GetHangerFrameInRegion(&hollow, 0, frame, angle), 0);
  EXPECT_EQ(frame.x1, 9);
  auto box = std::make_unique<TSection>(std::make_unique<TRectHollowRegion>());
  box->GetRegion()->SetDimensions(0.5, 0.4, 0.05, 0.05, 0, 0);
  TShapeRectHanger shape;
  shape.BuildFormulas(true);
  EXPECT_EQ(shape.PlaceOnSection(box.get()), 0);
  EXPECT_EQ(shape.GetOutline().GetSize(), 0);
}

TEST_F(StirrupShapes, KindTable)
{
  const char* names[] = {"Nulla", "Rettangolare", "Rett.generica", "Gancio Z", "Gancio C", "Omega",
                         "Rombo", "Ottagono",     "Ott.generica",  "Multipla", ""};
  const int slots[] = {4, 5, 49, 6, 48, 7, 51, 8, 50, 9, 56};
  for (int kind = 0; kind <= 10; ++kind) {
    EXPECT_EQ(GetHangerShapeName(kind), names[kind]) << kind;
    const CRuntimeClass* cls = GetHangerShapeClass(kind);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(FindClassManagerFor(cls), 0x04000000 + slots[kind]) << kind;
    std::unique_ptr<CObject> object(cls->CreateObject());
    EXPECT_EQ(dynamic_cast<TShapeHanger&>(*object).GetKind(), kind);
  }
  EXPECT_EQ(GetHangerShapeName(11), "");
  EXPECT_EQ(GetHangerShapeClass(-1), nullptr);
  EXPECT_EQ(FindHangerShapeKind("Ottagono"), 7);
  EXPECT_EQ(FindHangerShapeKind("Nulla"), 0);
  // The circle's empty name is found as kind 10 only by an empty text.
  EXPECT_EQ(FindHangerShapeKind(""), 10);
  EXPECT_EQ(FindHangerShapeKind(nullptr), -1);
  EXPECT_EQ(FindHangerShapeKind("Quadrato"), -1);
}

TEST_F(StirrupShapes, CoversFollowTheRotationWhenSet)
{
  TShapeRectHanger s;
  s.SetRotation(1);
  s.SetParameterValue("C1", 0.04);
  double v;
  int kind;
  ASSERT_EQ(s.GetParameterValue("C2", v, kind), 1);
  EXPECT_EQ(v, 0.04);
  s.GetParameterValue("C1", v, kind);
  EXPECT_EQ(v, 0);
  s.m_frameD = 0.3;
  s.m_frameB = 0.5;
  s.GetParameterValue("D", v, kind);
  EXPECT_EQ(v, 0.5);
  s.SetRotation(3);
  s.SetParameterValue("C2", 0.03);
  s.GetParameterValue("C1", v, kind);
  EXPECT_EQ(v, 0.03);
  s.GetParameterValue("GANCI", v, kind);
  EXPECT_EQ(kind, -3);
  EXPECT_EQ(s.SetParameterValue("X9", 1), 0);

  std::vector<std::string> names;
  s.GetParameterNames(names);
  EXPECT_EQ(names.front(), "GANCI");
  s.SetHookType(0);
  s.GetParameterNames(names);
  EXPECT_EQ(names.front(), "C1");
}

namespace {

struct SubInfo {
  bool turned;
  bool rect;
  double pl, pr;
};

std::vector<SubInfo> Parts(const TShapeMultipleRectHanger& m)
{
  std::vector<SubInfo> out;
  for (const auto& sub : m.GetSubStirrups()) {
    const auto* r = dynamic_cast<const TShapeRectHanger*>(sub.get());
    out.push_back({sub->m_rotation == 1, r != nullptr, r ? r->m_pl : -1, r ? r->m_pr : -1});
  }
  return out;
}

} // namespace

TEST_F(StirrupShapes, MultipleStirrupParts)
{
  TShapeMultipleRectHanger m(2, 4);
  m.BuildFormulas(true);
  auto parts = Parts(m);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NEAR(parts[0].pl, 0, 1e-15);
  EXPECT_NEAR(parts[0].pr, 2.0 / 3, 1e-15);
  EXPECT_NEAR(parts[1].pl, 1.0 / 3, 1e-15);
  EXPECT_NEAR(parts[1].pr, 1, 1e-15);

  // A fifth leg: two rectangles over quarters and a tie.
  ASSERT_EQ(m.SetParameterValue("N2", 5), 1);
  parts = Parts(m);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_NEAR(parts[0].pr, 0.75, 1e-15);
  EXPECT_NEAR(parts[1].pl, 0.25, 1e-15);
  EXPECT_FALSE(parts[2].rect);
  // A cover alone rebuilds nothing; hooks are not the multiple's to set.
  const TShapeHanger* first = m.GetSubStirrups()[0].get();
  m.SetParameterValue("C1", 0.03);
  EXPECT_EQ(m.GetSubStirrups()[0].get(), first);
  EXPECT_EQ(m.SetParameterValue("GANCI", 1), 0);

  // 4 x 5: four rectangles in one schedule group, then the tie alone.
  TShapeMultipleRectHanger big(4, 5);
  big.BuildFormulas(true);
  std::vector<TShapeHanger*> flat;
  big.CollectShapes(flat);
  ASSERT_EQ(flat.size(), 7u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(dynamic_cast<TShapeRectHanger*>(flat[static_cast<std::size_t>(i)]), nullptr);
  EXPECT_EQ(flat[4], nullptr);
  EXPECT_NE(dynamic_cast<TShapeHookZHanger*>(flat[5]), nullptr);
  EXPECT_EQ(flat[6], nullptr);

  // 3 x 3: full rectangle, the unturned tie and the turned tie.
  TShapeMultipleRectHanger odd(3, 3);
  odd.BuildFormulas(true);
  parts = Parts(odd);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_TRUE(parts[0].rect);
  EXPECT_FALSE(parts[1].rect || parts[1].turned);
  EXPECT_TRUE(!parts[2].rect && parts[2].turned);

  // A quarter turn exchanges the leg counts, a second one back.
  TShapeMultipleRectHanger turn(2, 4);
  turn.BuildFormulas(true);
  turn.SetRotation(1);
  int h, v;
  turn.GetLegCounts(h, v);
  EXPECT_EQ(h * 10 + v, 42);
  turn.SetRotation(2);
  turn.GetLegCounts(h, v);
  EXPECT_EQ(h * 10 + v, 24);

  // Placed in a 0.5 x 0.4 section: every part lies between the covers.
  auto section = Rectangle(0.5, 0.4);
  ASSERT_EQ(m.PlaceOnSection(section.get()), 1);
  T2DRect box;
  ASSERT_EQ(m.GetExtent(box, 1.0, 0), 1);
  EXPECT_GT(m.GetLength(), 0);
  EXPECT_GE(box.x1, -0.2);
  EXPECT_LE(box.x2, 0.2);
}

TEST_F(StirrupShapes, DefaultPropertiesHaveTheirShapes)
{
  BuildDefaultHangerCatalogues(0);
  TSteelHangerProperty& rect = *GetHangerPropertyCatalogue(3)->GetAt(0);
  ASSERT_EQ(rect.GetShapes().size(), 1u);
  EXPECT_EQ(rect.GetShapes()[0]->GetKind(), 1);
  TSteelHangerProperty& multiple = *GetHangerPropertyCatalogue(3)->GetAt(1);
  ASSERT_EQ(multiple.GetShapes().size(), 1u);
  EXPECT_EQ(multiple.GetShapes()[0]->GetKind(), 9);
  // Two rectangles, one schedule group.
  EXPECT_EQ(multiple.GetFlatList().size(), 3u);
  EXPECT_EQ(GetHangerPropertyCatalogue(1)->GetAt(0)->GetShapes()[0]->GetKind(), 10);

  // The I section stores 4 and 2 legs; counting its three rectangles
  // (one per zone) gives 2 and 2.
  TSteelHangerProperty& i = *GetHangerPropertyCatalogue(10)->GetAt(0);
  ASSERT_EQ(i.GetShapes().size(), 3u);
  EXPECT_EQ(i.GetShapes()[2]->m_zone, 2);
  EXPECT_EQ(i.m_horizontalLegs * 10 + i.m_verticalLegs, 42);
  int h, v;
  i.CountLegs(h, v, true);
  EXPECT_EQ(h * 10 + v, 22);

  // The stirrup page is the windows' to register.
  EXPECT_EQ(i.GetPageClass(0), nullptr);
  SetHangerPageClass(RUNTIME_CLASS(TShapeRectHanger));
  EXPECT_EQ(i.GetPageClass(0), RUNTIME_CLASS(TShapeRectHanger));
  EXPECT_EQ(i.GetPageClass(1), nullptr);
  SetHangerPageClass(nullptr);

  // Copies are deep.
  TSteelHangerProperty copy;
  copy.CopyValues(i, 0);
  ASSERT_EQ(copy.GetShapes().size(), 3u);
  EXPECT_NE(copy.GetShapes()[0].get(), i.GetShapes()[0].get());
  EXPECT_EQ(copy.GetShapes()[1]->m_zone, 1);
}

TEST_F(StirrupShapes, StirrupsEnlargeTheSectionTheyNeed)
{
  auto section = Rectangle(0.5, 0.4);
  TSteelHangerProperty property;
  property.m_sectionType = 3;
  auto generic = std::make_unique<TShapeGenericRectHanger>();
  generic->BuildFormulas(true);
  generic->SetParameterValue("X1", 0.3);
  property.AppendShape(std::move(generic));
  // X1 0.3 of B 0.4 takes more than half: factor 2, rounded up to 2.1.
  ASSERT_EQ(property.EnlargeSectionToFit(section.get()), 1);
  double d[6];
  section->GetRegion()->GetDimensionArray(d, 6);
  EXPECT_NEAR(d[0], 1.05, 1e-12);
  EXPECT_NEAR(d[1], 0.84, 1e-12);
  EXPECT_EQ(property.EnlargeSectionToFit(section.get()), 0);
}

namespace {

ByteWriter& Doubles(ByteWriter& w, std::initializer_list<double> values)
{
  for (double v : values)
    w.F64(v);
  return w;
}

// A default rectangular stirrup (zone 1 unless said, bent hooks) after its
// class id.
ByteWriter RectBytes(double a2 = 0.025, double d = 0.0, double cover = 0.025, std::int32_t zone = 1)
{
  ByteWriter w;
  w.I32(0x04000005).I32(zone).I32(0).Str("").I32(2);
  return Doubles(w, {d, 0.0, 0.1, a2, cover, cover, cover, cover, 0.02, 0.0, 1.0});
}

// The same as older data wrote it: formula texts in place of the hook type.
ByteWriter OldRectBytes(double a2)
{
  ByteWriter w;
  w.I32(0x04000005).I32(0).I32(0).Str("");
  w.I32(1).Str("B/2").Str("system(\"rm\")").I32(0);
  w.bytes.insert(w.bytes.end(), {1, 0, 2});
  return Doubles(w, {0.3, 0.4, 0.1, a2, 0.025, 0.025, 0.025, 0.025, 0.02, 0.0, 1.0});
}

ByteWriter PropertyBytes(std::initializer_list<ByteWriter> shapes)
{
  ByteWriter w;
  w.Str("S").I32(0).I32(0).I32(-1);
  w.bytes.insert(w.bytes.end(), {2, 0, 2, 0});
  w.I32(static_cast<std::int32_t>(shapes.size()));
  for (const ByteWriter& shape : shapes)
    w.Raw(shape.bytes);
  w.I32(3);
  w.bytes.insert(w.bytes.end(), {1, 0, 0});
  return w;
}

std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> bytes, std::size_t n)
{
  bytes.resize(bytes.size() - n);
  return bytes;
}

template <class T> std::unique_ptr<T> ReadShape(const std::vector<std::uint8_t>& bytes)
{
  CArchive in(bytes);
  return ReadObjectById<T>(in, RUNTIME_CLASS(TShapeHanger));
}

} // namespace

TEST_F(StirrupShapes, FileFormsAndOlderData)
{
  TShapeRectHanger rect;
  rect.BuildFormulas(true);
  rect.SetFrameIndex(1);
  CArchive out;
  WriteObjectById(out, rect);
  EXPECT_EQ(out.Bytes(), RectBytes().bytes);

  // Read back: the formulas are rebuilt from the class.
  auto read = ReadShape<TShapeRectHanger>(RectBytes().bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->m_zone, 1);
  EXPECT_EQ(read->m_a2, 0.025);
  ASSERT_EQ(read->GetPath().size(), 5u);
  EXPECT_EQ(read->GetPath()[0].x, "-B/2+C4+PR*(B-C2-C4)");

  {
    // Before 0x050830 A2 was stored four times over; before 0x051009 the
    // formula texts were stored, and are dropped unevaluated.
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x050829);
    auto old = ReadShape<TShapeRectHanger>(OldRectBytes(0.1).bytes);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->m_a2, 0.025);
    EXPECT_EQ(old->m_hookType, 2);
    EXPECT_EQ(old->GetPath()[0].x, "-B/2+C4+PR*(B-C2-C4)");
    EXPECT_EQ(old->GetFormulaFlags(), (std::vector<std::uint8_t>{2, 2, 0, 0}));
  }

  // The circle's TIPO is stored only after 0x070122.
  TShapeCircularHanger circle;
  circle.BuildFormulas(true);
  circle.m_type = 0;
  CArchive circleOut;
  WriteObjectById(circleOut, circle);
  {
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x070122);
    std::vector<std::uint8_t> bytes = circleOut.Bytes();
    bytes.resize(bytes.size() - 4);
    auto old = ReadShape<TShapeCircularHanger>(bytes);
    EXPECT_EQ(old->m_type, 1);
    EXPECT_EQ(old->m_c1, 0.025);
  }
  EXPECT_EQ(ReadShape<TShapeCircularHanger>(circleOut.Bytes())->m_type, 0);

  // A property with its shape; damaged shapes refuse the property and
  // leave it as it was.
  TSteelHangerProperty property;
  CArchive in(PropertyBytes({RectBytes()}).bytes);
  property.Serialize(in);
  ASSERT_EQ(property.GetShapes().size(), 1u);
  EXPECT_EQ(property.GetFlatList().size(), 2u);

  ByteWriter concrete;
  concrete.I32(0x0400002D);
  const std::vector<std::vector<std::uint8_t>> bad = {
      PropertyBytes({concrete}).bytes,                   // not a shape class
      PropertyBytes({RectBytes(std::nan(""))}).bytes,    // A2 not a number
      PropertyBytes({RectBytes(0.025, INFINITY)}).bytes, // D infinite
      CutShort(PropertyBytes({RectBytes()}).bytes, 10),
  };
  for (const auto& bytes : bad) {
    CArchive damaged(bytes);
    EXPECT_THROW(property.Serialize(damaged), CArchiveException);
    ASSERT_EQ(property.GetShapes().size(), 1u);
    EXPECT_EQ(property.GetShapes()[0]->m_zone, 1);
  }
}

namespace {

// The shape part every stirrup writes: class id, frame index, rotation,
// text, hook type.
ByteWriter ShapeHeader(std::int32_t slot, std::int32_t zone, std::int32_t rotation, std::int32_t hook)
{
  ByteWriter w;
  w.I32(0x04000000 + slot).I32(zone).I32(rotation).Str("").I32(hook);
  return w;
}

// With the frame part of the shapes that have one: D, B, A1, A2, covers.
ByteWriter FrameHeader(std::int32_t slot, std::int32_t hook, double a1, double a2)
{
  ByteWriter w = ShapeHeader(slot, 1, 0, hook);
  return Doubles(w, {0.5, 0.3, a1, a2, 0.025, 0.03, 0.035, 0.04});
}

// A maker of shapes of the class with their paths reset, in zone 1 of a
// 0.5 x 0.3 frame with covers 0.025, 0.03, 0.035, 0.04, and their own
// fields set by `own`.
template <class T> std::function<std::unique_ptr<TShapeHanger>()> Framed(std::function<void(T&)> own = {})
{
  return [own] {
    auto shape = std::make_unique<T>();
    shape->BuildFormulas(true);
    shape->SetFrameIndex(1);
    shape->m_frameD = 0.5;
    shape->m_frameB = 0.3;
    shape->m_covers = {0.025, 0.03, 0.035, 0.04};
    if (own)
      own(*shape);
    return std::unique_ptr<TShapeHanger>(std::move(shape));
  };
}

} // namespace

TEST_F(StirrupShapes, FileFormsAndCopiesOfEveryShape)
{
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TShapeHanger>()> make;
    ByteWriter bytes;
    const char* firstX; // of the path rebuilt after reading, "" none
  };
  const Case cases[] = {
      {"null",
       [] {
         auto s = std::make_unique<TShapeNullHanger>();
         s->SetFrameIndex(2);
         s->SetRotation(1);
         return std::unique_ptr<TShapeHanger>(std::move(s));
       },
       ShapeHeader(4, 2, 1, 2), ""},
      {"Z hook", Framed<TShapeHookZHanger>([](auto& s) { s.m_p = 0.3; }),
       FrameHeader(6, 0, 0.05, 0.05).F64(0.3), "-B/2+C4+P*(B-C2-C4)-A1"},
      {"C hook", Framed<TShapeHookCHanger>([](auto& s) {
         s.m_p = 0.25;
         s.m_offset = 0.04;
         s.m_align = 1;
       }),
       FrameHeader(48, 0, 0.05, 0.05).F64(0.25).F64(0.04).I32(1), "B/2-C2-OFFSET-A2"},
      {"omega", Framed<TShapeOmegaHanger>(), FrameHeader(7, 0, 0.1, 0.1), "-B/2+C4-A1"},
      {"octagon", Framed<TShapeOctagonHanger>([](auto& s) { s.m_sp = 0.016; }),
       FrameHeader(8, 2, 0.1, 0.0125).F64(0.016), "-B/2+C4+(0.5-tan(22.5)/2)*(B-C4-C2)"},
      {"rhomb", Framed<TShapeRhombHanger>([](auto& s) {
         s.m_sp = 0.018;
         s.m_a3 = 0.03;
       }),
       FrameHeader(51, 2, 0.1, 0.0125).F64(0.018).F64(0.03), "(C4-C2)/2-A3/2"},
      {"generic rectangle", Framed<TShapeGenericRectHanger>([](auto& s) {
         s.m_x1 = 0.22;
         s.m_align = 0;
       }),
       FrameHeader(49, 2, 0.1, 0.025).F64(0.22).I32(0), "-B/2+C4+X1"},
      {"generic octagon", Framed<TShapeGenericOctHanger>([](auto& s) {
         s.m_x = {0.11, 0.12, 0.13, 0.14};
       }),
       FrameHeader(50, 2, 0.1, 0.01).F64(0.11).F64(0.12).F64(0.13).F64(0.14), "(C4-C2)/2+X3/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<TShapeHanger> shape = c.make();
    CArchive out;
    WriteObjectById(out, *shape);
    EXPECT_EQ(out.Bytes(), c.bytes.bytes);

    // Read back it writes the same bytes and has its path again.
    auto read = ReadShape<TShapeHanger>(c.bytes.bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetRuntimeClass(), shape->GetRuntimeClass());
    CArchive again;
    WriteObjectById(again, *read);
    EXPECT_EQ(again.Bytes(), c.bytes.bytes);
    if (*c.firstX) {
      ASSERT_FALSE(read->GetPath().empty());
      EXPECT_EQ(read->GetPath()[0].x, c.firstX);
    }
    // Cut short anywhere, the file is refused.
    for (size_t n : {size_t(1), size_t(4), c.bytes.bytes.size() - 5}) {
      CArchive shortIn(CutShort(c.bytes.bytes, n));
      EXPECT_THROW(ReadObjectById<TShapeHanger>(shortIn, RUNTIME_CLASS(TShapeHanger)), CArchiveException)
          << n;
    }

    // A copy is a separate shape of the class with the same fields.
    const std::unique_ptr<TShapeHanger> copy = shape->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), shape.get());
    EXPECT_EQ(copy->GetRuntimeClass(), shape->GetRuntimeClass());
    CArchive copied;
    WriteObjectById(copied, *copy);
    EXPECT_EQ(copied.Bytes(), c.bytes.bytes);
    EXPECT_EQ(copy->GetPath().size(), shape->GetPath().size());
  }
}

// Covers of 1e308 pass the reading (they are finite) but overflow every
// formula that adds two of them: placing two such shapes tells the user
// once, with the evaluator's text, and places the sound shape in full.
TEST_F(StirrupShapes, OverflowingFormulasOfADamagedFileAreReportedOnce)
{
  TSteelHangerProperty property;
  CArchive in(PropertyBytes({RectBytes(0.025, 0.0, 1e308, 0), RectBytes(0.025, 0.0, 0.025, 0),
                             RectBytes(0.025, 0.0, 1e308, 0)})
                  .bytes);
  property.Serialize(in);
  ASSERT_EQ(property.GetShapes().size(), 3u);

  auto section = Rectangle(0.3, 0.4);
  {
    Platform::ScopedMessageRecorder messages;
    property.PlaceShapes(section.get());
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, "Numero non valido");
  }
  // The sound stirrup runs over (±0.175, ±0.125), its hooks inside.
  T2DRect extent;
  ASSERT_EQ(property.GetShapes()[1]->GetExtent(extent, 1.0, 0), 1);
  EXPECT_NEAR(extent.x1, -0.175, 1e-12);
  EXPECT_NEAR(extent.x2, 0.175, 1e-12);
  EXPECT_NEAR(extent.y1, -0.125, 1e-12);
  EXPECT_NEAR(extent.y2, 0.125, 1e-12);
  EXPECT_LT(property.GetShapes()[0]->GetOutline().GetSize(), 5);

  // One shape placed by itself also tells once, not once per point.
  Platform::ScopedMessageRecorder messages;
  property.GetShapes()[2]->PlaceOnSection(section.get());
  EXPECT_EQ(messages.sink.entries.size(), 1u);
  messages.sink.entries.clear();
  property.GetShapes()[1]->PlaceOnSection(section.get());
  EXPECT_TRUE(messages.sink.entries.empty());
}

TEST_F(StirrupShapes, ScheduleOfTheDefaultRectangle)
{
  auto section = Rectangle(0.3, 0.4);
  TSteelHangerProperty property;
  property.Notify(6, 3, 0);
  property.GetShapes()[0]->SetHookType(0);
  property.PlaceShapes(section.get());

  THangerScheduleGroup group{"3", 8, 0.2};
  THangerLayerStyle style{"STAFFE", 0x00FF00, "Arial"};
  RecordingContext dc;
  property.DrawSchedule(dc, &group, &style, 1.0);
  ASSERT_EQ(dc.texts.size(), 2u);
  EXPECT_EQ(dc.texts[0].text, "POS.3");
  EXPECT_EQ(dc.texts[1].text, "1\xC3\xB8"
                              "8/20 L=120");
  // Mark and first line share the height y0 - 1.5 h; the line starts
  // after the mark.
  const double h = 0.02, w = 0.05;
  EXPECT_NEAR(dc.texts[0].at.y, -0.125 - 1.5 * h, 1e-12);
  EXPECT_NEAR(dc.texts[1].at.y, dc.texts[0].at.y, 1e-12);
  EXPECT_NEAR(dc.texts[1].at.x, -0.175 + w + h, 1e-12);
  EXPECT_EQ(dc.font.height, 0.0625);
  EXPECT_EQ(dc.font.face, "Arial");
  EXPECT_EQ(dc.layers.front(), "STAFFE");
  // Dimensions on the two flagged sides (both longer than 0.03 m).
  EXPECT_EQ(dc.dimensions, 2);
  // The first group is moved so that its left edge sits at -1.5 h.
  ASSERT_EQ(dc.offsets.size(), 1u);
  EXPECT_NEAR(dc.offsets[0].x, 1.5 * h, 1e-12);

  EXPECT_TRUE(dc.dimensionStyles.empty()) << "without a view the context's style stays";
  // A view gives the dimensions its reinforcement style.
  RecordingContext viewed;
  const ViewSetting view{"ARMATURE_1_50", style};
  property.DrawSchedule(viewed, &group, &style, 1.0, &view);
  EXPECT_EQ(viewed.dimensions, 2);
  EXPECT_EQ(viewed.dimensionStyles, std::vector<std::string>{"ARMATURE_1_50"});

  // Nothing without a group; the measured extent holds shape and texts.
  RecordingContext none;
  property.DrawSchedule(none, nullptr, &style, 1.0);
  EXPECT_TRUE(none.texts.empty());
  THangerExtentContext measuring;
  T2DRect extent;
  ASSERT_EQ(property.GetScheduleExtent(&measuring, &group, extent, &style, 1.0), 1);
  EXPECT_LT(extent.y1, -0.125);
  EXPECT_EQ(property.GetScheduleExtent(nullptr, &group, extent, &style, 1.0), 0);
}

TEST_F(StirrupShapes, DisplayUnitsChangeNothingInTheEngine)
{
  struct Result {
    T2DRect box;
    double length = 0;
    std::string line;
    double enlarged = 0;
  };
  auto run = [] {
    Result r;
    auto section = Rectangle(0.3, 0.4);
    TSteelHangerProperty property;
    property.Notify(6, 3, 0);
    property.GetShapes()[0]->SetHookType(0);
    property.PlaceShapes(section.get());
    property.GetBounds(r.box, 1.0);
    r.length = property.GetShapes()[0]->GetLength();
    THangerScheduleGroup group{"", 8, 0.2};
    RecordingContext dc;
    property.DrawSchedule(dc, &group, nullptr, 1.0);
    r.line = dc.texts.back().text;
    auto generic = std::make_unique<TShapeGenericRectHanger>();
    generic->BuildFormulas(true);
    generic->SetParameterValue("X1", 0.3);
    property.ReplaceZoneShape(0, 0, std::move(generic));
    property.EnlargeSectionToFit(section.get());
    r.enlarged = section->GetRegion()->GetDimension(1);
    return r;
  };
  TAppUnitTables tables;
  SetAppUnitTables(&tables);
  ASSERT_EQ(tables.SetUnits(kProductBaseUnits, kSIDisplayUnits), 1);
  const Result metre = run();
  TUnitSystemTexts centimetre = kSIDisplayUnits;
  centimetre[uqLength] = "cm";
  ASSERT_EQ(tables.SetDisplayUnits(centimetre), 1);
  ASSERT_DOUBLE_EQ(GetDisplayUnitFactor(uqLength), 100);
  const Result cm = run();

  EXPECT_EQ(metre.line, "1\xC3\xB8"
                        "8/20 L=120");
  EXPECT_EQ(cm.line, metre.line);
  EXPECT_NEAR(metre.length, 1.2, 1e-12);
  EXPECT_EQ(cm.length, metre.length);
  EXPECT_EQ(cm.box.x1, metre.box.x1);
  EXPECT_EQ(cm.box.y2, metre.box.y2);
  EXPECT_NEAR(metre.enlarged, 0.84, 1e-12);
  EXPECT_EQ(cm.enlarged, metre.enlarged);
}

TEST_F(StirrupShapes, ZoneFramesLieInTheFlangesAndWebs)
{
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TRegion>()> make;
    double p[6];
  };
  const Case cases[] = {
      {"T", [] { return std::make_unique<TSimplexTRegion>(); }, {0.6, 0.8, 0.15, 0.3, 0, 0}},
      {"angle", [] { return std::make_unique<TSimplexLRegion>(); }, {0.6, 0.5, 0.15, 0.2, 0, 0}},
      {"I", [] { return std::make_unique<TIRegion>(); }, {0.8, 0.6, 0.15, 0.2, 0.15, 0.5}},
      {"L left", [] { return std::make_unique<TRectLRegion>(0); }, {0.6, 0.8, 0.15, 0.3, 0, 0}},
      {"L right", [] { return std::make_unique<TRectLRegion>(1); }, {0.6, 0.8, 0.15, 0.3, 0, 0}},
  };
  // The angle is turned to its principal axes, or not.
  const int aligned = TRegion::s_alignToPrincipalAxes;
  for (int align : {1, 0})
    for (const Case& c : cases) {
      TRegion::s_alignToPrincipalAxes = align;
      TSection section(c.make());
      TRegion& region = *section.GetRegion();
      ASSERT_EQ(region.SetDimensions(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), 1) << c.what;
      const int zones = GetHangerZoneCount(region.GetTypeCode());
      ASSERT_GE(zones, 2) << c.what;
      for (int zone = 0; zone < zones; ++zone) {
        TShapeRectHanger rect;
        rect.SetFrameIndex(zone);
        rect.BuildFormulas(true);
        rect.SetHookType(0);
        ASSERT_EQ(rect.PlaceOnSection(&section), 1) << c.what << " zone " << zone;
        // Every corner lies inside the section, at least a cover from nothing
        // else but inside: the frame is a part of the section.
        for (int i = 0; i < rect.GetOutline().GetSize(); ++i)
          EXPECT_TRUE(PointInRegion(*region.GetOutline(), rect.GetOutline()[i].Point()))
              << c.what << " zone " << zone << " corner " << i;
        EXPECT_GT(rect.GetLength(), 0.2) << c.what << " zone " << zone;
      }
    }
  TRegion::s_alignToPrincipalAxes = aligned;
}

namespace {

std::vector<std::uint8_t> ShapeFixture(const std::string& name)
{
  std::ifstream in(std::string(MIRANDEL_TEST_DATA) + "/materials/stirrup_shapes/" + name + ".bin",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reading the bytes must be refused with an archive exception.
void ExpectRefused(const std::vector<std::uint8_t>& bytes, const std::string& what)
{
  CArchive in(bytes);
  EXPECT_THROW(ReadObjectById<TShapeHanger>(in, RUNTIME_CLASS(TShapeHanger)), CArchiveException) << what;
}

template <class T> std::function<std::unique_ptr<TShapeHanger>()> Fresh()
{
  return [] { return std::unique_ptr<TShapeHanger>(std::make_unique<T>()); };
}

} // namespace

// The bytes of every shape as its start values give them, written from the
// file tables by tests/data/materials/make_stirrup_shape_bytes.py.
TEST_F(StirrupShapes, NewShapesWriteTheTabulatedBytes)
{
  struct Case {
    const char* fixture;
    std::function<std::unique_ptr<TShapeHanger>()> make;
    int doubles; // stored doubles from offset 17 on, each refused when not finite
  };
  const Case cases[] = {
      {"null", Fresh<TShapeNullHanger>(), 0},
      {"rectangle", Fresh<TShapeRectHanger>(), 11},
      {"hook_z", Fresh<TShapeHookZHanger>(), 9},
      {"hook_c", Fresh<TShapeHookCHanger>(), 10},
      {"omega", Fresh<TShapeOmegaHanger>(), 8},
      {"octagon", Fresh<TShapeOctagonHanger>(), 9},
      {"rhomb", Fresh<TShapeRhombHanger>(), 10},
      {"generic_rect", Fresh<TShapeGenericRectHanger>(), 9},
      {"generic_oct", Fresh<TShapeGenericOctHanger>(), 12},
      {"circle", Fresh<TShapeCircularHanger>(), 4},
      {"multiple_2x2", Fresh<TShapeMultipleRectHanger>(), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::vector<std::uint8_t> fixture = ShapeFixture(c.fixture);
    ASSERT_FALSE(fixture.empty());
    const std::unique_ptr<TShapeHanger> shape = c.make();
    shape->BuildFormulas(true);
    CArchive out;
    WriteObjectById(out, *shape);
    EXPECT_EQ(out.Bytes(), fixture);

    CArchive in(fixture);
    auto read = ReadObjectById<TShapeHanger>(in, RUNTIME_CLASS(TShapeHanger));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetRuntimeClass(), shape->GetRuntimeClass());
    EXPECT_EQ(read->GetPath().size(), shape->GetPath().size());
    CArchive again;
    WriteObjectById(again, *read);
    EXPECT_EQ(again.Bytes(), fixture);

    for (std::size_t n = 1; n < fixture.size(); ++n)
      ExpectRefused(CutShort(fixture, n), "cut by " + std::to_string(n));
    for (int i = 0; i < c.doubles; ++i)
      for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        std::vector<std::uint8_t> bytes = fixture;
        std::memcpy(bytes.data() + 17 + 8 * i, &bad, 8);
        ExpectRefused(bytes, "double " + std::to_string(i) + " = " + std::to_string(bad));
      }
  }
}

// A copy writes the same bytes and has its own values: setting the copy's
// bottom cover moves the copy's stirrup, never the original's.
TEST_F(StirrupShapes, CopiesAreSeparateShapes)
{
  auto section = Rectangle(0.5, 0.4);
  for (const auto& make : {Fresh<TShapeRectHanger>(), Fresh<TShapeHookZHanger>(), Fresh<TShapeHookCHanger>(),
                           Fresh<TShapeOmegaHanger>(), Fresh<TShapeOctagonHanger>(),
                           Fresh<TShapeRhombHanger>(), Fresh<TShapeGenericRectHanger>(),
                           Fresh<TShapeGenericOctHanger>(), Fresh<TShapeMultipleRectHanger>()}) {
    const std::unique_ptr<TShapeHanger> shape = make();
    SCOPED_TRACE(shape->GetShapeName());
    shape->BuildFormulas(true);
    shape->SetHookType(0);
    shape->m_text = "kept apart";
    ASSERT_EQ(shape->PlaceOnSection(section.get()), 1);
    T2DRect before;
    ASSERT_EQ(shape->GetExtent(before, 1.0, 0), 1);

    const std::unique_ptr<TShapeHanger> copy = shape->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetRuntimeClass(), shape->GetRuntimeClass());
    EXPECT_TRUE(copy->m_text.empty());
    copy->m_text = shape->m_text;
    CArchive a, b;
    WriteObjectById(a, *shape);
    WriteObjectById(b, *copy);
    EXPECT_EQ(a.Bytes(), b.Bytes());

    ASSERT_EQ(copy->SetParameterValue("C1", 0.1, 0), 1);
    ASSERT_EQ(copy->PlaceOnSection(section.get()), 1);
    ASSERT_EQ(shape->PlaceOnSection(section.get()), 1);
    T2DRect moved, after;
    ASSERT_EQ(copy->GetExtent(moved, 1.0, 0), 1);
    ASSERT_EQ(shape->GetExtent(after, 1.0, 0), 1);
    EXPECT_NEAR(moved.y1, before.y1 + 0.075, 1e-12);
    EXPECT_EQ(after.y1, before.y1);
    EXPECT_EQ(after.y2, before.y2);
  }
}

// The parts a multiple stirrup stores are read and then rebuilt from its leg
// counts: a tie in place of the rectangle gives the same stirrup; counts and
// parts it could not rebuild from refuse the file.
TEST_F(StirrupShapes, MultipleStirrupPartsInAFile)
{
  const std::vector<std::uint8_t> fixture = ShapeFixture("multiple_2x2");
  ASSERT_EQ(fixture.size(), 222u);
  constexpr std::size_t kN1 = 81, kN2 = 85, kCount = 97, kPart = 101, kPartEnd = 206;
  const auto withPart = [&](const std::vector<std::uint8_t>& part) {
    std::vector<std::uint8_t> bytes(fixture.begin(), fixture.begin() + kPart);
    bytes.insert(bytes.end(), part.begin(), part.end());
    bytes.insert(bytes.end(), fixture.begin() + kPartEnd, fixture.end());
    return bytes;
  };
  const auto withInt = [&](std::size_t at, std::int32_t v) {
    std::vector<std::uint8_t> bytes = fixture;
    std::memcpy(bytes.data() + at, &v, 4);
    return bytes;
  };

  {
    CArchive in(withPart(ShapeFixture("hook_z")));
    auto read = ReadObjectById<TShapeMultipleRectHanger>(in, RUNTIME_CLASS(TShapeHanger));
    ASSERT_TRUE(read);
    CArchive out;
    WriteObjectById(out, *read);
    EXPECT_EQ(out.Bytes(), fixture);
  }

  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } bad[] = {
      {"one leg across the depth", withInt(kN1, 1)},
      {"no legs across the width", withInt(kN2, 0)},
      {"a part count beyond the file", withInt(kCount, 0x7FFFFFFF)},
      {"a negative part count", withInt(kCount, -1)},
      {"a multiple inside", withPart(fixture)},
      {"an empty shape inside", withPart(ShapeFixture("null"))},
      {"an octagon inside", withPart(ShapeFixture("octagon"))},
  };
  for (const auto& b : bad)
    ExpectRefused(b.bytes, b.what);
}

// Every hook type at each of the three start corners (A1 0.1, A2 0.05): the
// two ends of the outline and of the drawn path, the flags and the length.
// The numbers come from the geometry worked out by hand.
TEST_F(StirrupShapes, HooksOfEveryTypeAtEveryStartCorner)
{
  using Pts = std::vector<T2DPoint>;
  const Pts corner = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}, {0, 0}};
  const Pts firstShort = {{0, 0.01}, {0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}, {0, 0.01}};
  const Pts closingShort = {{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}, {0, 0.015}, {0, 0}};
  const double r = 0.1 * std::sqrt(0.5);
  struct Case {
    const char* what;
    const Pts* path;
    int type;
    Pts outlineEnds; // first two, last two
    Pts drawnEnds;   // first three, last three
    std::vector<std::uint8_t> flags;
    double length;
  };
  const Case cases[] = {
      {"corner, straight",
       &corner,
       1,
       {{0, 0.1}, {0, 0}, {0, 0}, {0.1, 0}},
       {{-0.01, 0.1}, {-0.01, 0}, {0, 0}, {0, 0}, {0, -0.01}, {0.1, -0.01}},
       {3, 0, 2, 2, 2, 2},
       1.8},
      {"corner, bent",
       &corner,
       2,
       {{r, 0.05 + r}, {0, 0.05}, {0.05, 0}, {0.05 + r, r}},
       {{r - 0.01, 0.05 + r}, {-0.01, 0.05}, {-0.01, 0}, {0, -0.01}, {0.05, -0.01}, {0.05 + r, r - 0.01}},
       {3, 0, 0, 2, 2, 2, 2},
       1.9},
      {"corner, closed",
       &corner,
       3,
       {{0.1, 0.05}, {0, 0.05}, {0.05, 0}, {0.05, 0.1}},
       {{0.09, 0.05}, {-0.01, 0.05}, {-0.01, 0}, {0, -0.01}, {0.05, -0.01}, {0.05, 0.09}},
       {0, 0, 0, 2, 2, 2, 2, 0, 0, 3},
       1.9},
      {"first side short, straight",
       &firstShort,
       1,
       {{0, 0.11}, {0, 0.01}, {0, 0}, {0.1, 0}},
       {{0, 0.12}, {0, 0.02}, {0, 0.01}, {0, 0}, {0, -0.01}, {0.1, -0.01}},
       {3, 0, 2, 2, 2, 2, 2},
       1.81},
      {"first side short, bent",
       &firstShort,
       2,
       {{r, 0.06 + r}, {0, 0.06}, {0.05, 0}, {0.05 + r, r}},
       {{r, 0.07 + r}, {0, 0.07}, {0, 0.02}, {0, -0.01}, {0.05, -0.01}, {0.05 + r, r - 0.01}},
       {3, 0, 0, 2, 2, 2, 2, 2},
       1.91},
      {"first side short, closed",
       &firstShort,
       3,
       {{0.1, 0.06}, {0, 0.06}, {0.05, 0}, {0.05, 0.1}},
       {{0.1, 0.07}, {0, 0.07}, {0, 0.02}, {0, -0.01}, {0.05, -0.01}, {0.05, 0.09}},
       {0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0, 3},
       1.91},
      {"closing side short, straight",
       &closingShort,
       1,
       {{0, 0.115}, {0, 0.015}, {0, 0}, {0.1, 0}},
       {{-0.01, 0.115}, {-0.01, 0.015}, {-0.01, 0}, {0, 0}, {0, -0.015}, {0.1, -0.015}},
       {3, 0, 0, 2, 2, 2, 2, 2},
       1.815},
      {"closing side short, bent",
       &closingShort,
       2,
       {{r, 0.065 + r}, {0, 0.065}, {0.05, 0}, {0.05 + r, r}},
       {{r - 0.01, 0.065 + r},
        {-0.01, 0.065},
        {-0.01, 0.015},
        {0, -0.01},
        {0.05, -0.01},
        {0.05 + r, r - 0.01}},
       {3, 0, 0, 0, 2, 2, 2, 2, 2},
       1.915},
      // The end arm turns off the short side, not off the first one.
      {"closing side short, closed",
       &closingShort,
       3,
       {{0.1, 0.065}, {0, 0.065}, {0.05, 0}, {0.15, 0}},
       {{0.09, 0.065}, {-0.01, 0.065}, {-0.01, 0.015}, {0, -0.01}, {0.05, -0.01}, {0.15, -0.01}},
       {0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 3},
       1.915},
  };
  HandShape s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.Set(*c.path, c.type);
    const TExPolygon2D& o = s.GetOutline();
    const TExPolygon2D& d = s.GetDrawnOutline();
    EXPECT_FALSE(o.IsClosed());
    EXPECT_FALSE(d.IsClosed());
    ASSERT_GE(o.GetSize(), 4);
    ASSERT_GE(d.GetSize(), 6);
    const int on = o.GetSize(), dn = d.GetSize();
    const TEx2DPoint outlineEnds[] = {o[0], o[1], o[on - 2], o[on - 1]};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(outlineEnds[i].x, c.outlineEnds[i].x, 1e-12) << "outline end " << i;
      EXPECT_NEAR(outlineEnds[i].y, c.outlineEnds[i].y, 1e-12) << "outline end " << i;
    }
    const TEx2DPoint drawnEnds[] = {d[0], d[1], d[2], d[dn - 3], d[dn - 2], d[dn - 1]};
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(drawnEnds[i].x, c.drawnEnds[i].x, 1e-12) << "drawn end " << i;
      EXPECT_NEAR(drawnEnds[i].y, c.drawnEnds[i].y, 1e-12) << "drawn end " << i;
    }
    EXPECT_EQ(s.GetSegmentFlags(), c.flags);
    EXPECT_NEAR(s.GetLength(), c.length, 1e-12);
  }

  // A builder starts bent with no arms and takes the shape's own values.
  SHookBuilder builder{0, 1, 1};
  InitHookBuilder(builder);
  EXPECT_EQ(builder.type, 2);
  EXPECT_EQ(builder.a1 + builder.a2, 0.0);
  s.Set(corner, 3);
  BuildStirrupHooks(builder, s);
  EXPECT_EQ(builder.type, 3);
  EXPECT_EQ(builder.a1, 0.1);
  EXPECT_EQ(builder.a2, 0.05);

  // A hook type beyond the three opens both paths and adds nothing.
  s.Set(corner, 4);
  EXPECT_FALSE(s.GetOutline().IsClosed());
  EXPECT_FALSE(s.GetDrawnOutline().IsClosed());
  EXPECT_EQ(s.GetOutline().GetSize(), 5);
  EXPECT_EQ(s.GetDrawnOutline().GetSize(), 5);
  EXPECT_EQ(s.GetSegmentFlags(), (std::vector<std::uint8_t>{2, 2, 2, 2}));
}

// Lengths of each shape with its start values in a 0.5 x 0.4 rectangle
// (covers 0.025), worked out from the geometry; -1 keeps the class's hooks.
TEST_F(StirrupShapes, LengthsOfEveryShape)
{
  const auto multiple = [](int n1, int n2) {
    return [n1, n2] {
      return std::unique_ptr<TShapeHanger>(std::make_unique<TShapeMultipleRectHanger>(n1, n2));
    };
  };
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TShapeHanger>()> make;
    int hooks;
    double length;
  };
  const Case cases[] = {
      {"rectangle", Fresh<TShapeRectHanger>(), 0, 1.6},
      {"rectangle, straight hooks", Fresh<TShapeRectHanger>(), 1, 1.6 + 2 * 0.1},
      {"rectangle, bent hooks", Fresh<TShapeRectHanger>(), 2, 1.6 + 2 * (0.1 + 0.025)},
      {"rectangle, closed hooks", Fresh<TShapeRectHanger>(), 3, 1.6 + 2 * (0.1 + 0.025)},
      // Sides tan 22.5 deg of the spans 0.35 and 0.45, diagonals between.
      {"octagon", Fresh<TShapeOctagonHanger>(), 0, 1.3306410},
      {"rhomb", Fresh<TShapeRhombHanger>(), 0, 1.1521151},
      {"generic rectangle", Fresh<TShapeGenericRectHanger>(), 0, 2 * (0.45 + 0.3)},
      {"generic octagon", Fresh<TShapeGenericOctHanger>(), 0, 1.3830952},
      {"Z tie", Fresh<TShapeHookZHanger>(), -1, 0.45 + 2 * 0.05},
      {"C tie", Fresh<TShapeHookCHanger>(), -1, 0.45 + 4 * 0.05},
      {"omega", Fresh<TShapeOmegaHanger>(), -1, 2 * 0.45 + 0.35 + 2 * 0.1},
      {"multiple 2 x 4", multiple(2, 4), -1, 3.2333333},
      {"multiple 3 x 3", multiple(3, 3), -1, 3.05},
  };
  auto section = Rectangle(0.5, 0.4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<TShapeHanger> shape = c.make();
    shape->BuildFormulas(true);
    if (c.hooks >= 0)
      shape->SetHookType(c.hooks);
    ASSERT_EQ(shape->PlaceOnSection(section.get()), 1);
    EXPECT_NEAR(shape->GetLength(), c.length, 5e-8);
  }

  // A circle in a 0.4 disc: its laps meet on an arc, so they run opposite
  // ways along the tangent and the bent arms lie along the radius.
  TSection disc(std::make_unique<TCircularSolidRegion>());
  disc.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  TShapeCircularHanger circle;
  circle.BuildFormulas(true);
  ASSERT_EQ(circle.GetHookType(), 2);
  ASSERT_EQ(circle.PlaceOnSection(&disc), 1);
  EXPECT_NEAR(circle.GetLength(), 1.3195574, 5e-8);
  const TExPolygon2D& o = circle.GetOutline();
  const int n = o.GetSize();
  ASSERT_GE(n, 4);
  // Start (0.175, 0): the start lap goes one way along y, the end lap the
  // other, and both arms point along x.
  const T2DPoint startLap = {o[1].x - 0.175, o[1].y}, endLap = {o[n - 2].x - 0.175, o[n - 2].y};
  EXPECT_NEAR(startLap.x, 0, 1e-12);
  EXPECT_NEAR(endLap.x, 0, 1e-12);
  EXPECT_NEAR(startLap.y, -endLap.y, 1e-12);
  EXPECT_NEAR(std::fabs(startLap.y), 0.01, 1e-12);
  EXPECT_NEAR(o[0].y, o[1].y, 1e-12);
  EXPECT_NEAR(o[n - 1].y, o[n - 2].y, 1e-12);
}

// The rectangles and ties that give N1 x N2 legs: turned or not, and the
// fractions of the inner width their legs stand at (-1 for a tie).
TEST_F(StirrupShapes, MultipleStirrupDecompositions)
{
  struct Case {
    int n1, n2;
    std::vector<SubInfo> parts;
  };
  const double third = 1.0 / 3;
  const Case cases[] = {
      {2, 2, {{false, true, 0, 1}}},
      {2, 3, {{false, true, 0, 1}, {false, false, -1, -1}}},
      {2, 4, {{false, true, 0, 2 * third}, {false, true, third, 1}}},
      {5, 2, {{true, true, 0, 0.75}, {true, true, 0.25, 1}, {true, false, -1, -1}}},
      {3, 3, {{false, true, 0, 1}, {false, false, -1, -1}, {true, false, -1, -1}}},
      {4,
       4,
       {{false, true, 0, 2 * third},
        {false, true, third, 1},
        {true, true, 0, 1},
        {true, true, third, 2 * third}}},
      {4,
       5,
       {{false, true, 0, 0.75},
        {false, true, 0.25, 1},
        {false, false, -1, -1},
        {true, true, 0, 1},
        {true, true, third, 2 * third}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n1) + " x " + std::to_string(c.n2));
    TShapeMultipleRectHanger m(c.n1, c.n2);
    m.SetFrameIndex(1);
    m.BuildFormulas(true);
    const std::vector<SubInfo> parts = Parts(m);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].turned, c.parts[i].turned) << i;
      EXPECT_EQ(parts[i].rect, c.parts[i].rect) << i;
      EXPECT_NEAR(parts[i].pl, c.parts[i].pl, 1e-15) << i;
      EXPECT_NEAR(parts[i].pr, c.parts[i].pr, 1e-15) << i;
      EXPECT_EQ(m.GetSubStirrups()[i]->m_zone, 1) << i;
    }
    int h, v;
    m.GetLegCounts(h, v);
    EXPECT_EQ(h, c.n1);
    EXPECT_EQ(v, c.n2);

    // A copy owns copies of the parts and writes the same bytes.
    const std::unique_ptr<TShapeHanger> copy = m.Clone();
    const auto& copied = dynamic_cast<const TShapeMultipleRectHanger&>(*copy).GetSubStirrups();
    ASSERT_EQ(copied.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
      EXPECT_NE(copied[i].get(), m.GetSubStirrups()[i].get());
    CArchive a, b;
    WriteObjectById(a, m);
    WriteObjectById(b, *copy);
    EXPECT_EQ(a.Bytes(), b.Bytes());
  }
}

// Older files: A2 stored four times over before 0x050830, and the arm
// lengths stored again after the parts only from 0x051009 on.
TEST_F(StirrupShapes, MultipleStirrupOfOlderFiles)
{
  ByteWriter old;
  old.I32(0x04000009).I32(0).I32(0).Str("");
  old.I32(0).I32(0); // no formula points on either path
  old.bytes.insert(old.bytes.end(), {1, 0, 2});
  Doubles(old, {0.0, 0.0, 0.1, 0.1, 0.025, 0.025, 0.025, 0.025});
  old.I32(2).I32(3).F64(0.02).I32(0);
  {
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x050829);
    auto read = ReadShape<TShapeMultipleRectHanger>(old.bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_a2, 0.025);
    EXPECT_EQ(read->GetHookType(), 2);
    ASSERT_EQ(Parts(*read).size(), 2u); // rebuilt for 2 x 3
    for (const auto& sub : read->GetSubStirrups())
      EXPECT_EQ(dynamic_cast<const TShapeBaseHanger&>(*sub).m_a1, 0.1);
  }
  {
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x050830);
    EXPECT_EQ(ReadShape<TShapeMultipleRectHanger>(old.bytes)->m_a2, 0.1);
  }

  // From 0x051009 the trailing arm lengths rule and reach the parts.
  std::vector<std::uint8_t> bytes = ShapeFixture("multiple_2x2");
  ASSERT_EQ(bytes.size(), 222u);
  const double a1 = 0.2, a2 = 0.03;
  std::memcpy(bytes.data() + 206, &a1, 8);
  std::memcpy(bytes.data() + 214, &a2, 8);
  auto read = ReadShape<TShapeMultipleRectHanger>(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->m_a1, a1);
  EXPECT_EQ(read->m_a2, a2);
  const auto& rect = dynamic_cast<const TShapeRectHanger&>(*read->GetSubStirrups().at(0));
  EXPECT_EQ(rect.m_a1, a1);
  EXPECT_EQ(rect.m_a2, a2);
}

// Bounds turned by an angle: a circle's stay its own at any angle (the arc's
// quarter points count, not only its vertices); a multiple stirrup adds its
// parts to the rectangle it is given, then turns the whole.
TEST_F(StirrupShapes, BoundingRectanglesTurnedByAnAngle)
{
  const double pi = std::acos(-1.0);
  const auto expectRect = [](const T2DRect& r, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(r.x1, x1, 1e-12);
    EXPECT_NEAR(r.y1, y1, 1e-12);
    EXPECT_NEAR(r.x2, x2, 1e-12);
    EXPECT_NEAR(r.y2, y2, 1e-12);
  };
  TSection disc(std::make_unique<TCircularSolidRegion>());
  disc.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  TShapeCircularHanger circle;
  T2DRect box;
  EXPECT_EQ(circle.GetBoundingRect(box, 0, false), 0); // not placed yet
  circle.BuildFormulas(true);
  circle.SetHookType(0);
  ASSERT_EQ(circle.PlaceOnSection(&disc), 1);
  for (double angle : {0.0, pi / 6}) {
    SCOPED_TRACE(angle);
    ASSERT_EQ(circle.GetBoundingRect(box, angle, false), 1);
    expectRect(box, -0.175, -0.175, 0.175, 0.175);
  }

  auto section = Rectangle(0.3, 0.4);
  TShapeRectHanger rect;
  rect.BuildFormulas(true);
  rect.SetHookType(0);
  ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
  ASSERT_EQ(rect.GetBoundingRect(box, pi / 2, false), 1);
  expectRect(box, -0.125, -0.175, 0.125, 0.175);

  auto deep = Rectangle(0.5, 0.4);
  TShapeMultipleRectHanger multiple(2, 2);
  multiple.BuildFormulas(true);
  ASSERT_EQ(multiple.PlaceOnSection(deep.get()), 1);
  box = T2DRect(1, 1, 1, 1);
  ASSERT_EQ(multiple.GetBoundingRect(box, pi / 2, false), 1);
  expectRect(box, -1, -0.175, 0.225, 1);
}

// A circle read from damaged bytes whose arcs overflow to no angle: its
// bounds still come out, from the vertices alone.
TEST_F(StirrupShapes, ArcsOverflowingToNoAngleStillHaveBounds)
{
  auto circle = ReadShape<TShapeHanger>(ShapeFixture("circle_overflowing_arc"));
  ASSERT_TRUE(circle);
  TSection disc(std::make_unique<TCircularSolidRegion>());
  disc.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  circle->PlaceOnSection(&disc);
  T2DRect box;
  for (bool drawn : {false, true})
    circle->GetBoundingRect(box, 0.5, drawn);
  circle->GetExtent(box, 1.0, 0);
}

// A copy made into a given shape returns that shape: the parts the two
// classes share are copied, the target's own values stay, and a multiple
// stirrup's parts are replaced rather than added to.
TEST_F(StirrupShapes, CopiesIntoAGivenShape)
{
  TShapeRectHanger rect;
  rect.BuildFormulas(true);
  rect.SetHookType(1);
  rect.SetFrameIndex(2);
  rect.m_covers = {0.03, 0.04, 0.05, 0.06};
  rect.m_a1 = 0.2;
  rect.m_pl = 0.25;

  TShapeRectHanger same;
  same.m_text = "own label";
  EXPECT_EQ(rect.CopyTo(&same), &same);
  EXPECT_EQ(same.m_text, "own label");
  EXPECT_EQ(same.m_pl, 0.25);
  EXPECT_EQ(same.GetHookType(), 1);
  EXPECT_EQ(same.m_zone, 2);
  EXPECT_EQ(same.GetPath().size(), rect.GetPath().size());

  // A tie takes the frame part only and keeps where it stands.
  TShapeHookZHanger tie;
  tie.m_p = 0.3;
  EXPECT_EQ(rect.CopyTo(&tie), &tie);
  EXPECT_EQ(tie.m_covers, rect.m_covers);
  EXPECT_EQ(tie.m_a1, 0.2);
  EXPECT_EQ(tie.m_p, 0.3);

  // A frame-less target takes the shape part only.
  TShapeCircularHanger circle;
  circle.m_c1 = 0.07;
  EXPECT_EQ(rect.CopyTo(&circle), &circle);
  EXPECT_EQ(circle.m_zone, 2);
  EXPECT_EQ(circle.m_c1, 0.07);

  TShapeMultipleRectHanger m(4, 5);
  m.BuildFormulas(true);
  TShapeMultipleRectHanger target(2, 2);
  target.BuildFormulas(true);
  EXPECT_EQ(m.CopyTo(&target), &target);
  ASSERT_EQ(target.GetSubStirrups().size(), m.GetSubStirrups().size());
  CArchive a, b;
  WriteObjectById(a, m);
  WriteObjectById(b, target);
  EXPECT_EQ(a.Bytes(), b.Bytes());

  // Without a target each class makes one of its own.
  for (const TShapeHanger* shape : std::initializer_list<const TShapeHanger*>{&rect, &tie, &circle, &m}) {
    const std::unique_ptr<TShapeHanger> made(shape->CopyTo(nullptr));
    EXPECT_EQ(made->GetRuntimeClass(), shape->GetRuntimeClass());
  }
  TShapeNullHanger null;
  const std::unique_ptr<TShapeHanger> madeNull(null.CopyTo(nullptr));
  EXPECT_EQ(madeNull->GetKind(), 0);
}

// Drawn plainly a shape is its drawn outline as placed; drawn in detail it
// is turned, takes the view's reinforcement layer and dimension style
// ("ARMATURE_1_25" without a view) and dimensions the flagged segments
// longer than 0.03 m (a short hook arm gets none).
TEST_F(StirrupShapes, DrawnPlainOrInDetail)
{
  auto section = Rectangle(0.5, 0.4);
  const double quarter = std::acos(-1.0) / 2;
  const ViewSetting view{"ARMATURE_1_25", {"_STAFFE", 0xFF, ""}};
  const ViewSetting halfScale{"ARMATURE_1_50", {"_STAFFE", 0xFF, ""}};
  struct Case {
    int hookType;
    double a1;
    bool detailed;
    double angle;
    const ViewSetting* view;
    int dimensions;
  };
  const Case cases[] = {
      {0, 0.1, false, quarter, &view, 0}, {0, 0.1, true, 0, nullptr, 2},  {0, 0.1, true, quarter, &view, 2},
      {1, 0.1, true, 0, nullptr, 3},      {1, 0.02, true, 0, nullptr, 2}, {3, 0.1, true, 0, nullptr, 3},
      {3, 0.03, true, 0, nullptr, 2},     {2, 0.1, false, 0, nullptr, 0}, {0, 0.1, true, 0, &halfScale, 2},
      {0, 0.1, false, 0, &halfScale, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hookType) + " " + std::to_string(c.a1) + (c.detailed ? " detailed" : ""));
    TShapeRectHanger rect;
    rect.BuildFormulas(true);
    rect.SetHookType(c.hookType);
    rect.m_a1 = c.a1;
    ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
    RecordingContext dc;
    rect.Draw(dc, c.view, c.detailed, c.angle);
    ASSERT_EQ(dc.contours.size(), 1u);
    const TExPolygon2D& drawn = rect.GetDrawnOutline();
    ASSERT_EQ(dc.contours[0].GetSize(), drawn.GetSize());
    const double turn = c.detailed ? c.angle : 0;
    for (int i = 0; i < drawn.GetSize(); ++i) {
      EXPECT_NEAR(dc.contours[0][i].x, std::cos(turn) * drawn[i].x - std::sin(turn) * drawn[i].y, 1e-12) << i;
      EXPECT_NEAR(dc.contours[0][i].y, std::sin(turn) * drawn[i].x + std::cos(turn) * drawn[i].y, 1e-12) << i;
    }
    EXPECT_EQ(dc.dimensions, c.dimensions);
    const std::string style = c.view ? c.view->dimStyle : "ARMATURE_1_25";
    EXPECT_EQ(dc.dimensionStyles, c.detailed ? std::vector<std::string>{style} : std::vector<std::string>{});
    EXPECT_EQ(dc.layers,
              c.detailed && c.view ? std::vector<std::string>{"_STAFFE"} : std::vector<std::string>{});
  }

  // Turned a quarter, the top side (0.175, 0.225) to (-0.175, 0.225) is
  // dimensioned along x = -0.225.
  TShapeRectHanger rect;
  rect.BuildFormulas(true);
  rect.SetHookType(0);
  ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
  RecordingContext dc;
  rect.Draw(dc, nullptr, true, quarter);
  ASSERT_FALSE(dc.dimensionEnds.empty());
  EXPECT_NEAR(dc.dimensionEnds[0].first.x, -0.225, 1e-12);
  EXPECT_NEAR(dc.dimensionEnds[0].first.y, 0.175, 1e-12);
  EXPECT_NEAR(dc.dimensionEnds[0].second.x, -0.225, 1e-12);
  EXPECT_NEAR(dc.dimensionEnds[0].second.y, -0.175, 1e-12);

  // A multiple stirrup draws each of its parts.
  TShapeMultipleRectHanger m(2, 4);
  m.BuildFormulas(true);
  ASSERT_EQ(m.PlaceOnSection(section.get()), 1);
  RecordingContext parts;
  m.Draw(parts, &view, true, 0);
  EXPECT_EQ(parts.contours.size(), 2u);
}

// A formula point has a value only when both its formulas evaluate with
// the shape's variables; a failed one leaves the value as it was.
TEST_F(StirrupShapes, FormulaPointsEvaluateWithTheShapesVariables)
{
  auto section = Rectangle(0.5, 0.4);
  TShapeRectHanger rect;
  rect.BuildFormulas(true);
  ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
  struct Case {
    const char* x;
    const char* y;
    bool ok;
    T2DPoint value;
  };
  const Case cases[] = {
      {"B/2-C2", "D/2-C3", true, {0.175, 0.225}},
      {"A1+A2", "-D/2+C1", true, {0.125, -0.225}},
      {"B/2", "D/(", false, {9, 9}},
      {"(", "0", false, {9, 9}},
      {"0", "NOSUCH", false, {9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " ; " + c.y);
    T2DPoint value{9, 9};
    EXPECT_EQ(rect.EvaluatePointFormulas({c.x, c.y}, value), c.ok);
    EXPECT_NEAR(value.x, c.value.x, 1e-12);
    EXPECT_NEAR(value.y, c.value.y, 1e-12);
  }

  // A point added to the drawn list only is placed in the drawn outline
  // only.
  const int before = rect.GetDrawnOutline().GetSize();
  const int outline = rect.GetOutline().GetSize();
  rect.SetHookType(0);
  rect.AddPathPoint2("0", "0");
  ASSERT_EQ(rect.PlaceOnSection(section.get()), 1);
  EXPECT_EQ(rect.GetPath().size() + 1, rect.GetDrawnPath().size());
  EXPECT_LT(rect.GetOutline().GetSize(), outline);
  EXPECT_EQ(rect.GetOutline().GetSize() + 1, rect.GetDrawnOutline().GetSize());
  EXPECT_GT(before, 0);
}

// A quarter turn of a multiple stirrup exchanges its leg counts only when
// the new rotation differs from the old one in parity; the parts follow.
TEST_F(StirrupShapes, MultipleStirrupTurnsSwapLegCountsByParity)
{
  struct Case {
    std::vector<int> turns;
    int n1, n2;
  };
  const Case cases[] = {
      {{1}, 4, 2},    {{2}, 2, 4},    {{1, 3}, 4, 2}, {{1, 2}, 2, 4},
      {{1, 1}, 4, 2}, {{3, 0}, 2, 4}, {{0}, 2, 4},    {{1, 2, 3}, 4, 2},
  };
  for (const Case& c : cases) {
    TShapeMultipleRectHanger m(2, 4);
    m.BuildFormulas(true);
    std::string trace;
    for (int r : c.turns) {
      m.SetRotation(r);
      trace += std::to_string(r) + " ";
    }
    SCOPED_TRACE(trace);
    int h, v;
    m.GetLegCounts(h, v);
    EXPECT_EQ(h, c.n1);
    EXPECT_EQ(v, c.n2);
    int kind;
    EXPECT_EQ(m.GetVariableValue("N1", kind), c.n1);
    EXPECT_EQ(m.GetVariableValue("N2", kind), c.n2);
    for (const auto& sub : m.GetSubStirrups())
      EXPECT_EQ(sub->m_rotation, c.turns.back());
  }
}
