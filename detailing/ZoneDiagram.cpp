/*
 * Draws bands beside a beam's axis that compare required with provided reinforcement, for bars or
 * for stirrups. TZoneDiagramArea::Draw shifts the view to the band origin and picks the diagram by
 * Mode; the diagram turns areas into stepped outlines with BuildBandPolyline and passes them to
 * DrawAreaBand or DrawStirrupBand. Both outlines raise one shared largest height, which decides
 * how far the ticks go. TBandPen sets up layer, colours and font for a band and puts font and
 * alignment back when it ends.
 */
#include "detailing/ZoneDiagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "detailing/ConcretePartSetting.h"
#include "detailing/ConcreteViewSetting.h"
#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "detailing/ProjectBeam.h"
#include "femodel/ExtBeamData.h"
#include "foundation/Units.h"
#include "rcsection/RodPosition.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/HatchLines.h"
#include "graphics/TextFont.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"

namespace {

constexpr double kTolerance = 1.0 / (1 << 23);
// acos(0.5) is a third of pi.
const double kPi = 3 * std::acos(0.5);

T2DPoint LeftNormal(const T2DPoint& d)
{
  return {-d.y, d.x};
}

T2DPoint Unit(const T2DPoint& p0, const T2DPoint& p1)
{
  const T2DPoint d{p1.x - p0.x, p1.y - p0.y};
  const double n = std::hypot(d.x, d.y);
  // Coincident points give a zero vector instead of a division by zero, so whatever is built along
  // it collapses onto the start point.
  return n > 0 ? T2DPoint{d.x / n, d.y / n} : T2DPoint{0, 0};
}

constexpr int kMeasuringContext = 3;
constexpr std::uint32_t kForeground = 0xFF000000;

T2DPoint Along(const T2DPoint& p, const T2DPoint& d, double k)
{
  return {p.x + k * d.x, p.y + k * d.y};
}

// The polyline closed back along the axis.
std::vector<T2DPoint> ClosedOnAxis(std::vector<T2DPoint> points, const T2DPoint& p0, const T2DPoint& p1)
{
  // points is a copy, so the caller's outline stays open and can be used again.
  points.push_back(p1);
  points.push_back(p0);
  return points;
}

// A dashed line across the band at height v with its label in a gap at
// the middle; the label is left out on a measuring context.
void DrawBandTick(TDoubleDC* dc, const TConcreteViewStyle& style, const T2DPoint& p0, const T2DPoint& p1,
                  double v, const std::string& label, bool measuring)
{
  const T2DPoint b = Unit(p0, p1);
  const T2DPoint c = LeftNormal(b);
  T2DPoint extent;
  // The width depends on the font selected at this moment, so the tick font must be selected
  // before the first tick.
  dc->GetTextExtent(extent, label);
  const double w = extent.x;
  const T2DPoint a = Along(p0, c, v), e = Along(p1, c, v);
  const T2DPoint mid{(a.x + e.x) / 2, (a.y + e.y) / 2};
  dc->SetStyle(style.PredimColour4, 2, 0);
  // The gap is one text width to each side of the middle: on a band from 0 to 10 with a text 1
  // wide, the dashes run from 0 to 4 and from 6 to 10.
  const T2DPoint before = Along(mid, b, -w), after = Along(mid, b, w);
  dc->DrawLine(T3DPoint(a.x, a.y, 0), T3DPoint(before.x, before.y, 0));
  dc->DrawLine(T3DPoint(after.x, after.y, 0), T3DPoint(e.x, e.y, 0));
  dc->SetStyle(kForeground, 0, 0);
  if (!measuring)
    dc->DrawText(T3DPoint(mid.x, mid.y, 0), label);
}

// The required band filled, the provided one hatched back-diagonally over
// it in the hatch colour.
void FillBands(TDoubleDC* dc, const TConcreteViewStyle& style, const T2DPoint& p0, const T2DPoint& p1,
               const std::vector<T2DPoint>& required, const std::vector<T2DPoint>& provided, double spacing)
{
  if (!required.empty())
    dc->FillPolygonArray2D(ClosedOnAxis(required, p0, p1));
  if (provided.empty())
    return;
  // The hatch comes after the fill so that it stays visible on top; the fill colour is put back
  // once it is drawn.
  dc->SetColor(1, style.PredimColour2);
  const THatchLines hatch({ClosedOnAxis(provided, p0, p1)}, T2DPoint(1, 1), spacing, 0, nullptr);
  hatch.Draw(dc);
  dc->SetColor(1, style.PredimColour);
}

// The band's layer, colours and tick font for the time of one band.
class TBandPen {
public:
  // Members are initialised in the order they are declared, so b must stay ahead of c, which is
  // computed from it. style refers into settings, which therefore have to outlive the pen.
  TBandPen(TDoubleDC* dc, const CConcreteViewSetting& settings, const T2DPoint& p0, const T2DPoint& p1)
      : dc(dc), style(settings.Style), measuring(dc->GetKind() == kMeasuringContext), b(Unit(p0, p1)),
        c(LeftNormal(b)), t(GetZoneBandTextHeight(settings))
  {
    dc->SetCurrentLayerByName(style.PredimLayer, 0, 0);
    dc->SetColor(1, style.PredimColour);
    dc->SetColor(2, style.PredimColour3);
    m_font.Create(settings.BuilderData.FontName, TTextFont::kindVector, t, 0,
                  std::atan2(b.y, b.x) * 180 / kPi, 0x30000);
  }
  // The tick font and alignment, until the band ends.
  void SelectTickFont()
  {
    // Call this once per pen: a second call would save the pen's own font as the one to go back
    // to.
    m_previousFont = dc->GetSelectedFont();
    dc->SelectFont(&m_font);
    m_previousAlign = dc->SetTextAlign(46);
    m_selected = true;
  }
  ~TBandPen()
  {
    // This body runs before m_font is destroyed, so the context is off that font in time. Layer
    // and colours are not put back.
    dc->SetStyle(kForeground, 0, 0);
    if (m_selected) {
      dc->SetTextAlign(m_previousAlign);
      dc->SelectFont(m_previousFont);
    }
  }
  TBandPen(const TBandPen&) = delete;
  TBandPen& operator=(const TBandPen&) = delete;

  TDoubleDC* dc;
  const TConcreteViewStyle& style;
  const bool measuring;
  const T2DPoint b, c;
  const double t;

private:
  TTextFont m_font;
  TTextFont* m_previousFont = nullptr;
  int m_previousAlign = 0;
  bool m_selected = false;
};

} // namespace

double GetBarAreaScale()
{
  return 1000 * GetBaseUnitInverse(0);
}

double GetStirrupAreaScale()
{
  return 1000 * GetBaseUnitInverse(0);
}

double GetZoneBandTextHeight(const CConcreteViewSetting& s)
{
  // Half the rod text height at drawing scale: a height of 3 at scale 50 with a unit factor of 1
  // gives 3 * 50 / 1000 / 2 = 0.075.
  return s.BuilderData.RodTextHeight * s.BuilderData.DrawingScale * GetBaseUnitInverse(0) / 1000 / 2;
}

double GetZoneBandGap(const CConcreteViewSetting& s)
{
  return 5 * s.BuilderData.DrawingScale * GetBaseUnitInverse(0) / 1000;
}

double GetBarStepHeight(int diameter)
{
  if (diameter <= 0)
    return 0;
  // The diameter is in millimetres and the radius in metres. For 16, r is 0.008 and the area about
  // 0.000201, so with a unit factor of 1 one bar is about 0.201 high.
  const double r = diameter / 2000.0;
  return GetBarAreaScale() * kPi * r * r;
}

int CountBandTicks(double height, double step)
{
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(step > 0) || !std::isfinite(height) || !std::isfinite(step))
    return 0;
  // Rounds up to whole steps: 0.5 over 0.2 gives 2 and a rest of 0.1, hence 3 ticks. A rest within
  // the tolerance adds none, so rounding noise does not produce an extra tick.
  const double whole = std::trunc(std::fabs(height) / step);
  // Keeps the conversion to int in range and the caller's tick loop bounded.
  if (whole > 1e6)
    return 0;
  const double rest = std::fabs(height) - whole * step;
  return int(whole) + (rest > kTolerance * GetBaseUnitInverse(0) ? 1 : 0);
}

std::string FormatStirrupTick(const SRodGroup& stirrup)
{
  char text[64];
  // The spacing rounded: 0.29 m is "29", not the "28" that truncating its
  // binary value would give.
  std::snprintf(text, sizeof text, "ø%d/%.0f %dbr.", stirrup.Diameter, stirrup.Spacing * 100, stirrup.Count);
  return text;
}

std::vector<SRodGroup> SelectStirrupTicks(const std::vector<SRodGroup>& candidates, double height,
                                          double limitSpacing)
{
  std::vector<SRodGroup> ticks;
  for (const SRodGroup& c : candidates) {
    if (limitSpacing > c.Spacing)
      ticks.push_back(c);
    // The stop test also counts candidates left out for their spacing, so the order of the list
    // matters. With a limit of 0.2, a height of 0.6 and spacings 0.25, 0.15, 0.10 standing 0.4,
    // 0.67 and 1.0 high, only 0.15 is kept.
    if (GetStirrupAreaScale() * GetStirrupAreaPerLength(c) >= std::fabs(height))
      break;
  }
  return ticks;
}

std::vector<T2DPoint> BuildBandPolyline(const T2DPoint& p0, const T2DPoint& p1,
                                        const std::vector<double>& abscissas,
                                        const std::vector<double>& heights, bool perInterval, double scale,
                                        int side, bool mirror, double length, double& largest)
{
  std::vector<T2DPoint> points;
  const T2DPoint b = Unit(p0, p1);
  const T2DPoint c = LeftNormal(b);
  for (size_t i = 1; i < abscissas.size(); ++i) {
    const size_t need = perInterval ? i - 1 : i;
    if (need >= heights.size())
      break;
    // With one height per station, the interval takes the larger of its two ends: stations at 0,
    // 2, 5 with heights 1, 3, 2 give 3 on both intervals. Two points per interval make the outline
    // a staircase.
    const double value = perInterval ? heights[i - 1] : std::max(heights[i - 1], heights[i]);
    const double v = side * scale * value;
    // largest is only ever raised, so a caller can pass the same variable for several outlines and
    // get their joint maximum.
    largest = std::max(largest, std::fabs(v));
    for (double x : {abscissas[i - 1], abscissas[i]}) {
      const double along = mirror ? length - x : x;
      points.push_back({p0.x + along * b.x + v * c.x, p0.y + along * b.y + v * c.y});
    }
  }
  return points;
}

void BuildDeficitOutline(const T2DPoint& p0, const T2DPoint& p1, const std::vector<T2DPoint>& provided,
                         const std::vector<T2DPoint>& required, std::vector<T2DPoint>& out)
{
  out.clear();
  if (provided.empty()) {
    out = required;
    return;
  }
  if (required.empty()) {
    out = {p0, p1};
    return;
  }
  T2DFrame frame;
  frame.SetFromTwoPoints(p0, p1);
  double previous = 0;
  size_t i = 1, j = 1;
  // Walks both staircases at once; the odd indices are the interval ends. Each round writes one
  // flat piece up to the nearer end, then advances the outline that ended there. Provided 2 over 0
  // to 10 against required 3 up to 4 and 1 beyond gives a deficit of 1 from 0 to 4 and 0 from 4 to
  // 10.
  while (i < provided.size() && j < required.size()) {
    const T2DPoint pv = frame.PointToLocal(provided[i]);
    const T2DPoint r = frame.PointToLocal(required[j]);
    const double e = std::fabs(r.y) <= std::fabs(pv.y) ? 0 : r.y - pv.y;
    const double end = std::min(pv.x, r.x);
    out.push_back(frame.PointToWorld({previous, e}));
    out.push_back(frame.PointToWorld({end, e}));
    previous = end;
    if (pv.x <= r.x)
      i += 2;
    else
      j += 2;
  }
}

void DrawAreaBand(TDoubleDC* dc, const CConcreteViewSetting& settings, const SAreaBand& band)
{
  if (!dc)
    return;
  TBandPen pen(dc, settings, band.p0, band.p1);
  // In this mode only the shortfall is filled; the ticks below still follow the full band.largest.
  if (settings.ParamMode == 1) {
    std::vector<T2DPoint> deficit;
    BuildDeficitOutline(band.p0, band.p1, band.provided, band.required, deficit);
    if (!band.required.empty())
      dc->FillPolygonArray2D(ClosedOnAxis(deficit, band.p0, band.p1));
  } else {
    FillBands(dc, pen.style, band.p0, band.p1, band.required, band.provided, pen.t);
  }

  const double step = GetBarStepHeight(band.diameter);
  const int ticks = CountBandTicks(band.largest, step);
  pen.SelectTickFont();
  for (int k = 1; k <= ticks; ++k) {
    char label[32];
    std::snprintf(label, sizeof label, "%dø%d", k, band.diameter);
    DrawBandTick(dc, pen.style, band.p0, band.p1, k * band.side * step, label, pen.measuring);
  }

  // A pillar's band has a fixed height from the settings, while a beam's ends at its last tick:
  // three steps of 0.201 make 0.603.
  const double top = band.pillar ? settings.AreaBandHeight : ticks * step;
  const T2DPoint V = Along(band.p0, pen.c, band.side * top), Z = Along(band.p1, pen.c, band.side * top);
  dc->SetStyle(pen.style.PredimColour, 0, 0);
  dc->DrawLine(T3DPoint(band.p0.x, band.p0.y, 0), T3DPoint(V.x, V.y, 0));
  dc->DrawLine(T3DPoint(band.p1.x, band.p1.y, 0), T3DPoint(Z.x, Z.y, 0));
  if (!pen.measuring && top > 0) {
    const T2DPoint up{band.side * pen.c.x, band.side * pen.c.y};
    DrawArrowHead(dc, V, up, 4, pen.t);
    DrawArrowHead(dc, Z, up, 4, pen.t);
  }
  dc->SetStyle(pen.style.PredimColour4, 2, 0);
  dc->DrawLine(T3DPoint(V.x, V.y, 0), T3DPoint(Z.x, Z.y, 0));
}

void DrawStirrupBand(TDoubleDC* dc, const CConcreteViewSetting& settings, const SStirrupBand& band)
{
  if (!dc)
    return;
  TBandPen pen(dc, settings, band.p0, band.p1);
  if (settings.ParamMode != 1)
    FillBands(dc, pen.style, band.p0, band.p1, band.required, band.provided, pen.t);

  pen.SelectTickFont();
  // h keeps the height of the last candidate looked at, even one without a tick, and the end lines
  // are drawn to it. With no candidates it stays 0 and they have no length.
  double h = 0;
  for (const SRodGroup& candidate : band.candidates) {
    h = GetStirrupAreaScale() * GetStirrupAreaPerLength(candidate);
    if (band.limitSpacing > candidate.Spacing)
      DrawBandTick(dc, pen.style, band.p0, band.p1, band.side * h, FormatStirrupTick(candidate),
                   pen.measuring);
    if (h >= band.largest)
      break;
  }
  dc->SetStyle(pen.style.PredimColour, 0, 0);
  const T2DPoint V = Along(band.p0, pen.c, band.side * h), Z = Along(band.p1, pen.c, band.side * h);
  dc->DrawLine(T3DPoint(band.p0.x, band.p0.y, 0), T3DPoint(V.x, V.y, 0));
  dc->DrawLine(T3DPoint(band.p1.x, band.p1.y, 0), T3DPoint(Z.x, Z.y, 0));
}

std::string GetPillarAreaCaption(int layoutCode)
{
  switch (layoutCode) {
  case 4:
    return "Aree pred. Angolo";
  case 5:
    return "Aree pred. Dir.XX";
  case 6: {
    std::string direction;
    GetDirectionName(direction);
    return "Aree pred. Dir." + direction;
  }
  default:
    return {};
  }
}

std::string GetPillarStirrupCaption(int direction)
{
  return direction == 0 ? "Staffe Dir.1" : direction == 1 ? "Staffe Dir.2" : std::string();
}

void TZoneDiagramArea::DrawCaption(TDoubleDC* dc, const CConcreteViewSetting& settings) const
{
  // Only the pillar's project beam with index 0 gets a caption, so the others do not repeat it.
  if (!dc || dc->GetKind() == kMeasuringContext || !ProjectBeam || ProjectBeam->GetIndex() != 0 ||
      !ProjectBeam->GetSourceBeam() || !ProjectBeam->GetSourceBeam()->IsPillar() || Caption.empty())
    return;
  const double t = GetZoneBandTextHeight(settings);
  const T2DPoint p0 = ProjectBeam->GetPlanStart();
  const T2DPoint u = Unit(p0, ProjectBeam->GetPlanEnd());
  const T2DPoint n = LeftNormal(u);
  const double across = Side * settings.AreaBandHeight / 2;
  TTextFont font;
  font.Create(settings.BuilderData.FontName, TTextFont::kindVector, t, 0, 0, 0x30000);
  TTextFont* previousFont = dc->GetSelectedFont();
  dc->SelectFont(&font);
  const int previousAlign = dc->SetTextAlign(6);
  // Set back one text height before the start of the axis and halfway across the band.
  dc->DrawText(T3DPoint(p0.x + across * n.x - t * u.x, p0.y + across * n.y - t * u.y, 0), Caption);
  dc->SetTextAlign(previousAlign);
  dc->SelectFont(previousFont);
}

namespace {

// The bars the beam has, from its linked bars: at the middle of each
// stretch between two layout changes, the area of the section's bars of
// the kind.
bool CollectBeamBarAreas(TConcreteBeam& beam, int kindCode, std::vector<double>& abscissas,
                         std::vector<double>& areas)
{
  abscissas.clear();
  areas.clear();
  TConcreteSection* section = beam.GetConcreteSection();
  std::vector<double> breaks;
  if (!section || !beam.CollectRodBreakPoints(breaks, false) || breaks.size() < 2)
    return false;
  for (size_t i = 1; i < breaks.size(); ++i) {
    double area = 0;
    // The call has to come first, as the section's array is read for the position it was given.
    // The middle of the stretch keeps clear of the breaks, where the layout changes.
    if (beam.GetRodPositionsAt(0.5 * (breaks[i - 1] + breaks[i]), true, false))
      for (const SRodPosition& bar : section->GetRodPositionArray())
        if (bar.GetSideCode() == kindCode)
          area += bar.GetScaledArea();
    areas.push_back(area);
  }
  abscissas = std::move(breaks);
  return true;
}

// Replaceable through SetProvidedBarAreaSource; it may be null, in which case DrawAreaDiagram
// draws no provided band.
TProvidedBarAreas g_providedBarAreas = CollectBeamBarAreas;

TConcretePartSetting* PartSettingOf(const TConcreteBeam* beam)
{
  // A null beam gives a null setting, so the diagrams cover both cases with one test before they
  // use the beam.
  return beam ? GetConcretePartSetting(beam->GetPart()) : nullptr;
}

} // namespace

void SetProvidedBarAreaSource(TProvidedBarAreas source)
{
  g_providedBarAreas = source;
}

TProvidedBarAreas GetProvidedBarAreaSource()
{
  return g_providedBarAreas;
}

void CollectProvidedStirrupAreas(const TConcreteBeam& beam, int direction, std::vector<double>& abscissas,
                                 std::vector<double>& areas)
{
  abscissas.clear();
  areas.clear();
  beam.GetHangerGroupBounds(abscissas, false);
  for (size_t i = 1; i < abscissas.size(); ++i) {
    std::vector<THangerGroup*> groups;
    double sum = 0;
    // Groups are looked up at the start of each interval and their areas added up; an interval
    // without groups keeps a 0, so areas stays one shorter than abscissas.
    if (beam.FindHangerGroupsAt(abscissas[i - 1], groups))
      for (const THangerGroup* g : groups)
        sum += g->GetAreaPerLength(direction, false);
    areas.push_back(sum);
  }
}

void TZoneDiagramArea::Draw(TDoubleDC* dc, const CConcreteViewSetting& settings) const
{
  if (!dc || !ProjectBeam)
    return;
  TViewState* view = dc->GetViewState();
  if (view) {
    // The push must be matched by the pop at the end, so nothing in between may return early. The
    // caption is drawn inside the shift too.
    view->PushMatrix();
    view->GetCurrentMatrix().Translate(BandOrigin.x, BandOrigin.y, BandOrigin.z);
  }
  if (Mode == -1)
    DrawAreaDiagram(dc, settings);
  else
    DrawStirrupDiagram(dc, settings);
  DrawCaption(dc, settings);
  if (view)
    view->PopMatrix();
}

void TZoneDiagramArea::DrawAreaDiagram(TDoubleDC* dc, const CConcreteViewSetting& settings) const
{
  TConcreteBeam* beam = ProjectBeam->GetSourceBeam();
  const TConcretePartSetting* partSetting = PartSettingOf(beam);
  if (!partSetting)
    return;
  SAreaBand band;
  band.p0 = ProjectBeam->GetPlanStart();
  band.p1 = ProjectBeam->GetPlanEnd();
  band.side = Side;
  band.pillar = beam->IsPillar();
  band.diameter = partSetting->ReferenceDiameter;
  const bool mirror = beam->GetAxisSign() < 0;
  const double length = beam->GetLength();
  const double scale = GetBarAreaScale();
  // Without this data, or with an index outside 0 to 4, the required outline stays empty and the
  // provided one is still drawn.
  if (auto* data = dynamic_cast<TExtConcreteBeamData*>(ProjectBeam->BeamData);
      data && AreaIndex >= 0 && AreaIndex < 5)
    band.required = BuildBandPolyline(band.p0, band.p1, data->GetPositions(), data->GetRequired(AreaIndex),
                                      false, scale, Side, mirror, length, band.largest);
  std::vector<double> abscissas, areas;
  // These areas come one per stretch, hence perInterval is true, whereas the required ones above
  // belong to stations.
  if (g_providedBarAreas && g_providedBarAreas(*beam, KindCode, abscissas, areas))
    band.provided = BuildBandPolyline(band.p0, band.p1, abscissas, areas, true, scale, Side, mirror, length,
                                      band.largest);
  DrawAreaBand(dc, settings, band);
}

void TZoneDiagramArea::DrawStirrupDiagram(TDoubleDC* dc, const CConcreteViewSetting& settings) const
{
  TConcreteBeam* beam = ProjectBeam->GetSourceBeam();
  const TConcretePartSetting* partSetting = PartSettingOf(beam);
  if (!partSetting || Mode < 0 || Mode > 1)
    return;
  SStirrupBand band;
  band.p0 = ProjectBeam->GetPlanStart();
  band.p1 = ProjectBeam->GetPlanEnd();
  band.side = Side;
  const double scale = GetStirrupAreaScale();
  if (auto* data = dynamic_cast<TExtConcreteBeamData*>(ProjectBeam->BeamData)) {
    // Stirrup bands are not mirrored, so the length passed along is unused and 0 will do.
    band.required = BuildBandPolyline(band.p0, band.p1, data->GetPositions(), data->GetTransverse(Mode),
                                      false, scale, Side, false, 0, band.largest);
    band.limitSpacing = data->GetSmallest(Mode);
  }
  std::vector<double> abscissas, areas;
  CollectProvidedStirrupAreas(*beam, Mode, abscissas, areas);
  band.provided =
      BuildBandPolyline(band.p0, band.p1, abscissas, areas, true, scale, Side, false, 0, band.largest);
  partSetting->BuildStirrupCandidates(band.candidates);
  DrawStirrupBand(dc, settings, band);
}
