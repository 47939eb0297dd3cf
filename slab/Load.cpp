#include "slab/Load.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Archive.h"
#include "slab/Area.h"
#include "slab/RecordValues.h"

IMPLEMENT_SERIAL(TOrvnLoad, CObject, 1)
IMPLEMENT_SERIAL(TOrvnRack, TOrvnLoad, 1)
IMPLEMENT_SERIAL(TOrvnConcentrated, TOrvnLoad, 1)

using namespace SlabRecord;

namespace {

void CheckCount(int count, const char* what)
{
  if (count < 1 || count > TOrvnLoad::kMaxCount)
    Refuse(what);
}

void CheckCounts(int rows, int cols, const char* rowsWhat, const char* colsWhat, const char* totalWhat)
{
  CheckCount(rows, rowsWhat);
  CheckCount(cols, colsWhat);
  if (rows * cols > TOrvnLoad::kMaxTotal)
    Refuse(totalWhat);
}

void PlateForce(IOrvnPlateLoadTarget& target, int plates, int plate, int loadCase, double force, double xi,
                double eta)
{
  if (plate < 0 || plate >= plates)
    return;
  double values[12] = {};
  values[3] = force;
  values[4] = xi;
  values[5] = eta;
  target.AddPlateForce(plate, loadCase, values);
}

// Spreads a force over a wx × wy footprint centred where the load stands:
// each piece of it on a plate carries its share by area at its own centre.
// Where the slab's edge cuts the footprint the pieces on the slab share the
// whole force: the spread is the model's, the force the user's, and the
// slab's edge takes nothing. The mesh follows the footprints
// (TOrvnGrid::SetFootprints); whatever it does, the slab receives the load
// the user placed. `pieces` is the caller's, kept between footprints: a
// load of many wheels over many plates allocates it once.
void SpreadOverFootprint(const TOrvnArea& area, IOrvnPlateLoadTarget& target, int plates, int loadCase,
                         const T2DPoint& c, double wx, double wy, double force,
                         std::vector<SOrvnLoadArea>& pieces)
{
  const T2DRect slab = area.GetRect();
  const T2DRect load(c.x - wx / 2, c.y - wy / 2, c.x + wx / 2, c.y + wy / 2);
  const double loadArea = load.GetWidth() * load.GetHeight();
  if (!(loadArea > 0))
    return;
  pieces.clear();
  area.Grid.SplitRect(slab, load, pieces);
  // A footprint edge on a mesh line leaves an empty sliver beyond it, or
  // one of round-off only.
  const auto bears = [loadArea](const SOrvnLoadArea& p) {
    return p.Rect.GetWidth() * p.Rect.GetHeight() > 1e-12 * loadArea;
  };
  // The area the force spreads over: the whole footprint where the pieces
  // make it up (to round-off), else what they make up of it: the part on
  // the slab where its edge cuts the footprint, or less a sliver that a
  // footprint edge within the mesh lines' tolerance of a line leaves out.
  double pieceArea = 0;
  for (const SOrvnLoadArea& p : pieces)
    if (bears(p))
      pieceArea += p.Rect.GetWidth() * p.Rect.GetHeight();
  if (!(pieceArea > 0))
    return;
  const double spread = std::fabs(pieceArea - loadArea) <= 1e-10 * loadArea ? loadArea : pieceArea;
  for (const SOrvnLoadArea& p : pieces)
    if (bears(p))
      PlateForce(target, plates, p.Plate, loadCase, force * (p.Rect.GetWidth() * p.Rect.GetHeight()) / spread,
                 (p.Xi1 + p.Xi2) / 2, (p.Eta1 + p.Eta2) / 2);
}

} // namespace

void TOrvnLoad::GetBoundingRect(T2DRect& rect) const
{
  rect = T2DRect();
}

int TOrvnLoad::AssignLoadCases(int)
{
  return 0;
}

int TOrvnLoad::ClassifyInArea(const T2DRect& area) const
{
  T2DRect rect;
  GetStandingRect(rect);
  if (area.Contains(rect))
    return 0;
  return area.Intersects(rect) ? 1 : 2;
}

void TOrvnLoad::SerializeBase(CArchive& ar, int (&base)[3])
{
  if (ar.IsStoring()) {
    ar << std::int32_t(FirstLoadCase) << std::int32_t(EndLoadCase) << std::int32_t(ListIndex);
    return;
  }
  for (int& v : base)
    v = ReadInt(ar);
}

void TOrvnLoad::Serialize(CArchive& ar)
{
  int base[3];
  SerializeBase(ar, base);
  if (ar.IsLoading()) {
    FirstLoadCase = base[0];
    EndLoadCase = base[1];
    ListIndex = base[2];
  }
}

void TOrvnRack::GetBoundingRect(T2DRect& rect) const
{
  rect = T2DRect(OriginX, OriginY, OriginX + BayCols * LegSpacingX, OriginY + BayRows * LegSpacingY);
}

void TOrvnRack::GetStandingRect(T2DRect& rect) const
{
  const double half = LegSide / 2;
  rect = T2DRect(OriginX - half, OriginY - half, OriginX + BayCols * LegSpacingX + half,
                 OriginY + BayRows * LegSpacingY + half);
}

int TOrvnRack::AssignLoadCases(int first)
{
  FirstLoadCase = first;
  EndLoadCase = first + BayRows * BayCols;
  return BayRows * BayCols;
}

int TOrvnRack::GetBayOutline(int loadCase, T2DPoint (&corners)[4]) const
{
  if (loadCase < FirstLoadCase || loadCase >= EndLoadCase || BayCols < 1)
    return 0;
  const int bay = loadCase - FirstLoadCase;
  const double x1 = OriginX + (bay % BayCols) * LegSpacingX;
  const double y1 = OriginY + (bay / BayCols) * LegSpacingY;
  corners[0] = {x1, y1};
  corners[1] = {x1 + LegSpacingX, y1};
  corners[2] = {x1 + LegSpacingX, y1 + LegSpacingY};
  corners[3] = {x1, y1 + LegSpacingY};
  return 1;
}

int TOrvnRack::ApplyToSolver(const TOrvnArea& area, IOrvnPlateLoadTarget& target)
{
  const int plates = target.GetPlateCount();
  // A leg stands on its base plate, which the slab spreads as it spreads a
  // tyre: as a point force its moment would grow without bound with the mesh.
  const double w = GetFootprintSide(target.GetTopSlabThickness());
  std::vector<SOrvnLoadArea> pieces;
  for (int i = 0; i < BayRows; ++i)
    for (int j = 0; j < BayCols; ++j) {
      const int loadCase = FirstLoadCase + i * BayCols + j;
      const double x1 = OriginX + j * LegSpacingX;
      const double y1 = OriginY + i * LegSpacingY;
      const T2DPoint legs[4] = {
          {x1, y1}, {x1 + LegSpacingX, y1}, {x1, y1 + LegSpacingY}, {x1 + LegSpacingX, y1 + LegSpacingY}};
      for (const T2DPoint& leg : legs)
        SpreadOverFootprint(area, target, plates, loadCase, leg, w, w, -LegLoad, pieces);
    }
  return 1;
}

void TOrvnRack::GetFootprints(double topSlab, std::vector<SOrvnFootprint>& footprints) const
{
  const double half = GetFootprintSide(topSlab) / 2;
  for (int k = 0; k <= BayRows; ++k)
    for (int l = 0; l <= BayCols; ++l)
      footprints.push_back({{OriginX + l * LegSpacingX, OriginY + k * LegSpacingY}, half, half});
}

void TOrvnRack::Serialize(CArchive& ar)
{
  int base[3];
  SerializeBase(ar, base);
  if (ar.IsStoring()) {
    ar << OriginX << OriginY << LegSpacingX << LegSpacingY << LegLoad << LegSide << std::int32_t(BayRows)
       << std::int32_t(BayCols);
    return;
  }
  double d[6];
  for (double& v : d)
    v = ReadDouble(ar);
  const int rows = ReadInt(ar);
  const int cols = ReadInt(ar);
  if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[4]))
    Refuse("rack origin or load not finite");
  if (!Positive(d[2]) || !Positive(d[3]) || !Positive(d[5]))
    Refuse("rack leg spacing or leg side not positive");
  CheckCounts(rows, cols, "rack bay rows out of range", "rack bay columns out of range",
              "too many rack bays");
  FirstLoadCase = base[0];
  EndLoadCase = base[1];
  ListIndex = base[2];
  OriginX = d[0];
  OriginY = d[1];
  LegSpacingX = d[2];
  LegSpacingY = d[3];
  LegLoad = d[4];
  LegSide = d[5];
  BayRows = rows;
  BayCols = cols;
}

void TOrvnConcentrated::GetWheelCentres(std::vector<T2DPoint>& centres) const
{
  for (int i = 0; i < WheelRows; ++i)
    for (int j = 0; j < WheelCols; ++j)
      centres.emplace_back(OriginX + j * WheelSpacingX, OriginY + i * WheelSpacingY);
}

void TOrvnConcentrated::GetBoundingRect(T2DRect& rect) const
{
  const double lastX = OriginX + (WheelCols - 1) * WheelSpacingX;
  const double lastY = OriginY + (WheelRows - 1) * WheelSpacingY;
  rect = T2DRect(OriginX - TyreX / 2, OriginY - TyreY / 2, OriginX + TyreX / 2, OriginY + TyreY / 2);
  rect.Union(T2DRect(lastX - TyreX / 2, lastY - TyreY / 2, lastX + TyreX / 2, lastY + TyreY / 2));
}

int TOrvnConcentrated::AssignLoadCases(int first)
{
  FirstLoadCase = first;
  EndLoadCase = first + 1;
  return 1;
}

int TOrvnConcentrated::ApplyToSolver(const TOrvnArea& area, IOrvnPlateLoadTarget& target)
{
  const int plates = target.GetPlateCount();
  const double s = target.GetPlateThickness();
  std::vector<T2DPoint> centres;
  GetWheelCentres(centres);
  std::vector<SOrvnLoadArea> pieces;
  for (const T2DPoint& c : centres)
    SpreadOverFootprint(area, target, plates, FirstLoadCase, c, TyreX + s, TyreY + s, -WheelLoad, pieces);
  return 1;
}

void TOrvnConcentrated::GetFootprints(double plateThickness, std::vector<SOrvnFootprint>& footprints) const
{
  std::vector<T2DPoint> centres;
  GetWheelCentres(centres);
  for (const T2DPoint& c : centres)
    footprints.push_back({c, (TyreX + plateThickness) / 2, (TyreY + plateThickness) / 2});
}

void TOrvnConcentrated::Serialize(CArchive& ar)
{
  int base[3];
  SerializeBase(ar, base);
  if (ar.IsStoring()) {
    ar << OriginX << OriginY << TyreX << TyreY << WheelLoad << WheelSpacingX << WheelSpacingY
       << std::int32_t(WheelRows) << std::int32_t(WheelCols);
    return;
  }
  double d[7];
  for (double& v : d)
    v = ReadDouble(ar);
  const int rows = ReadInt(ar);
  const int cols = ReadInt(ar);
  if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[4]))
    Refuse("wheel origin or load not finite");
  if (!Positive(d[2]) || !Positive(d[3]) || !Positive(d[5]) || !Positive(d[6]))
    Refuse("tyre size or wheel spacing not positive");
  CheckCounts(rows, cols, "wheel rows out of range", "wheel columns out of range", "too many wheels");
  FirstLoadCase = base[0];
  EndLoadCase = base[1];
  ListIndex = base[2];
  OriginX = d[0];
  OriginY = d[1];
  TyreX = d[2];
  TyreY = d[3];
  WheelLoad = d[4];
  WheelSpacingX = d[5];
  WheelSpacingY = d[6];
  WheelRows = rows;
  WheelCols = cols;
}

std::unique_ptr<TOrvnLoad> CreateLoadByType(int code)
{
  switch (code) {
  case -1:
    return std::make_unique<TOrvnLoad>();
  case 0:
    return std::make_unique<TOrvnRack>();
  case 1:
    return std::make_unique<TOrvnConcentrated>();
  default:
    return nullptr;
  }
}
