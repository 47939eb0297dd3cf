// The labelled dimensions of every shape (section drawings and reports).
#include <algorithm>
#include <cmath>

#include "foundation/Units.h"
#include "sections/HollowRegions.h"
#include "sections/LippedRegions.h"
#include "sections/RegionLabels.h"

namespace {

// A zero vector comes back unchanged, since it has no direction and would divide by zero.
T2DPoint Unit(const T2DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? T2DPoint(v.x / l, v.y / l) : v;
}

// On equal x this gives a and RightOf gives b, so the pair still covers both points. Both return
// references to their arguments: callers that pass temporaries have to copy the result, as the T
// shapes do.
const T2DPoint& LeftOf(const T2DPoint& a, const T2DPoint& b)
{
  return a.x <= b.x ? a : b;
}

const T2DPoint& RightOf(const T2DPoint& a, const T2DPoint& b)
{
  return a.x <= b.x ? b : a;
}

} // namespace

// ----------------------------------------------------------- solid shapes

int TCircularSolidRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  // The rule for the shapes here: 0 means there was no outline and nothing was drawn, 1 that the
  // shape was handled. The test comes before any vertex is read.
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // m_p is in the model's unit while V() gives scaled vertices, so sizes taken from m_p must pass
  // through Length. With m_p[0] = 10, factor 1 and a step of 2, r is 5 and the line lies at y =
  // -11.
  const double r = l.Length(m_p[0] / 2);
  // The dimension line three text heights below the circle.
  l.Horizontal({-r, 0}, {r, 0}, -r - 3 * l.S(), "D", l.Format("D=%%.%df"));
  return 1;
}

int TRectSolidRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition != 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  const T2DPoint v0 = l.V(0), v1 = l.V(1), v2 = l.V(2);
  // With names the lines move closer to the shape, as the text is then just a short name.
  const double d = (l.Names() ? 2.5 : 3) * l.S(), e = (l.Names() ? 1.5 : 3) * l.S();
  l.AlignedThrough(v0, v1, {v0.x, v0.y - d}, "B", l.Format("B=%%.%df"));
  // Measures the edge V(1)-V(2) but puts its line on the far side, left of V(0). AlignedThrough
  // turns that point into an offset, so the line keeps the direction of the edge.
  l.AlignedThrough(v1, v2, {v0.x - e, v0.y}, "D", l.Format("D=%%.%df"));
  return 1;
}

// ------------------------------------------------------------ I, T and L

int TIRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  // A composed shape goes to the base class, because the vertex numbers used below hold for the
  // single profile.
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // The lines beside the flanges pass the wider one.
  const int right = l.V(1).x >= l.V(6).x ? 1 : 6, left = l.V(0).x <= l.V(7).x ? 0 : 7;
  if (l.Names()) {
    // In the names branch each thickness and width appears once, and the null patterns give the
    // plain format. B1 is drawn here even when the flanges are equal.
    l.Rows({{"B1", nullptr, 0, 1, 'H', 0, 'b', 5},
            {"T3", nullptr, 10, 3, 'H', 0, 'b', 2.5},
            {"D", nullptr, 0, 7, 'V', right, 'r', 2.5},
            {"T1", nullptr, 0, 11, 'V', left, 'l', 1.5},
            {"T2", nullptr, 8, 7, 'V', left, 'l', 1.5},
            {"B2", nullptr, 7, 6, 'H', 6, 'a', 1.5}});
    return 1;
  }
  // Equal flanges: the top width tells the bottom one.
  if (m_p[5] != m_p[1])
    l.Rows({{"", "B1=%%.%df", 0, 1, 'H', 0, 'b', 5}});
  // The pieces 0-10, 10-3 and 3-1 share one line and add up to the bottom width; 0-11, 11-8 and
  // 8-7 add up to D in the same way. A new piece must keep the chain closed. B1, when drawn, lies
  // at 5 steps, outside the chain at 2.5.
  l.Rows({{"", nullptr, 0, 10, 'H', 0, 'b', 2.5},
          {"", "T3=%%.%df", 10, 3, 'H', 0, 'b', 2.5},
          {"", nullptr, 3, 1, 'H', 0, 'b', 2.5},
          {"", "D=%%.%df", 0, 7, 'V', right, 'r', 2.5},
          {"", "T1=%%.%df", 0, 11, 'V', left, 'l', 2.5},
          {"", nullptr, 11, 8, 'V', left, 'l', 2.5},
          {"", "T2=%%.%df", 8, 7, 'V', left, 'l', 2.5},
          {"", "B2=%%.%df", 7, 6, 'H', 7, 'a', 2.5}});
  return 1;
}

int TSimplexTRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  auto V = [&](int j) { return l.V(j); };
  const double s = l.S();
  // Sorting the ends by x keeps the chain below running from left to right whichever vertex lies
  // further out. With x = -5 and -1 on the left and 1 and 5 on the right, the pieces are 4, 2 and
  // 4, and the total pa-pc is 10.
  const T2DPoint pa = LeftOf(V(0), V(3)), pb = RightOf(V(0), V(3));
  const T2DPoint pd = LeftOf(V(5), V(7)), pc = RightOf(V(5), V(7));
  const std::string& plain = l.Plain();
  if (l.Names()) {
    l.Horizontal(V(0), V(7), V(0).y + 2 * s, "B", plain);
    l.Horizontal(pb, pd, V(3).y - 2 * s, "T2", plain);
    l.Vertical(V(3), V(0), V(7).x + 2.5 * s, "D", plain);
    l.Vertical(V(1), V(0), V(0).x - 2.5 * s, "T1", plain);
    return 1;
  }
  l.Horizontal(pa, pc, V(3).y - 6 * s, "", l.Format("B=%%.%df"));
  const double row = V(3).y - 3 * s;
  l.Horizontal(pa, pb, row, "", plain);
  l.Horizontal(pb, pd, row, "", l.Format("T2=%%.%df"));
  l.Horizontal(pd, pc, row, "", plain);
  // The total stands at 6 steps and its two parts at 3, so the lines do not run over each other.
  // The parts meet at the height of V(1).
  l.Vertical(V(3), V(0), V(0).x - 6 * s, "", l.Format("D=%%.%df"));
  l.Vertical(V(1), V(0), V(0).x - 3 * s, "", l.Format("T1=%%.%df"));
  l.Vertical(V(3), V(1), V(0).x - 3 * s, "", plain);
  return 1;
}

int TSimplexLRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  auto V = [&](int j) { return l.V(j); };
  // The feet of V(3) split each leg into a thickness and the rest. With V(0) = (0,0), V(1) =
  // (100,0) and V(3) = (10,10), p is (10,0) and the bottom line reads 10 and 90. Projecting along
  // the legs also works when the shape is turned.
  const T2DPoint p = TRegionLabels::Foot(V(3), V(0), V(1)), q = TRegionLabels::Foot(V(3), V(5), V(0));
  const std::string& plain = l.Plain();
  if (l.Names()) {
    // The signs follow the direction of measuring: the lines from V(0) to V(1) go to its right,
    // those from V(0) to V(5) to its left. Swapping two end points would move a line to the other
    // side.
    l.Aligned(V(0), V(1), -2.5, "B", plain);
    l.Aligned(V(1), V(2), -2.5, "T1", plain);
    l.Aligned(V(0), V(5), 2.5, "D", plain);
    l.Aligned(V(5), V(4), 2.5, "T2", plain);
    return 1;
  }
  l.Aligned(V(0), V(1), -6, "", l.Format("B=%%.%df"));
  l.Aligned(V(0), p, -3, "", l.Format("T2=%%.%df"));
  l.Aligned(p, V(1), -3, "", plain);
  l.Aligned(V(0), V(5), 6, "", l.Format("D=%%.%df"));
  l.Aligned(V(0), q, 3, "", l.Format("T1=%%.%df"));
  l.Aligned(q, V(5), 3, "", plain);
  return 1;
}

int TRectLRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  auto V = [&](int j) { return l.V(j); };
  // One list of calls serves all modes: Draw drops the name unless names are shown, and Format
  // gives the pattern in mode 2 only.
  const std::string t2 = l.Format("T2=%%.%df"), b = l.Format("B=%%.%df"), d = l.Format("D=%%.%df"),
                    t1 = l.Format("T1=%%.%df"), &plain = l.Plain();
  if (!m_side) {
    // Here p may lie beyond the edge V(0)-V(1), which works because Foot does not stop at the
    // ends. With V(0) = (0,0), V(1) = (10,0) and V(3) = (100,190), p is (100,0): T2 spans 10, B
    // spans 100 and the rest from V(1) to p spans 90.
    const T2DPoint p = TRegionLabels::Foot(V(3), V(0), V(1)), q = TRegionLabels::Foot(V(3), V(0), V(5));
    l.Aligned(V(0), V(1), -3, "T2", t2);
    l.Aligned(V(0), p, -6, "B", b);
    l.Aligned(V(1), p, -3, " ", plain);
    l.Aligned(V(0), V(5), 6, "D", d);
    l.Aligned(V(0), q, 3, " ", plain);
    l.Aligned(q, V(5), 3, "T1", t1);
    return 1;
  }
  // The other side: V(1) is now the corner that both measured edges share, and V(4) gives the
  // feet. B starts at p and ends at V(1), so that it keeps the direction V(0) to V(1) and the
  // negative steps stay on the same side.
  const T2DPoint p = TRegionLabels::Foot(V(4), V(0), V(1)), q = TRegionLabels::Foot(V(4), V(1), V(2));
  l.Aligned(V(0), V(1), -3, "T2", t2);
  l.Aligned(p, V(1), -6, "B", b);
  l.Aligned(p, V(0), -3, " ", plain);
  l.Aligned(V(1), V(2), -6, "D", d);
  l.Aligned(V(1), q, -3, " ", plain);
  l.Aligned(q, V(2), -3, "T1", t1);
  return 1;
}

// --------------------------------------------- cross, C and plain shapes

int TCutAlongRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  // Triangles and trapezoids carry no dimensions of their own.
  return 1;
}

int TCruciformRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // Name and pattern stand in the same row, so this table needs no branch for names. The pieces at
  // 3 steps close to the totals at 6: 10-0, 0-1 and 1-3 make up 10-3, and 0-11, 11-8 and 8-7 make
  // up 0-7. The upright lines are placed from V(10), not from V(0).
  l.Rows({{"B", "B=%%.%df", 10, 3, 'H', 0, 'b', 6},
          {" ", nullptr, 10, 0, 'H', 0, 'b', 3},
          {"T2", "T2=%%.%df", 0, 1, 'H', 0, 'b', 3},
          {" ", nullptr, 1, 3, 'H', 0, 'b', 3},
          {"D", "D=%%.%df", 0, 7, 'V', 10, 'l', 6},
          {" ", nullptr, 0, 11, 'V', 10, 'l', 3},
          {"T1", "T1=%%.%df", 11, 8, 'V', 10, 'l', 3},
          {" ", nullptr, 8, 7, 'V', 10, 'l', 3}});
  return 1;
}

int TSimplexCRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  // The C shows names in mode 3 only; mode 4 draws like mode 1, and mode 2
  // plain values while the other modes show name and value.
  TRegionLabels l(*this, dc, mode == 4 ? 1 : mode, textHeight, spacing);
  auto V = [&](int j) { return l.V(j); };
  // Calls NameFormat directly, because Format would give the named pattern in mode 2 alone, the
  // reverse of what is wanted here.
  auto fmt = [&](const char* pattern) { return l.Mode() == 2 ? l.Plain() : l.NameFormat(pattern); };
  const double s = l.S();
  const std::string& plain = l.Plain();
  if (l.Names()) {
    l.Horizontal(V(0), V(1), V(0).y - 2 * s, "B", plain);
    l.Horizontal(V(0), V(3), V(7).y + 1.5 * s, "T2", plain);
    l.Vertical(V(0), V(7), V(0).x - 2.5 * s, "D", plain);
    l.Vertical(V(1), V(2), V(1).x + 2.5 * s, "T1", plain);
    return 1;
  }
  // Totals at 5 steps, their parts at 2.5. The height is split at V(3) and V(4) into flange, clear
  // height and flange, so T1 appears twice.
  l.Horizontal(V(0), V(1), V(0).y - 5 * s, "", fmt("B=%%.%df"));
  l.Horizontal(V(0), V(3), V(0).y - 2.5 * s, "", fmt("T2=%%.%df"));
  l.Horizontal(V(3), V(1), V(0).y - 2.5 * s, "", plain);
  l.Vertical(V(0), V(7), V(0).x - 5 * s, "", fmt("D=%%.%df"));
  l.Vertical(V(0), V(3), V(0).x - 2.5 * s, "", fmt("T1=%%.%df"));
  l.Vertical(V(3), V(4), V(0).x - 2.5 * s, "", plain);
  l.Vertical(V(4), V(7), V(0).x - 2.5 * s, "", fmt("T1=%%.%df"));
  return 1;
}

// ------------------------------------------------------- lipped shapes

int TZRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  const double f = GetDisplayUnitFactor(uqLength);
  // Has to come before the Format calls below, which copy the decimals into their text. A factor
  // of 1 gives 3 decimals.
  l.SetDecimals(static_cast<int>(3 - std::log10(1 / f)));
  auto V = [&](int j) { return l.V(j); };
  const double s = l.S();
  // Unit vectors along the first two edges. The points below are built from them instead of from
  // fixed axes, so the dimensions follow a turned shape.
  const T2DPoint a = Unit(V(1) - V(0)), e = Unit(V(2) - V(1));
  const double b1 = m_p[1], t1 = m_p[2], t3 = m_p[4];
  // Goes back from V(3) by t1 against e, onto the line V(0)-V(1) when V(3) is level with V(2). The
  // factor f is needed because m_p is not scaled. With f = 1, t1 = 5, e = (0,1) and V(3) = (5,5),
  // p is (5,0), and the bottom edge splits there into T3 and the rest.
  const T2DPoint p = V(3) - ScaleVector2D(f * t1, e);
  // q and r carry the upper end over to the side of V(1), by b1 from V(7) and by b1 - t3 from
  // V(4), so that D and its parts can be measured along one edge.
  const T2DPoint q = V(7) + ScaleVector2D(f * b1, a);
  const T2DPoint r = V(4) + ScaleVector2D(f * (b1 - t3), a);
  // These give points that a dimension line passes through, moved k steps along the drawing's
  // axes. The line itself stays parallel to the points it measures.
  auto below = [&](int j, double k) { return V(j) - T2DPoint(0, k * s); };
  auto above = [&](int j, double k) { return V(j) + T2DPoint(0, k * s); };
  auto rightOf = [&](int j, double k) { return V(j) + T2DPoint(k * s, 0); };
  auto leftOf = [&](int j, double k) { return V(j) - T2DPoint(k * s, 0); };
  const std::string& plain = l.Plain();
  if (l.Names()) {
    l.AlignedThrough(V(0), V(1), below(0, 4), "B1", plain);
    l.AlignedThrough(V(0), p, above(5, 2), "T3", plain);
    l.AlignedThrough(V(5), V(4), above(5, 6.5), "B2", plain);
    l.AlignedThrough(V(1), r, rightOf(1, 4), "D", plain);
    l.AlignedThrough(V(1), V(2), leftOf(6, 2), "T1", plain);
    l.AlignedThrough(q, r, leftOf(6, 2), "T2", plain);
    return 1;
  }
  l.AlignedThrough(V(0), V(1), below(0, 4), "", l.Format("B1=%%.%df"));
  l.AlignedThrough(V(0), p, below(0, 2), "", l.Format("T3=%%.%df"));
  l.AlignedThrough(p, V(1), below(0, 2), "", plain);
  l.AlignedThrough(V(5), V(4), above(5, 2), "", l.Format("B2=%%.%df"));
  l.AlignedThrough(V(1), r, rightOf(1, 4), "", l.Format("D=%%.%df"));
  // The pieces V(1)-V(2), V(2)-q and q-r run at 2 steps inside D, which spans V(1)-r at 4.
  l.AlignedThrough(V(1), V(2), rightOf(1, 2), "", l.Format("T1=%%.%df"));
  l.AlignedThrough(V(2), q, rightOf(1, 2), "", plain);
  l.AlignedThrough(q, r, rightOf(1, 2), "", l.Format("T2=%%.%df"));
  return 1;
}

int TTRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  // Asked before the composition, because the plain T makes its own test and has other vertex
  // numbers.
  if (!HasLips())
    return TSimplexTRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  auto V = [&](int j) { return l.V(j); };
  const double s = l.S();
  // The same sorting as in the plain T, with the vertex numbers of the lipped outline: the stem
  // ends at V(5) and V(6) and the outer ends are V(0) and V(11).
  const T2DPoint pa = LeftOf(V(0), V(5)), pb = RightOf(V(0), V(5));
  const T2DPoint pd = LeftOf(V(6), V(11)), pc = RightOf(V(6), V(11));
  const std::string& plain = l.Plain();
  if (l.Names()) {
    l.Horizontal(pa, pc, V(0).y + 2 * s, "B", plain);
    l.Horizontal(pb, pd, V(5).y - 2.5 * s, "T2", plain);
    l.Vertical(V(5), V(0), V(11).x + 2.5 * s, "D", plain);
    l.Vertical(V(4), V(0), V(0).x - 1.5 * s, "T1", plain);
    l.Vertical(V(2), V(3), V(0).x - 1.5 * s, "L", plain);
    l.Horizontal(V(1), V(2), V(1).y - 2.5 * s, "T3", plain);
    return 1;
  }
  l.Horizontal(pa, pc, V(0).y + 2.5 * s, "", l.Format("B=%%.%df"));
  const double row = V(5).y - 2.5 * s;
  l.Horizontal(pa, pb, row, "", plain);
  l.Horizontal(pb, pd, row, "", l.Format("T2=%%.%df"));
  l.Horizontal(pd, pc, row, "", plain);
  l.Vertical(V(5), V(0), V(11).x + 2.5 * s, "", l.Format("D=%%.%df"));
  // T1, the lip L and the piece from V(5) up to V(2) share this column, while D stands alone on
  // the other side, to the right of V(11).
  const double column = V(0).x - 2.5 * s;
  l.Vertical(V(4), V(0), column, "", l.Format("T1=%%.%df"));
  l.Vertical(V(5), V(2), column, "", plain);
  l.Vertical(V(2), V(3), column, "", l.Format("L=%%.%df"));
  return 1;
}

int TLipChannelRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (!HasLips())
    return TSimplexCRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // Two tables, because with names both the places and the choice of dimensions change: T2 and T3
  // move above V(11), and the unnamed pieces are left out. With values, 0-5, 5-3 and 3-2 make up
  // the width under B, and 0-4, 4-8 and 8-10 the height beside D.
  if (l.Names())
    l.Rows({{"B", nullptr, 0, 1, 'H', 0, 'b', 2},
            {"T2", nullptr, 0, 5, 'H', 11, 'a', 1},
            {"T3", nullptr, 3, 2, 'H', 11, 'a', 1},
            {"D", nullptr, 0, 11, 'V', 0, 'l', 1.5},
            {"T1", nullptr, 0, 4, 'V', 10, 'r', 2.5},
            {"L", nullptr, 7, 8, 'V', 1, 'r', 2.5}});
  else
    l.Rows({{"", "B=%%.%df", 0, 1, 'H', 0, 'b', 6},
            {"", "T2=%%.%df", 0, 5, 'H', 0, 'b', 3},
            {"", nullptr, 5, 3, 'H', 0, 'b', 3},
            {"", "T3=%%.%df", 3, 2, 'H', 0, 'b', 3},
            {"", "D=%%.%df", 0, 11, 'V', 0, 'l', 6},
            {"", "T1=%%.%df", 0, 4, 'V', 0, 'l', 3},
            {"", nullptr, 4, 8, 'V', 0, 'l', 3},
            {"", nullptr, 8, 10, 'V', 0, 'l', 3},
            {"", "L=%%.%df", 3, 4, 'V', 2, 'r', 3}});
  return 1;
}

int TTopHatChannelRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (!HasLips())
    return TSimplexCRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // The lines below the shape are placed from V(2), and B runs from 0 to 3 since the bottom is
  // open between 5 and 2. With values T1 appears at both ends of the height, 0-5 and 6-11, with
  // the clear piece 5-6 between them.
  if (l.Names())
    l.Rows({{"B", nullptr, 0, 3, 'H', 2, 'b', 2.5},
            {"T2", nullptr, 0, 5, 'H', 9, 'a', 1},
            {"T3", nullptr, 2, 3, 'H', 9, 'a', 1},
            {"D", nullptr, 0, 11, 'V', 0, 'l', 1.5},
            {"T1", nullptr, 0, 5, 'V', 4, 'r', 2.5},
            {"L", nullptr, 10, 9, 'V', 7, 'r', 2.5}});
  else
    l.Rows({{"", "B=%%.%df", 0, 3, 'H', 2, 'b', 6},
            {"", "T2=%%.%df", 0, 5, 'H', 2, 'b', 3},
            {"", nullptr, 5, 2, 'H', 2, 'b', 3},
            {"", "T3=%%.%df", 2, 3, 'H', 2, 'b', 3},
            {"", "D=%%.%df", 0, 11, 'V', 0, 'l', 6},
            {"", "T1=%%.%df", 0, 5, 'V', 0, 'l', 3},
            {"", nullptr, 5, 6, 'V', 0, 'l', 3},
            {"", "T1=%%.%df", 6, 11, 'V', 0, 'l', 3},
            {"", "L=%%.%df", 10, 9, 'V', 7, 'r', 3}});
  return 1;
}

// --------------------------------------------------------------- tubes

int TRectHollowRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (m_composition > 0)
    return TRegion::DrawWithLabels(dc, mode, textHeight, spacing);
  if (!GetOutline())
    return 0;
  // Outer vertices 0..3, inner 100..103.
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // The inner contour is numbered the other way round: the outer one goes across from 0 to 1, the
  // inner one up from 100 to 101. That is why the clear width is 100-103 and the clear height
  // 100-101. The walls on both sides are labelled, so each chain adds up to B or D.
  if (l.Names())
    l.Rows({{"B", nullptr, 0, 1, 'H', 0, 'b', 2.5},
            {"T2", nullptr, 0, 100, 'H', 3, 'a', 1.5},
            {"D", nullptr, 0, 3, 'V', 2, 'r', 2.5},
            {"T1", nullptr, 0, 100, 'V', 0, 'l', 1.5}});
  else
    l.Rows({{"", "B=%%.%df", 0, 1, 'H', 3, 'a', 2.5},
            {"", "T2=%%.%df", 0, 100, 'H', 0, 'b', 2.5},
            {"", nullptr, 100, 103, 'H', 0, 'b', 2.5},
            {"", "T2=%%.%df", 103, 1, 'H', 0, 'b', 2.5},
            {"", "D=%%.%df", 0, 3, 'V', 2, 'r', 2.5},
            {"", "T1=%%.%df", 0, 100, 'V', 0, 'l', 2.5},
            {"", nullptr, 100, 101, 'V', 0, 'l', 2.5},
            {"", "T1=%%.%df", 101, 3, 'V', 0, 'l', 2.5}});
  return 1;
}

int TCircularHollowRegion::DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing)
{
  if (!GetOutline())
    return 0;
  TRegionLabels l(*this, dc, mode, textHeight, spacing);
  // Both radii are in display units. With m_p[0] = 100, m_p[2] = 10 and factor 1, r is 50 and
  // inner is 40.
  const double r = l.Length(m_p[0] / 2), inner = r - l.Length(m_p[2]);
  // One value serves as the y of the line for D and as the x of the upright lines, since the
  // circle is centred on the origin. With r = 50 and a step of 4 it is -60.
  const double c = -r - 2.5 * l.S();
  l.Horizontal({-r, 0}, {r, 0}, c, "D", l.Format("D=%%.%df"));
  // A wall as thick as the radius leaves no hole to measure, so D stands alone.
  if (!(inner > 0))
    return 1;
  if (l.Names()) {
    l.Vertical({0, -r}, {0, -inner}, -r, "T", l.Plain());
    return 1;
  }
  // Wall, bore and wall along the upright diameter: with radii 50 and 40 the pieces are 10, 80 and
  // 10, which add up to D.
  l.Vertical({0, -r}, {0, -inner}, c, "", l.Format("T=%%.%df"));
  l.Vertical({0, -inner}, {0, inner}, c, "", l.Plain());
  l.Vertical({0, inner}, {0, r}, c, "", l.Format("T=%%.%df"));
  return 1;
}
