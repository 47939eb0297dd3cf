#include "slab/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TOrvnGrid, CObject, 1)

namespace {

bool IsCellCount(int n)
{
  return n >= 1 && n <= TOrvnGrid::kMaxCells;
}

const double kTolerance = std::ldexp(1.0, -23);
// Counts of plates that come out whole but for round-off.
const double kFootprintSlack = 1e-9;
// The nearest a line the mesh follows may come to a line kept before it,
// in plain plates: a footprint's centre, any other.
const double kCentreGap = 0.25;
const double kLineGap = 0.5;
// A footprint up to this much wider than a whole count of plain plates
// takes two plates across for each of them: a tyre's print widened by the
// plate spans a little more than the plate the automatic mesh chose.
const double kAcrossSlack = 0.2;
// Plates of a footprint's own size beyond each of its edges, alone and
// crowded.
const int kBeyondEdge = 1;
const int kBeyondCrowded = 2;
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

// v in the coordinates of plate i (-1 to +1 across it); plates outside the
// mesh continue the first or last one's width.
double Local(const std::vector<double>& lines, int i, double v)
{
  const int last = static_cast<int>(lines.size()) - 1;
  const int k = std::clamp(i, 0, last - 1);
  const double w = lines[size_t(k) + 1] - lines[size_t(k)];
  const double start = lines[size_t(k)] + (i - k) * w;
  return 2 * (v - start) / w - 1;
}

// A footprint along one axis: centre, half side, and whether another
// footprint stands within kCrowdedGap of it.
struct SAlong {
  double centre, half;
  bool crowded;
};

// Two plates across a footprint for every plain plate it spans, four when
// it is crowded (at least two, at most half the plain plate but for a print
// a little wider than a whole count).
double PlatesAcross(double half, double plate, bool crowded)
{
  return (crowded ? 4 : 2) * std::max(1.0, std::ceil(2 * half / plate - kAcrossSlack));
}

// Lines along one axis from lo to hi: `cells` equal cells of `n` plates,
// following the footprints. A footprint asks for lines through its centre
// and edges, splitting it into PlatesAcross equal plates, and one more such
// plate beyond each edge (two when crowded); `between` asks for a line
// midway between the centres of two crowded footprints (centre, the
// smaller half side), where their moments add up. Cell lines stay (the
// cells' live-load cases take whole plates); then centres, edges, the
// lines between crowded footprints, then the lines nearer to a centre,
// each dropped when closer than half its footprint's plate to a line
// already kept (a quarter for a centre or a line between: a load centred
// inside a plate shows less than it makes). A footprint's centre and edges
// thus outrank its neighbour's other lines. Gaps are filled with equal
// plates no wider than the plain plate.
void FollowFootprints(double lo, double hi, int cells, int n, const std::vector<SAlong>& prints,
                      const std::vector<std::pair<double, double>>& between, std::vector<double>& lines,
                      std::vector<int>& cellIndex)
{
  const double cell = (hi - lo) / cells, plate = cell / n;
  struct SWanted {
    int rank;
    double at, gap; // the nearest it may come to a line kept before it
  };
  std::vector<SWanted> wanted;
  for (int i = 0; i <= cells; ++i)
    wanted.push_back({0, i == cells ? hi : lo + i * cell, 0});
  const bool follow = plate > 0 && std::isfinite(plate);
  const double inside = kTolerance * plate;
  const double widest = std::ceil((hi - lo) / plate) + 1;
  auto want = [&](int rank, double at, double gap) {
    if (at > lo + inside && at < hi - inside)
      wanted.push_back({rank, at, gap});
  };
  for (const SAlong& f : follow ? prints : std::vector<SAlong>{}) {
    if (!std::isfinite(f.centre) || !(f.half >= 0) || !(f.centre + f.half > lo) || !(f.centre - f.half < hi))
      continue;
    // Each half resolved as a plain mesh twice as fine would resolve it,
    // so that halving the plain plate halves these.
    const double across = PlatesAcross(f.half, plate, f.crowded);
    if (!(across <= widest))
      continue;
    const double step = 2 * f.half / across;
    const int edge = static_cast<int>(across / 2);
    const int reach = edge + (f.crowded ? kBeyondCrowded : kBeyondEdge);
    for (int k = -reach; k <= reach; ++k)
      want(k == 0                ? 1
           : std::abs(k) == edge ? 2
                                 : 3 + std::abs(k),
           f.centre + k * step, (k == 0 ? kCentreGap : kLineGap) * step);
  }
  for (const auto& [at, half] : follow ? between : std::vector<std::pair<double, double>>{}) {
    const double across = PlatesAcross(half, plate, true);
    if (std::isfinite(at) && half > 0 && across <= widest)
      want(3, at, kCentreGap * 2 * half / across);
  }
  std::stable_sort(wanted.begin(), wanted.end(), [](const SWanted& a, const SWanted& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.at < b.at;
  });
  std::map<double, bool> kept; // line, a cell line
  for (const SWanted& w : wanted) {
    const auto next = kept.lower_bound(w.at);
    if ((next != kept.end() && next->first - w.at < w.gap) ||
        (next != kept.begin() && w.at - std::prev(next)->first < w.gap))
      continue;
    kept.emplace(w.at, w.rank == 0);
  }
  lines.clear();
  cellIndex.clear();
  if (kept.size() == size_t(cells) + 1) {
    // Nothing to follow: the plain lines, as the plates count them.
    for (int i = 0; i <= cells * n; ++i)
      lines.push_back(lo + i * plate);
    for (int i = 0; i <= cells; ++i)
      cellIndex.push_back(i * n);
    return;
  }
  double previous = lo;
  for (const auto& [at, cellLine] : kept) {
    if (at > lo) {
      const double gap = at - previous;
      const int count = static_cast<int>(std::max(1.0, std::ceil(gap / plate - kFootprintSlack)));
      for (int j = 1; j < count; ++j)
        lines.push_back(previous + gap * j / count);
    }
    if (cellLine)
      cellIndex.push_back(static_cast<int>(lines.size()));
    lines.push_back(at);
    previous = at;
  }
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
  m_footprints = std::move(footprints);
  m_linesValid = false;
}

const TOrvnGrid::SLines& TOrvnGrid::Lines(const T2DRect& rect) const
{
  SLines& l = m_lines;
  if (m_linesValid && l.Rect.x1 == rect.x1 && l.Rect.y1 == rect.y1 && l.Rect.x2 == rect.x2 &&
      l.Rect.y2 == rect.y2 && l.Size == s_elementSize && l.Cols == Cols && l.Rows == Rows)
    return l;
  int nx, ny;
  double dx, dy;
  GetDivisions(rect, nx, ny, dx, dy);
  // A footprint is crowded when another stands within kCrowdedGap of its
  // side (the larger of the two): their moments add up off both centres.
  std::vector<SAlong> alongX, alongY;
  std::vector<std::pair<double, double>> betweenX, betweenY;
  for (size_t i = 0; i < m_footprints.size(); ++i) {
    const SOrvnFootprint& f = m_footprints[i];
    bool crowded = false;
    for (size_t j = 0; j < m_footprints.size(); ++j) {
      const SOrvnFootprint& g = m_footprints[j];
      const double ex = std::fabs(f.Centre.x - g.Centre.x), ey = std::fabs(f.Centre.y - g.Centre.y);
      const double side = 2 * std::max({f.HalfX, f.HalfY, g.HalfX, g.HalfY});
      if (i == j || std::max(ex, ey) <= kTolerance * side ||
          !(std::max(ex - f.HalfX - g.HalfX, ey - f.HalfY - g.HalfY) < kCrowdedGap * side))
        continue;
      crowded = true;
      if (j < i)
        continue;
      if (ex > kTolerance * side)
        betweenX.emplace_back((f.Centre.x + g.Centre.x) / 2, std::min(f.HalfX, g.HalfX));
      if (ey > kTolerance * side)
        betweenY.emplace_back((f.Centre.y + g.Centre.y) / 2, std::min(f.HalfY, g.HalfY));
    }
    alongX.push_back({f.Centre.x, f.HalfX, crowded});
    alongY.push_back({f.Centre.y, f.HalfY, crowded});
  }
  FollowFootprints(rect.x1, rect.x2, Cols, nx, alongX, betweenX, l.Xs, l.CellXs);
  FollowFootprints(rect.y1, rect.y2, Rows, ny, alongY, betweenY, l.Ys, l.CellYs);
  l.Rect = rect;
  l.Size = s_elementSize;
  l.Cols = Cols;
  l.Rows = Rows;
  m_linesValid = true;
  return l;
}

int TOrvnGrid::BuildMeshLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const
{
  xs.clear();
  ys.clear();
  if (!(CountPlates(rect, s_elementSize) <= kMaxPlates))
    return 0;
  const SLines& l = Lines(rect);
  if (!(double(l.Xs.size() - 1) * double(l.Ys.size() - 1) <= kMaxPlates))
    return 0;
  xs = l.Xs;
  ys = l.Ys;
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
  const SLines& l = Lines(rect);
  plates.clear();
  const int perRow = static_cast<int>(l.Xs.size()) - 1;
  for (int i = l.CellYs[size_t(row)]; i < l.CellYs[size_t(row) + 1]; ++i)
    for (int j = l.CellXs[size_t(col)]; j < l.CellXs[size_t(col) + 1]; ++j)
      plates.push_back(static_cast<unsigned>(i * perRow + j));
  return 1;
}

int TOrvnGrid::LocatePoint(const T2DRect& rect, const T2DPoint& point, int& plate, T2DPoint& local) const
{
  if (point.x < rect.x1 - kTolerance || point.x > rect.x2 + kTolerance || point.y < rect.y1 - kTolerance ||
      point.y > rect.y2 + kTolerance)
    return 0;
  const SLines& l = Lines(rect);
  const int lastCol = static_cast<int>(l.Xs.size()) - 2, lastRow = static_cast<int>(l.Ys.size()) - 2;
  // A point on the right or upper edge belongs to the last plate.
  const int j = std::clamp(LineIndex(l.Xs, point.x), 0, lastCol);
  const int i = std::clamp(LineIndex(l.Ys, point.y), 0, lastRow);
  local = {Local(l.Xs, j, point.x), Local(l.Ys, i, point.y)};
  plate = i * (lastCol + 1) + j;
  return 1;
}

void TOrvnGrid::LocatePointUnbounded(const T2DRect& rect, const T2DPoint& point, int& row, int& col,
                                     T2DPoint& local) const
{
  const SLines& l = Lines(rect);
  col = LineIndex(l.Xs, point.x);
  row = LineIndex(l.Ys, point.y);
  local = {Local(l.Xs, col, point.x), Local(l.Ys, row, point.y)};
}

int TOrvnGrid::SplitRect(const T2DRect& rect, const T2DRect& load, std::vector<SOrvnLoadArea>& pieces) const
{
  const SLines& l = Lines(rect);
  const int llCol = LineIndex(l.Xs, load.x1), lrCol = LineIndex(l.Xs, load.x2);
  const int llRow = LineIndex(l.Ys, load.y1), urRow = LineIndex(l.Ys, load.y2);
  const int lastCol = static_cast<int>(l.Xs.size()) - 2, lastRow = static_cast<int>(l.Ys.size()) - 2;
  const int col0 = llCol < 0 ? 0 : llCol, col1 = lrCol > lastCol ? lastCol : lrCol;
  const int row0 = llRow < 0 ? 0 : llRow, row1 = urRow > lastRow ? lastRow : urRow;
  for (int i = row0; i <= row1; ++i) {
    for (int j = col0; j <= col1; ++j) {
      const size_t c = size_t(j), r = size_t(i);
      const T2DRect plate(l.Xs[c], l.Ys[r], l.Xs[c + 1], l.Ys[r + 1]);
      T2DRect piece = plate;
      if (i == row0 && llRow == row0)
        piece.y1 = load.y1;
      if (j == col0 && llCol == col0)
        piece.x1 = load.x1;
      if (i == row1 && urRow == row1)
        piece.y2 = load.y2;
      if (j == col1 && lrCol == col1)
        piece.x2 = load.x2;
      SOrvnLoadArea area;
      area.Set(T2DRect(piece.x1, piece.y1, piece.x2, piece.y2), plate);
      area.Plate = i * (lastCol + 1) + j;
      pieces.push_back(area);
    }
  }
  return static_cast<int>(pieces.size());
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
