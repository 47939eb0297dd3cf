/*
 * Answers row and face queries for the concrete shapes and fills their default bar layouts.
 * CreateConcreteSection picks a class by the region's type, and that class's Tables() picks one
 * constant table, which the shared operations of TConcreteShapeSection read. A position code goes
 * through GetRowEdge to a row or a pseudo row; RedirectRow then turns a pseudo row into a real
 * one, and GetSubRows expands a code into several. GetRowOfPosition goes the other way, from a row
 * to the face it looks at, given the beam's turn. The default layouts use the same row numbering,
 * so reordering a shape's vertices means changing both its table and its layout.
 */
#include "rcsection/ConcreteShapes.h"

#include <climits>

#include "materials/RodPoser.h"
#include "materials/SteelRodProperty.h"

// The base named here is TConcreteSection because TConcreteShapeSection, which lies between, is
// abstract and declares no serial support of its own.
IMPLEMENT_SERIAL(TConcreteRectSolid, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteSimplexT, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteSimplexL, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteSimplexC, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteCircularHollow, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteRectHollow, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteISection, TConcreteSection, 1)
IMPLEMENT_SERIAL(TConcreteLRect, TConcreteSection, 1)

namespace {

constexpr int T = ROD_POS_TOP, B = ROD_POS_BOTTOM, R = ROD_POS_RIGHT, L = ROD_POS_LEFT;
// Marks a pseudo row without a real row. It cannot be -1, which already means the corners.
constexpr int kNone = INT_MIN;

// Tables per shape, in the order of the shape's outline vertices.
const TConcreteShapeTables kRect = {
    4,
    true,
    true,
    {},
    {{1, 2, 0, 3}, {2, 0, 3, 1}, {0, 3, 1, 2}, {3, 1, 2, 0}},
    {0, 1, 1, kNone},
    {{T, B}, {T, B}, {L, R}, {L, R}, {}},
    {{0, 1}, {3, 2}, {0, 3}, {1, 2}},
};

// positionRows and rowFaces are inverses and must change together. In quarter 1 the first gives
// row 1 for top, and the second gives face 0 (top) for row 1. Where several rows look the same
// way, as rows 3, 4 and 5 do, positionRows names just one of them.
const TConcreteShapeTables kRectLRight = {
    6,
    false,
    true,
    {{2, 0, 1, 3}, {1, 3, 0, 2}, {0, 2, 3, 1}, {3, 1, 2, 0}},
    {{1, 2, 0, 3, 3, 3}, {2, 0, 3, 1, 1, 1}, {0, 3, 1, 2, 2, 2}, {3, 1, 2, 0, 0, 0}},
    {0, 1, 5, 4},
    {{T, B, 4}, {T, B}, {L, R}, {5}, {4}},
    {{0, 1}, {3, 2}, {4, 3}, {1, 2}},
};

const TConcreteShapeTables kRectLLeft = {
    6,
    false,
    true,
    {{4, 0, 3, 5}, {3, 5, 0, 4}, {0, 4, 5, 3}, {5, 3, 4, 0}},
    {{1, 2, 2, 2, 0, 3}, {2, 2, 2, 0, 3, 1}, {0, 3, 3, 3, 1, 2}, {3, 3, 3, 1, 2, 0}},
    {0, 5, 1, 2},
    {{T, B, 2}, {T, B}, {L, R}, {1}, {2}},
    {{0, 1}, {5, 4}, {0, 5}, {3, 4}},
};

// The stem's bottom is row 3 and the flange's top is row 7, so the main-bar lines start from
// vertices 3 and 0, not from vertex 0 as in the rectangle.
const TConcreteShapeTables kSimplexT = {
    8,
    false,
    true,
    {{7, 3, 6, 0}, {6, 0, 3, 7}, {3, 7, 0, 6}, {0, 6, 7, 3}},
    {{3, 3, 3, 1, 2, 2, 2, 0}, {1, 1, 1, 2, 0, 0, 0, 3}, {2, 2, 2, 0, 3, 3, 3, 1}, {0, 0, 0, 3, 1, 1, 1, 2}},
    {3, 0, 2, 1},
    {{7, 3, 1, 5}, {T, B}, {L, R}, {2, 4}, {1, 5}},
    {{3, 4}, {0, 7}, {1, 0}, {6, 7}},
};

// Only quarter 0 is filled: with rotating false the operations read index 0 whatever the beam's
// angle. Setting the flag would need the other three quarters as well, since they are zero now.
const TConcreteShapeTables kISection = {
    12,
    false,
    false,
    {{6, 0, 3, 9}},
    {{1, 2, 2, 2, 2, 2, 0, 3, 3, 3, 3, 3}},
    {0, 9, 3, 2},
    {{T, B, 2, 4, 8, 10}, {T, B}, {L, R}, {3, 9}, {2, 4, 8, 10}},
    {{0, 1}, {7, 6}, {10, 9}, {3, 4}},
};

// The rectangular hollow, circular hollow and C shapes share their answers.
const TConcreteShapeTables kHollow = {
    8,
    false,
    false,
    {{7, 3, 6, 0}},
    {{2, 2, 2, 1, 3, 3, 3, 0}},
    {3, 0, 2, 1},
    {{T, B, 1, 5}, {T, B}, {L, R}, {2, 4}, {1, 5}},
    {{3, 4}, {0, 7}, {1, 0}, {6, 7}},
};

const TConcreteShapeTables kSimplexL = {
    6,
    false,
    false,
    {{4, 0, 1, 5}},
    {{1, 2, 2, 2, 0, 3}},
    {0, 5, 1, 3},
    {{T, B, 2}, {T, B}, {L, R}, {3}, {2}},
    {{0, 1}, {5, 4}, {0, 5}, {1, 2}},
};

// Without a beam the section counts as not turned, which selects quarter 0.
int Quadrant(const IConcreteSectionBeam* beam)
{
  return beam ? GetAngleQuadrant(beam->GetSideMap().SectionAngle) : 0;
}

bool IsPillar(const IConcreteSectionBeam* beam)
{
  return beam && beam->GetMemberType() == 2;
}

} // namespace

// -------------------------------------------------------------- operations

int TConcreteShapeSection::GetSpecialRows(std::vector<int>& list, const IConcreteSectionBeam* beam)
{
  // The caller's list is replaced, not extended. For the rectangle a missing beam counts as either
  // kind of member and gets all eight codes; a pillar gets the last three and another beam the
  // first five. The other shapes treat a missing beam like a beam that is no pillar.
  list.clear();
  const bool pillar = IsPillar(beam);
  if (!Tables().rectangle) {
    if (pillar)
      list = {ROD_POS_CORNER};
    else
      list = {T, B, L, R, ROD_POS_WALL, ROD_POS_BOTTOM_EDGE};
    return 1;
  }
  if (!pillar)
    list.insert(list.end(), {T, B, L, R, ROD_POS_WALL});
  if (!beam || pillar)
    list.insert(list.end(), {ROD_POS_CORNER, ROD_POS_DIR_X, ROD_POS_DIR_OTHER});
  return 1;
}

int TConcreteShapeSection::GetRowEdge(int code, const SSectionSideMap* map)
{
  // A plain row number passes through unchanged, so lists that mix position codes and rows, such
  // as the expansions of GetSubRows, can be fed in item by item.
  if (!(code & ROD_POS_FLAG))
    return code;
  const int k = code & ~ROD_POS_FLAG;
  const SSectionSideMap none;
  const SSectionSideMap& m = map ? *map : none;
  const TConcreteShapeTables& t = Tables();
  if (t.rectangle && t.rowCount == 4) {
    switch (code) {
    case ROD_POS_CORNER:
      return -1;
    case ROD_POS_DIR_X:
      // The directions swap when the section is turned by a quarter. While the top side still maps
      // to top or bottom (0 or 1) the answer is -2, which RedirectRow makes row 0; once it maps to
      // right or left it is -3, row 1.
      return m.MapSide(0) <= 1 ? -2 : -3;
    case ROD_POS_DIR_OTHER:
      return m.MapSide(3) <= 1 ? -2 : -3;
    case ROD_POS_WALL:
      return -4;
    default: {
      // Indexed by the mapped side, in face order: bottom (1) gives row 0, right (2) gives row 1.
      // Sides 4 to 8 give the pseudo rows -1 to -5, and a side outside the table falls back to row
      // 0.
      static const int rows[9] = {2, 0, 1, 3, -1, -2, -3, -4, -5};
      const int side = m.MapSide(k);
      return side >= 0 && side <= 8 ? rows[side] : 0;
    }
    }
  }
  switch (code) {
  case ROD_POS_CORNER:
    return -1;
  case ROD_POS_WALL:
    return -4;
  case ROD_POS_BOTTOM_EDGE:
    return -5;
  default:
    break;
  }
  // positionRows has just four columns, so a code past left is handed back as it came instead of
  // being looked up.
  if (k > 3)
    return code;
  const int q = t.rotating ? GetAngleQuadrant(m.SectionAngle) : 0;
  return t.positionRows[q][k];
}

int TConcreteShapeSection::GetRowOfPosition(int row, const IConcreteSectionBeam* beam)
{
  const TConcreteShapeTables& t = Tables();
  const bool turning = t.rotating || t.rectangle;
  if (row & ROD_POS_FLAG) {
    // Shapes that turn, and the rectangle, answer plain rows only; a position code gets 0 from
    // them, which is also the number of the top face.
    if (turning)
      return 0;
    const int k = row & ~ROD_POS_FLAG;
    if (!beam || k > 3)
      return -1;
    // Searches the beam's side map backwards: the result is the side j that the map sends to the
    // target of this position. Position 0, for example, looks for the side mapped to 1. No match
    // among the first four sides gives -1.
    static const int target[4] = {1, 2, 0, 3};
    int mapped[9];
    beam->MapSectionSide(mapped);
    for (int j = 0; j < 4; ++j)
      if (mapped[j] == target[k])
        return j;
    return -1;
  }
  if (row < 0 || row >= t.rowCount)
    return turning ? 0 : -1;
  // For the rectangle, row 0 is the bottom (1) in quarter 0 and looks right (2) in quarter 1.
  // Shapes that do not turn must stay on index 0, the one quarter their tables fill.
  return t.rowFaces[turning ? Quadrant(beam) : 0][row];
}

int TConcreteShapeSection::RedirectRow(int row, int& out)
{
  // On failure out holds INT_MAX, so a caller can tell it from a row even without the return
  // value. Corners (-1) are refused as well, because they have no single row.
  out = INT_MAX;
  if (row > -2 || row < -5)
    return 0;
  // Row -2 reads entry 0 and row -5 entry 3. For the rectangle, -4 gives row 1, while -5 has no
  // real row and returns 0.
  const int real = Tables().alias[-row - 2];
  if (real == kNone)
    return 0;
  out = real;
  return 1;
}

int TConcreteShapeSection::GetRowGuides(const TPolygon2D& outline, std::vector<T2DSegment>& segments,
                                        std::vector<int>& faces)
{
  // Faces in the order of the lines: bottom, top, left, right.
  static const int lineFaces[4] = {1, 0, 3, 2};
  const TConcreteShapeTables& t = Tables();
  segments.assign(4, T2DSegment());
  faces.assign(4, 0);
  const int n = outline.GetSize();
  for (int i = 0; i < 4; ++i) {
    const int a = t.lines[i][0], b = t.lines[i][1];
    faces[i] = lineFaces[i];
    // A segment is a start point and a vector, not two end points. If the outline has too few
    // vertices the segment keeps its default value, yet its face is set and the method still
    // returns 1.
    if (a < n && b < n)
      segments[i] = {outline[a], outline[b] - outline[a]};
  }
  return 1;
}

int TConcreteShapeSection::GetSubRows(int code, std::vector<int>& list)
{
  list.clear();
  // Relies on the corner, the two directions, wall and bottom edge having consecutive codes in the
  // order of expand. Renumbering them would pick the wrong expansion. An empty expansion, like the
  // rectangle's bottom edge, returns 0.
  const int k = code - ROD_POS_CORNER;
  if (k >= 0 && k < 5)
    list = Tables().expand[k];
  return list.empty() ? 0 : 1;
}

// ------------------------------------------------------------------ tables

const TConcreteShapeTables& TConcreteRectSolid::Tables() const
{
  return kRect;
}
const TConcreteShapeTables& TConcreteSimplexT::Tables() const
{
  return kSimplexT;
}
const TConcreteShapeTables& TConcreteSimplexL::Tables() const
{
  return kSimplexL;
}
const TConcreteShapeTables& TConcreteSimplexC::Tables() const
{
  return kHollow;
}
const TConcreteShapeTables& TConcreteCircularHollow::Tables() const
{
  return kHollow;
}
const TConcreteShapeTables& TConcreteRectHollow::Tables() const
{
  return kHollow;
}
const TConcreteShapeTables& TConcreteISection::Tables() const
{
  return kISection;
}
const TConcreteShapeTables& TConcreteLRect::Tables() const
{
  // Read from the region at each call, so one class serves both hands and a change of the region's
  // type takes effect at once.
  return GetRegionType() == REGION_RECT_L_RIGHT ? kRectLRight : kRectLLeft;
}

// ---------------------------------------------------------- default layouts

namespace {

// A number of the layout word: the flag 0x8000 stands for a count of 2 and
// a value of the number without the flag.
struct TLayoutNumber {
  bool flagged;
  int plain;
};

TLayoutNumber Decode(unsigned number)
{
  // For example 0x8005 gives flagged with 5, and 4 gives unflagged with 4.
  return {(number & 0x8000u) != 0, static_cast<int>(number & 0x7FFFu)};
}

struct TItem {
  const char* formula;
  int value;
  int flags;
};

bool PrepareRows(TRodPoserType* layout, int rows)
{
  if (!layout)
    return false;
  // Rows are set up again only when their number differs; otherwise the old contents stay until
  // the caller rewrites each row.
  if (layout->GetRowCount() != rows)
    layout->InitRows(rows);
  return true;
}

void SetItems(TRodPoserType& layout, int row, std::initializer_list<TItem> items)
{
  // Clearing first keeps items of an earlier, longer row from surviving behind the new ones, since
  // items are written by index from 0.
  layout.ClearRow(row);
  int index = 0;
  for (const TItem& item : items)
    layout.SetItem(row, index++, item.formula, item.value, item.flags);
}

// cnt and val for the L-rectangle and the T: the first number's value is the
// number itself; the second's 3 for a plain 2, else 7.
void FlangedNumbers(unsigned first, unsigned second, int& cnt1, int& val1, int& val2)
{
  const TLayoutNumber a = Decode(first), b = Decode(second);
  cnt1 = a.flagged ? 2 : a.plain;
  val1 = a.plain;
  val2 = b.flagged ? b.plain : (b.plain == 2 ? 3 : 7);
}

// The layouts that ignore the two numbers: hollow shapes and the C.
void HollowLayout(TRodPoserType& l)
{
  l.SetEvenRow(0, 2, 3);
  SetItems(l, 1, {{"0", 3, 0x12}, {"1", 3, 0xD1}});
  SetItems(l, 2, {{"0", 3, 0x11}, {"1", 3, 0xD1}});
  l.SetEvenRow(3, 2, 3);
  SetItems(l, 4, {{"0", 3, 0x12}, {"1", 3, 0xD1}});
  SetItems(l, 5, {{"0", 3, 0x12}, {"1", 3, 0xD1}});
  l.SetEvenRow(6, 2, 3);
  SetItems(l, 7, {{"0", 3, 0x12}, {"D6/D8", 3, 0xD2}, {"(D4+D6)/D8", 3, 0xD1}, {"1", 3, 0xD1}});
}

} // namespace

int TConcreteRectSolid::SetDefaultRodLayout(TRodPoserType* layout, unsigned first, unsigned second) const
{
  if (!PrepareRows(layout, 4))
    return 0;
  const TLayoutNumber a = Decode(first), b = Decode(second);
  // An unflagged number is a count with the fixed value 3; a flagged one is a value with the count
  // 2. So 4 gives 4 bars of value 3, and 0x8005 gives 2 bars of value 5. The first number serves
  // the bottom and top rows, the second the right and left ones.
  const int cnt1 = a.flagged ? 2 : a.plain, val1 = a.flagged ? a.plain : 3;
  const int cnt2 = b.flagged ? 2 : b.plain, val2 = b.flagged ? b.plain : 3;
  layout->SetEvenRow(0, cnt1, val1);
  layout->SetEvenRow(2, cnt1, val1);
  layout->SetEvenRow(1, cnt2, val2);
  layout->SetEvenRow(3, cnt2, val2);
  return 1;
}

int TConcreteLRect::SetDefaultRodLayout(TRodPoserType* layout, unsigned first, unsigned second) const
{
  if (!PrepareRows(layout, 6))
    return 0;
  int cnt1, val1, val2;
  FlangedNumbers(first, second, cnt1, val1, val2);
  TRodPoserType& l = *layout;
  l.SetEvenRow(0, cnt1, val1);
  l.SetEvenRow(3, 2, 3);
  // The two hands mirror each other, so their vertex order and the rows of web and flange differ.
  // The second number reaches a single item, on the top row: row 2 for the right hand, row 4 for
  // the left.
  if (GetRegionType() == REGION_RECT_L_RIGHT) {
    SetItems(l, 1, {{"0", 3, 0x12}, {"(D2-D4)/D2", 3, 0x52}, {"1", 3, 0x51}});
    SetItems(l, 2, {{"0", 3, 0x12}, {"(D3-D1)/D3", val2, 0x52}, {"1", 3, 0x51}});
    // A position above 1 runs past the end of the side. Taking Dn as the length of side n counted
    // from 1, D1 = 300 and D5 = 200 give 2.5, that is 500 from the start: across the web to its
    // far face. The left hand does the same with a negative position before the start of row 2.
    SetItems(l, 4, {{"0", 3, 0x12}, {"1", 0, 0x51}, {"1+D1/D5", 0, 0x11}});
    SetItems(l, 5, {{"0", 3, 0x11}, {"1", 3, 0x51}});
  } else {
    SetItems(l, 1, {{"0", 3, 0x12}, {"1", 3, 0x51}});
    SetItems(l, 2, {{"-D1/D3", 0, 0x12}, {"0", 3, 0x11}, {"1", 3, 0x51}});
    SetItems(l, 4, {{"0", val2, 0x12}, {"D1/D5", 3, 0x51}, {"1", 3, 0x51}});
    SetItems(l, 5, {{"0", 3, 0x12}, {"(D6-D4)/D6", 3, 0x52}, {"1", 3, 0x51}});
  }
  return 1;
}

int TConcreteISection::SetDefaultRodLayout(TRodPoserType* layout, unsigned, unsigned) const
{
  if (!PrepareRows(layout, 12))
    return 0;
  TRodPoserType& l = *layout;
  // The two inner positions fall where the web meets the flange. Taking Dn as the length of side n
  // counted from 1, D1 = 600 with D11 = D3 = 200 gives 1/3 and 2/3.
  SetItems(l, 0, {{"0", 3, 0x12}, {"D11/D1", 3, 0xD2}, {"(D1-D3)/D1", 3, 0xD1}, {"1", 3, 0xD1}});
  l.SetEvenRow(1, 2, 3);
  SetItems(l, 2, {{"0", 3, 0x212}, {"1", 3, 0x2D1}});
  SetItems(l, 3, {{"0", 3, 0x12}, {"1", 3, 0xD1}});
  SetItems(l, 4, {{"0", 3, 0x211}, {"1", 3, 0x2D1}});
  l.SetEvenRow(5, 2, 3);
  SetItems(l, 6, {{"0", 3, 0x12}, {"D5/D7", 3, 0xD2}, {"(D7-D9)/D7", 3, 0xD1}, {"1", 3, 0xD1}});
  l.SetEvenRow(7, 2, 3);
  for (int row : {8, 9, 10})
    SetItems(l, row, {{"0", 3, 0x12}, {"1", 3, 0xD1}});
  l.SetEvenRow(11, 2, 3);
  return 1;
}

int TConcreteSimplexT::SetDefaultRodLayout(TRodPoserType* layout, unsigned first, unsigned second) const
{
  if (!PrepareRows(layout, 8))
    return 0;
  int cnt1, val1, val2;
  FlangedNumbers(first, second, cnt1, val1, val2);
  TRodPoserType& l = *layout;
  l.SetEvenRow(0, 2, 3);
  SetItems(l, 1, {{"0", 3, 0x12}, {"1", 3, 0x51}});
  SetItems(l, 2, {{"0", 3, 0x12}, {"1", 3, 0x51}});
  l.SetEvenRow(3, cnt1, val1);
  SetItems(l, 4, {{"0", 3, 0x12}, {"1", 3, 0x51}});
  SetItems(l, 5, {{"0", 3, 0x212}, {"1", 3, 0x251}});
  l.SetEvenRow(6, 2, 3);
  // The second number acts only here, on the item at D6/D8 of the flange's top; the first sets the
  // stem's bottom, row 3.
  SetItems(l, 7, {{"0", 3, 0x12}, {"D6/D8", val2, 0x52}, {"(D4+D6)/D8", 3, 0x51}, {"1", 3, 0x51}});
  return 1;
}

int TConcreteSimplexL::SetDefaultRodLayout(TRodPoserType* layout, unsigned, unsigned) const
{
  if (!PrepareRows(layout, 6))
    return 0;
  TRodPoserType& l = *layout;
  SetItems(l, 0, {{"0", 3, 0x12}, {"D5/D1", 3, 0x52}, {"1", 3, 0x51}});
  l.SetEvenRow(1, 2, 3);
  SetItems(l, 2, {{"0", 3, 0x12}, {"1", 3, 0x51}});
  SetItems(l, 3, {{"0", 3, 0x11}, {"1", 3, 0x51}});
  l.SetEvenRow(4, 2, 3);
  SetItems(l, 5, {{"0", 3, 0x12}, {"D2/D6", 3, 0x52}, {"1", 3, 0x51}});
  return 1;
}

int TConcreteSimplexC::SetDefaultRodLayout(TRodPoserType* layout, unsigned, unsigned) const
{
  if (!PrepareRows(layout, 8))
    return 0;
  HollowLayout(*layout);
  return 1;
}

int TConcreteRectHollow::SetDefaultRodLayout(TRodPoserType* layout, unsigned, unsigned) const
{
  if (!PrepareRows(layout, 8))
    return 0;
  HollowLayout(*layout);
  return 1;
}

int TConcreteCircularHollow::SetDefaultRodLayout(TRodPoserType* layout, unsigned, unsigned) const
{
  if (!layout)
    return 0;
  // Unlike the other shapes, this one fills row 0 alone and accepts a layout with more rows,
  // leaving their number as it is.
  if (layout->GetRowCount() < 1)
    layout->InitRows(1);
  layout->SetEvenRow(0, 2, 3);
  return 1;
}

std::unique_ptr<TConcreteSection> CreateConcreteSection(std::unique_ptr<TRegion> region)
{
  if (!region)
    return nullptr;
  // The type is read before the region is moved into the section, which then owns it. For a type
  // outside this list the region is destroyed on return, so the caller does not get it back.
  switch (region->GetTypeCode()) {
  case REGION_CIRCULAR_SOLID:
    return std::make_unique<TConcreteCircularSolid>(std::move(region));
  case REGION_CIRCULAR_HOLLOW:
    return std::make_unique<TConcreteCircularHollow>(std::move(region));
  case REGION_RECT_SOLID:
    return std::make_unique<TConcreteRectSolid>(std::move(region));
  case REGION_RECT_HOLLOW:
    return std::make_unique<TConcreteRectHollow>(std::move(region));
  case REGION_C:
    return std::make_unique<TConcreteSimplexC>(std::move(region));
  case REGION_SIMPLE_T:
    return std::make_unique<TConcreteSimplexT>(std::move(region));
  case REGION_L:
    return std::make_unique<TConcreteSimplexL>(std::move(region));
  case REGION_I:
    return std::make_unique<TConcreteISection>(std::move(region));
  case REGION_RECT_L_LEFT:
  case REGION_RECT_L_RIGHT:
    return std::make_unique<TConcreteLRect>(std::move(region));
  default:
    return nullptr;
  }
}
