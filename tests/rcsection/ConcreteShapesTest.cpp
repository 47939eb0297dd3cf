// The concrete section shapes: named bar positions checked against the real
// outlines of the regions (the top position is the highest horizontal side,
// the main-bar lines lie on the extreme sides, ...), the position and face
// tables checked against each other over every quarter turn, and the
// shapes' fixed answers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

#include "foundation/ClassManager.h"
#include "materials/ByteWriter.h"
#include "materials/RodPoser.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/GeometryClassManager.h"
#include "sections/HollowRegions.h"
#include "sections/ILTRegions.h"
#include "sections/PolygonalRegions.h"

namespace {

const double kQuarter = std::acos(0.0);

class TurnedBeam : public IConcreteSectionBeam {
public:
  explicit TurnedBeam(int q, int memberType = 1) : m_q(q), m_type(memberType) {}
  int GetMemberType() const override { return m_type; }
  // Within ±π, as the frame's beams give it: three quarters is -1.
  double GetRollAngle() const override { return (m_q == 3 ? -1 : m_q) * kQuarter; }
  double GetBucklingLength(int) const override { return 1; }

private:
  int m_q, m_type;
};

struct Shape {
  const char* name;
  int type;
  std::function<std::unique_ptr<TConcreteSection>()> make;
};

std::unique_ptr<TConcreteSection> Make(int type)
{
  return CreateConcreteSection(CreateDefaultConcreteRegion(type));
}

std::unique_ptr<TConcreteSection> MakeC()
{
  auto r = std::make_unique<TSimplexCRegion>();
  EXPECT_EQ(r->SetDimensions(0.5, 0.3, 0.05, 0.05, 0, 0), 1);
  return CreateConcreteSection(std::move(r));
}

std::unique_ptr<TConcreteSection> MakeRectHollow()
{
  auto r = std::make_unique<TRectHollowRegion>();
  EXPECT_EQ(r->SetDimensions(0.5, 0.3, 0.05, 0.05, 0, 0), 1);
  return CreateConcreteSection(std::move(r));
}

std::unique_ptr<TConcreteSection> MakeCircularHollow()
{
  auto r = std::make_unique<TCircularHollowRegion>();
  EXPECT_EQ(r->SetDimensions(0.5, 0, 0.1, 0, 0, 0), 1);
  return CreateConcreteSection(std::move(r));
}

// Shapes whose outline numbering is the one the row tables are written for.
const Shape kGeometricShapes[] = {
    {"rectangle", 3, [] { return Make(3); }},      {"T", 6, [] { return Make(6); }},
    {"I", 10, [] { return Make(10); }},            {"left L-rectangle", 19, [] { return Make(19); }},
    {"right L-rectangle", 20, [] { return Make(20); }},
};

const Shape kAllShapes[] = {
    {"rectangle", 3, [] { return Make(3); }},
    {"T", 6, [] { return Make(6); }},
    {"L", 7, [] { return Make(7); }},
    {"I", 10, [] { return Make(10); }},
    {"left L-rectangle", 19, [] { return Make(19); }},
    {"right L-rectangle", 20, [] { return Make(20); }},
    {"C", 5, MakeC},
    {"rectangular hollow", 4, MakeRectHollow},
    {"circular hollow", 2, MakeCircularHollow},
};

// Side r of the outline (the polygons counted in order).
std::pair<T2DPoint, T2DPoint> Side(TRegion& region, int r)
{
  for (const auto& p : *region.GetOutline()) {
    const int n = p->GetSize();
    if (r < n)
      return {(*p)[r], (*p)[(r + 1) % n]};
    r -= n;
  }
  ADD_FAILURE() << "no side " << r;
  return {};
}

TEST(ConcreteShapes, NamedPositionsAreTheExtremeSidesOfTheOutline)
{
  for (const Shape& s : kGeometricShapes) {
    auto section = s.make();
    ASSERT_NE(section, nullptr) << s.name;
    TRegion& region = *section->GetRegion();
    T2DRect box = region.GetBoundingRect();
    const SSectionSideMap straight;
    const int top = section->GetPositionRow(ROD_POS_TOP, &straight);
    const int bottom = section->GetPositionRow(ROD_POS_BOTTOM, &straight);
    const int right = section->GetPositionRow(ROD_POS_RIGHT, &straight);
    const int left = section->GetPositionRow(ROD_POS_LEFT, &straight);
    auto [t0, t1] = Side(region, top);
    EXPECT_NEAR(t0.y, box.y2, 1e-9) << s.name << " top";
    EXPECT_NEAR(t1.y, box.y2, 1e-9) << s.name << " top";
    auto [b0, b1] = Side(region, bottom);
    EXPECT_NEAR(b0.y, box.y1, 1e-9) << s.name << " bottom";
    EXPECT_NEAR(b1.y, box.y1, 1e-9) << s.name << " bottom";
    // Right and left: vertical sides facing outwards (right: upwards, left:
    // downwards in the counterclockwise outline), on the right or left half.
    auto [r0, r1] = Side(region, right);
    EXPECT_NEAR(r0.x, r1.x, 1e-9) << s.name << " right";
    EXPECT_GT(r1.y, r0.y) << s.name << " right";
    EXPECT_GT(r0.x, 0.0) << s.name << " right";
    auto [l0, l1] = Side(region, left);
    EXPECT_NEAR(l0.x, l1.x, 1e-9) << s.name << " left";
    EXPECT_LT(l1.y, l0.y) << s.name << " left";
    EXPECT_LT(l0.x, 0.0) << s.name << " left";
    // The faces the position rows look at.
    EXPECT_EQ(section->GetRowFace(top, nullptr), 0) << s.name;
    EXPECT_EQ(section->GetRowFace(bottom, nullptr), 1) << s.name;
  }
}

TEST(ConcreteShapes, MainBarLinesLieOnTheExtremeSides)
{
  for (const Shape& s : kGeometricShapes) {
    auto section = s.make();
    const TPolygon2D& outline = *(*section->GetRegion()->GetOutline())[0];
    std::vector<T2DSegment> lines;
    std::vector<int> faces;
    ASSERT_EQ(section->GetMainBarLines(outline, lines, faces), 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(faces, (std::vector<int>{1, 0, 3, 2})) << s.name;
    EXPECT_NEAR(lines[0].vector.y, 0, 1e-12) << s.name << " bottom horizontal";
    EXPECT_NEAR(lines[1].vector.y, 0, 1e-12) << s.name << " top horizontal";
    EXPECT_NEAR(lines[2].vector.x, 0, 1e-12) << s.name << " left vertical";
    EXPECT_NEAR(lines[3].vector.x, 0, 1e-12) << s.name << " right vertical";
    EXPECT_LT(lines[0].start.y, lines[1].start.y) << s.name;
    EXPECT_LT(lines[2].start.x, lines[3].start.x) << s.name;
    EXPECT_GT(lines[0].vector.x, 0) << s.name << " runs to the right";
  }
}

// The face of the row a position names is that position's face, whatever
// the quarter turn: the position and face tables agree.
TEST(ConcreteShapes, PositionAndFaceTablesAgreeOnEveryQuarterTurn)
{
  for (int type : {3, 6, 19, 20}) {
    auto section = Make(type);
    for (int q = 0; q < 4; ++q) {
      TurnedBeam beam(q);
      const SSectionSideMap map = beam.GetSideMap();
      for (int k = 0; k < 4; ++k) {
        const int row = section->GetPositionRow(ROD_POS_FLAG + k, &map);
        static const int face[4] = {0, 1, 2, 3};
        EXPECT_EQ(section->GetRowFace(row, &beam), face[k]) << "type " << type << " q " << q << " k " << k;
      }
    }
  }
}

struct RowCase {
  int type;
  int q;
  int code;
  int row;
};

TEST(ConcreteShapes, PositionRowsOfTheTurnedShapes)
{
  const RowCase cases[] = {
      {6, 1, ROD_POS_TOP, 6},   {6, 2, ROD_POS_LEFT, 6},   {6, 3, ROD_POS_BOTTOM, 6},
      {19, 1, ROD_POS_TOP, 3},  {19, 3, ROD_POS_RIGHT, 4}, {20, 2, ROD_POS_LEFT, 1},
      {3, 1, ROD_POS_TOP, 1},   {3, 2, ROD_POS_TOP, 0},    {3, 3, ROD_POS_TOP, 3},
      {3, 0, ROD_POS_DIR_X, -2}, {3, 1, ROD_POS_DIR_X, -3}, {3, 1, ROD_POS_DIR_OTHER, -2},
      {3, 0, ROD_POS_WALL, -4}, {3, 0, ROD_POS_BOTTOM_EDGE, -3}, {3, 0, ROD_POS_CORNER, -1},
      {10, 2, ROD_POS_TOP, 6},  {10, 0, ROD_POS_DIR_X, ROD_POS_DIR_X}, {7, 0, ROD_POS_DIR_OTHER, ROD_POS_DIR_OTHER},
      {6, 0, ROD_POS_WALL, -4}, {6, 0, ROD_POS_BOTTOM_EDGE, -5}, {19, 0, 5, 5},
  };
  for (const RowCase& c : cases) {
    auto section = Make(c.type);
    TurnedBeam beam(c.q);
    const SSectionSideMap map = beam.GetSideMap();
    EXPECT_EQ(section->GetPositionRow(c.code, &map), c.row) << c.type << " q" << c.q << " " << std::hex << c.code;
  }
  // A T turned by a quarter: its top means row 6 and row 0 faces the bottom.
  auto t = Make(6);
  TurnedBeam quarter(1);
  EXPECT_EQ(t->GetRowFace(0, &quarter), 1);
}

TEST(ConcreteShapes, FacesOutsideTheTables)
{
  auto rect = Make(3);
  EXPECT_EQ(rect->GetRowFace(4, nullptr), 0);
  EXPECT_EQ(rect->GetRowFace(ROD_POS_TOP, nullptr), 0);
  auto i = Make(10);
  EXPECT_EQ(i->GetRowFace(12, nullptr), -1);
  EXPECT_EQ(i->GetRowFace(5, nullptr), 2);
  EXPECT_EQ(i->GetRowFace(7, nullptr), 3);
  EXPECT_EQ(i->GetRowFace(ROD_POS_TOP, nullptr), -1) << "a code without a beam";
  TurnedBeam straight(0);
  EXPECT_EQ(i->GetRowFace(ROD_POS_RIGHT, &straight), 0) << "target 0 first found at entry 0";
  EXPECT_EQ(i->GetRowFace(ROD_POS_CORNER, &straight), -1);
  auto c = MakeC();
  EXPECT_EQ(c->GetRowFace(3, nullptr), 1);
  EXPECT_EQ(c->GetRowFace(8, nullptr), -1);
}

struct AliasCase {
  const char* name;
  std::function<std::unique_ptr<TConcreteSection>()> make;
  int rows[4]; // -2..-5, INT_MAX for none
};

TEST(ConcreteShapes, AliasRows)
{
  const AliasCase cases[] = {
      {"right L-rectangle", [] { return Make(20); }, {0, 1, 5, 4}},
      {"left L-rectangle", [] { return Make(19); }, {0, 5, 1, 2}},
      {"I", [] { return Make(10); }, {0, 9, 3, 2}},
      {"C", MakeC, {3, 0, 2, 1}},
      {"T", [] { return Make(6); }, {3, 0, 2, 1}},
      {"L", [] { return Make(7); }, {0, 5, 1, 3}},
      {"rectangle", [] { return Make(3); }, {0, 1, 1, INT_MAX}},
  };
  for (const AliasCase& c : cases) {
    auto section = c.make();
    for (int i = 0; i < 4; ++i) {
      int out = -7;
      const int found = section->GetAliasRow(-2 - i, out);
      EXPECT_EQ(found, c.rows[i] != INT_MAX) << c.name << " " << -2 - i;
      EXPECT_EQ(out, c.rows[i]) << c.name << " " << -2 - i;
    }
    int out = 0;
    EXPECT_EQ(section->GetAliasRow(-1, out), 0) << c.name;
    EXPECT_EQ(out, INT_MAX);
    EXPECT_EQ(section->GetAliasRow(3, out), 0) << c.name;
  }
}

TEST(ConcreteShapes, PositionCodesAndExpansions)
{
  std::vector<int> list;
  auto rect = Make(3);
  rect->GetPositionCodes(list, nullptr);
  EXPECT_EQ(list.size(), 8u) << "a rectangle without a beam offers every position";
  TurnedBeam pillar(0, 2), beam(0, 1);
  rect->GetPositionCodes(list, &pillar);
  EXPECT_EQ(list, (std::vector<int>{ROD_POS_CORNER, ROD_POS_DIR_X, ROD_POS_DIR_OTHER}));
  rect->GetPositionCodes(list, &beam);
  EXPECT_EQ(list, (std::vector<int>{ROD_POS_TOP, ROD_POS_BOTTOM, ROD_POS_LEFT, ROD_POS_RIGHT, ROD_POS_WALL}));
  auto i = Make(10);
  i->GetPositionCodes(list, &pillar);
  EXPECT_EQ(list, std::vector<int>{ROD_POS_CORNER});
  i->GetPositionCodes(list, nullptr);
  EXPECT_EQ(list, (std::vector<int>{ROD_POS_TOP, ROD_POS_BOTTOM, ROD_POS_LEFT, ROD_POS_RIGHT, ROD_POS_WALL,
                                     ROD_POS_BOTTOM_EDGE}));

  EXPECT_FALSE(rect->ExpandPosition(ROD_POS_BOTTOM_EDGE, list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(rect->ExpandPosition(ROD_POS_WALL, list));
  EXPECT_EQ(list, (std::vector<int>{ROD_POS_LEFT, ROD_POS_RIGHT}));
  EXPECT_TRUE(i->ExpandPosition(ROD_POS_CORNER, list));
  EXPECT_EQ(list, (std::vector<int>{ROD_POS_TOP, ROD_POS_BOTTOM, 2, 4, 8, 10}));
  auto t = Make(6);
  EXPECT_TRUE(t->ExpandPosition(ROD_POS_CORNER, list));
  EXPECT_EQ(list, (std::vector<int>{7, 3, 1, 5}));
  EXPECT_FALSE(t->ExpandPosition(ROD_POS_TOP, list));
  // The two L-rectangles differ in every side-dependent answer.
  auto left = Make(19), right = Make(20);
  std::vector<int> other;
  left->ExpandPosition(ROD_POS_WALL, list);
  right->ExpandPosition(ROD_POS_WALL, other);
  EXPECT_EQ(list, std::vector<int>{1});
  EXPECT_EQ(other, std::vector<int>{5});
}

TEST(ConcreteShapes, ClassesAndFileForm)
{
  EnsureGeometryClassManager();
  RegisterConcreteSectionClasses();
  const int positions[] = {19, 20, 21, 26, 27, 27, 22, 25, 24};
  int k = 0;
  for (const Shape& s : kAllShapes) {
    auto section = s.make();
    ASSERT_NE(section, nullptr) << s.name;
    EXPECT_EQ(FindClassManagerFor(section->GetRuntimeClass()), 0x04000000 | positions[k++]) << s.name;
    section->GetRodPositionArray().resize(2);
    auto copy = section->Clone();
    EXPECT_EQ(copy->GetRuntimeClass(), section->GetRuntimeClass()) << s.name;
    EXPECT_TRUE(static_cast<TConcreteSection*>(copy.get())->GetRodPositionArray().empty());
    CArchive out;
    WriteObjectById(out, *section);
    CArchive in(out.Bytes());
    std::unique_ptr<TConcreteSection> back;
    ASSERT_NO_THROW(back = ReadObjectById<TConcreteSection>(in, RUNTIME_CLASS(TConcreteSection))) << s.name;
    ASSERT_NE(back, nullptr) << s.name;
    EXPECT_EQ(back->GetRuntimeClass(), section->GetRuntimeClass()) << s.name;
    EXPECT_EQ(back->GetRegionType(), s.type) << s.name;
  }
  ResetClassFileVersions();
}

namespace {

// A concrete section as a file holds it, by class identifier: an unnamed
// catalogue element (colour 255, attribute 6, number -1), a record of
// zeros, then the region by its identifier with its contours, dimensions
// and no composition.
ByteWriter ConcreteSectionBytes(std::int32_t sectionId, std::int32_t regionId,
                                const std::vector<std::vector<T2DPoint>>& contours,
                                std::initializer_list<double> p)
{
  ByteWriter w;
  w.I32(sectionId).Str("").I32(255).I32(6).I32(-1);
  for (int i = 0; i < 19; ++i)
    w.F64(0);
  w.I32(1).I32(regionId).I32(std::int64_t(contours.size()));
  for (size_t c = 0; c < contours.size(); ++c) {
    w.I32(std::int64_t(contours[c].size()));
    for (const T2DPoint& v : contours[c])
      w.F64(v.x).F64(v.y);
    w.I32(c == 0 ? 1 : 0); // the outer contour, then the hole
  }
  for (double v : p)
    w.F64(v);
  return w.I32(0).F64(0).F64(0);
}

std::unique_ptr<TConcreteSection> ReadSection(const std::vector<std::uint8_t>& bytes)
{
  CArchive in(bytes);
  auto section = ReadObjectById<TConcreteSection>(in, RUNTIME_CLASS(TConcreteSection));
  EXPECT_EQ(in.Remaining(), 0u);
  return section;
}

} // namespace

// Tubes in concrete: the file forms by known bytes and the properties of
// the rings against their closed forms.
TEST(ConcreteShapes, HollowSectionsByKnownBytes)
{
  EnsureGeometryClassManager();
  RegisterConcreteSectionClasses();
  const double pi = std::acos(-1.0);

  // Rectangular tube D 0.5, B 0.25, walls T1 0.0625 (top, bottom) and T2
  // 0.03125 (sides): binary fractions, so that the centred outline is
  // exact.
  const double d = 0.5, b = 0.25, t1 = 0.0625, t2 = 0.03125;
  const ByteWriter rect =
      ConcreteSectionBytes(0x04000019, 0x02000012,
                           {{{-b / 2, -d / 2}, {b / 2, -d / 2}, {b / 2, d / 2}, {-b / 2, d / 2}},
                            {{t2 - b / 2, t1 - d / 2},
                             {t2 - b / 2, d / 2 - t1},
                             {b / 2 - t2, d / 2 - t1},
                             {b / 2 - t2, t1 - d / 2}}},
                           {d, b, t1, t2, 0, 0});
  auto tube = std::make_unique<TRectHollowRegion>();
  ASSERT_EQ(tube->SetDimensions(d, b, t1, t2, 0, 0), 1);
  TConcreteRectHollow made(std::move(tube));
  CArchive out;
  WriteObjectById(out, made);
  EXPECT_EQ(out.Bytes(), rect.bytes);

  const double hi = d - 2 * t1, wi = b - 2 * t2;
  const double ix = (b * d * d * d - wi * hi * hi * hi) / 12, iy = (d * b * b * b - hi * wi * wi * wi) / 12;
  const double jBox = 2 * std::pow(d - t1, 2) * std::pow(b - t2, 2) / ((d - t1) / t2 + (b - t2) / t1);
  auto readRect = ReadSection(rect.bytes);
  ASSERT_NE(dynamic_cast<TConcreteRectHollow*>(readRect.get()), nullptr);
  EXPECT_EQ(readRect->GetRegionType(), 4);
  for (const TConcreteSection* s :
       {static_cast<const TConcreteSection*>(&made), static_cast<const TConcreteSection*>(readRect.get())}) {
    EXPECT_NEAR(s->GetArea(), b * d - wi * hi, 1e-12);
    EXPECT_NEAR(s->GetI11(), ix, 1e-12);
    EXPECT_NEAR(s->GetI22(), iy, 1e-12);
    EXPECT_NEAR(s->GetTorsionConstant(), jBox, 1e-12);
  }

  // Circular tube D 0.5, wall T 0.1: the file's contours are not kept, the
  // ring is built again from its dimensions, exactly (not as 24-gons).
  const double r = 0.25, ri = 0.15;
  const ByteWriter ring = ConcreteSectionBytes(0x04000018, 0x02000010, {}, {0.5, 0, 0.1, 0, 0, 0});
  auto readRing = ReadSection(ring.bytes);
  ASSERT_NE(dynamic_cast<TConcreteCircularHollow*>(readRing.get()), nullptr);
  EXPECT_EQ(readRing->GetRegionType(), 2);
  const double ir = pi / 4 * (std::pow(r, 4) - std::pow(ri, 4));
  EXPECT_NEAR(readRing->GetArea(), pi * (r * r - ri * ri), 1e-12);
  EXPECT_NEAR(readRing->GetI11(), ir, 1e-12);
  EXPECT_NEAR(readRing->GetI22(), ir, 1e-12);
  EXPECT_NEAR(readRing->GetTorsionConstant(), 2 * ir, 1e-12);
  ASSERT_EQ(readRing->GetRegion()->GetOutline()->size(), 2u);
  EXPECT_EQ((*readRing->GetRegion()->GetOutline())[0]->GetSize(), 24);

  // A copy is a separate section of the class on an equal region.
  const std::unique_ptr<TSection> copy = readRing->Clone();
  ASSERT_NE(dynamic_cast<TConcreteCircularHollow*>(copy.get()), nullptr);
  EXPECT_NE(copy->GetRegion(), readRing->GetRegion());
  EXPECT_NEAR(copy->GetI11(), ir, 1e-12);
  ResetClassFileVersions();
}

TEST(ConcreteShapes, DefaultLayouts)
{
  auto rect = Make(3);
  auto* shape = dynamic_cast<TConcreteRectSolid*>(rect.get());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->SetDefaultRodLayout(nullptr, 3, 2), 0);
  TRodPoserType layout;
  ASSERT_EQ(shape->SetDefaultRodLayout(&layout, 3, 2), 1);
  ASSERT_EQ(layout.GetRowCount(), 4);
  TRodPoserType expected;
  expected.InitRows(2);
  expected.SetEvenRow(0, 3, 3);
  expected.SetEvenRow(1, 2, 3);
  EXPECT_EQ(layout.CountBars(0), expected.CountBars(0));
  EXPECT_EQ(layout.CountBars(2), expected.CountBars(0));
  EXPECT_EQ(layout.CountBars(1), expected.CountBars(1));
  EXPECT_EQ(rect->IsSymmetricLayout(layout), 1);
  // A flagged number: two positions carrying the number without the flag.
  ASSERT_EQ(shape->SetDefaultRodLayout(&layout, 0x8005, 2), 1);
  expected.SetEvenRow(0, 2, 5);
  EXPECT_EQ(layout.CountBars(0), expected.CountBars(0));

  // Through the bar-layout catalogue's code 6: the hook builds the type's
  // default section and its rows.
  RegisterConcreteSectionClasses();
  for (int type : {3, 6, 7, 10, 19, 20}) {
    TSteelRodProperty property;
    property.Notify(6, type, (2 << 16) | 3);
    ASSERT_NE(property.m_poser, nullptr) << type;
    EXPECT_GT(property.m_poser->GetRowCount(), 3) << type;
    int bars = 0;
    for (int r = 0; r < property.m_poser->GetRowCount(); ++r)
      bars += property.m_poser->CountBars(r);
    EXPECT_GT(bars, 0) << type;
  }
  auto l = Make(19);
  TRodPoserType rows;
  ASSERT_EQ(dynamic_cast<TConcreteLRect*>(l.get())->SetDefaultRodLayout(&rows, 2, 2), 1);
  EXPECT_EQ(rows.GetRow(2)->at(0)->m_label, "-D1/D3");
  auto r = Make(20);
  ASSERT_EQ(dynamic_cast<TConcreteLRect*>(r.get())->SetDefaultRodLayout(&rows, 2, 2), 1);
  EXPECT_EQ(rows.GetRow(2)->at(1)->m_label, "(D3-D1)/D3");
  EXPECT_EQ(rows.GetRow(2)->at(1)->m_values[0], 3) << "second number 2: three bars";
}

// A beam with every fact the side map reads.
class SideBeam : public IConcreteSectionBeam {
public:
  SideBeam(double angle, bool pillar, bool axisPositive)
      : m_angle(angle), m_pillar(pillar), m_positive(axisPositive)
  {
  }
  int GetMemberType() const override { return m_pillar ? 2 : 1; }
  double GetRollAngle() const override { return m_angle; }
  int GetAxisSign() const override { return m_positive ? 1 : -1; }
  double GetBucklingLength(int) const override { return 1; }

private:
  double m_angle;
  bool m_pillar, m_positive;
};

TEST(SectionSideMap, TablesOfTurnedPillarAndReversedBeams)
{
  const double pi = 3.0 * std::acos(0.5);
  const struct {
    double angle;
    bool pillar, axisPositive;
    std::vector<int> table;
  } cases[] = {
      {0, false, true, {0, 1, 2, 3, 4, 5, 6, 6, 6}},
      {pi / 2, false, true, {2, 3, 1, 0, 4, 6, 5, 5, 6}},
      {pi, false, true, {1, 0, 3, 2, 4, 5, 6, 6, 6}},
      {-pi / 4, false, true, {3, 2, 0, 1, 4, 6, 5, 5, 6}},
      {-pi / 4 + 2e-8, false, true, {0, 1, 2, 3, 4, 5, 6, 6, 6}},
      {0, false, false, {0, 1, 3, 2, 4, 5, 6, 6, 6}},
      {0, true, false, {1, 0, 2, 3, 4, 6, 5, 5, 6}},
      {pi / 2, true, false, {2, 3, 0, 1, 4, 5, 6, 6, 6}},
      {0, true, true, {0, 1, 2, 3, 4, 6, 5, 5, 6}},
      // Beyond every window nothing turns.
      {2 * pi, false, true, {0, 1, 2, 3, 4, 5, 6, 6, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " pillar " << c.pillar << " axis+ " << c.axisPositive);
    SSectionSideMap map;
    map.Init(c.angle, c.pillar, c.axisPositive);
    std::vector<int> table(9, -9);
    EXPECT_EQ(map.MapSide(4, table.data(), 9), 4);
    EXPECT_EQ(table, c.table);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(map.MapSide(i), c.table[i]);
    const SideBeam beam(c.angle, c.pillar, c.axisPositive);
    std::vector<int> fromBeam(9);
    beam.GetSideMap().MapSide(0, fromBeam.data(), 9);
    EXPECT_EQ(fromBeam, c.table);
  }
}

TEST(SectionSideMap, MapsBackAndFillsOnlyTheAskedEntries)
{
  const double pi = 3.0 * std::acos(0.5);
  SSectionSideMap map;
  map.Init(pi / 2, false, true);
  EXPECT_EQ(map.MapSideBack(2), 0);
  EXPECT_EQ(map.MapSideBack(0), 3);
  EXPECT_EQ(map.MapSideBack(6), 5);
  EXPECT_EQ(map.MapSideBack(7), 0) << "no side maps to the wall";
  int table[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(map.MapSideBack(2, table), 1);
  EXPECT_EQ(table[8], 6);

  int part[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  map.MapSide(0, part, 4);
  EXPECT_EQ(part[3], 0);
  EXPECT_EQ(part[4], -1);

  SSectionSideMap none;
  none.SetFromBeam(nullptr);
  EXPECT_EQ(none.SectionAngle, 0.0);
  EXPECT_EQ(none.IsPillar, 0);
  EXPECT_EQ(none.AxisPositive, 1);
}

// The rectangle's position rows follow the side table: a reversed pillar
// puts its top bars on the section's bottom row, a reversed beam swaps
// right and left.
TEST(SectionSideMap, RectangleRowsOfPillarsAndReversedBeams)
{
  auto rect = Make(3);
  const struct {
    bool pillar, axisPositive;
    int top, bottom, right, left;
  } cases[] = {
      {false, true, 2, 0, 1, 3},
      {true, false, 0, 2, 1, 3},
      {false, false, 2, 0, 3, 1},
  };
  for (const auto& c : cases) {
    const SSectionSideMap map = SideBeam(0, c.pillar, c.axisPositive).GetSideMap();
    EXPECT_EQ(rect->GetPositionRow(ROD_POS_TOP, &map), c.top);
    EXPECT_EQ(rect->GetPositionRow(ROD_POS_BOTTOM, &map), c.bottom);
    EXPECT_EQ(rect->GetPositionRow(ROD_POS_RIGHT, &map), c.right);
    EXPECT_EQ(rect->GetPositionRow(ROD_POS_LEFT, &map), c.left);
  }
}

} // namespace

// Bar rows seen through a concrete section: the special negative rows are
// answered by the rows the shape names, and the labels of the row items
// take the section's variables (D1, the first cover side's length).
TEST(ConcreteShapes, LayoutRowsThroughTheSection)
{
  RegisterConcreteSectionClasses();
  auto rect = Make(3);
  ASSERT_EQ(rect->SetRegionDimensions(0.5, 0.3, 0, 0, 0, 0), 1);
  TRodPoserType layout;
  layout.InitFromSection(rect.get());
  ASSERT_EQ(layout.GetRowCount(), 4);
  layout.SetEvenRow(0, 3, 2); // 3 nodes, 2 bars between: 7 bars, nodes 0, 3, 6
  layout.SetEvenRow(1, 2, 3); // 2 nodes, 3 bars between: 5 bars

  struct Case {
    int row;
    int items, bars, secondNodeBar;
  };
  // The rectangle: -2 is row 0, -3 and -4 row 1, -5 nothing.
  for (const Case& c : {Case{-2, 3, 7, 3}, Case{-3, 2, 5, 4}, Case{-4, 2, 5, 4}, Case{-5, 0, 0, -1}}) {
    EXPECT_EQ(layout.GetItemCount(c.row, rect.get()), c.items) << c.row;
    EXPECT_EQ(layout.CountBars(c.row, rect.get()), c.bars) << c.row;
    EXPECT_EQ(layout.GetItemFirstBar(c.row, 1, rect.get()), c.secondNodeBar) << c.row;
    EXPECT_EQ(layout.CountBars(c.row), 0) << "no section, no redirection: " << c.row;
  }
  std::vector<int> nodes;
  ASSERT_TRUE(layout.CollectNodeBars(-2, nodes, rect.get()));
  EXPECT_EQ(nodes, (std::vector<int>{0, 3, 6}));
  int item = -1, place = -1;
  ASSERT_TRUE(layout.FindBarItem(-3, 2, item, place, rect.get()));
  EXPECT_EQ(item, 0);
  EXPECT_EQ(place, 2);
  EXPECT_FALSE(layout.FindBarItem(-3, 2, item, place));

  // A node 0.06 from the side's start, written over the section's D1.
  layout.ClearRow(0);
  layout.SetItem(0, 0, "0", 0, ROD_COUNTED);
  layout.SetItem(0, 1, "0.06/D1", 0, ROD_COUNTED);
  layout.SetItem(0, 2, "1", 0, ROD_COUNTED);
  TSteelCover cover;
  ASSERT_TRUE(cover.SetUniformCover(rect.get(), 0.03));
  std::vector<T2DSegment> bars;
  ASSERT_TRUE(layout.ComputeRowPositions(rect.get(), &cover, 0, 0, bars));
  ASSERT_EQ(bars.size(), 3u);
  // Bottom cover side 0.3 - 2 x 0.03 = 0.24 long, from the corner.
  EXPECT_NEAR(std::hypot(bars[2].start.x - bars[0].start.x, bars[2].start.y - bars[0].start.y), 0.24, 1e-12);
  EXPECT_NEAR(std::hypot(bars[1].start.x - bars[0].start.x, bars[1].start.y - bars[0].start.y), 0.06, 1e-12);
  EXPECT_NEAR(layout.GetRow(0)->at(1)->m_position, 0.25, 1e-12);
}
