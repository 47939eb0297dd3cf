#include "slab/LabelLayout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <queue>

bool BoxesOverlap(const CRect& a, const CRect& b)
{
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool BoxInside(const CRect& inner, const CRect& outer)
{
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

namespace {

// A label not free where it is wanted looks for a free place this many
// half sizes either way of where the frame takes it, and no further: a
// number farther from its point would name another's. With none free
// there, it takes the least covered place this many half sizes either way.
constexpr int kReachSteps = 32;
constexpr int kNearSteps = 8;
// A place whose cells list more boxes than this is buried: it counts as
// covered beyond any other, so that a label costs as much in a picture
// drowned in labels as in a clear one.
constexpr int kMostCounted = 32;
// The index's cells: this many pixels square, or larger on a frame wider
// than this many cells.
constexpr int kLeastCell = 32;
constexpr int kMostCells = 256;

CRect BoxAt(int left, int top, const CSize& size)
{
  return CRect{left, top, left + size.cx, top + size.cy};
}

CRect Widened(const CRect& box, int by)
{
  return CRect{box.left - by, box.top - by, box.right + by, box.bottom + by};
}

long long OverlapArea(const CRect& a, const CRect& b)
{
  if (!BoxesOverlap(a, b))
    return 0;
  return (long long)(std::min(a.right, b.right) - std::max(a.left, b.left)) *
         (std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

// Whether `box` covers some of `other`: a box of no width covers nothing.
bool Covers(const CRect& box, const CRect& other)
{
  return OverlapArea(box, other) > 0;
}

// The places along one axis: the wanted place and every half step either
// side of it, those within reach of where the frame first takes it,
// pulled between `least` and `most`, each once; the nearest to the wanted
// place first, the lower of two as near.
std::vector<int> AxisPlaces(int wanted, int step, int least, int most)
{
  const int pulled = std::max(least, std::min(wanted, most));
  const int from = (pulled - wanted) / step;
  std::vector<int> places;
  for (int i = from - kReachSteps; i <= from + kReachSteps; ++i) {
    const int at = std::max(least, std::min(wanted + i * step, most));
    if (places.empty() || places.back() != at)
      places.push_back(at);
  }
  std::stable_sort(places.begin(), places.end(),
                   [wanted](int a, int b) { return std::abs(a - wanted) < std::abs(b - wanted); });
  return places;
}

struct SCandidate {
  long long distance;
  int y, x;
  size_t i, j; // places in the x and y lists
};

// The nearest first, then the highest, then the leftmost.
bool Before(const SCandidate& a, const SCandidate& b)
{
  if (a.distance != b.distance)
    return a.distance < b.distance;
  if (a.y != b.y)
    return a.y < b.y;
  return a.x < b.x;
}

} // namespace

void TLabelPlacer::Avoid(const CRect& box)
{
  m_taken.push_back(Widened(box, m_gap));
  if (m_indexed)
    Index(int(m_taken.size()) - 1);
}

void TLabelPlacer::Take(const CRect& box)
{
  m_placed.push_back(box);
  Avoid(box);
}

void TLabelPlacer::CellRange(const CRect& box, int& x0, int& y0, int& x1, int& y1) const
{
  auto column = [this](int x) {
    return x < m_frame.left ? 0 : std::min((x - m_frame.left) / m_cell, m_cols - 1);
  };
  auto row = [this](int y) { return y < m_frame.top ? 0 : std::min((y - m_frame.top) / m_cell, m_rows - 1); };
  x0 = column(box.left);
  x1 = column(std::max(box.left, box.right - 1));
  y0 = row(box.top);
  y1 = row(std::max(box.top, box.bottom - 1));
}

void TLabelPlacer::Index(int id)
{
  int x0, y0, x1, y1;
  CellRange(m_taken[size_t(id)], x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      m_cells[size_t(y * m_cols + x)].push_back(id);
}

bool TLabelPlacer::Touches(const CRect& box, const std::vector<CRect>& keepClear) const
{
  for (const CRect& other : keepClear)
    if (BoxesOverlap(box, other))
      return true;
  int x0, y0, x1, y1;
  CellRange(box, x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (int id : m_cells[size_t(y * m_cols + x)])
        if (BoxesOverlap(box, m_taken[size_t(id)]))
          return true;
  return false;
}

long long TLabelPlacer::Cover(const CRect& box, const std::vector<CRect>& keepClear, long long limit)
{
  long long cover = 0;
  for (const CRect& other : keepClear)
    cover += OverlapArea(box, other);
  m_seen.resize(m_taken.size(), 0);
  if (++m_round == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0);
    m_round = 1;
  }
  int x0, y0, x1, y1, counted = 0;
  CellRange(box, x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (int id : m_cells[size_t(y * m_cols + x)]) {
        if (cover >= limit || ++counted > kMostCounted)
          return limit;
        if (m_seen[size_t(id)] != m_round) {
          m_seen[size_t(id)] = m_round;
          cover += OverlapArea(box, m_taken[size_t(id)]);
        }
      }
  return cover;
}

std::vector<CRect> TLabelPlacer::Place(const CRect& frame, const std::vector<SLabelRequest>& labels,
                                       const std::vector<CRect>& keepClear)
{
  if (!m_indexed || frame.left != m_frame.left || frame.top != m_frame.top || frame.right != m_frame.right ||
      frame.bottom != m_frame.bottom) {
    m_frame = frame;
    const int width = std::max(1, frame.right - frame.left), height = std::max(1, frame.bottom - frame.top);
    m_cell = std::max(kLeastCell, (std::max(width, height) + kMostCells - 1) / kMostCells);
    m_cols = (width + m_cell - 1) / m_cell;
    m_rows = (height + m_cell - 1) / m_cell;
    m_cells.assign(size_t(m_cols) * size_t(m_rows), {});
    m_indexed = true;
    for (size_t id = 0; id < m_taken.size(); ++id)
      Index(int(id));
  }
  std::vector<CRect> clear;
  for (const CRect& box : keepClear)
    clear.push_back(Widened(box, m_gap));
  std::vector<CRect> boxes;
  boxes.reserve(labels.size());
  for (const SLabelRequest& label : labels) {
    boxes.push_back(PlaceOne(label, clear));
    Take(boxes.back());
  }
  return boxes;
}

CRect TLabelPlacer::PlaceOne(const SLabelRequest& label, const std::vector<CRect>& keepClear)
{
  const CSize size{std::max(label.size.cx, 1), std::max(label.size.cy, 1)};
  const CRect wanted = BoxAt(label.anchor.x - size.cx / 2, label.anchor.y, size);
  // Free where it is wanted: nothing is nearer, and the many labels of a
  // sparse picture need no search.
  if (BoxInside(wanted, m_frame) && !Touches(wanted, keepClear))
    return wanted;
  // Places on a grid of half a box around the wanted one, all of them
  // pulled into the frame, taken nearest first until one is free.
  const int stepX = std::max(1, size.cx / 2), stepY = std::max(1, size.cy / 2);
  const std::vector<int> xs = AxisPlaces(wanted.left, stepX, m_frame.left, m_frame.right - size.cx);
  const std::vector<int> ys = AxisPlaces(wanted.top, stepY, m_frame.top, m_frame.bottom - size.cy);
  auto candidate = [&](size_t i, size_t j) {
    const long long dx = xs[i] - wanted.left, dy = ys[j] - wanted.top;
    return SCandidate{dx * dx + dy * dy, ys[j], xs[i], i, j};
  };
  auto later = [](const SCandidate& a, const SCandidate& b) { return Before(b, a); };
  std::priority_queue<SCandidate, std::vector<SCandidate>, decltype(later)> queue(later);
  // Each pair of places once: along y from every x, along x from the first y.
  queue.push(candidate(0, 0));
  bool found = false;
  SCandidate best{};
  while (!queue.empty()) {
    const SCandidate next = queue.top();
    queue.pop();
    // Every place as near as the free one found has been seen.
    if (found && next.distance > best.distance)
      break;
    if (next.j + 1 < ys.size())
      queue.push(candidate(next.i, next.j + 1));
    if (next.j == 0 && next.i + 1 < xs.size())
      queue.push(candidate(next.i + 1, 0));
    if (found && !Before(next, best))
      continue;
    const CRect box = BoxAt(next.x, next.y, size);
    bool free = true;
    for (const CRect& other : keepClear)
      free = free && !Covers(box, other);
    int x0, y0, x1, y1;
    CellRange(box, x0, y0, x1, y1);
    for (int y = y0; free && y <= y1; ++y)
      for (int x = x0; free && x <= x1; ++x)
        for (int id : m_cells[size_t(y * m_cols + x)])
          if (Covers(box, m_taken[size_t(id)])) {
            free = false;
            break;
          }
    if (free) {
      found = true;
      best = next;
    }
  }
  if (found)
    return BoxAt(best.x, best.y, size);
  // Nothing free within reach: the least covered of the nearest places,
  // the nearer of two as covered. A sum stops once it is no less than the
  // least so far, so that a crowded place costs no more than a clear one.
  const int pulledX = std::max(m_frame.left, std::min(wanted.left, m_frame.right - size.cx));
  const int pulledY = std::max(m_frame.top, std::min(wanted.top, m_frame.bottom - size.cy));
  std::vector<SCandidate> near;
  for (size_t j = 0; j < ys.size(); ++j)
    for (size_t i = 0; i < xs.size(); ++i)
      if (std::abs(xs[i] - pulledX) <= kNearSteps * stepX && std::abs(ys[j] - pulledY) <= kNearSteps * stepY)
        near.push_back(candidate(i, j));
  std::sort(near.begin(), near.end(), Before);
  long long leastCover = std::numeric_limits<long long>::max();
  best = near.front();
  for (const SCandidate& next : near) {
    const long long cover = Cover(BoxAt(next.x, next.y, size), keepClear, leastCover);
    if (cover < leastCover) {
      leastCover = cover;
      best = next;
    }
  }
  return BoxAt(best.x, best.y, size);
}

std::vector<CRect> PlaceLabels(const CRect& frame, const std::vector<CRect>& avoid,
                               const std::vector<SLabelRequest>& labels, int gap)
{
  TLabelPlacer placer(gap);
  for (const CRect& box : avoid)
    placer.Avoid(box);
  return placer.Place(frame, labels);
}
