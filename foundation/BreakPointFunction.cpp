/*
 * Evaluates a function by finding the segment around x and interpolating in it, and stores break
 * points and integer arrays in archives. The search relies on the points being sorted, which Add
 * and operator[] do not check.
 */
#include "foundation/BreakPointFunction.h"

#include "platform/core/Archive.h"

namespace {

// Absolute tolerance at both ends of a function (2^-23).
constexpr double kEndTolerance = 1.1920928955078125e-7;

} // namespace

TPieceFunction::TPieceFunction(const T2DPoint* points, int count)
{
  if (points && count > 0)
    m_points.assign(points, points + count);
}

TPieceFunction::~TPieceFunction() = default;

int TPieceFunction::GetValue(double x, double& y, int& segment) const
{
  segment = -1;
  const int n = GetSize();
  if (n < 2)
    return 0;
  if (x < m_points.front().x - kEndTolerance || x > m_points.back().x + kEndTolerance)
    return 0;
  int lo = 0, hi = n - 1;
  // Narrows to two neighbouring points. For x = 1 among points at 0, 1 and 2, the middle point
  // becomes lo, giving segment 1.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x >= m_points[mid].x)
      lo = mid;
    else
      hi = mid;
  }
  segment = lo;
  const T2DPoint& a = m_points[lo];
  const T2DPoint& b = m_points[hi];
  // Two points with the same x would divide by zero, so the left one's y is taken.
  y = a.x != b.x ? a.y + (b.y - a.y) / (b.x - a.x) * (x - a.x) : a.y;
  return 1;
}

int TPieceFunction::Add(const T2DPoint& point)
{
  m_points.push_back(point);
  return GetSize() - 1;
}

void TPieceFunction::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_points.size());
    for (const auto& p : m_points)
      ar << p.x << p.y;
    return;
  }
  std::int32_t count;
  ar >> count;
  ar.CheckCount(count, 2 * sizeof(double));
  // Read into a local vector, so that a read that throws leaves the present points intact.
  std::vector<T2DPoint> points(static_cast<size_t>(count));
  for (auto& p : points)
    ar >> p.x >> p.y;
  m_points = std::move(points);
}

void SerializeIntArray(CArchive& ar, std::vector<std::int32_t>& array)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(array.size());
    for (std::int32_t v : array)
      ar << v;
    return;
  }
  std::int32_t count;
  ar >> count;
  ar.CheckCount(count, sizeof(std::int32_t));
  std::vector<std::int32_t> read(static_cast<size_t>(count));
  for (auto& v : read)
    ar >> v;
  array = std::move(read);
}
