#include "filters/BxsSectionFile.h"

#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "sections/PolygonalRegions.h"
#include "sections/WEdgeSolid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Where the header block starts, and where the node records follow it.
constexpr std::size_t kHeaderAt = 515;
constexpr std::size_t kAngleAt = 595;
constexpr std::size_t kUnitAt = 605;
constexpr std::size_t kCountsAt = 612;
constexpr std::size_t kNodesAt = 624;
constexpr std::size_t kRecordSize = 20; // x, y and an int32

// The vendor's principal-axis angle counts as the region's when closer
// than this (a float's epsilon).
constexpr double kAngleTolerance = 1.1920928955078125e-07;

// Little-endian fields of a buffer whose size the caller has checked.
class TBytes {
public:
  TBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Has(std::size_t at, std::size_t count) const { return at <= m_size && count <= m_size - at; }
  std::uint32_t U32(std::size_t at) const
  {
    return std::uint32_t(m_data[at]) | std::uint32_t(m_data[at + 1]) << 8 |
           std::uint32_t(m_data[at + 2]) << 16 | std::uint32_t(m_data[at + 3]) << 24;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::int16_t I16(std::size_t at) const
  {
    return static_cast<std::int16_t>(std::uint16_t(m_data[at]) | std::uint16_t(m_data[at + 1]) << 8);
  }
  double F64(std::size_t at) const
  {
    const std::uint64_t bits = std::uint64_t(U32(at)) | std::uint64_t(U32(at + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::uint8_t U8(std::size_t at) const { return m_data[at]; }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

// Length unit code 0 m, 1 cm, 2 mm into the display length unit; any other
// code keeps the file's numbers.
double ScaleOfUnit(int code)
{
  static const char* const kUnits[3] = {"m", "cm", "mm"};
  if (code < 0 || code > 2)
    return 1.0;
  TUnitsType unit;
  TUnitParser parser;
  if (!parser.Parse(kUnits[code], unit, false))
    return 1.0;
  return unit.factor * GetDisplayUnitInverse(uqLength);
}

// Drops the repeated closing point that the mesh outline carries.
void Unclose(TPolygon2D& polygon)
{
  const int n = polygon.GetSize();
  if (n > 1 && polygon[0] == polygon[n - 1])
    polygon.RemoveAt(n - 1);
}

bool ContoursCross(const T2DPointArray& a, const T2DPointArray& b)
{
  const int na = a.GetSize();
  const int nb = b.GetSize();
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j) {
      T2DPoint p, q;
      if (IntersectSegments2D(a[i], a[(i + 1) % na], b[j], b[(j + 1) % nb], &p, &q))
        return true;
    }
  return false;
}

// Integration mode of regions, put back however the read ends.
class TAlignmentScope {
public:
  explicit TAlignmentScope(int keep) : m_saved(TRegion::s_alignToPrincipalAxes)
  {
    if (!keep)
      TRegion::s_alignToPrincipalAxes = 0;
  }
  ~TAlignmentScope() { TRegion::s_alignToPrincipalAxes = m_saved; }
  TAlignmentScope(const TAlignmentScope&) = delete;
  TAlignmentScope& operator=(const TAlignmentScope&) = delete;

private:
  int m_saved;
};

} // namespace

int CheckSectionContours(const TPolygonArray& contours)
{
  std::vector<const TPolygon2D*> present;
  for (const auto& c : contours)
    if (c && c->GetSize() >= 3)
      present.push_back(c.get());
  if (present.empty())
    return 1;
  for (std::size_t i = 0; i < present.size(); ++i) {
    if (IsPolygonSelfIntersecting(*present[i]))
      return 2;
    for (std::size_t j = i + 1; j < present.size(); ++j)
      if (ContoursCross(*present[i], *present[j]))
        return 2;
  }
  return 0;
}

int OrientSectionContours(TPolygonArray& contours)
{
  // A contour inside an odd number of others is a hole.
  for (auto& c : contours) {
    if (!c || c->GetSize() == 0)
      continue;
    int around = 0;
    for (const auto& other : contours)
      if (other && other != c && other->GetSize() >= 3 && PointInPolygon(*other, (*c)[0]) == POINT_INSIDE)
        ++around;
    c->m_solid = around % 2 == 0 ? 1 : 0;
    // Outlines counterclockwise add area, holes clockwise remove it.
    if ((PolygonSignedArea(*c) > 0) != (c->m_solid == 1))
      ReversePolygon(*c);
  }
  // The region's properties start from its first contour, an outline.
  std::stable_partition(contours.begin(), contours.end(), [](const auto& c) { return c && c->m_solid; });
  return !contours.empty() && contours[0] && contours[0]->m_solid ? 1 : 0;
}

std::unique_ptr<TGenRegion> MakeSectionRegion(const TPolygonArray& contours, int keepOrientation)
{
  const TAlignmentScope alignment(keepOrientation);
  return std::make_unique<TGenRegion>(contours, TRegion::s_centreOnCentroid);
}

std::unique_ptr<TGenRegion> ReadBxsSectionData(const std::uint8_t* data, std::size_t size,
                                               int keepOrientation)
{
  const TBytes bytes(data, size);
  if (!data || !bytes.Has(kHeaderAt, kNodesAt - kHeaderAt))
    return nullptr;
  const double storedAngle = bytes.F64(kAngleAt);
  const int unitCode = bytes.I16(kUnitAt);
  const std::int32_t nodes = bytes.I32(kCountsAt);
  const std::int32_t plates = bytes.I32(kCountsAt + 4);
  // Counts the file cannot hold are refused before anything is reserved.
  if (nodes < 0 || plates <= 0)
    return nullptr;
  std::size_t at = kNodesAt;
  if (std::size_t(nodes) > (size - at) / kRecordSize)
    return nullptr;
  at += std::size_t(nodes) * kRecordSize;
  if (std::size_t(plates) > (size - at) / (3 * kRecordSize))
    return nullptr;

  const double scale = ScaleOfUnit(unitCode);
  TWEdgeSolid mesh;
  for (std::int32_t k = 0; k < plates; ++k) {
    if (!bytes.Has(at, kRecordSize))
      return nullptr;
    const int n = bytes.U8(at + 16);
    if ((n != 3 && n != 4) || !bytes.Has(at, n * kRecordSize))
      return nullptr;
    T3DPoint corner[4];
    for (int i = 0; i < n; ++i, at += kRecordSize) {
      corner[i] = T3DPoint(scale * bytes.F64(at), scale * bytes.F64(at + 8), 0);
      if (!std::isfinite(corner[i].x) || !std::isfinite(corner[i].y))
        return nullptr;
    }
    // Plates run counterclockwise; one turning the other way spoils the file.
    const T3DPoint& p0 = corner[0];
    const double turn =
        (corner[1].x - p0.x) * (corner[n - 1].y - p0.y) - (corner[1].y - p0.y) * (corner[n - 1].x - p0.x);
    if (turn < 0)
      return nullptr;
    const T3DPoint first[3] = {corner[0], corner[1], corner[2]};
    if (!mesh.AddFaceFromPoints(mesh.NewFace(), first, 3))
      return nullptr;
    if (n == 4) {
      const T3DPoint second[3] = {corner[0], corner[2], corner[3]};
      if (!mesh.AddFaceFromPoints(mesh.NewFace(), second, 3))
        return nullptr;
    }
  }

  TPolygonArray contours;
  if (!mesh.GetBoundaryPolygons(contours) || contours.empty())
    return nullptr;
  for (auto& c : contours)
    if (c)
      Unclose(*c);
  if (CheckSectionContours(contours) != 0)
    return nullptr;
  if (!OrientSectionContours(contours))
    return nullptr;
  auto region = MakeSectionRegion(contours, keepOrientation);
  if (keepOrientation) {
    const double computed = region->GetPrincipalAngle();
    if (std::fabs(storedAngle - computed) >= kAngleTolerance && std::isfinite(storedAngle)) {
      const double turn = -(storedAngle - computed);
      const double c = std::cos(turn), s = std::sin(turn);
      if (TPolygonArray* outline = region->GetOutline())
        for (auto& contour : *outline)
          if (contour)
            for (T2DPoint& p : *contour)
              p = T2DPoint(c * p.x - s * p.y, s * p.x + c * p.y);
      region->ComputeProperties();
    }
  }
  return region;
}

std::unique_ptr<TGenRegion> ReadBxsSectionFile(const std::string& path, int keepOrientation)
{
  // A folder opens as a stream on Linux but fails at the first read.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return nullptr;
  std::vector<std::uint8_t> bytes;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.insert(bytes.end(), block, block + in.gcount());
  return ReadBxsSectionData(bytes.data(), bytes.size(), keepOrientation);
}
