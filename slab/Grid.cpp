#include "slab/Grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>

#include "foundation/SideBySide.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TOrvnGrid, CObject, 1)

namespace {

bool IsCellCount(int n)
{
  return n >= 1 && n <= TOrvnGrid::kMaxCells;
}

const double kTolerance = std::ldexp(1.0, -23);
// A footprint up to this much wider than a whole count of plain plates
// is taken as that count: a tyre's print widened by the plate spans a
// little more than the plate the automatic mesh chose. The plates over a
// footprint may be this much wider than their share of it.
const double kAcrossSlack = 0.2;
// Plates across a footprint for every plain plate it spans: a leg's
// moment peaks sharply under it, and plates of half a footprint put the
// nearest reading 2 to 7 % below the peak, wherever the quadtree's lines
// fall against it.
const int kPlatesAcross = 4;
// Plates of a lone footprint's own size beyond each of its edges: the
// moment across its edge changes fastest there. Crowded footprints fill
// the gap between them.
const int kBeyondEdge = 1;
// Another footprint's edge within this many footprint sides crowds one:
// the moments of two legs 0.1 to 0.4 m apart peak between their centres.
const double kCrowdedGap = 1.5;
double s_elementSize = 0.25;

// Plates along one side of a cell, as a double: never overflows.
double CountDivisions(double cell, double size)
{
  const double n = std::trunc(cell / size + kTolerance);
  return n >= 1 ? n : 1; // NaN too
}

int Divisions(double cell, double size)
{
  return static_cast<int>(std::min(CountDivisions(cell, size), double(TOrvnGrid::kMaxDivisions)));
}

bool SameFootprints(const std::vector<SOrvnFootprint>& a, const std::vector<SOrvnFootprint>& b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SOrvnFootprint& f, const SOrvnFootprint& g) {
                      return f.Centre.x == g.Centre.x && f.Centre.y == g.Centre.y && f.HalfX == g.HalfX &&
                             f.HalfY == g.HalfY;
                    });
}

// Threads that count the meshes of many sizes side by side: each holds
// the refinement of one mesh, up to the budget's worth of plates.
constexpr size_t kCountingThreads = 4;

// The look of a thread's counting at its caller (TOrvnGrid::TProceedScope),
// or at its helpers' stop: every so many steps of the work (a cell split,
// a leaf met), a few thousand a millisecond.
thread_local const std::function<bool()>* t_proceed = nullptr;
thread_local const std::atomic<bool>* t_helpersStop = nullptr;
thread_local bool t_stopped = false;
thread_local unsigned t_steps = 0;
constexpr unsigned kStepsBetweenLooks = 1u << 12;

bool Stopping()
{
  if (t_stopped)
    return true;
  if ((++t_steps & (kStepsBetweenLooks - 1)) != 0)
    return false;
  if (t_helpersStop != nullptr && t_helpersStop->load(std::memory_order_relaxed))
    t_stopped = true;
  else if (t_proceed != nullptr && !(*t_proceed)())
    t_stopped = true;
  return t_stopped;
}
// Leaves a count makes room for at once: a refinement of many footprints
// grows its table through rehashes otherwise.
constexpr size_t kReservedLeaves = size_t(1) << 16;

// The largest size that cuts a cell side `cell` into `n` plates; infinite
// for one.
double LargestSizeFor(double cell, int n)
{
  if (n <= 1)
    return INFINITY;
  double size = cell / (n - kTolerance);
  while (size > 0 && Divisions(cell, size) < n)
    size = std::nextafter(size, 0.0);
  while (std::isfinite(size) && Divisions(cell, std::nextafter(size, INFINITY)) >= n)
    size = std::nextafter(size, INFINITY);
  return size;
}

// The plate (between lines[i] and lines[i + 1]) holding v: -1 before the
// first line, the plate count at or past the last. A point on an inner
// line belongs to the plate after it.
int LineIndex(const std::vector<double>& lines, double v)
{
  const double tolerance = kTolerance * (lines.back() - lines.front()) / double(lines.size() - 1);
  if (!(v >= lines.front() - tolerance))
    return v > lines.front() ? 0 : -1; // NaN: before
  const auto after = std::upper_bound(lines.begin(), lines.end(), v + tolerance);
  return static_cast<int>(after - lines.begin()) - 1;
}

// The plate a footprint of half side `half` asks for on plain plates of
// `plate`: kPlatesAcross of them for each plain plate it spans, so that a
// plain mesh twice as fine halves them too.
double FootprintStep(double half, double plate)
{
  return 2 * half / (kPlatesAcross * std::max(1.0, std::ceil(2 * half / plate - kAcrossSlack)));
}

// The deepest halving of a plain plate: keeps every column and row of the
// finest plates within 30 bits (4634 × 10 plain plates × 2^12).
constexpr int kMaxDepth = 12;

std::uint64_t LeafKey(int level, std::int64_t col, std::int64_t row)
{
  return (std::uint64_t(level) << 60) | (std::uint64_t(col) << 30) | std::uint64_t(row);
}

// Halvings until a plain plate of `plate` is no wider than `step`, or
// wider by kAcrossSlack at most.
int LevelFor(double plate, double step)
{
  int level = 0;
  while (level < kMaxDepth && plate / std::ldexp(1.0, level) > step * (1 + kAcrossSlack))
    ++level;
  return level;
}

} // namespace

void SOrvnLoadArea::Set(const T2DRect& piece, const T2DRect& plate)
{
  Rect = piece;
  const double w = plate.x2 - plate.x1, h = plate.y2 - plate.y1;
  Xi1 = 2 * (piece.x1 - plate.x1) / w - 1;
  Xi2 = 2 * (piece.x2 - plate.x1) / w - 1;
  Eta1 = 2 * (piece.y1 - plate.y1) / h - 1;
  Eta2 = 2 * (piece.y2 - plate.y1) / h - 1;
  // Pieces reaching a plate edge end exactly on it.
  if (std::fabs(Xi1 + 1) < kTolerance)
    Xi1 = -1;
  if (std::fabs(Eta1 + 1) < kTolerance)
    Eta1 = -1;
  if (std::fabs(Xi2 - 1) < kTolerance)
    Xi2 = 1;
  if (std::fabs(Eta2 - 1) < kTolerance)
    Eta2 = 1;
}

double TOrvnGrid::GetElementSize()
{
  return s_elementSize;
}

int TOrvnGrid::SetElementSize(double size)
{
  if (!(std::isfinite(size) && size > 0))
    return 0;
  s_elementSize = size;
  return 1;
}

void TOrvnGrid::GetDivisions(const T2DRect& rect, int& nx, int& ny, double& dx, double& dy) const
{
  const double cw = (rect.x2 - rect.x1) / Cols, ch = (rect.y2 - rect.y1) / Rows;
  nx = Divisions(cw, s_elementSize);
  ny = Divisions(ch, s_elementSize);
  dx = cw / nx;
  dy = ch / ny;
}

double TOrvnGrid::CountPlates(const T2DRect& rect, double size) const
{
  const double cw = (rect.x2 - rect.x1) / Cols, ch = (rect.y2 - rect.y1) / Rows;
  return Cols * CountDivisions(cw, size) * Rows * CountDivisions(ch, size);
}

void TOrvnGrid::SetFootprints(std::vector<SOrvnFootprint> footprints)
{
  // The same footprints keep the mesh made for them.
  const bool same = SameFootprints(footprints, m_footprints);
  m_footprints = std::move(footprints);
  if (!same)
    m_quadsValid = false;
}

void TOrvnGrid::StartQuads(SQuadMesh& q, const T2DRect& rect, double size) const
{
  q = SQuadMesh();
  q.Rect = rect;
  q.Size = size;
  q.Cols = Cols;
  q.Rows = Rows;
  const double cw = (rect.x2 - rect.x1) / Cols, ch = (rect.y2 - rect.y1) / Rows;
  q.Nx = Divisions(cw, size);
  q.Ny = Divisions(ch, size);
  q.Count = CountPlates(rect, size);
  if (!(q.Count <= kMaxPlates))
    return;
  const double dx = cw / q.Nx, dy = ch / q.Ny;
  const int nxAll = Cols * q.Nx, nyAll = Rows * q.Ny;
  for (int i = 0; i <= nxAll; ++i)
    q.Xs.push_back(rect.x1 + i * dx);
  for (int j = 0; j <= nyAll; ++j)
    q.Ys.push_back(rect.y1 + j * dy);
}

const TOrvnGrid::SQuadMesh& TOrvnGrid::Quads(const T2DRect& rect, bool build) const
{
  SQuadMesh& q = m_quads;
  const bool same = m_quadsValid && q.Rect.x1 == rect.x1 && q.Rect.y1 == rect.y1 && q.Rect.x2 == rect.x2 &&
                    q.Rect.y2 == rect.y2 && q.Size == s_elementSize && q.Cols == Cols && q.Rows == Rows;
  if (!same) {
    StartQuads(q, rect, s_elementSize);
    m_quadsValid = true;
    if (q.Count <= kMaxPlates)
      Refine(q, m_footprints, 4 * kMaxPlates);
  }
  if (build && !q.Built && q.Count <= kMaxPlates)
    MakeMesh(q);
  // Work stopped short is no mesh to keep.
  if (t_stopped) {
    m_quadsValid = false;
    q.Built = false;
  }
  return q;
}

namespace {

// Keys of the quadtree's cells in one open table, for counting: no node
// allocated per cell, and cells erased by shifting their followers back.
class TKeyTable {
public:
  explicit TKeyTable(size_t room)
  {
    while ((size_t(1) << m_bits) < 2 * room)
      ++m_bits;
    m_slots.assign(size_t(1) << m_bits, kEmpty);
  }
  size_t count(std::uint64_t key) const { return m_slots[Find(key)] == key ? 1 : 0; }
  void insert(std::uint64_t key)
  {
    if (2 * (m_size + 1) > m_slots.size())
      Grow();
    std::uint64_t& slot = m_slots[Find(key)];
    if (slot == kEmpty)
      slot = key, ++m_size;
  }
  void emplace(std::uint64_t key, int) { insert(key); }
  // Empty, its room kept.
  void Clear()
  {
    std::fill(m_slots.begin(), m_slots.end(), kEmpty);
    m_size = 0;
  }
  void erase(std::uint64_t key)
  {
    size_t hole = Find(key);
    if (m_slots[hole] != key)
      return;
    const size_t mask = m_slots.size() - 1;
    for (size_t next = (hole + 1) & mask; m_slots[next] != kEmpty; next = (next + 1) & mask) {
      // A key moves back into the hole unless its home lies after the hole
      // (cyclically) and no further than where it stands.
      const size_t home = Home(m_slots[next]);
      if (((next - home) & mask) >= ((next - hole) & mask))
        m_slots[hole] = m_slots[next], hole = next;
    }
    m_slots[hole] = kEmpty;
    --m_size;
  }
  // The keys with a value the counting does not keep.
  template <class F> void ForEach(F f) const
  {
    for (std::uint64_t key : m_slots)
      if (key != kEmpty)
        f(key);
  }

private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t(0); // no cell's key
  size_t Home(std::uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - m_bits)); }
  size_t Find(std::uint64_t key) const
  {
    const size_t mask = m_slots.size() - 1;
    size_t at = Home(key);
    while (m_slots[at] != key && m_slots[at] != kEmpty)
      at = (at + 1) & mask;
    return at;
  }
  void Grow()
  {
    std::vector<std::uint64_t> old;
    old.swap(m_slots);
    ++m_bits;
    m_slots.assign(size_t(1) << m_bits, kEmpty);
    m_size = 0;
    for (std::uint64_t key : old)
      if (key != kEmpty)
        insert(key);
  }
  int m_bits = 4;
  size_t m_size = 0;
  std::vector<std::uint64_t> m_slots;
};

template <class F> void ForEachKey(const TKeyTable& table, F f)
{
  table.ForEach(f);
}
template <class TMap, class F> void ForEachKey(const TMap& map, F f)
{
  for (const auto& entry : map)
    f(entry.first);
}

// A quadtree being counted: the plain lines and the cells, no plates.
struct SCountingQuads {
  T2DRect Rect;
  int Nx = 0, Ny = 0;
  std::vector<double> Xs, Ys;
  int Depth = 0;
  TKeyTable Split{kReservedLeaves / 16}, Leaves{kReservedLeaves};
  double Count = 0;
};

// The refinement of a quadtree `q` (the grid's own, or a counting one)
// over cols x rows cells; counts past `most` plates refine no further.
template <class TQuads>
void RefineQuads(TQuads& q, int cols, int rows, const std::vector<SOrvnFootprint>& footprints, double most)
{
  const int nxAll = cols * q.Nx, nyAll = rows * q.Ny;
  const double dx = q.Xs[1] - q.Xs[0], dy = q.Ys[1] - q.Ys[0];
  // The plain plates are leaves but where halved; only the smaller plates
  // are kept one by one: a mesh is counted at the cost of its refinement.
  auto& leaves = q.Leaves;
  auto isLeaf = [&](int level, std::int64_t i, std::int64_t j) {
    return level == 0 ? !q.Split.count(LeafKey(0, i, j)) : leaves.count(LeafKey(level, i, j)) != 0;
  };
  auto split = [&](int level, std::int64_t i, std::int64_t j) {
    if (level == 0)
      q.Split.insert(LeafKey(0, i, j));
    else
      leaves.erase(LeafKey(level, i, j));
    for (int k = 0; k < 4; ++k)
      leaves.emplace(LeafKey(level + 1, 2 * i + (k & 1), 2 * j + (k >> 1)), -1);
    q.Depth = std::max(q.Depth, level + 1);
    q.Count += 3;
  };
  // Halves every plate that reaches into `zone` until it is at `level`.
  struct SCell {
    int level;
    std::int64_t i, j;
  };
  std::vector<SCell> stack;
  auto refineZone = [&](const T2DRect& zone, int level) {
    if (level <= 0 ||
        !(zone.x2 > q.Rect.x1 && zone.x1 < q.Rect.x2 && zone.y2 > q.Rect.y1 && zone.y1 < q.Rect.y2))
      return;
    const int c0 = std::clamp(LineIndex(q.Xs, zone.x1), 0, nxAll - 1);
    const int c1 = std::clamp(LineIndex(q.Xs, zone.x2), 0, nxAll - 1);
    const int r0 = std::clamp(LineIndex(q.Ys, zone.y1), 0, nyAll - 1);
    const int r1 = std::clamp(LineIndex(q.Ys, zone.y2), 0, nyAll - 1);
    for (int j = r0; j <= r1; ++j)
      for (int i = c0; i <= c1; ++i)
        stack.push_back({0, i, j});
    while (!stack.empty() && !Stopping()) {
      const SCell c = stack.back();
      stack.pop_back();
      // The cell's rectangle, within its plain plate.
      const std::int64_t span = std::int64_t(1) << c.level;
      const int col = int(c.i / span), row = int(c.j / span);
      const double w = (q.Xs[size_t(col) + 1] - q.Xs[size_t(col)]) / double(span);
      const double h = (q.Ys[size_t(row) + 1] - q.Ys[size_t(row)]) / double(span);
      const double x1 = q.Xs[size_t(col)] + double(c.i % span) * w,
                   y1 = q.Ys[size_t(row)] + double(c.j % span) * h;
      if (!(x1 < zone.x2 && x1 + w > zone.x1 && y1 < zone.y2 && y1 + h > zone.y1))
        continue;
      if (isLeaf(c.level, c.i, c.j)) {
        if (c.level >= level)
          continue;
        split(c.level, c.i, c.j);
      }
      for (int k = 0; k < 4; ++k)
        stack.push_back({c.level + 1, 2 * c.i + (k & 1), 2 * c.j + (k >> 1)});
    }
  };

  // The footprints that reach the slab or crowd one that does, by their
  // centres' x: crowded pairs are found in one sweep.
  auto valid = [](const SOrvnFootprint& f) {
    return std::isfinite(f.Centre.x) && std::isfinite(f.Centre.y) && f.HalfX > 0 && f.HalfY > 0 &&
           std::isfinite(f.HalfX) && std::isfinite(f.HalfY);
  };
  double widest = 0;
  for (const SOrvnFootprint& f : footprints)
    if (valid(f))
      widest = std::max(widest, 2 * std::max(f.HalfX, f.HalfY));
  const double near = (2 + kCrowdedGap) * widest;
  std::vector<size_t> on;
  for (size_t n = 0; n < footprints.size(); ++n) {
    const SOrvnFootprint& f = footprints[n];
    if (valid(f) && f.Centre.x + near > q.Rect.x1 && f.Centre.x - near < q.Rect.x2 &&
        f.Centre.y + near > q.Rect.y1 && f.Centre.y - near < q.Rect.y2)
      on.push_back(n);
  }
  std::sort(on.begin(), on.end(),
            [&](size_t a, size_t b) { return footprints[a].Centre.x < footprints[b].Centre.x; });
  // Crowded when another stands within kCrowdedGap of its side (the larger
  // of the two): their moments add up off both centres, and peak between
  // them.
  std::vector<char> crowded(footprints.size(), 0);
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t a = 0; a < on.size(); ++a) {
    const SOrvnFootprint& f = footprints[on[a]];
    for (size_t b = a + 1; b < on.size(); ++b) {
      const SOrvnFootprint& g = footprints[on[b]];
      const double ex = g.Centre.x - f.Centre.x, ey = std::fabs(f.Centre.y - g.Centre.y);
      if (ex > widest * (1 + kCrowdedGap))
        break;
      const double side = 2 * std::max({f.HalfX, f.HalfY, g.HalfX, g.HalfY});
      if (std::max(ex, ey) > kTolerance * side &&
          std::max(ex - f.HalfX - g.HalfX, ey - f.HalfY - g.HalfY) < kCrowdedGap * side) {
        crowded[on[a]] = crowded[on[b]] = 1;
        pairs.emplace_back(on[a], on[b]);
      }
    }
  }
  // A footprint's level: its plates, kPlatesAcross for each plain plate it
  // spans.
  auto levelOf = [&](const SOrvnFootprint& f) {
    return std::max(LevelFor(dx, FootprintStep(f.HalfX, dx)), LevelFor(dy, FootprintStep(f.HalfY, dy)));
  };
  // One level finer within one such plate of a point: the moments of a
  // footprint peak at its centre, those of two crowded ones between them,
  // and the readings (corners and centres of plates) come within an eighth
  // of a footprint of the peak.
  auto refinePeak = [&](const T2DPoint& at, int level) {
    const double hx = std::ldexp(dx, -level - 1), hy = std::ldexp(dy, -level - 1);
    refineZone(T2DRect(at.x - hx, at.y - hy, at.x + hx, at.y + hy), level + 1);
  };
  for (size_t n : on) {
    if (q.Count > most || Stopping())
      break;
    const SOrvnFootprint& f = footprints[n];
    const int level = levelOf(f);
    if (level == 0)
      continue;
    const int reach = crowded[n] ? 0 : kBeyondEdge;
    const double gx = f.HalfX + reach * std::ldexp(dx, -level), gy = f.HalfY + reach * std::ldexp(dy, -level);
    refineZone(T2DRect(f.Centre.x - gx, f.Centre.y - gy, f.Centre.x + gx, f.Centre.y + gy), level);
    refinePeak(f.Centre, level);
  }
  for (const auto& [a, b] : pairs) {
    if (q.Count > most || Stopping())
      break;
    const SOrvnFootprint &f = footprints[a], &g = footprints[b];
    const int level = std::max(levelOf(f), levelOf(g));
    if (level > 0)
      refinePeak({(f.Centre.x + g.Centre.x) / 2, (f.Centre.y + g.Centre.y) / 2}, level);
  }

  // Neighbours at most 2:1: a plate whose neighbour across a side is more
  // than one level coarser halves that neighbour.
  std::vector<std::uint64_t> work;
  ForEachKey(leaves, [&](std::uint64_t key) {
    if ((key >> 60) >= 2)
      work.push_back(key);
  });
  while (!work.empty() && q.Count <= most && !Stopping()) {
    const std::uint64_t key = work.back();
    work.pop_back();
    if (!leaves.count(key))
      continue;
    const int level = int(key >> 60);
    const std::int64_t i = std::int64_t((key >> 30) & 0x3FFFFFFF), j = std::int64_t(key & 0x3FFFFFFF);
    const std::int64_t across = std::int64_t(nxAll) << level, up = std::int64_t(nyAll) << level;
    const std::int64_t sides[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
    for (const auto& side : sides) {
      if (side[0] < 0 || side[1] < 0 || side[0] >= across || side[1] >= up)
        continue;
      for (int l = level - 2; l >= 0; --l) {
        const std::int64_t ci = side[0] >> (level - l), cj = side[1] >> (level - l);
        if (!isLeaf(l, ci, cj))
          continue;
        split(l, ci, cj);
        for (int k = 0; k < 4; ++k)
          if (l + 1 >= 2)
            work.push_back(LeafKey(l + 1, 2 * ci + (k & 1), 2 * cj + (k >> 1)));
        work.push_back(key);
        break;
      }
    }
  }
}

} // namespace

void TOrvnGrid::Refine(SQuadMesh& q, const std::vector<SOrvnFootprint>& footprints, double most) const
{
  RefineQuads(q, Cols, Rows, footprints, most);
}

void TOrvnGrid::MakeMesh(SQuadMesh& q) const
{
  SOrvnMesh& mesh = q.Mesh;
  mesh = SOrvnMesh();
  const int depth = q.Depth;
  const std::int64_t unit = std::int64_t(1) << depth;
  const int nxAll = Cols * q.Nx, nyAll = Rows * q.Ny;
  struct SLeaf {
    std::int64_t x, y; // lower left corner on the finest lattice
    int level;
    std::uint64_t key;
  };
  std::vector<SLeaf> leaves;
  leaves.reserve(size_t(q.Count));
  for (int j = 0; j < nyAll && !Stopping(); ++j)
    for (int i = 0; i < nxAll; ++i)
      if (!q.Split.count(LeafKey(0, i, j)))
        leaves.push_back({std::int64_t(i) << depth, std::int64_t(j) << depth, 0, LeafKey(0, i, j)});
  for (const auto& [key, plate] : q.Leaves) {
    const int level = int(key >> 60);
    const std::int64_t i = std::int64_t((key >> 30) & 0x3FFFFFFF), j = std::int64_t(key & 0x3FFFFFFF);
    leaves.push_back({i << (depth - level), j << (depth - level), level, key});
  }
  // Row by row from the lower left corner, as the plain grid numbers them.
  std::sort(leaves.begin(), leaves.end(),
            [](const SLeaf& a, const SLeaf& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  auto nodeKey = [](std::int64_t x, std::int64_t y) { return (std::uint64_t(y) << 32) | std::uint64_t(x); };
  std::unordered_map<std::uint64_t, int> nodes;
  nodes.reserve(leaves.size() * 2);
  for (const SLeaf& l : leaves) {
    if (Stopping())
      return;
    const std::int64_t side = std::int64_t(1) << (depth - l.level);
    for (int k = 0; k < 4; ++k)
      nodes.emplace(nodeKey(l.x + (k & 1) * side, l.y + (k >> 1) * side), -1);
  }
  std::vector<std::uint64_t> order;
  order.reserve(nodes.size());
  for (const auto& [key, index] : nodes)
    order.push_back(key);
  std::sort(order.begin(), order.end());
  // A lattice coordinate along the plain lines: a plain line itself where
  // it falls on one, so that the plain mesh keeps its lines to the bit.
  auto along = [&](const std::vector<double>& lines, std::int64_t v) {
    const std::int64_t k = v >> depth, rest = v & (unit - 1);
    if (rest == 0)
      return lines[size_t(k)];
    return lines[size_t(k)] + (lines[size_t(k) + 1] - lines[size_t(k)]) * (double(rest) / double(unit));
  };
  mesh.Nodes.reserve(order.size());
  for (size_t n = 0; n < order.size(); ++n) {
    nodes[order[n]] = int(n);
    mesh.Nodes.emplace_back(along(q.Xs, std::int64_t(order[n] & 0xFFFFFFFF)),
                            along(q.Ys, std::int64_t(order[n] >> 32)));
  }
  mesh.CellPlates.assign(size_t(Cols) * size_t(Rows), {});
  mesh.Plates.reserve(leaves.size());
  mesh.PlateRects.reserve(leaves.size());
  q.PlainPlates.assign(size_t(nxAll) * size_t(nyAll), -1);
  for (const SLeaf& l : leaves) {
    if (Stopping())
      return;
    const std::int64_t side = std::int64_t(1) << (depth - l.level);
    const std::array<int, 4> corners = {nodes[nodeKey(l.x, l.y)], nodes[nodeKey(l.x + side, l.y)],
                                        nodes[nodeKey(l.x + side, l.y + side)],
                                        nodes[nodeKey(l.x, l.y + side)]};
    const int plate = int(mesh.Plates.size());
    if (l.level == 0)
      q.PlainPlates[size_t(l.y >> depth) * size_t(nxAll) + size_t(l.x >> depth)] = plate;
    else
      q.Leaves[l.key] = plate;
    mesh.Plates.push_back(corners);
    mesh.PlateRects.emplace_back(mesh.Nodes[size_t(corners[0])].x, mesh.Nodes[size_t(corners[0])].y,
                                 mesh.Nodes[size_t(corners[2])].x, mesh.Nodes[size_t(corners[2])].y);
    const int cell = int((l.y >> depth) / q.Ny) * Cols + int((l.x >> depth) / q.Nx);
    mesh.CellPlates[size_t(cell)].push_back(unsigned(plate));
    // A node in the middle of a side stands between two smaller plates.
    if (side < 2)
      continue;
    const std::int64_t half = side / 2;
    const std::int64_t mids[4][2] = {
        {l.x + half, l.y}, {l.x + side, l.y + half}, {l.x + half, l.y + side}, {l.x, l.y + half}};
    for (int k = 0; k < 4; ++k)
      if (const auto found = nodes.find(nodeKey(mids[k][0], mids[k][1])); found != nodes.end())
        mesh.Ties.push_back({found->second, corners[size_t(k)], corners[size_t(k + 1) % 4]});
  }
  std::sort(mesh.Ties.begin(), mesh.Ties.end(),
            [](const SOrvnMesh::STie& a, const SOrvnMesh::STie& b) { return a.Node < b.Node; });
  q.Built = true;
}

int TOrvnGrid::PlateOf(const SQuadMesh& q, int level, std::int64_t i, std::int64_t j) const
{
  if (level > 0) {
    const auto found = q.Leaves.find(LeafKey(level, i, j));
    return found != q.Leaves.end() ? found->second : -1;
  }
  const size_t at = size_t(j) * size_t(Cols * q.Nx) + size_t(i);
  if (q.Depth == 0)
    return int(at);
  return q.Split.count(LeafKey(0, i, j)) || at >= q.PlainPlates.size() ? -1 : q.PlainPlates[at];
}

T2DRect TOrvnGrid::PlateRect(const SQuadMesh& q, int plate) const
{
  if (q.Built)
    return q.Mesh.PlateRects[size_t(plate)];
  // The plain mesh, not built.
  const int nxAll = Cols * q.Nx;
  const size_t row = size_t(plate / nxAll), col = size_t(plate % nxAll);
  return T2DRect(q.Xs[col], q.Ys[row], q.Xs[col + 1], q.Ys[row + 1]);
}

const TOrvnGrid::SQuadMesh* TOrvnGrid::Located(const T2DRect& rect) const
{
  // The plain mesh is located without being built: its plates are numbered
  // row by row.
  const SQuadMesh& q = Quads(rect, false);
  if (!(q.Count <= kMaxPlates))
    return nullptr;
  return q.Depth == 0 ? &q : &Quads(rect, true);
}

double TOrvnGrid::CountMeshPlates(const T2DRect& rect) const
{
  return Quads(rect, false).Count;
}

double TOrvnGrid::CountMeshPlates(const T2DRect& rect, double size,
                                  const std::vector<SOrvnFootprint>& footprints) const
{
  if (!(std::isfinite(size) && size > 0))
    return INFINITY;
  SQuadMesh q;
  StartQuads(q, rect, size);
  // A refinement that passes the budget four times over is counted no
  // further.
  if (q.Count <= kMaxPlates)
    Refine(q, footprints, 4 * kMaxPlates);
  return q.Count;
}

std::vector<TOrvnGrid::SSizeRange> TOrvnGrid::CountMeshSizes(const T2DRect& rect, double size,
                                                             const std::vector<SOrvnFootprint>& footprints,
                                                             double last, bool firstFit) const
{
  std::vector<SSizeRange> ranges;
  if (!(std::isfinite(size) && size > 0))
    return ranges;
  SSizeCounts& counts = m_sizeCounts;
  if (!(counts.Rect.x1 == rect.x1 && counts.Rect.y1 == rect.y1 && counts.Rect.x2 == rect.x2 &&
        counts.Rect.y2 == rect.y2 && counts.Cols == Cols && counts.Rows == Rows &&
        SameFootprints(counts.Footprints, footprints)))
    counts = SSizeCounts{rect, Cols, Rows, footprints, {}};
  const double cw = (rect.x2 - rect.x1) / Cols, ch = (rect.y2 - rect.y1) / Rows;
  // Whether a mesh fits is all that is asked: counted up to the budget.
  // Each thread keeps its tables from one count to the next, emptied.
  auto count = [&](double at, SCountingQuads& q) {
    SQuadMesh plain;
    StartQuads(plain, rect, at);
    if (!(plain.Count <= kMaxPlates))
      return plain.Count;
    q.Rect = rect;
    q.Nx = plain.Nx, q.Ny = plain.Ny;
    q.Xs = std::move(plain.Xs), q.Ys = std::move(plain.Ys);
    q.Depth = 0;
    q.Split.Clear();
    q.Leaves.Clear();
    q.Count = plain.Count;
    RefineQuads(q, Cols, Rows, footprints, kMaxPlates);
    return q.Count;
  };
  // The ranges in order, each counted at once when the first that fits
  // ends the list.
  std::vector<std::pair<int, int>> keys;
  SCountingQuads tables;
  for (double at = size; at <= last;) {
    const int nx = Divisions(cw, at), ny = Divisions(ch, at);
    const double most = std::min(LargestSizeFor(cw, nx), LargestSizeFor(ch, ny));
    ranges.push_back({at, most, NAN});
    keys.emplace_back(nx, ny);
    if (firstFit) {
      auto found = counts.Plates.find(keys.back());
      if (found == counts.Plates.end()) {
        const double plates = count(at, tables);
        // A count stopped short is kept nowhere.
        if (t_stopped)
          return ranges;
        found = counts.Plates.emplace(keys.back(), plates).first;
      }
      ranges.back().Plates = found->second;
      if (found->second <= kMaxPlates)
        break;
    }
    if (!(most >= at) || !std::isfinite(most))
      break;
    at = std::nextafter(most, INFINITY);
  }
  if (firstFit)
    return ranges;
  // Else every range not counted before, side by side on a few cores: each
  // count is its own.
  std::vector<size_t> pending;
  for (size_t k = 0; k < ranges.size(); ++k)
    if (!counts.Plates.count(keys[k]))
      pending.push_back(k);
  std::vector<double> plates(pending.size(), NAN);
  std::atomic<size_t> next{0};
  // This thread looks at its caller as it counts, and while it waits for
  // the others; a stop it is told stops them too.
  const std::thread::id caller = std::this_thread::get_id();
  RunSideBySide(
      std::min(kCountingThreads, pending.size()),
      [&](const std::atomic<bool>& stop) {
        const std::atomic<bool>* outer = t_helpersStop;
        if (std::this_thread::get_id() != caller)
          t_helpersStop = &stop;
        SCountingQuads tables;
        for (size_t t; !stop && !t_stopped && (t = next++) < pending.size();)
          plates[t] = count(ranges[pending[t]].Least, tables);
        t_helpersStop = outer;
      },
      [](std::atomic<bool>& stopAll) {
        if (t_proceed != nullptr && !t_stopped && !(*t_proceed)())
          t_stopped = true;
        if (t_stopped)
          stopAll = true;
      });
  if (t_stopped)
    return {};
  for (size_t t = 0; t < pending.size(); ++t)
    counts.Plates.emplace(keys[pending[t]], plates[t]);
  for (size_t k = 0; k < ranges.size(); ++k)
    ranges[k].Plates = counts.Plates.at(keys[k]);
  return ranges;
}

const SOrvnMesh* TOrvnGrid::BuildMesh(const T2DRect& rect) const
{
  const SQuadMesh& q = Quads(rect, true);
  return q.Built ? &q.Mesh : nullptr;
}

int TOrvnGrid::BuildMeshLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const
{
  xs.clear();
  ys.clear();
  if (!(CountPlates(rect, s_elementSize) <= kMaxPlates))
    return 0;
  const SQuadMesh& q = Quads(rect, false);
  xs = q.Xs;
  ys = q.Ys;
  return 1;
}

int TOrvnGrid::GetCellLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const
{
  const double cw = (rect.x2 - rect.x1) / Cols, ch = (rect.y2 - rect.y1) / Rows;
  xs.clear();
  ys.clear();
  for (int i = 0; i <= Cols; ++i)
    xs.push_back(rect.x1 + i * cw);
  for (int j = 0; j <= Rows; ++j)
    ys.push_back(rect.y1 + j * ch);
  return 1;
}

int TOrvnGrid::GetCellRect(const T2DRect& rect, int row, int col, T2DRect& cell) const
{
  if (row < 0 || col < 0 || row >= Rows || col >= Cols)
    return 0;
  const double cw = (rect.x2 - rect.x1) / Cols, ch = (rect.y2 - rect.y1) / Rows;
  cell = T2DRect(rect.x1 + col * cw, rect.y1 + row * ch, rect.x1 + (col + 1) * cw, rect.y1 + (row + 1) * ch);
  return 1;
}

int TOrvnGrid::GetCellPlates(const T2DRect& rect, int row, int col, std::vector<unsigned>& plates) const
{
  if (row < 0 || col < 0 || row >= Rows || col >= Cols)
    return 0;
  plates.clear();
  const SQuadMesh* q = Located(rect);
  if (q == nullptr)
    return 0;
  if (q->Built) {
    plates = q->Mesh.CellPlates[size_t(row) * size_t(Cols) + size_t(col)];
    return 1;
  }
  const int nxAll = Cols * q->Nx;
  for (int i = row * q->Ny; i < (row + 1) * q->Ny; ++i)
    for (int j = col * q->Nx; j < (col + 1) * q->Nx; ++j)
      plates.push_back(static_cast<unsigned>(i * nxAll + j));
  return 1;
}

int TOrvnGrid::FindLeaf(const SQuadMesh& q, int row, int col, const T2DPoint& point) const
{
  std::int64_t i = col, j = row;
  for (int level = 0; level <= q.Depth; ++level) {
    if (const int plate = PlateOf(q, level, i, j); plate >= 0)
      return plate;
    // The halving lines of this cell: a point on one belongs to the half
    // above or to the right of it.
    const std::int64_t span = std::int64_t(1) << level;
    const double x1 = q.Xs[size_t(col)], w = (q.Xs[size_t(col) + 1] - x1) / double(span);
    const double y1 = q.Ys[size_t(row)], h = (q.Ys[size_t(row) + 1] - y1) / double(span);
    const double mx = x1 + (double(i % span) + 0.5) * w, my = y1 + (double(j % span) + 0.5) * h;
    i = 2 * i + (point.x >= mx - kTolerance * w ? 1 : 0);
    j = 2 * j + (point.y >= my - kTolerance * h ? 1 : 0);
  }
  return -1;
}

int TOrvnGrid::LocatePoint(const T2DRect& rect, const T2DPoint& point, int& plate, T2DPoint& local) const
{
  if (point.x < rect.x1 - kTolerance || point.x > rect.x2 + kTolerance || point.y < rect.y1 - kTolerance ||
      point.y > rect.y2 + kTolerance)
    return 0;
  const SQuadMesh* q = Located(rect);
  if (q == nullptr)
    return 0;
  const int lastCol = static_cast<int>(q->Xs.size()) - 2, lastRow = static_cast<int>(q->Ys.size()) - 2;
  // A point on the right or upper edge belongs to the last plate.
  const int col = std::clamp(LineIndex(q->Xs, point.x), 0, lastCol);
  const int row = std::clamp(LineIndex(q->Ys, point.y), 0, lastRow);
  const int found = FindLeaf(*q, row, col, point);
  if (found < 0)
    return 0;
  const T2DRect r = PlateRect(*q, found);
  local = {2 * (point.x - r.x1) / (r.x2 - r.x1) - 1, 2 * (point.y - r.y1) / (r.y2 - r.y1) - 1};
  plate = found;
  return 1;
}

int TOrvnGrid::SplitRect(const T2DRect& rect, const T2DRect& load, std::vector<SOrvnLoadArea>& pieces) const
{
  const SQuadMesh* found = Located(rect);
  if (found == nullptr)
    return static_cast<int>(pieces.size());
  const SQuadMesh& q = *found;
  const int lastCol = static_cast<int>(q.Xs.size()) - 2, lastRow = static_cast<int>(q.Ys.size()) - 2;
  const int col0 = std::max(LineIndex(q.Xs, load.x1), 0), col1 = std::min(LineIndex(q.Xs, load.x2), lastCol);
  const int row0 = std::max(LineIndex(q.Ys, load.y1), 0), row1 = std::min(LineIndex(q.Ys, load.y2), lastRow);
  // The plates under the load, each once, in plate order; the pieces are
  // listed as found, then ordered and cut.
  const size_t first = pieces.size();
  struct SCell {
    int level;
    std::int64_t i, j;
  };
  std::vector<SCell> stack;
  for (int row = row0; row <= row1; ++row)
    for (int col = col0; col <= col1; ++col) {
      stack.assign(1, {0, col, row});
      while (!stack.empty()) {
        const SCell c = stack.back();
        stack.pop_back();
        if (const int plate = PlateOf(q, c.level, c.i, c.j); plate >= 0) {
          pieces.emplace_back().Plate = plate;
          continue;
        }
        if (c.level >= q.Depth)
          continue;
        const std::int64_t span = std::int64_t(2) << c.level;
        const double w = (q.Xs[size_t(col) + 1] - q.Xs[size_t(col)]) / double(span);
        const double h = (q.Ys[size_t(row) + 1] - q.Ys[size_t(row)]) / double(span);
        for (int k = 0; k < 4; ++k) {
          const std::int64_t i = 2 * c.i + (k & 1), j = 2 * c.j + (k >> 1);
          const double x1 = q.Xs[size_t(col)] + double(i % span) * w,
                       y1 = q.Ys[size_t(row)] + double(j % span) * h;
          // A load edge on a halving line leaves the half beyond it out.
          if (x1 < load.x2 && x1 + w > load.x1 && y1 < load.y2 && y1 + h > load.y1)
            stack.push_back({c.level + 1, i, j});
        }
      }
    }
  // Found row by row, the plain mesh's plates come in order already.
  const auto byPlate = [](const SOrvnLoadArea& a, const SOrvnLoadArea& b) { return a.Plate < b.Plate; };
  if (!std::is_sorted(pieces.begin() + std::ptrdiff_t(first), pieces.end(), byPlate))
    std::sort(pieces.begin() + std::ptrdiff_t(first), pieces.end(), byPlate);
  for (size_t k = first; k < pieces.size(); ++k) {
    SOrvnLoadArea& area = pieces[k];
    const T2DRect r = PlateRect(q, area.Plate);
    // A load edge just short of a line (within the lines' tolerance) takes
    // in the plate beyond: its piece is empty, never the sliver between.
    const double x1 = std::max(r.x1, load.x1), y1 = std::max(r.y1, load.y1);
    area.Set(T2DRect(x1, y1, std::max(x1, std::min(r.x2, load.x2)), std::max(y1, std::min(r.y2, load.y2))),
             r);
  }
  return static_cast<int>(pieces.size());
}

TOrvnGrid::TProceedScope::TProceedScope(const std::function<bool()>& proceed)
    : m_outer(t_proceed), m_outerStopped(t_stopped)
{
  t_proceed = &proceed;
  t_stopped = false;
}

TOrvnGrid::TProceedScope::~TProceedScope()
{
  t_proceed = m_outer;
  t_stopped = m_outerStopped;
}

bool TOrvnGrid::TProceedScope::Stopped()
{
  return t_stopped;
}

int TOrvnGrid::SetSize(int cols, int rows)
{
  if (!IsCellCount(cols) || !IsCellCount(rows))
    return 0;
  Cols = cols;
  Rows = rows;
  FirstLoadCase = -1;
  return 1;
}

void TOrvnGrid::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(Cols) << std::int32_t(Rows);
    return;
  }
  std::int32_t cols = 0, rows = 0;
  ar >> cols >> rows;
  if (!IsCellCount(cols) || !IsCellCount(rows))
    throw CArchiveException(CArchiveException::badData, "load-cell count outside 1 to 10");
  Cols = cols;
  Rows = rows;
}
