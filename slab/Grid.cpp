#include "slab/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TOrvnGrid, CObject, 1)

namespace {

bool IsCellCount(int n) { return n >= 1 && n <= TOrvnGrid::kMaxCells; }

const double kTolerance = std::ldexp(1.0, -23);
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

double TOrvnGrid::GetElementSize() { return s_elementSize; }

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

int TOrvnGrid::BuildMeshLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const
{
  xs.clear();
  ys.clear();
  if (!(CountPlates(rect, s_elementSize) <= kMaxPlates))
    return 0;
  int nx, ny;
  double dx, dy;
  GetDivisions(rect, nx, ny, dx, dy);
  for (int i = 0; i <= Cols * nx; ++i)
    xs.push_back(rect.x1 + i * dx);
  for (int j = 0; j <= Rows * ny; ++j)
    ys.push_back(rect.y1 + j * dy);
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
  int nx, ny;
  double dx, dy;
  GetDivisions(rect, nx, ny, dx, dy);
  plates.clear();
  const int perRow = Cols * nx;
  for (int i = row * ny; i < (row + 1) * ny; ++i)
    for (int j = col * nx; j < (col + 1) * nx; ++j)
      plates.push_back(static_cast<unsigned>(i * perRow + j));
  return 1;
}

int TOrvnGrid::LocatePoint(const T2DRect& rect, const T2DPoint& point, int& plate, T2DPoint& local) const
{
  if (point.x < rect.x1 - kTolerance || point.x > rect.x2 + kTolerance || point.y < rect.y1 - kTolerance ||
      point.y > rect.y2 + kTolerance)
    return 0;
  int nx, ny;
  double dx, dy;
  GetDivisions(rect, nx, ny, dx, dy);
  int j = static_cast<int>(std::trunc((point.x - rect.x1) / dx + kTolerance));
  int i = static_cast<int>(std::trunc((point.y - rect.y1) / dy + kTolerance));
  // A point on the right or upper edge belongs to the last plate.
  if (j > Cols * nx - 1)
    j = Cols * nx - 1;
  if (i > Rows * ny - 1)
    i = Rows * ny - 1;
  local = {2 * (point.x - (j * dx + rect.x1)) / dx - 1, 2 * (point.y - (i * dy + rect.y1)) / dy - 1};
  plate = i * Cols * nx + j;
  return 1;
}

void TOrvnGrid::LocatePointUnbounded(const T2DRect& rect, const T2DPoint& point, int& row, int& col,
                                     T2DPoint& local) const
{
  int nx, ny;
  double dx, dy;
  GetDivisions(rect, nx, ny, dx, dy);
  // Rounded down, so that a point just outside the lower or left edge lies
  // in row or column -1, not in the first plate.
  // Far outside counts as one plate outside: the index must fit an int.
  auto index = [](double v, int count) {
    const double f = std::floor(v);
    return f >= 0 ? static_cast<int>(std::min(f, double(count))) : -1;
  };
  col = index((point.x - rect.x1) / dx + kTolerance, Cols * nx);
  row = index((point.y - rect.y1) / dy + kTolerance, Rows * ny);
  local = {2 * (point.x - (col * dx + rect.x1)) / dx - 1, 2 * (point.y - (row * dy + rect.y1)) / dy - 1};
}

int TOrvnGrid::SplitRect(const T2DRect& rect, const T2DRect& load, std::vector<SOrvnLoadArea>& pieces) const
{
  int nx, ny;
  double dx, dy;
  GetDivisions(rect, nx, ny, dx, dy);
  int llRow, llCol, lrRow, lrCol, ulRow, ulCol, urRow, urCol;
  T2DPoint local;
  LocatePointUnbounded(rect, {load.x1, load.y1}, llRow, llCol, local);
  LocatePointUnbounded(rect, {load.x2, load.y1}, lrRow, lrCol, local);
  LocatePointUnbounded(rect, {load.x1, load.y2}, ulRow, ulCol, local);
  LocatePointUnbounded(rect, {load.x2, load.y2}, urRow, urCol, local);
  const int lastCol = Cols * nx - 1, lastRow = Rows * ny - 1;
  const int col0 = llCol < 0 ? 0 : llCol, col1 = lrCol > lastCol ? lastCol : lrCol;
  const int row0 = llRow < 0 ? 0 : llRow, row1 = urRow > lastRow ? lastRow : urRow;
  for (int i = row0; i <= row1; ++i) {
    for (int j = col0; j <= col1; ++j) {
      const T2DRect plate(j * dx + rect.x1, i * dy + rect.y1, (j + 1) * dx + rect.x1, (i + 1) * dy + rect.y1);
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
      area.Plate = i * Cols * nx + j;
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
