/*
 * Keeps a rectangular slab centred on the origin, with its dome model, soil and sub-base, and
 * derives the dome centres and effective subgrade modulus from them. Size and dome index feed
 * LayOutModules through RecalcDomeCentres, which has to run again after either changes; SetSize
 * and reading a record both do so. Indices are resolved in program-wide catalogues, which the
 * constructor fills first. Reading gathers a record in local values, checks it against those
 * catalogues and only then assigns it, replacing the shared soil catalogue as well.
 */
#include "slab/Area.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "platform/core/Archive.h"
#include "slab/ProjectFileVersion.h"

IMPLEMENT_SERIAL(TOrvnArea, CObject, 1)

namespace {

// Layout changes of the project file.
constexpr int kVersionDomeCatalogue257 = 257;
constexpr int kVersionAggregate = 258;
constexpr int kVersionMudSlabStrength = 259;
constexpr int kVersionDomeCatalogue264 = 264;

// Smallest soil record: two empty strings, two doubles and an int.
constexpr size_t kMinSoilRecordBytes = 1 + 1 + 8 + 8 + 4;


bool IsPositiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// The upper limit depends on the dome: a module of 0.5 allows sides up to 5000.
bool IsSlabSide(double size, double module)
{
  return IsPositiveFinite(size) && size >= TOrvnArea::kMinSide &&
         size <= TOrvnArea::kMaxModulesPerSide * module;
}

// Dome indexes of older catalogues in today's catalogue.
int MapOldDomeIndex(int index, int version)
{
  // The two tables are chained: index 1 from a version before 257 becomes 3 here and then 5 below.
  // An index outside a table passes unchanged, leaving the catalogue check to the caller.
  if (version < kVersionDomeCatalogue257) {
    static const int before257[] = {1, 3, 6};
    if (index >= 0 && index < 3)
      index = before257[index];
  }
  // The unsigned cast turns a negative index into a huge one, so one comparison covers both ends.
  if (version < kVersionDomeCatalogue264 && static_cast<unsigned>(index) < 10u) {
    static const int before264[] = {2, 3, 4, 5, 7, 9, 10, 11, 15, 16};
    index = before264[index];
  }
  return index;
}

bool InCatalogue(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

[[noreturn]] void Refuse(const char* what) { throw CArchiveException(CArchiveException::badData, what); }

TSoilCatalogue ReadSoils(CArchive& ar)
{
  std::int32_t count = 0;
  ar >> count;
  // At 22 bytes a record at least, the count must fit what remains; the 64-bit product cannot
  // overflow.
  if (count < 0 || static_cast<std::uint64_t>(count) * kMinSoilRecordBytes > ar.Remaining())
    Refuse("soil count beyond the file");
  TSoilCatalogue soils;
  for (std::int32_t i = 0; i < count; ++i) {
    soils.push_back(std::make_unique<TOrvnSoil>());
    soils.back()->Serialize(ar);
  }
  return soils;
}

// Same count: the present soil objects take the values in place.
void CommitSoils(TSoilCatalogue&& soils)
{
  // Assigning in place keeps references from GetSoil valid. A different count replaces the whole
  // list and destroys the old soils, so no such reference may be held across a load.
  TSoilCatalogue& present = GetSoilCatalogue();
  if (present.size() != soils.size()) {
    present = std::move(soils);
    return;
  }
  for (size_t i = 0; i < soils.size(); ++i) {
    if (present[i])
      *present[i] = *soils[i];
    else
      present[i] = std::move(soils[i]);
  }
}

} // namespace

int LayOutModules(double& startOffset, double length, double origin, double module, double gap, int mode,
                  int groupCount, int gapFlag, std::vector<double>& centres, std::vector<double>& gapCentres)
{
  centres.clear();
  gapCentres.clear();
  const double gapUsed = gapFlag ? gap : 0.0;
  const double groupStep = groupCount * module + gapFlag * gap;
  const double span = std::fabs(length);
  // The negated comparison also catches a NaN module, and the last term limits the estimated count
  // before any centre is stored.
  if (!(module > 0.0) || groupCount < 1 || !(groupStep > 0.0) || !std::isfinite(span) ||
      span / groupStep * groupCount > kMaxLayoutModules)
    return 0;
  // A start offset is the remainder before the pattern: within one group.
  if (mode != 1 && !(std::fabs(startOffset) <= span + groupStep))
    return 0;
  if (mode == 1) {
    // Puts one module in the middle and steps back to the start. For length 4, module 0.5 and no
    // gap, r is 1.75, three whole steps fit and the offset is 0.25. The partial module before it
    // then has its centre on the edge, giving nine centres from 0 to 4.
    const double r = length / 2 - module / 2;
    const double s = module + gapUsed;
    const double j = std::trunc(r / s);
    startOffset = r - j * s;
  }
  double pos = startOffset;
  // A partial module starts before the edge.
  if (gapUsed < startOffset)
    pos = startOffset - (gapUsed + module);
  // Bounded like the count above, whatever rounding does to pos.
  for (int step = 0; pos < span && step <= kMaxLayoutModules; ++step) {
    for (int i = 0; i < groupCount; ++i) {
      // Half a module leads from the group's edge to its first centre, whole modules to the
      // others.
      pos += i == 0 ? module / 2 : module;
      // A module whose centre lies more than half a module past the end would not touch the
      // length.
      if (pos > span + module / 2)
        return static_cast<int>(centres.size());
      centres.push_back(origin + pos);
    }
    pos += module / 2;
    const double half = gapFlag * gap / 2;
    pos += gapFlag * gap;
    if (pos > length)
      break;
    // pos already stands behind the gap, so half a gap back is its middle.
    gapCentres.push_back(pos - half + origin);
  }
  return static_cast<int>(centres.size());
}

TOrvnArea::TOrvnArea()
{
  // SetSize looks up the dome model for its limits, so the catalogues must be filled first.
  EnsureSlabCatalogues();
  SetSize(4, 4);
}

int TOrvnArea::SetSize(double x, double y)
{
  const TOrvanaObject& dome = GetDome();
  if (!IsSlabSide(x, dome.ModuleX) || !IsSlabSide(y, dome.ModuleY))
    return 0;
  SizeX = x;
  SizeY = y;
  return RecalcDomeCentres();
}

const TOrvanaObject& TOrvnArea::GetDome() const { return GetDomeEntry(DomeIndex); }
const TDuvraObject& TOrvnArea::GetDuvra() const { return GetDuvraEntry(DuvraIndex); }
TOrvnSoil& TOrvnArea::GetSoil() const { return GetSoilEntry(SoilIndex); }

T2DRect TOrvnArea::GetRect() const { return T2DRect(-SizeX / 2, -SizeY / 2, SizeX / 2, SizeY / 2); }

T2DRect TOrvnArea::GetLoadExtent() const
{
  const double x = kMaxModulesPerSide * GetDome().ModuleX / 2, y = kMaxModulesPerSide * GetDome().ModuleY / 2;
  return T2DRect(-x, -y, x, y);
}

// Scales the soil's modulus by the share of a module's area that bears. With feet of 0.1 on a
// module of 0.5 and no sub-base, 0.04 of it remains.
double TOrvnArea::GetEffectiveWinkler() const
{
  const double k = GetSoil().Winkler;
  // The slab bears uniformly on a mud slab.
  if (MudSlabActive)
    return k;
  const TOrvanaObject& dome = GetDome();
  const double a = dome.ModuleX;
  const double f = dome.BearingWidth;
  // Without a sub-base only the bearing feet carry load.
  if (!AggregateActive)
    return k * f * f / (a * a);
  const double angle = std::fabs(SpreadAngle);
  if (angle < 90) {
    // An angle of 0 spreads without bound: the whole module bears. (Pi
    // rounded up would turn tan 90° into a huge negative width here.)
    double w = f + 2 * AggregateThickness * std::tan((90 - angle) / 180 * std::numbers::pi);
    // Spread areas of neighbouring feet meet at the module width, so the share stops at 1. With
    // 0.1 of aggregate at 45 degrees, feet of 0.1 widen to 0.3, a share of 0.36 on a 0.5 module.
    if (!(w < a))
      w = a;
    return k * w * w / (a * a);
  }
  return k;
}

int TOrvnArea::RecalcDomeCentres()
{
  const TOrvanaObject& dome = GetDome();
  std::vector<double> gapCentres;
  double start = 0;
  // The origin of minus half the side makes the centres relative to the slab's middle.
  LayOutModules(start, SizeX, -SizeX / 2, dome.ModuleX, 0, 1, 1, 0, DomeCentresX, gapCentres);
  start = 0;
  LayOutModules(start, SizeY, -SizeY / 2, dome.ModuleY, 0, 1, 1, 0, DomeCentresY, gapCentres);
  return 1;
}

void TOrvnArea::SerializeSoils(CArchive& ar)
{
  if (ar.IsStoring()) {
    const TSoilCatalogue& soils = GetSoilCatalogue();
    ar << static_cast<std::int32_t>(soils.size());
    for (const auto& soil : soils)
      soil->Serialize(ar);
    return;
  }
  CommitSoils(ReadSoils(ar));
}

void TOrvnArea::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The order here is the file format; the reading branch below must follow it field by field.
    ar << SizeX << SizeY;
    Grid.Serialize(ar);
    ar << std::int32_t(DomeIndex) << std::int32_t(DuvraIndex) << std::int32_t(SoilIndex)
       << std::int32_t(MudSlabActive) << MudSlabThickness << std::int32_t(AggregateActive) << AggregateThickness
       << SpreadAngle;
    SerializeSoils(ar);
    ar << MudSlabStrength;
    return;
  }

  // Everything is read into scratch values and taken only when the whole
  // record is read and sound.
  const int version = GetProjectFileVersion();
  double sizeX = 0, sizeY = 0;
  ar >> sizeX >> sizeY;
  TOrvnGrid grid = Grid;
  grid.Serialize(ar);
  std::int32_t dome = 0, duvra = 0, soil = 0, mudActive = 0;
  ar >> dome;
  dome = MapOldDomeIndex(dome, version);
  double mudThickness = 0;
  ar >> duvra >> soil >> mudActive >> mudThickness;
  // Files from before these fields keep the values the area already has.
  std::int32_t aggregateActive = AggregateActive;
  double aggregateThickness = AggregateThickness, spreadAngle = SpreadAngle;
  if (version >= kVersionAggregate)
    ar >> aggregateActive >> aggregateThickness >> spreadAngle;
  TSoilCatalogue soils = ReadSoils(ar);
  double mudStrength = MudSlabStrength;
  if (version >= kVersionMudSlabStrength)
    ar >> mudStrength;

  if (!InCatalogue(dome, GetDomeCatalogue().size()))
    Refuse("dome index outside the catalogue");
  if (!InCatalogue(duvra, GetDuvraCatalogue().size()))
    Refuse("secondary-element index outside the catalogue");
  // Checked against the soils just read, since they replace the present catalogue.
  if (!InCatalogue(soil, soils.size()))
    Refuse("soil index outside the catalogue");
  // Only after the dome index is known to be valid can its model give the size limits.
  const TOrvanaObject& model = GetDomeEntry(dome);
  if (!IsSlabSide(sizeX, model.ModuleX) || !IsSlabSide(sizeY, model.ModuleY))
    Refuse("slab size not positive or too large");
  if (!IsPositiveFinite(mudThickness) || !IsPositiveFinite(aggregateThickness))
    Refuse("sub-base thickness not positive");

  SizeX = sizeX;
  SizeY = sizeY;
  Grid = grid;
  DomeIndex = dome;
  DuvraIndex = duvra;
  SoilIndex = soil;
  MudSlabActive = mudActive;
  MudSlabThickness = mudThickness;
  AggregateActive = aggregateActive;
  AggregateThickness = aggregateThickness;
  SpreadAngle = spreadAngle;
  MudSlabStrength = mudStrength;
  CommitSoils(std::move(soils));
  // Runs last, because it reads the size and dome index just assigned.
  RecalcDomeCentres();
}
