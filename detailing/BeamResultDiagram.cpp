/*
 * Fills and draws the diagram of a result quantity along a beam, with its grid, support marks and
 * value labels. The lines hold values as evaluated; the diagram scale and Sign come in when
 * something is drawn, and the unit factor when a number is written. ComputeLine, SetLine and
 * CopyFrom fill the lines, and ResetLabels, called after filling, picks the labelled positions
 * from them. Draw runs DrawFrame first, which refreshes the extremes and label heights that grid
 * and labels rest on, and then puts the curves over it.
 */
#include "detailing/BeamResultDiagram.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "detailing/ConcreteViewSetting.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "foundation/NumString.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

namespace {

constexpr double kTolerance = 1.0 / (1 << 23);
constexpr std::uint32_t kGrey = 0x808080;
constexpr double kLabelThreshold = 0.05;

double Metre()
{
  return GetBaseUnitInverse(0);
}

std::string NumberText(double value)
{
  CNumString text(0);
  text.SetValue(value);
  return text;
}

// Piecewise-linear value of a polyline at x, held beyond its ends.
double ValueAt(const std::vector<T2DPoint>& p, double x)
{
  // Needs the points in ascending x. Between (0,0) and (2,10), x = 1 gives 0 + 10 * 1 / 2 = 5.
  // Where two points share an x, as at a jump, the earlier value is returned.
  if (p.empty())
    return 0;
  if (x <= p.front().x)
    return p.front().y;
  for (size_t i = 1; i < p.size(); ++i) {
    if (x <= p[i].x) {
      const double dx = p[i].x - p[i - 1].x;
      return dx > 0 ? p[i - 1].y + (p[i].y - p[i - 1].y) * (x - p[i - 1].x) / dx : p[i].y;
    }
  }
  return p.back().y;
}

void Line(TDoubleDC* dc, double x0, double y0, double x1, double y1)
{
  dc->DrawLine(T3DPoint(x0, y0, 0), T3DPoint(x1, y1, 0));
}

// The part of an envelope segment (a at x0, b at x1, already scaled) on
// its own side of the zero line: positive for the maximum, negative for
// the minimum; one wholly on the other side lies on the zero line.
void DrawEnvelopeSide(TDoubleDC* dc, double x0, double a, double x1, double b, int side, int sign)
{
  const bool aIn = side * a >= 0, bIn = side * b >= 0;
  if (aIn && bIn) {
    Line(dc, x0, sign * a, x1, sign * b);
  } else if (!aIn && !bIn) {
    Line(dc, x0, 0, x1, 0);
  } else {
    // The ends lie on different sides, so a - b is not zero. With x0 = 0, a = 4, x1 = 3, b = -2
    // and side +1, xc is 3 * 4 / 6 = 2: the line falls from 4 to the zero line at 2, and the
    // stretch beyond is not drawn.
    const double xc = x0 + (x1 - x0) * a / (a - b);
    if (aIn)
      Line(dc, x0, sign * a, xc, 0);
    else
      Line(dc, xc, 0, x1, sign * b);
  }
}

} // namespace

// --- SPrjParamLine ---------------------------------------------------------

void SPrjParamLine::AddLabelPosition(double x)
{
  // Both lists get the same x, and DrawLabels relies on entry k of each being one position. The
  // heights stay 0 until UpdateExtremes reads them off the polylines.
  LabelPoints[0].push_back({x, 0});
  LabelPoints[1].push_back({x, 0});
}

void SPrjParamLine::SetStyle(std::uint32_t colour, int lineType, int width, int which)
{
  for (int i = 0; i < 2; ++i)
    if (which == -1 || which == i)
      Styles[i] = {colour, lineType, width};
}

void SPrjParamLine::UpdateExtremes()
{
  // Extremes[0] is the lowest and Extremes[1] the highest point over both polylines. Strict
  // comparisons keep the first of equal points, which decides where the label sits.
  bool any = false;
  for (const auto& polyline : Polylines) {
    for (const T2DPoint& p : polyline) {
      if (!any || p.y < Extremes[0].y)
        Extremes[0] = p;
      if (!any || p.y > Extremes[1].y)
        Extremes[1] = p;
      any = true;
    }
  }
  if (!any)
    Extremes[0] = Extremes[1] = {0, 0};
  for (int i = 0; i < 2; ++i)
    for (T2DPoint& label : LabelPoints[i])
      label.y = ValueAt(Polylines[i], label.x);
}

bool SPrjParamLine::IsShown(const CConcreteViewSetting& s) const
{
  if (LineKind == KIND_ENVELOPE)
    return s.DrawFlags & CConcreteViewSetting::DRAW_RESULT_LINES_1;
  if (LineKind == KIND_SECOND)
    return s.DrawFlags & CConcreteViewSetting::DRAW_RESULT_LINES_2;
  return true;
}

void SPrjParamLine::Draw(TDoubleDC* dc, int sign, const CConcreteViewSetting& settings) const
{
  if (!IsShown(settings))
    return;
  const double S = settings.BeamResultStyle.DiagramScale;
  if (LineKind != KIND_ENVELOPE) {
    for (int i = 0; i < 2; ++i) {
      if (Polylines[i].empty())
        continue;
      dc->SetStyle(Styles[i].colour, Styles[i].lineType, Styles[i].width);
      std::vector<T3DPoint> points;
      for (const T2DPoint& p : Polylines[i])
        points.emplace_back(p.x, sign * S * p.y, 0);
      dc->DrawPolylineArray3D(points, 0);
    }
    return;
  }
  const auto& hi = Polylines[0];
  const auto& lo = Polylines[1];
  if (hi.empty())
    return;
  dc->SetStyle(Styles[0].colour, Styles[0].lineType, Styles[0].width);
  // With no lower curve the upper one is drawn whole, whichever side it falls on, and closed to
  // the zero line at both ends.
  if (lo.empty()) {
    std::vector<T2DPoint> points;
    for (const T2DPoint& p : hi)
      points.push_back({p.x, sign * S * p.y});
    dc->DrawPolylineArray2D(points, 0);
    Line(dc, hi.front().x, points.front().y, hi.front().x, 0);
    Line(dc, hi.back().x, points.back().y, hi.back().x, 0);
    return;
  }
  // Closes the start between the two curves, each kept on its own side of zero: values 5 and 3
  // give a line from 5 to 0.
  Line(dc, hi[0].x, sign * std::max(S * hi[0].y, 0.0), hi[0].x, sign * std::min(S * lo[0].y, 0.0));
  const size_t n = std::min(hi.size(), lo.size());
  for (size_t i = 1; i < n; ++i) {
    DrawEnvelopeSide(dc, lo[i - 1].x, S * lo[i - 1].y, lo[i].x, S * lo[i].y, -1, sign);
    DrawEnvelopeSide(dc, hi[i - 1].x, S * hi[i - 1].y, hi[i].x, S * hi[i].y, +1, sign);
  }
}

void SPrjParamLine::DrawLabels(TDoubleDC* dc, double r, double Y, double length) const
{
  // Extremes and LabelPoints must be current, which DrawFrame sees to through UpdateExtremes. r
  // turns a value into display units, Y into a drawn height.
  DrawValueLabel(dc, Extremes[0], r, Y, length);
  DrawValueLabel(dc, Extremes[1], r, Y, length);
  const size_t n = std::min(LabelPoints[0].size(), LabelPoints[1].size());
  for (size_t k = 0; k < n; ++k) {
    const T2DPoint& a = LabelPoints[0][k];
    const T2DPoint& b = LabelPoints[1][k];
    // Values on different sides of zero, such as 5 and -3, are both labelled; of 5 and 3 the
    // larger magnitude alone is.
    if ((a.y >= 0) != (b.y >= 0)) {
      DrawValueLabel(dc, a, r, Y, length);
      DrawValueLabel(dc, b, r, Y, length);
    } else {
      DrawValueLabel(dc, std::fabs(a.y) >= std::fabs(b.y) ? a : b, r, Y, length);
    }
  }
}

void SPrjParamLine::DrawValueLabel(TDoubleDC* dc, const T2DPoint& p, double r, double Y, double length) const
{
  const double v = r * p.y;
  // The threshold applies to the number as displayed. The negated test also drops a value that is
  // not a number.
  if (!(std::fabs(v) > kLabelThreshold))
    return;
  const std::string text = NumberText(v);
  T2DPoint extent;
  dc->GetTextExtent(extent, text);
  const TTextFont* font = dc->GetSelectedFont();
  const double h = font ? font->m_height : 0;
  int dir = 1, align = 0;
  // The leader takes 2 h and the gap before the text h / 5, so 3 h leaves some room. With p.x = 5,
  // text 0.5 wide and h = 0.2, the sum 6.1 passes a length of 6 and the label turns left.
  if (LabelSide != -1 || p.x + extent.x + 3 * h > length) {
    dir = -1;
    align = 2;
  }
  const T2DPoint q{p.x, Y * p.y};
  const double s = q.y > 0 ? 1 : -1;
  const T2DPoint knee{q.x + dir * h, q.y + s * h};
  const T2DPoint end{knee.x + dir * h, knee.y};
  const int previous = dc->SetTextAlign(align | 0x28);
  dc->DrawPolylineArray2D(std::vector<T2DPoint>{q, knee, end}, 0);
  dc->DrawText(T3DPoint(end.x + dir * h / 5, end.y, 0), text);
  dc->SetTextAlign(previous);
}

// --- grid ------------------------------------------------------------------

SDiagramGrid ComputeDiagramGrid(double f)
{
  SDiagramGrid grid;
  if (!(f > 0) || !std::isfinite(f))
    return grid;
  // The conversion cuts toward zero, so a negative exponent is lowered by one: 0.05 has the
  // logarithm -1.3, g goes from -1 to -2, and the unit 0.01 gives 5 lines.
  int g = int(std::log10(f));
  if (g < 0)
    --g;
  grid.unit = std::pow(10.0, g);
  const double units = f / grid.unit;
  // f = 23 has unit 10 and 2.3 units, cut to 2 and raised to 3, so the lines reach 30. The
  // tolerance keeps a rounding error in the ratio from adding a line.
  grid.count = int(units + kTolerance);
  if (std::fabs(units - grid.count) > kTolerance)
    ++grid.count;
  // Above six, every second line is kept and the count made even, so that the outermost line falls
  // on a step: f = 63 gives 7, then 8, with lines at 20, 40, 60 and 80.
  if (grid.count > 6) {
    grid.step = 2;
    grid.count += grid.count % 2;
  }
  return grid;
}

// --- TProjBeamParam --------------------------------------------------------

void TProjBeamParam::Clear()
{
  Owner = nullptr;
  Sign = 1;
  SectionMark = 0;
  MinimumExtent = 0;
  BeamIndex = -1;
  InternalUnit = TUnitsType();
  DisplayUnit = TUnitsType();
  Lines.clear();
  StartSupport = EndSupport = 0;
}

int TProjBeamParam::ComputeLine(TConcreteBeam* beam, CFemViewSetting* settings, int a)
{
  // Dropped first, so after a plain ComputeLine, or a failed one, the diagram belongs to no
  // project beam.
  Owner = nullptr;
  if (!settings || !beam || a < 0 || a > 1)
    return 0;
  StartSupport = beam->GetEndZone(0).SupportOffset;
  EndSupport = beam->GetEndZone(1).SupportOffset;
  Length = beam->GetLength();
  TElementValue* shown = settings->ShownBeamResult;
  if (!shown)
    return 0;
  if (Lines.size() < 2)
    Lines.resize(2);
  for (int i = 0; i < 2; ++i) {
    if (!Lines[i]) {
      Lines[i] = std::make_unique<SPrjParamLine>();
      Lines[i]->LineKind = i == 0 ? SPrjParamLine::KIND_ENVELOPE : SPrjParamLine::KIND_SECOND;
    }
  }
  SPrjParamLine& line = *Lines[a];
  line.Polylines[0].clear();
  line.Polylines[1].clear();
  // Sign serves the whole diagram but is set here for slot 0 alone; slot 1 is drawn with the sign
  // slot 0 left.
  if (a == 0)
    Sign = 1;
  const TElementValue* local = GetRegisteredQuantity(MapComponentToLocal(*beam, shown->m_id, nullptr));
  // Without a registered local quantity the line stays empty, yet the call still returns 1.
  if (!local)
    return 1;
  // Values as stored: no diagram scale, no sign corrections.
  const double scale = settings->BeamResultStyle.DiagramScale;
  const int evaluation = settings->EvaluationFlag;
  // Draw multiplies by DiagramScale itself, so values must arrive unscaled. settings belongs to
  // the caller, so both fields are put back straight after the evaluation.
  settings->BeamResultStyle.DiagramScale = 1;
  settings->EvaluationFlag = 1;
  SStationValues values;
  const int flags = shown->EvaluateStations(*beam, *settings, values);
  settings->EvaluationFlag = evaluation;
  settings->BeamResultStyle.DiagramScale = scale;
  if (a == 0) {
    if (flags & 0x100000) {
      // Sagging positive in the design plane, whichever local moment the
      // beam's turn makes it: drawn below, on the side sagging stretches.
      Sign = -1;
    } else {
      // The two flags can combine: with both set and an orientation sign of -1, Sign goes from 1
      // to -1 and back to 1.
      if (local->m_flags & 0x10000)
        Sign = -Sign;
      if (local->m_flags & 0x40000)
        Sign *= beam->GetOrientationSign();
    }
  }
  line.Styles[0].colour = line.Styles[1].colour = std::uint32_t(local->m_colour);
  // Without this bit the lower polyline stays empty, which Draw and GetLineRange take as a single
  // curve.
  const bool twoEnvelopes = flags & 0x40;
  for (int i = 0; i < values.count && values.stations; ++i) {
    if (values.upper)
      line.Polylines[0].push_back({values.stations[i], values.upper[i]});
    if (twoEnvelopes && values.lower)
      line.Polylines[1].push_back({values.stations[i], values.lower[i]});
  }
  return 1;
}

int TProjBeamParam::Compute(TProjectBeam* beam, CConcreteViewSetting* settings, int a)
{
  if (!beam || !settings || !ComputeLine(beam->GetSourceBeam(), settings, a))
    return 0;
  // Has to follow ComputeLine, which clears Owner and sets Length from the source beam; the
  // projected beam's plan length then replaces it.
  TakeOwner(beam);
  return 1;
}

void TProjBeamParam::TakeOwner(TProjectBeam* beam)
{
  Owner = beam;
  if (beam) {
    Length = beam->GetPlanLength();
    BeamIndex = beam->GetIndex();
  }
}

void TProjBeamParam::CopyFrom(TProjectBeam* beam, const TProjBeamParam& other)
{
  if (&other == this)
    return;
  TakeOwner(beam);
  Sign = other.Sign;
  // Null slots are kept, so line indices keep their meaning. Polylines and styles go across; the
  // other fields of each new line start at their defaults.
  std::vector<std::unique_ptr<SPrjParamLine>> lines(other.Lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!other.Lines[i])
      continue;
    lines[i] = std::make_unique<SPrjParamLine>();
    for (int k = 0; k < 2; ++k) {
      lines[i]->Polylines[k] = other.Lines[i]->Polylines[k];
      lines[i]->Styles[k] = other.Lines[i]->Styles[k];
    }
  }
  Lines = std::move(lines);
}

int TProjBeamParam::SetLine(TProjectBeam* beam, const SPrjParamLine& source, int i, std::uint32_t colour,
                            int kind)
{
  if (i < 0)
    return 0;
  TakeOwner(beam);
  // Slots skipped by a high i stay null, so code walking Lines has to test each entry.
  if (Lines.size() < size_t(i) + 1)
    Lines.resize(size_t(i) + 1);
  if (!Lines[i])
    Lines[i] = std::make_unique<SPrjParamLine>();
  SPrjParamLine& line = *Lines[i];
  line.Polylines[0] = source.Polylines[0];
  line.Polylines[1] = source.Polylines[1];
  line.Styles[0].colour = line.Styles[1].colour = colour;
  line.LineKind = kind;
  return 1;
}

int TProjBeamParam::GetLinePolyline(std::vector<T2DPoint>& out, int which, int i) const
{
  out.clear();
  if (which < 0 || which > 1 || i < 0 || size_t(i) >= Lines.size() || !Lines[i])
    return 0;
  out = Lines[i]->Polylines[which];
  return 1;
}

void TProjBeamParam::SetUnits(const TUnitsType& internal, const TUnitsType& display)
{
  InternalUnit = internal;
  DisplayUnit = display;
}

void TProjBeamParam::SetSupportLengths(double start, double end)
{
  StartSupport = start;
  EndSupport = end;
}

void TProjBeamParam::ResetLabels()
{
  for (auto& line : Lines) {
    if (!line)
      continue;
    line->LabelPoints[0].clear();
    line->LabelPoints[1].clear();
    // An envelope is labelled at x = 0 and at its last station; lines of other kinds are left
    // without label positions.
    if (line->LineKind == SPrjParamLine::KIND_ENVELOPE && !line->Polylines[0].empty()) {
      line->AddLabelPosition(0);
      line->AddLabelPosition(line->Polylines[0].back().x);
    }
  }
}

int TProjBeamParam::GetLineRange(int i, double& hi, double& lo) const
{
  if (i < 0 || size_t(i) >= Lines.size() || !Lines[i] || Lines[i]->Polylines[0].empty())
    return 0;
  const auto& top = Lines[i]->Polylines[0];
  // hi comes from the upper curve and lo from the lower, or from the single curve when there is no
  // lower one. Both are raw values, without Sign or scale, and stay untouched when 0 is returned.
  const auto& bottom = Lines[i]->Polylines[1].empty() ? top : Lines[i]->Polylines[1];
  hi = -DBL_MAX;
  lo = DBL_MAX;
  for (const T2DPoint& p : top)
    hi = std::max(hi, p.y);
  for (const T2DPoint& p : bottom)
    lo = std::min(lo, p.y);
  return 1;
}

void TProjBeamParam::Draw(TDoubleDC* dc, const CConcreteViewSetting& settings)
{
  const int resultFlags =
      CConcreteViewSetting::DRAW_RESULT_LINES_1 | CConcreteViewSetting::DRAW_RESULT_LINES_2;
  if (!dc || !(settings.DrawFlags & resultFlags) || Length == 0)
    return;
  DrawFrame(dc, settings);
  dc->SetStyle(kGrey, 0, 0);
  Line(dc, 0, 0, Length, 0);
  for (const auto& line : Lines)
    if (line)
      line->Draw(dc, Sign, settings);
  if (Owner && SectionMark) {
    const T2DPoint d{Owner->PlanEnd.x - Owner->PlanStart.x, Owner->PlanEnd.y - Owner->PlanStart.y};
    const double len = std::hypot(d.x, d.y);
    if (len > 0) {
      // n is square to the beam's plan direction. With d = (4,0) and MarkPosition 0.5, the mark
      // runs through (2,0) from (2,-0.6) to (2,0.6).
      const T2DPoint n{d.y / len, -d.x / len};
      const T2DPoint a{settings.MarkPosition * d.x, settings.MarkPosition * d.y};
      dc->SetStyle(kGrey, 2, 0);
      Line(dc, a.x + 0.15 * len * n.x, a.y + 0.15 * len * n.y, a.x - 0.15 * len * n.x,
           a.y - 0.15 * len * n.y);
      dc->SetLineType(0);
    }
  }
  dc->SetStyle(0xFF000000, 0, 0);
}

void TProjBeamParam::DrawFrame(TDoubleDC* dc, const CConcreteViewSetting& settings)
{
  const TProjTextStyle& T = settings.ParamTextStyle;
  const double S = settings.BeamResultStyle.DiagramScale;
  const double Y = Sign * S;
  const double m = Metre();

  double lo = DBL_MAX, hi = -DBL_MAX;
  bool shown = false;
  for (const auto& line : Lines) {
    if (!line || !line->IsShown(settings))
      continue;
    line->UpdateExtremes();
    lo = std::min(lo, line->Extremes[0].y);
    hi = std::max(hi, line->Extremes[1].y);
    shown = true;
  }
  // With no line let through the frame is that of the minimum extent
  // alone, or none.
  if (!shown) {
    if (!(MinimumExtent > 0))
      return;
    lo = hi = 0;
  }
  // The frame is symmetric about zero and sized by the largest magnitude: values from -7 to 23
  // with a minimum extent of 10 give lines out to 30 both ways.
  const SDiagramGrid grid = ComputeDiagramGrid(std::max({std::fabs(hi), std::fabs(lo), MinimumExtent}));
  const double u = grid.unit;
  const int k = grid.count;

  dc->SetStyle(T.LineColour, 2, 0);
  for (int c = grid.step; c <= k; c += grid.step) {
    Line(dc, 0, c * Y * u, Length, c * Y * u);
    Line(dc, 0, -c * Y * u, Length, -c * Y * u);
  }
  dc->SetStyle(T.LineColour, 0, 0);
  const double t = k * u * Y;
  Line(dc, 0, -t, 0, t);
  Line(dc, Length, -t, Length, t);

  const double D = m * T.Height;
  const double metres = Length / m;
  // One tick for each whole metre, so 5.4 m gets 5. The upper limit bounds the loop and keeps the
  // conversion to int in range.
  for (int j = 1; metres < 1e6 && j <= int(metres); ++j)
    Line(dc, j * m, D / 2, j * m, -D / 2);

  dc->SetStyle(T.LineColour, 3, 0);
  // Zero means no mark, and so does a support as long as the beam or longer. EndSupport is
  // measured back from the far end.
  if (StartSupport != 0 && StartSupport < Length)
    Line(dc, StartSupport, -t, StartSupport, t);
  if (EndSupport != 0 && EndSupport < Length)
    Line(dc, Length - EndSupport, -t, Length - EndSupport, t);
  for (double x : MarkPositions)
    if (x != 0 && x < Length)
      Line(dc, x, -t, x, t);

  // Testing the factor avoids a division by zero. An internal factor of 1 against a display factor
  // of 1000 gives r = 0.001, so 2500 is written as 2.5; drawn heights do not use r.
  const bool display = !DisplayUnit.IsEmpty() && DisplayUnit.factor != 0;
  const double r = display ? InternalUnit.factor / DisplayUnit.factor : 1;
  TViewState* view = dc->GetViewState();
  const double pixel = view ? view->GetScaleX() : 1;
  TTextFont labelFont;
  labelFont.Create(T.FontName, T.FontKind, m * T.ScaledHeight, pixel, 0, 0x30000);
  TTextFont* previousFont = dc->GetSelectedFont();
  dc->SelectFont(&labelFont);
  dc->SetStyle(T.LabelColour, 0, 0);
  for (const auto& line : Lines)
    if (line && line->IsShown(settings))
      line->DrawLabels(dc, r, Y, Length);
  dc->SetStyle(kGrey, 0, 0);

  if (BeamIndex == 0 && k > 0) {
    TTextFont axisFont;
    axisFont.Create(T.FontName, T.FontKind, D, pixel, 0, 0x30000);
    dc->SelectFont(&axisFont);
    const int previousAlign = dc->SetTextAlign(42);
    double W = 0;
    // Counting from -k puts a number at each grid line, and with a step of 2 it passes through 0
    // because k is then even. The heights carry Sign through Y, the numbers do not.
    for (int c = -k; c <= k; c += grid.step) {
      const std::string text = NumberText(u * c * r);
      T2DPoint extent;
      dc->GetTextExtent(extent, text);
      W = std::max(W, extent.x);
      dc->DrawText(T3DPoint(-D / 2, c * Y * u, 0), text);
    }
    std::string title = Title;
    if (display)
      title += " (" + DisplayUnit.symbol + ")";
    // With an empty Title the text would begin with the blank before the unit; trimming removes
    // it.
    const auto first = title.find_first_not_of(' ');
    title = first == std::string::npos ? std::string()
                                       : title.substr(first, title.find_last_not_of(' ') - first + 1);
    if (!title.empty()) {
      TTextFont titleFont;
      titleFont.Create(T.FontName, T.FontKind, D, pixel, 90, 0x30000);
      dc->SelectFont(&titleFont);
      dc->SetTextAlign(14);
      const double x = -(W + 0.1 * m);
      dc->DrawText(T3DPoint(x, 0, 0), title);
      T2DPoint extent;
      dc->GetTextExtent(extent, title);
      // The title is turned by 90 degrees, so its length may lie in either component; the larger
      // one sets the line beside it.
      const double len = std::max(std::fabs(extent.x), std::fabs(extent.y));
      Line(dc, D / 10 + x, -len / 2, D / 10 + x, len / 2);
    }
    dc->SetTextAlign(previousAlign);
  }
  // labelFont is local to this function, so the earlier font has to be selected again before it
  // goes.
  dc->SelectFont(previousFont);
}
