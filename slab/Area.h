// The slab in plan: size, dome model, secondary element, soil, sub-base,
// load-cell grid and the dome centres that follow from size and model.
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"
#include "slab/Grid.h"
#include "slab/SlabCatalogues.h"

class TDoubleDC;
class TOrvnViewSetting;

// One-dimensional module layout. Mode 1 centres the pattern on the length
// and replaces `startOffset` by the remainder left before it. Modules come
// in groups of `groupCount`, groups separated by `gap` when `gapFlag` is
// set. Returns the number of centres; a pattern whose step is not positive,
// or that would hold more than kMaxLayoutModules modules, gives none.
constexpr int kMaxLayoutModules = 1000000;
int LayOutModules(double& startOffset, double length, double origin, double module, double gap, int mode,
                  int groupCount, int gapFlag, std::vector<double>& centres, std::vector<double>& gapCentres);

class TOrvnArea : public CObject {
  DECLARE_SERIAL(TOrvnArea)
public:
  // Most dome modules along one side of a slab; larger sizes are refused.
  static constexpr double kMaxModulesPerSide = 10000;
  // Shortest side (m): meshing and drawing divide by the size.
  static constexpr double kMinSide = 0.01;

  // Fills the program-wide catalogues that are still empty.
  TOrvnArea();

  // Refuses (0, nothing changed) unless both sizes are at least kMinSide
  // and finite and hold at most kMaxModulesPerSide modules of the dome model.
  int SetSize(double x, double y);
  const TOrvanaObject& GetDome() const;
  const TDuvraObject& GetDuvra() const;
  TOrvnSoil& GetSoil() const;
  T2DRect GetRect() const;
  // Where loads may lie: the largest slab of the dome model, centred like
  // the slab. Farther loads could not be meshed or drawn.
  T2DRect GetLoadExtent() const;
  // Subgrade modulus under the slab, reduced to the bearing feet of the
  // domes and spread through an aggregate sub-base (N/m³).
  double GetEffectiveWinkler() const;
  int RecalcDomeCentres();
  // The slab outline, and by the view's flags its dimensions, domes, load
  // cells and axes.
  void Draw(TDoubleDC& dc, const TOrvnViewSetting& view) const;

  // Reading refuses a record with an index outside its catalogue, a cell
  // count outside 1 .. 10 or a size or thickness not positive and finite;
  // a refused record leaves area, grid and soil catalogue unchanged.
  void Serialize(CArchive& ar) override;
  // The program-wide soil catalogue: count, then every soil's record.
  void SerializeSoils(CArchive& ar);

  double SizeX = 4;
  double SizeY = 4;
  TOrvnGrid Grid;
  int DomeIndex = 6;
  int DuvraIndex = 0;
  int SoilIndex = 10;
  int MudSlabActive = 0;
  double MudSlabThickness = 0.1;
  double MudSlabStrength = 12000000; // Pa
  int AggregateActive = 0;
  double AggregateThickness = 0.3;
  double SpreadAngle = 60; // degrees from the horizontal
  std::vector<double> DomeCentresX;
  std::vector<double> DomeCentresY;
};
