/*
 * Describes how bars are laid out along the sides of a section and computes where they lie. A
 * layout has one row per side; a row is a list of items, each a node placed by an expression plus
 * the bars of the stretch after it, given as a count or as fixed distances. ComputeRowPositions
 * rebuilds the cover, counts the bars, finds the item and place of each with FindBarItem, and
 * interpolates between the points from GetNodePosition. Full circles are placed by angle instead.
 * Counting and lookup rely on one numbering, so they must change together.
 */
#include "materials/RodPoser.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "foundation/Expression.h"
#include "foundation/Units.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TRodPoserType, CObject, 1)

int TRodPoserSegm::GetBarCount() const
{
  if (m_flags & ROD_COUNTED) {
    // Written as a negation so that NaN gives 0 too. The cap below is applied before the cast,
    // which would be undefined for a value beyond int.
    if (m_values.empty() || !(m_values[0] >= 0))
      return 0;
    return m_values[0] > kMaxBarsPerStretch ? kMaxBarsPerStretch : static_cast<int>(m_values[0]);
  }
  return static_cast<int>(m_values.size());
}

void TRodPoserSegm::SetBarCount(int n)
{
  m_flags = (m_flags & ~ROD_FIXED) | ROD_COUNTED;
  m_values.assign(1, n);
}

int TRodPoserSegm::SetFixedDistances(const std::vector<double>& distances)
{
  m_flags = (m_flags & ~ROD_COUNTED) | ROD_FIXED;
  const double unit = GetBaseUnitInverse(0);
  m_values.clear();
  // Stored in base units: with a factor of 100, a distance of 25 is kept as 0.25, and
  // GetTotalDistance turns the sum back.
  for (double d : distances)
    m_values.push_back(d / unit);
  return static_cast<int>(m_values.size());
}

int TRodPoserSegm::GetTotalDistance(double& out) const
{
  out = 0;
  for (double v : m_values)
    out += v;
  out *= GetBaseUnitInverse(0);
  return 1;
}

// Distance of bar k, counted from 0, to the node it is measured from, in stored units. For 0.1,
// 0.2, 0.3 and k = 0 a forward item gives 0.1 from its own node; a backward one takes 3 - 0 = 3
// terms, 0.6 from the next node. An index out of range answers 0, though out still gets the
// clamped sum.
int TRodPoserSegm::SumDistances(int k, double& out) const
{
  const int n = static_cast<int>(m_values.size());
  const int wanted = (m_flags & ROD_BACKWARDS) ? n - k : k + 1;
  const int taken = wanted < 0 ? 0 : (wanted > n ? n : wanted);
  out = 0;
  for (int i = 0; i < taken; ++i)
    out += m_values[i];
  return wanted >= 0 && wanted <= n ? 1 : 0;
}

std::string TRodPoserSegm::FormatLabel() const
{
  char text[64];
  if (m_flags & ROD_COUNTED) {
    std::snprintf(text, sizeof text, "%.lf", m_values.empty() ? 0.0 : m_values[0]);
    return text;
  }
  if (m_flags & ROD_FIXED) {
    std::snprintf(text, sizeof text, "Fix %d", static_cast<int>(m_values.size()));
    return text;
  }
  return {};
}

void TRodPoserSegm::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_position << m_label;
    ar.WriteCount(m_values.size());
    for (double v : m_values)
      ar << v;
    ar << static_cast<std::int32_t>(m_flags);
    return;
  }
  ar >> m_position >> m_label;
  const std::uint64_t count = ar.ReadCount(sizeof(double));
  m_values.resize(count);
  for (double& v : m_values) {
    ar >> v;
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, "bar row with a value that is not a number");
  }
  std::int32_t flags;
  ar >> flags;
  m_flags = flags;
  if (!std::isfinite(m_position))
    throw CArchiveException(CArchiveException::badData, "bar row with a position that is not a number");
  // A count is a whole number of bars; one beyond any section would
  // overflow the bar numbering.
  if ((m_flags & ROD_COUNTED) && !m_values.empty() &&
      !(m_values[0] >= 0 && m_values[0] <= kMaxBarsPerStretch))
    throw CArchiveException(CArchiveException::badData, "bar row with a bar count out of range");
}

void TRodPoserType::InitRows(int sideCount)
{
  m_rows.clear();
  m_rows.resize(sideCount > 0 ? sideCount : 0);
}

std::unique_ptr<TRodPoserType> TRodPoserType::Clone() const
{
  auto copy = std::make_unique<TRodPoserType>();
  copy->m_rows.resize(m_rows.size());
  for (std::size_t r = 0; r < m_rows.size(); ++r)
    for (const auto& item : m_rows[r])
      copy->m_rows[r].push_back(std::make_unique<TRodPoserSegm>(*item));
  return copy;
}

TRodPoserRow* TRodPoserType::GetRow(int a)
{
  return a >= 0 && a < GetRowCount() ? &m_rows[a] : nullptr;
}

const TRodPoserRow* TRodPoserType::GetRow(int a) const
{
  return a >= 0 && a < GetRowCount() ? &m_rows[a] : nullptr;
}

void TRodPoserType::ClearRow(int a)
{
  if (TRodPoserRow* row = GetRow(a))
    row->clear();
}

int TRodPoserType::SetItem(int a, int index, const std::string& label, double value, int flags)
{
  TRodPoserRow* row = GetRow(a);
  if (!row || index < 0)
    return 0;
  auto item = std::make_unique<TRodPoserSegm>();
  item->m_label = label;
  item->m_flags = flags;
  item->m_values.assign(1, value);
  // Slots skipped over become null items, which the counting methods take as no bars.
  if (static_cast<int>(row->size()) <= index)
    row->resize(index + 1);
  (*row)[index] = std::move(item);
  return 1;
}

// Puts n nodes at equal fractions with count bars in each of the n - 1 stretches. For n = 5 the
// labels are 0/4, 1/4, 2/4, 3/4 and 1; items 0 and 1 get the minus shift, the middle item 2 only
// the backwards flag, item 3 backwards and plus. With n = 4 there is no middle item.
int TRodPoserType::SetEvenRowWith(int a, int n, int count, int extra, int closing)
{
  if (!GetRow(a))
    return 0;
  ClearRow(a);
  for (int i = 0; i <= n - 2; ++i) {
    int flags = ROD_COUNTED | extra;
    if (n % 2 == 1 && i == n / 2)
      flags |= ROD_BACKWARDS;
    else if (i < n / 2)
      flags |= ROD_SHIFT_MINUS;
    else
      flags |= ROD_BACKWARDS | ROD_SHIFT_PLUS;
    SetItem(a, i, std::to_string(i) + "/" + std::to_string(n - 1), count, flags);
  }
  SetItem(a, n <= 1 ? 0 : n - 1, "1", 0, closing);
  return 1;
}

int TRodPoserType::SetEvenRow(int a, int n, int count)
{
  return SetEvenRowWith(a, n, count, 0, 0xD1);
}

int TRodPoserType::SetEvenRowFlagged(int a, int n, int count)
{
  return SetEvenRowWith(a, n, count, ROD_CIRCULAR, 0x11D1);
}

namespace {

TRodRowRedirector g_redirector = nullptr;

// The row a section names for a; false when it redirects nothing (or names
// the row itself, which would ask forever).
bool Redirected(TSection* section, int a, int& out)
{
  return section && g_redirector && g_redirector(*section, a, out) && out != a;
}

} // namespace

void SetRodRowRedirector(TRodRowRedirector redirect)
{
  g_redirector = redirect;
}

int TRodPoserType::GetItemCount(int a, TSection* section) const
{
  if (a == -1)
    return 1;
  // The named row is asked without the section, so a redirection is followed once and two rows
  // naming each other cannot loop.
  if (int named; Redirected(section, a, named))
    return GetItemCount(named);
  const TRodPoserRow* row = GetRow(a);
  return row ? static_cast<int>(row->size()) : 0;
}

// Each item is one bar at its node, and every item but the last adds its stretch; a closed row
// adds the last stretch less one. Four items of 2 give 4 + 6 = 10, closed 11. The sum is kept in a
// wide type and capped so that the result fits an int.
int TRodPoserType::CountBars(int a, TSection* section) const
{
  if (a == -1)
    return 1;
  if (int named; Redirected(section, a, named))
    return CountBars(named);
  const TRodPoserRow* row = GetRow(a);
  if (!row || row->empty())
    return 0;
  long long bars = static_cast<long long>(row->size());
  for (std::size_t i = 0; i + 1 < row->size(); ++i)
    bars += (*row)[i] ? (*row)[i]->GetBarCount() : 0;
  const TRodPoserSegm* last = row->back().get();
  if (last && (last->m_flags & ROD_CLOSED))
    bars += last->GetBarCount() - 1;
  return bars > INT_MAX ? INT_MAX : static_cast<int>(bars);
}

// Each earlier item takes its node plus its stretch: with counts 2, 3, 0 the items begin at bars
// 0, 3 and 7.
int TRodPoserType::GetItemFirstBar(int a, int item, TSection* section) const
{
  if (a == -1)
    return 0;
  if (int named; Redirected(section, a, named))
    return GetItemFirstBar(named, item);
  const TRodPoserRow* row = GetRow(a);
  if (!row || item < 0 || item >= static_cast<int>(row->size()))
    return -1;
  int bar = 0;
  for (int i = 0; i < item; ++i)
    bar += ((*row)[i] ? (*row)[i]->GetBarCount() : 0) + 1;
  return bar;
}

bool TRodPoserType::CollectNodeBars(int a, std::vector<int>& out, TSection* section) const
{
  const int items = GetItemCount(a, section);
  for (int i = 0; i < items; ++i)
    if (const int bar = GetItemFirstBar(a, i, section); bar != -1)
      out.push_back(bar);
  return !out.empty();
}

// Place 0 is the item's node, 1 and up the bars of its stretch.
bool TRodPoserType::FindBarItem(int a, int bar, int& item, int& place, TSection* section) const
{
  if (int named; Redirected(section, a, named))
    return FindBarItem(named, bar, item, place);
  const TRodPoserRow* row = GetRow(a == -1 ? 0 : a);
  if (!row || row->empty())
    return false;
  auto count = [&](int i) { return (*row)[i] ? (*row)[i]->GetBarCount() : 0; };
  const int n = static_cast<int>(row->size());
  if (!((*row)[0] && ((*row)[0]->m_flags & ROD_NUMBER_FROM_END))) {
    int s = 0;
    for (int i = 0; i < n; ++i) {
      // With counts 2, 3, 0, bar 5 passes item 0 (2 < 5), s becomes 3, and item 1 takes it since 3
      // + 3 >= 5: place 2.
      if (count(i) + s >= bar) {
        item = i;
        place = bar - s;
        return true;
      }
      s += count(i) + 1;
    }
    return false;
  }
  // Numbering from the end walks the stretches in reverse, but place still counts from the start
  // of the stretch. With counts 2, 3, 0, bar 0 is the node of item 2, bar 1 is item 1 at place 3 -
  // 1 + 1 = 3, and bar 4 the node of item 1.
  int t = 0;
  for (int i = n - 1; i >= 0; --i) {
    const int c = i > 0 ? count(i - 1) : 0;
    if (bar <= t + c) {
      item = i;
      place = bar - t;
      if (place != 0) {
        item = i - 1;
        place = c - (bar - t) + 1;
      }
      return true;
    }
    t += c + 1;
  }
  return false;
}

int TRodPoserType::GetRowAlignment(int a) const
{
  const TRodPoserRow* row = GetRow(a);
  if (!row || row->empty() || !(*row)[0])
    return 1;
  const int flags = (*row)[0]->m_flags;
  if (flags & ROD_ALIGN_START)
    return 0;
  if (flags & ROD_ALIGN_END)
    return 2;
  return 1;
}

void TRodPoserType::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_rows.size());
    for (const TRodPoserRow& row : m_rows) {
      ar << static_cast<std::int32_t>(row.size());
      for (const auto& item : row) {
        // A null item is written as a default one, so the item count still matches and gaps come
        // back as real items.
        TRodPoserSegm empty;
        (item ? *item : empty).Serialize(ar);
      }
    }
    return;
  }
  std::int32_t rowCount;
  ar >> rowCount;
  if (rowCount == 0)
    return;
  if (rowCount < 0)
    throw CArchiveException(CArchiveException::badData, "bar layout with a negative row count");
  ar.CheckCount(rowCount, 4);
  std::vector<TRodPoserRow> rows(rowCount);
  for (TRodPoserRow& row : rows) {
    std::int32_t itemCount;
    ar >> itemCount;
    if (itemCount < 0)
      throw CArchiveException(CArchiveException::badData, "bar row with a negative item count");
    // An item holds at least a position, a label, a count and its flags.
    ar.CheckCount(itemCount, 8 + 1 + 2 + 4);
    for (std::int32_t i = 0; i < itemCount; ++i) {
      auto item = std::make_unique<TRodPoserSegm>();
      item->Serialize(ar);
      row.push_back(std::move(item));
    }
  }
  // Reached only when every row was read, so a refused archive keeps the old layout.
  m_rows.swap(rows);
}

// Answers 1 for a side heading between -45 and 135 degrees, both included, -1 for the rest, and 0
// when there is no such side. Rightward (0) and upward (90) sides give 1, leftward (180) and
// downward (-90) ones -1.
int TRodPoserType::GetSideOrientation(TSection* section, int a)
{
  TRegion* region = section ? section->GetRegion() : nullptr;
  TPolygonArray* outline = region ? region->GetOutline() : nullptr;
  if (!outline || outline->empty() || !(*outline)[0])
    return 0;
  const TPolygon2D& polygon = *(*outline)[0];
  const int n = polygon.GetSize();
  if (a < 0 || a >= n)
    return 0;
  const T2DPoint p = polygon[a], q = polygon[(a + 1) % n];
  const double angle = std::atan2(q.y - p.y, q.x - p.x);
  const double pi = 3 * std::acos(0.5);
  return angle >= -pi / 4 && angle <= 3 * pi / 4 ? 1 : -1;
}

void TRodPoserType::InitFromSection(TSection* section)
{
  if (section && section->GetRegion())
    InitRows(TSteelCover::CountSides(section));
}

namespace {

constexpr double kUnitTolerance = 1.1920928955078125e-7;

T2DPoint Unit(const T2DPoint& v)
{
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? T2DPoint{v.x / l, v.y / l} : v;
}

T2DPoint LeftNormal(const T2DPoint& v)
{
  return {-v.y, v.x};
}

// The point on the full cover circle at an angle, pointing to the centre.
void OnCircle(const T2DPoint& centre, double radius, double angle, T2DSegment& out)
{
  out.start = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
  out.vector = {-std::cos(angle), -std::sin(angle)};
}

const TExPolygon2D* FirstCoverContour(const TSteelCover& cover)
{
  const TExArrayPolygon2D& set = cover.GetCoverPolygons();
  return set.GetSize() > 0 ? set.GetAt(0) : nullptr;
}

} // namespace

// out.start is the node's point, out.vector a direction there. On a straight side the item's label
// is evaluated to a fraction of the side: a first item at 0 or a last one at 1 falls at a corner,
// where the offset lines of two sides are intersected; the rest are interpolated along the side.
bool TRodPoserType::GetNodePosition(TSection* section, TSteelCover& cover, int a, int b, double offset,
                                    T2DSegment& out)
{
  // The section's variables rebuild the cover polygons: bind them before
  // the contour is taken.
  TExpression expression;
  if (section)
    BindRodVariables(expression, *section, cover);
  const TExPolygon2D* contour = FirstCoverContour(cover);
  TRodPoserRow* row = GetRow(a);
  if (!contour || !row || b < 0 || b >= static_cast<int>(row->size()) || !(*row)[b])
    return false;
  const int n = contour->GetSize();
  if (a >= n)
    return false;
  const double pi = 3 * std::acos(0.5);
  if ((*contour)[a].bulge != 0) {
    // Only a full circle places its bars by angle. On any other arc there
    // is no position: answering true would hand back a stale one.
    T2DPoint centre;
    double radius;
    if (!GetWholeCircle(*contour, centre, radius))
      return false;
    const int items = static_cast<int>(row->size());
    // The last item closes the turn: 5 items stand 90 degrees apart and item 4 falls back on item
    // 0.
    const double angle = items > 1 ? b * 2 * pi / (items - 1) : 0.0;
    OnCircle(centre, radius, angle, out);
    return true;
  }
  // The ends are exchanged for a side of orientation -1, so fractions then count from its other
  // corner and the left normal used for the offset turns round with it.
  const bool swapped = GetSideOrientation(section, a) < 0;
  T2DPoint p0 = (*contour)[a].Point(), p1 = (*contour)[(a + 1) % n].Point();
  if (swapped)
    std::swap(p0, p1);
  const T2DPoint d = Unit({p1.x - p0.x, p1.y - p0.y});
  TRodPoserSegm& item = *(*row)[b];
  auto evaluate = [&] {
    double v = 0;
    if (!expression.Evaluate(item.m_label, v))
      v = 0;
    return v;
  };
  const bool first = b == 0, last = b + 1 == static_cast<int>(row->size());
  double v = 0;
  if (first || last)
    v = evaluate();
  auto shifted = [](const T2DPoint& start, const T2DPoint& dir, double by) {
    const T2DPoint normal = LeftNormal(Unit(dir));
    return T2DPoint{start.x + by * normal.x, start.y + by * normal.y};
  };
  if (first && std::fabs(v) < kUnitTolerance) {
    const T2DPoint r = (*contour)[swapped ? (a + 2) % n : (a + n - 1) % n].Point();
    const T2DPoint toR{r.x - p0.x, r.y - p0.y};
    // toR leads away from the corner, against the direction of travel, so its offset is negated to
    // match the side d is shifted to. When no intersection is found, the corner shifted off this
    // side serves instead.
    const T2DPoint l1 = shifted(p0, d, offset), l2 = shifted(p0, toR, -offset);
    if (!IntersectLines2D(l1, d, l2, toR, out.start))
      out.start = l1;
    out.vector = Unit(toR);
    return true;
  }
  if (last && std::fabs(v - 1) < kUnitTolerance) {
    const T2DPoint s = (*contour)[swapped ? (a + n - 1) % n : (a + 2) % n].Point();
    const T2DPoint toS{s.x - p1.x, s.y - p1.y};
    const T2DPoint l1 = shifted(p0, d, offset), l2 = shifted(p1, toS, offset);
    if (!IntersectLines2D(l1, d, l2, toS, out.start))
      out.start = l2;
    out.vector = Unit(toS);
    return true;
  }
  v = evaluate();
  item.m_position = v;
  out.vector = LeftNormal(d);
  out.start = {p0.x + v * (p1.x - p0.x) + offset * out.vector.x,
               p0.y + v * (p1.y - p0.y) + offset * out.vector.y};
  return true;
}

bool TRodPoserType::GetArcBarPosition(TSection*, TSteelCover& cover, int a, int b, int place, double,
                                      T2DSegment& out) const
{
  const TExPolygon2D* contour = FirstCoverContour(cover);
  const TRodPoserRow* row = GetRow(a);
  if (!contour || !row || b < 0 || b >= static_cast<int>(row->size()) || !(*row)[b] ||
      a >= contour->GetSize() || (*contour)[a].bulge == 0)
    return false;
  T2DPoint centre;
  double radius;
  if (!GetWholeCircle(*contour, centre, radius))
    return false;
  const int items = static_cast<int>(row->size());
  const double pi = 3 * std::acos(0.5);
  const double step = items > 1 ? 2 * pi / (items - 1) : 2 * pi;
  // Bars share the angle between two nodes evenly: with 5 items the step is 90 degrees, so item 1
  // with 2 bars puts place 1 at 90 + 30 = 120.
  const double angle = b * step + place * step / ((*row)[b]->GetBarCount() + 1);
  OnCircle(centre, radius, angle, out);
  return true;
}

bool TRodPoserType::ComputeRowPositions(TSection* section, TSteelCover* cover, int a, double offset,
                                        std::vector<T2DSegment>& out)
{
  out.clear();
  const TRodPoserRow* row = GetRow(a);
  if (!cover || !row || row->empty())
    return false;
  cover->BuildCoverPolygons(section);
  const int bars = CountBars(a);
  const int orientation = GetSideOrientation(section, a);
  const TRodPoserSegm* lastItem = row->back().get();
  const bool closed = lastItem && (lastItem->m_flags & ROD_CLOSED);
  // Bars whose item or position cannot be found are skipped, so out can be shorter than the count
  // and its index is not a bar number.
  for (int r = 0; r < bars; ++r) {
    int i = 0, q = 0;
    if (!FindBarItem(a, r, i, q))
      continue;
    T2DSegment n1;
    if (!GetNodePosition(section, *cover, a, i, offset, n1))
      continue;
    // The end bars take the node's own direction, which at a corner follows the adjoining side; a
    // closed row has no such end at its last bar.
    if (r == 0 || (r == bars - 1 && !closed)) {
      out.push_back(n1);
      continue;
    }
    const TRodPoserSegm& item = *(*row)[i];
    if (item.m_flags & ROD_CIRCULAR) {
      T2DSegment arc;
      if (GetArcBarPosition(section, *cover, a, i, q, offset, arc))
        out.push_back(arc);
      continue;
    }
    T2DSegment n2;
    // A closed row's last stretch runs back to its first node.
    const int next = i + 1 < static_cast<int>(row->size()) ? i + 1 : 0;
    if (!GetNodePosition(section, *cover, a, next, offset, n2))
      continue;
    const T2DPoint d{n2.start.x - n1.start.x, n2.start.y - n1.start.y};
    T2DSegment bar;
    if ((item.m_flags & ROD_COUNTED) || q == 0) {
      const double f = static_cast<double>(q) / (item.GetBarCount() + 1);
      bar.start = {n1.start.x + d.x * f, n1.start.y + d.y * f};
    } else {
      double s = 0;
      // q counts from 1 here and SumDistances from 0. ROD_BACKWARDS makes the sum run from the
      // next node, n2, hence the subtraction below.
      item.SumDistances(q - 1, s);
      const T2DPoint u = Unit(d);
      if (item.m_flags & ROD_BACKWARDS)
        bar.start = {n2.start.x - s * u.x, n2.start.y - s * u.y};
      else
        bar.start = {n1.start.x + s * u.x, n1.start.y + s * u.y};
    }
    // Perpendicular to the stretch and as long as it, not of unit length as at the nodes.
    bar.vector = orientation > 0 ? T2DPoint{-d.y, d.x} : T2DPoint{d.y, -d.x};
    out.push_back(bar);
  }
  return true;
}
