#include "slab/Grid.h"

#include <cstdint>

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TOrvnGrid, CObject, 1)

namespace {
bool IsCellCount(int n) { return n >= 1 && n <= TOrvnGrid::kMaxCells; }
} // namespace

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
