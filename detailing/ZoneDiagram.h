// The zone-diagram bands beside a project beam: along the beam they compare
// the steel the predimensioning asks for with the steel the beam has, as
// bar areas (a bar area A drawn K·A high) or stirrup areas per length (a
// drawn Ks·a high), with ticks at whole numbers of reference bars or at the
// candidate stirrup arrangements.
#pragma once

#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/RodGroupArray.h"

class CConcreteViewSetting;
class TConcreteBeam;
class TDoubleDC;
class TProjectBeam;

// One band of one draw; the caller owns the bands and deletes them.
class TZoneDiagramArea {
public:
  TZoneDiagramArea(TProjectBeam* beam, int areaIndex, int kindCode, int side, int mode)
      : ProjectBeam(beam), KindCode(kindCode), AreaIndex(areaIndex), Side(side), Mode(mode)
  {
  }

  T3DPoint BandOrigin;
  TProjectBeam* ProjectBeam = nullptr;
  // 0x8000 top, 0x8001 bottom bars of a beam; a pillar's layout code OR
  // 0x8000; the direction of a stirrup band.
  int KindCode = 0;
  // The beam data's area list, or the stirrup direction.
  int AreaIndex = 0;
  // +1 or -1: the side of the axis (along its left normal) the band grows to.
  int Side = 1;
  // -1 bar areas; 0 or 1 stirrups of that direction.
  int Mode = -1;
  std::string Caption;

  // The band moved to BandOrigin: bar areas or stirrups from the beam's
  // data against what the beam has, then the caption.
  void Draw(TDoubleDC* dc, const CConcreteViewSetting& settings) const;
  // The caption beside the bands of the first pillar of a drawing, at the
  // middle of the band's height before the pillar's start; not on a
  // measuring context.
  void DrawCaption(TDoubleDC* dc, const CConcreteViewSetting& settings) const;
  // Nothing without the part setting of the concrete beam's part.
  void DrawAreaDiagram(TDoubleDC* dc, const CConcreteViewSetting& settings) const;
  void DrawStirrupDiagram(TDoubleDC* dc, const CConcreteViewSetting& settings) const;
};

// The bars a concrete beam has, for the provided bar band: the abscissas
// where its layout changes and, per interval, the area (m²) of the bars of
// a kind (0x8000 top, 0x8001 bottom, a pillar's layout code OR 0x8000).
// By default the beam's own linked bars; without a source no provided bars
// are shown.
using TProvidedBarAreas = bool (*)(TConcreteBeam& beam, int kindCode, std::vector<double>& abscissas,
                                   std::vector<double>& areas);
void SetProvidedBarAreaSource(TProvidedBarAreas source);
TProvidedBarAreas GetProvidedBarAreaSource();

// The stirrup steel per length (m²/m) of direction 0 or 1 the beam's
// stirrup groups give, per interval between the groups' bounds.
void CollectProvidedStirrupAreas(const TConcreteBeam& beam, int direction, std::vector<double>& abscissas,
                                 std::vector<double>& areas);

// Captions of a pillar's bands: by layout code (4 corner bars, 5 and 6 the
// two face directions) for bar areas, by direction (0, 1) for stirrups;
// empty for any other.
std::string GetPillarAreaCaption(int layoutCode);
std::string GetPillarStirrupCaption(int direction);

// K and Ks: internal lengths per square metre of steel, and per square
// metre per metre (1 cm² and 1 cm²/m both 0.1 m high).
double GetBarAreaScale();
double GetStirrupAreaScale();

// Text height of the bands (half the rod labels' paper height) and the gap
// between bands (5 paper millimetres), in internal lengths.
double GetZoneBandTextHeight(const CConcreteViewSetting& settings);
double GetZoneBandGap(const CConcreteViewSetting& settings);

// The band height of one bar of `diameter` mm; 0 for a diameter of 0 or
// less.
double GetBarStepHeight(int diameter);

// How many ticks a band `height` high gets at `step`: the whole steps, and
// one more for a remainder above 2^-23 of the length unit. None for a step
// that is not positive (a bad reference diameter, an empty list).
int CountBandTicks(double height, double step);

// "ø8/20 2br.": diameter, spacing in centimetres (rounded), legs.
std::string FormatStirrupTick(const SRodGroup& stirrup);

// The stirrup candidates a band `height` high labels: in order, those with
// a spacing below `limitSpacing` (metres), up to and including the first
// whose band height reaches `height`.
std::vector<SRodGroup> SelectStirrupTicks(const std::vector<SRodGroup>& candidates, double height,
                                          double limitSpacing);

// A stepped band outline: for each interval [x(i-1), x(i)] of `abscissas`
// (lengths from P0 along P0→P1), the height of `heights`'s larger end value
// (or of the interval's own value when `heights` has one per interval)
// scaled by `scale` on the side `side` of the left normal; two points per
// interval. `mirror` measures abscissas from P1 (a beam drawn backwards,
// of length `length`). The largest height magnitude comes out in `largest`.
std::vector<T2DPoint> BuildBandPolyline(const T2DPoint& p0, const T2DPoint& p1,
                                        const std::vector<double>& abscissas,
                                        const std::vector<double>& heights, bool perInterval, double scale,
                                        int side, bool mirror, double length, double& largest);

// The part of the required band `required` that the provided one
// `provided` does not cover, walked interval by interval in the frame of
// P0 towards P1: (P0, P1) when nothing is required, the required band when
// nothing is provided.
void BuildDeficitOutline(const T2DPoint& p0, const T2DPoint& p1, const std::vector<T2DPoint>& provided,
                         const std::vector<T2DPoint>& required, std::vector<T2DPoint>& out);

// What one bar-area band draws: the axis P0→P1, the side, the required
// and provided polylines (BuildBandPolyline), their largest height and the
// reference diameter of the ticks.
struct SAreaBand {
  T2DPoint p0, p1;
  int side = 1;
  std::vector<T2DPoint> required;
  std::vector<T2DPoint> provided;
  double largest = 0;
  int diameter = 16;
  // A pillar's bands end at the running band height.
  bool pillar = false;
};

// On the predimensioning layer: the required band filled (or, with
// ParamMode 1, only its uncovered part), the provided one hatched, a
// dashed tick with its label "kød" at every whole number of reference bars
// and the band's ends. A measuring context gets no labels or arrows.
void DrawAreaBand(TDoubleDC* dc, const CConcreteViewSetting& settings, const SAreaBand& band);

// What one stirrup band draws: the axis, the side, the required and
// provided stirrup polylines, their largest height, the smallest spacing
// limit the design found (metres) and the candidate arrangements by
// ascending area (BuildStirrupCandidates).
struct SStirrupBand {
  T2DPoint p0, p1;
  int side = 1;
  std::vector<T2DPoint> required;
  std::vector<T2DPoint> provided;
  double largest = 0;
  double limitSpacing = 1.7976931348623157e308;
  std::vector<SRodGroup> candidates;
};

// The required band filled and the provided one hatched (neither with
// ParamMode 1), a labelled tick at each candidate spaced below the limit
// up to the first that covers the band, and the ends at that candidate.
void DrawStirrupBand(TDoubleDC* dc, const CConcreteViewSetting& settings, const SStirrupBand& band);
