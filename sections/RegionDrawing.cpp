// Drawing of regions: outline, automatic dimension chains, the central
// ellipse of inertia and the principal axes.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/DrawData.h"
#include "graphics/LinearQuote.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"
#include "sections/Region.h"

using Geom::kCoincidence;

namespace {

// Compared with squared lengths, so two points count as the same when they lie closer than 2^-23,
// about 1.2e-7.
constexpr double kVertexCoincidence = 1.4210854715202004e-14; // 2^-46, squared distance
// acos(0.5) is a third of pi, hence the factor 3.
const double kPi = 3 * std::acos(0.5);

// Builds a printf format from a pattern: "%%.%df" with 3 decimals gives "%.3f", which FormatValue
// then applies to a length.
std::string Format(const char* pattern, int decimals)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, decimals);
  return buffer;
}

// The format must hold one conversion for a double and nothing else that takes an argument.
// Results beyond 63 characters are cut.
std::string FormatValue(const std::string& format, double value)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  return buffer;
}

} // namespace

// --------------------------------------------------------------- helpers

T2DRect TRegion::GetBoundingRect()
{
  T2DRect r;
  // The empty box has its limits inverted, so the first vertex sets all four of them. Without an
  // outline the caller gets this inverted box back and has to expect it.
  r.SetEmpty();
  const TPolygonArray* outline = GetOutline();
  if (!outline)
    return r;
  const double f = GetDisplayUnitFactor(uqLength);
  for (const auto& c : *outline)
    if (c)
      for (const T2DPoint& p : *c) {
        r.x1 = std::min(r.x1, p.x * f);
        r.y1 = std::min(r.y1, p.y * f);
        r.x2 = std::max(r.x2, p.x * f);
        r.y2 = std::max(r.y2, p.y * f);
      }
  return r;
}

int TRegion::GetLabelDecimals()
{
  // -1 means no override, so an override of 0 still counts and gives whole numbers.
  if (s_dimensionDecimals != -1)
    return s_dimensionDecimals;
  // Three decimals of a metre, as many fewer as the unit is smaller.
  const double f = GetDisplayUnitFactor(uqLength);
  // With f = 1 (metres) this gives 3 decimals; with f = 100 the logarithm is -2 and 1 decimal
  // remains. The cast drops the fraction towards zero, so f = 39.37 (logarithm about -1.6) gives
  // 2. The max stops very small units from asking for a negative count.
  return std::max(0, 3 + static_cast<int>(std::log10(1 / f)));
}

namespace {

// Contexts other than the window's (the recording and export ones) get the
// dimension line and its value text only.
void DrawPlainDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                        const T2DPoint& through, double offset, double textHeight, const std::string& text,
                        const std::string& format)
{
  // The dimension line between the feet of the extension lines, and its text.
  T2DPoint a, b;
  double length;
  // The length is measured along the dimension's own axis, not between the points: p1 = (0, 0), p2
  // = (4, 3) and through.y = -1 give feet (0, -1) and (4, -1) and the value 4, not 5.
  if (orientation == IRegionDimensionDrawer::kHorizontal) {
    a = {p1.x, through.y};
    b = {p2.x, through.y};
    length = std::fabs(p2.x - p1.x);
  } else if (orientation == IRegionDimensionDrawer::kVertical) {
    a = {through.x, p1.y};
    b = {through.x, p2.y};
    length = std::fabs(p2.y - p1.y);
  } else {
    const T2DPoint d = p2 - p1;
    length = d.Length();
    // The normal is d turned a quarter turn to the left, so a positive offset lies to the left of
    // p1 -> p2: d = (1, 0) gives n = (0, 1). Coincident points get a zero normal instead of a
    // division by zero, and the offset then has no effect.
    const T2DPoint n = length > 0 ? T2DPoint(-d.y / length, d.x / length) : T2DPoint(0, 0);
    a = p1 + ScaleVector2D(offset, n);
    b = p2 + ScaleVector2D(offset, n);
  }
  dc.DrawLine(p1, a);
  dc.DrawLine(p2, b);
  dc.DrawLine(a, b);
  const T2DPoint mid = ScaleVector2D(0.5, a + b);
  // The text point sits half a text height above the middle of the line. A caller's text replaces
  // the measured value entirely, and format is then unused.
  dc.DrawText(T3DPoint(mid.x, mid.y + textHeight / 2, 0), text.empty() ? FormatValue(format, length) : text);
}

// The drawing helpers' dimension: ticks or arrows and the value along the
// line, in the dimension settings' look.
class TLinearDimensionAdapter : public IRegionDimensionDrawer {
public:
  void DrawLinearDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                           const T2DPoint& through, double offset, double textHeight, const std::string& text,
                           const std::string& format) override
  {
    auto* window = dynamic_cast<TDoubleDC*>(&dc);
    // A window context without a view state also falls back to the plain form.
    if (!window || !window->GetViewState()) {
      DrawPlainDimension(dc, p1, p2, orientation, through, offset, textHeight, text, format);
      return;
    }
    // Region values are already in the display unit: factor 1.
    ::DrawLinearDimension(window, p1, p2, through, offset, textHeight, orientation, text, format, 1.0);
  }
};

TLinearDimensionAdapter s_linearDimensionAdapter;

} // namespace

// A raw pointer that nothing here deletes: a drawer put in its place must outlive the drawing
// calls that use it.
IRegionDimensionDrawer* TRegion::s_dimensionDrawer = &s_linearDimensionAdapter;

void TRegion::DrawDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                            const T2DPoint& through, double offset, double textHeight,
                            const std::string& text, const std::string& format) const
{
  if (s_dimensionDrawer)
    s_dimensionDrawer->DrawLinearDimension(dc, p1, p2, orientation, through, offset, textHeight, text,
                                           format);
  else
    DrawPlainDimension(dc, p1, p2, orientation, through, offset, textHeight, text, format);
}

// --------------------------------------------------------------- outline

void TRegion::DrawOutline(IDoubleDC& dc)
{
  // The result is read from m_outline, not from the return value, so a shape's BuildOutline has to
  // store its contours there. The base version stores nothing, and then nothing is drawn.
  if (!m_outline)
    BuildOutline();
  if (!m_outline)
    return;
  // A filled contour set takes precedence, and the plane contours are then not drawn at all.
  if (m_contourSet.GetSize() > 0) {
    m_contourSet.Draw(dc);
    return;
  }
  const double f = GetDisplayUnitFactor(uqLength);
  for (const auto& c : *m_outline) {
    if (!c)
      continue;
    std::vector<T2DPoint> points;
    points.reserve(c->GetSize());
    for (const T2DPoint& p : *c)
      points.push_back(ScaleVector2D(f, p));
    dc.DrawPolylineArray2D(points, true);
  }
}

// ------------------------------------------------------ automatic chains

T2DPoint TRegionQuoteChains::ToWorld(const T2DPoint& p) const
{
  // Undoes the rotation made in Build: with m_d = (0, 2) the point (-1, 3) became (3, 1) there and
  // comes back as (-1, 3) here. A direction too short to normalise means no rotation, matching the
  // (1, 0) that Build falls back to.
  const double l = m_d.Length();
  if (l < 1e-10)
    return p;
  const T2DPoint u(m_d.x / l, m_d.y / l);
  return {p.x * u.x - p.y * u.y, p.x * u.y + p.y * u.x};
}

// The direction of d sets the axis along which the bottom and top chains run, and its length is
// the text height that scales the margins. The work is done in a frame turned so that d points
// along x; the finished chains are turned back at the end. Returns 0 when there is no contour to
// measure.
int TRegionQuoteChains::Build(const T2DPoint& d)
{
  if (!m_source || m_source->empty())
    return 0;
  m_d = d;
  const double l = d.Length();
  const T2DPoint u = l < 1e-10 ? T2DPoint(1, 0) : T2DPoint(d.x / l, d.y / l);
  std::vector<std::vector<T2DPoint>> contours;
  m_box.SetEmpty();
  for (const auto& c : *m_source) {
    if (!c)
      continue;
    std::vector<T2DPoint> local;
    for (const T2DPoint& p : *c) {
      const T2DPoint q(p.x * u.x + p.y * u.y, -p.x * u.y + p.y * u.x);
      local.push_back(q);
      m_box.x1 = std::min(m_box.x1, q.x);
      m_box.y1 = std::min(m_box.y1, q.y);
      m_box.x2 = std::max(m_box.x2, q.x);
      m_box.y2 = std::max(m_box.y2, q.y);
    }
    contours.push_back(std::move(local));
  }
  if (contours.empty())
    return 0;
  // The sides stand 2.5 text heights outside the box, which leaves room for the values between
  // outline and chain.
  const double m = 2.5 * l;
  const T2DRect grown(m_box.x1 - m, m_box.y1 - m, m_box.x2 + m, m_box.y2 + m);
  // Each side runs towards positive x or y.
  const T2DPoint sides[4][2] = {{{grown.x1, grown.y1}, {grown.x2, grown.y1}},
                                {{grown.x2, grown.y1}, {grown.x2, grown.y2}},
                                {{grown.x1, grown.y2}, {grown.x2, grown.y2}},
                                {{grown.x1, grown.y1}, {grown.x1, grown.y2}}};
  for (int s = 0; s < 4; ++s) {
    std::vector<T2DPoint>& chain = m_chains[s];
    chain.clear();
    const bool horizontal = s % 2 == 0;
    for (const auto& contour : contours)
      for (const T2DPoint& v : contour) {
        // A vertex belongs to a side's chain when the straight line from it to its foot on that
        // side meets no edge. For an L with corners (0,0), (4,0), (4,1), (1,1), (1,3), (0,3), the
        // corner (1,1) is hidden from below by the bottom edge, so the bottom chain has x = 0, 4
        // while the top one has 0, 1, 4.
        const T2DPoint foot = horizontal ? T2DPoint(v.x, sides[s][0].y) : T2DPoint(sides[s][0].x, v.y);
        bool crosses = false;
        for (const auto& other : contours) {
          const size_t n = other.size();
          for (size_t i = 0; i < n && !crosses; ++i) {
            const T2DPoint& a = other[i];
            const T2DPoint& b = other[(i + 1) % n];
            // Edges that end at the vertex itself touch the sight line at its start and would hide
            // every vertex, so they are left out of the test.
            if ((a - v).GetSquaredLength() < kVertexCoincidence ||
                (b - v).GetSquaredLength() < kVertexCoincidence)
              continue;
            T2DPoint x1, x2;
            crosses = IntersectSegments2D(v, foot, a, b, &x1, &x2) != 0;
          }
          if (crosses)
            break;
        }
        if (!crosses)
          chain.push_back(foot);
      }
    // Sorting must come before the duplicate check, which compares with the last kept foot only: x
    // = 0, 0, 1, 4 becomes 0, 1, 4 and yields the spans 1 and 3.
    if (chain.size() > 2) {
      std::sort(chain.begin(), chain.end(),
                [&](const T2DPoint& a, const T2DPoint& b) { return horizontal ? a.x < b.x : a.y < b.y; });
      std::vector<T2DPoint> kept{chain.front()};
      for (size_t i = 1; i < chain.size(); ++i)
        if ((chain[i] - kept.back()).GetSquaredLength() >= kVertexCoincidence)
          kept.push_back(chain[i]);
      chain = std::move(kept);
    }
  }
  // Opposite sides with the same spacing need one chain.
  auto sameSpacing = [](const std::vector<T2DPoint>& a, const std::vector<T2DPoint>& b) {
    // Fewer than two feet make no span, so such chains are never taken as equal.
    if (a.size() != b.size() || a.size() < 2)
      return false;
    for (size_t i = 1; i < a.size(); ++i)
      if (std::fabs((a[i] - a[i - 1]).Length() - (b[i] - b[i - 1]).Length()) > kCoincidence)
        return false;
    return true;
  };
  // Bottom and left are the ones kept, and Draw relies on this when it adds overall dimensions to
  // chains 0 and 3.
  if (sameSpacing(m_chains[0], m_chains[2]))
    m_chains[2].clear();
  if (sameSpacing(m_chains[3], m_chains[1]))
    m_chains[1].clear();
  // Done last, because the sorting and the side tests above need the turned frame. m_box stays in
  // that frame, so Draw has to map its corners itself.
  for (auto& chain : m_chains)
    for (T2DPoint& p : chain)
      p = ToWorld(p);
  return 1;
}

void TRegionQuoteChains::Draw(IDoubleDC& dc, const TRegion& region) const
{
  const double h = m_d.Length();
  const std::string format = Format("%%.%df", TRegion::GetLabelDecimals());
  // A chain of n feet gives n - 1 dimensions, so cleared chains draw nothing. The feet already lie
  // on the side line, hence the almost zero offset.
  for (const auto& chain : m_chains)
    for (size_t i = 1; i < chain.size(); ++i)
      region.DrawChainDimension(dc, chain[i - 1], chain[i], h * kCoincidence, h, format);
  const T2DPoint w0 = ToWorld({m_box.x1, m_box.y1});
  // With two feet the single span is already the overall size; from three on, the total is added.
  // The offset counts from the box, so at 5h it lies 2.5h beyond the chain. The bottom runs
  // towards +x and needs a negative offset to go below, while the left side runs towards +y and
  // needs a positive one to go outwards.
  if (m_chains[0].size() > 2)
    region.DrawChainDimension(dc, w0, ToWorld({m_box.x2, m_box.y1}), -5 * h, h, format);
  if (m_chains[3].size() > 2)
    region.DrawChainDimension(dc, w0, ToWorld({m_box.x1, m_box.y2}), 5 * h, h, format);
}

void TRegion::DrawChainDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, double offset,
                                 double textHeight, const std::string& format) const
{
  // An aligned dimension is placed by its offset, so p1 merely fills the through argument. The
  // empty text asks for the measured length.
  DrawDimension(dc, p1, p2, IRegionDimensionDrawer::kAligned, p1, offset, textHeight, "", format);
}

int TRegion::DrawWithQuotes(IDoubleDC& dc)
{
  T2DRect unset;
  unset.SetEmpty();
  return DrawWithQuotes(dc, unset, 0, nullptr, nullptr);
}

bool TRegion::BeginQuoteRows(IDoubleDC& dc, const T2DRect& box, TQuoteStyle* style,
                             const TRegionQuoteFrame* frame, QuoteRows& rows)
{
  // The rows may be partly filled when this returns false, so callers must test the result before
  // using them.
  rows.dc = dynamic_cast<TDoubleDC*>(&dc);
  if (!rows.dc)
    return false;
  rows.style = style;
  if (!rows.style && rows.dc->GetDrawData())
    rows.style = rows.dc->GetDrawData()->GetCurrentQuoteStyle();
  if (!rows.style)
    return false;
  // One row takes the text plus a gap above and below it, all scaled: a scale of 2, text 2.5 and
  // gap 0.5 give 2 * (2.5 + 1) = 7.
  rows.step = rows.style->m_overallScale * (rows.style->m_textHeight + 2 * rows.style->m_textGap);
  // The unset box is recognised by its exact limits, so a box with even one limit set is used as
  // given.
  const bool unset = box.x1 == DBL_MAX && box.y1 == DBL_MAX && box.x2 == -DBL_MAX && box.y2 == -DBL_MAX;
  rows.box = unset ? GetBoundingRect() : box;
  if (frame)
    rows.frame = *frame;
  return true;
}

void TRegion::QuoteRows::Quote(const T2DPoint& p1, const T2DPoint& p2, int row) const
{
  const T2DPoint a = frame.Map(p1), b = frame.Map(p2);
  // Row 1 lies one step and row 2 two steps out from the lower left corner of the box, to the left
  // and below at once. The box is used as it is; only the measured points go through the frame.
  const double c = row * step;
  TLinearQuote quote;
  if (quote.SetPoints(T3DPoint(a.x, a.y, 0), T3DPoint(b.x, b.y, 0), T3DPoint(box.x1 - c, box.y1 - c, 0)))
    quote.Draw(dc, style);
}

int TRegion::DrawWithQuotes(IDoubleDC& dc, const T2DRect&, int, TQuoteStyle*, const TRegionQuoteFrame* frame)
{
  if (!GetOutline())
    return 0;
  // The chains run along the sides of the outline as the frame shows it.
  TPolygonArray mapped;
  if (frame)
    for (const auto& c : *m_outline) {
      if (!c)
        continue;
      // The frame is applied to copies, so the region's own outline keeps its coordinates. The
      // chains store just a pointer to the set, so mapped has to live until they are drawn.
      auto turned = std::make_unique<TPolygon2D>(*c);
      for (T2DPoint& p : *turned)
        p = frame->Map(p);
      mapped.push_back(std::move(turned));
    }
  TRegionQuoteChains chains;
  chains.Init(frame ? &mapped : m_outline.get());
  // A direction of length 1 means text height 1 and sides 2.5 outside the box.
  chains.Build({1, 0});
  chains.Draw(dc, *this);
  return 1;
}

double TRegion::DefaultLabelHeight(IDoubleDC& dc)
{
  auto* window = dynamic_cast<TDoubleDC*>(&dc);
  const TViewState* view = window ? window->GetViewState() : nullptr;
  // Written as a negated comparison so that a NaN scale also takes the default height, like zero
  // and negative ones.
  if (!view || !(view->GetScaleX() > 0))
    return s_defaultDimensionTextHeight;
  // The scale turns pixels into drawing units: 12 pixels at 0.01 units each give a height of 0.12.
  return GetDimensionSettings().textSize * view->GetScaleX();
}

int TRegion::DrawWithLabels(IDoubleDC& dc, int, double textHeight, double)
{
  if (!GetOutline())
    return 0;
  const double h = textHeight == 0 ? DefaultLabelHeight(dc) : textHeight;
  const double theta = m_props[TSectionProps::Angle];
  TRegionQuoteChains chains;
  chains.Init(m_outline.get());
  // The length of the direction carries the text height, and the chains are turned by minus the
  // recorded angle. At angle 0 and h = 2 this is (2, 0).
  chains.Build({h * std::cos(-theta), h * std::sin(-theta)});
  chains.Draw(dc, *this);
  return 1;
}

// ------------------------------------------------------ ellipse and axes

void TRegion::DrawInertiaEllipse(IDoubleDC& dc, const TSectionProps* record) const
{
  const TSectionProps& r = record ? *record : m_props;
  const double a = r[TSectionProps::Area], i11 = r[TSectionProps::I1], i22 = r[TSectionProps::I2];
  // No ellipse without area or with a negative inertia.
  if (!(a > 0) || !(i11 >= 0) || !(i22 >= 0))
    return;
  const double k = GetDisplayUnitFactor(uqLength);
  const double theta = r[TSectionProps::Rotation];
  const T2DPoint c(r[TSectionProps::CentroidX], r[TSectionProps::CentroidY]);
  const T2DPoint u(std::cos(theta), std::sin(theta)), v(-std::sin(theta), std::cos(theta));
  // The half-axis along axis 1 comes from I22, because that inertia measures the spread along axis
  // 1. A rectangle 2 wide along axis 1 and 6 along axis 2 has A = 12, I11 = 36 and I22 = 4, so
  // with k = 1 the radii are about 0.58 and 1.73 and the ellipse is long where the section is.
  const double ra = k * std::sqrt(i22 / a), rb = k * std::sqrt(i11 / a);
  std::vector<T2DPoint> strip;
  strip.push_back(c + ScaleVector2D(ra, u));
  // Steps of 10 degrees; the 36th comes back to the starting point, so the strip closes by its own
  // points.
  for (int i = 1; i <= 36; ++i) {
    const double phi = i * kPi / 18;
    strip.push_back(c + ScaleVector2D(ra * std::cos(phi), u) + ScaleVector2D(rb * std::sin(phi), v));
  }
  dc.DrawPolylineArray2D(strip, false);
  dc.DrawLine(c + ScaleVector2D(1.5 * ra, u), c - ScaleVector2D(1.5 * ra, u));
  dc.DrawLine(c + ScaleVector2D(1.5 * rb, v), c - ScaleVector2D(1.5 * rb, v));
}

void TRegion::DrawPrincipalAxes(IDoubleDC& dc, const std::string& label1, const std::string& label2,
                                double sizeFactor, const TSectionProps* record) const
{
  const TSectionProps& r = record ? *record : m_props;
  const double a = r[TSectionProps::Area], i11 = r[TSectionProps::I1], i22 = r[TSectionProps::I2];
  // The negated comparisons turn away NaN as well as negative values, which keeps the divisions
  // and square roots below defined.
  if (!(a > 0) || !(i11 >= 0) || !(i22 >= 0))
    return;
  auto* window = dynamic_cast<TDoubleDC*>(&dc);
  TViewState* view = window ? window->GetViewState() : nullptr;
  const double h = s_axisLabelSize * sizeFactor * (view ? view->GetScaleX() : 1.0);
  const double k = GetDisplayUnitFactor(uqLength);
  const double theta = r[TSectionProps::Rotation];
  const T2DPoint c(r[TSectionProps::CentroidX], r[TSectionProps::CentroidY]);
  const T2DPoint u(std::cos(theta), std::sin(theta)), v(-std::sin(theta), std::cos(theta));
  // Both arms get the same length, 0.8 of the mean of the two radii of gyration, so neither axis
  // shrinks to nothing on a slender section.
  const double l = k * (std::sqrt(i11 / a) + std::sqrt(i22 / a)) / 2;
  const T2DPoint t1 = c + ScaleVector2D(0.8 * l, u), t2 = c + ScaleVector2D(0.8 * l, v);
  dc.DrawLine({0, 0}, t1);
  dc.DrawLine({0, 0}, t2);
  // On a window the labels read along axis 1 as seen on the screen.
  TTextFont font;
  TTextFont* previousFont = nullptr;
  if (view) {
    // The matrix is read by columns and without its translation, since just the direction matters
    // here.
    const double* m = view->GetCurrentMatrix().m;
    const double sx = m[0] * t1.x + m[4] * t1.y, sy = m[1] * t1.x + m[5] * t1.y;
    double angle = std::atan2(sy, sx);
    // A negative determinant means that the view mirrors the drawing; the text is then turned by
    // half a turn.
    if (m[0] * m[5] - m[1] * m[4] < 0)
      angle += kPi;
    font.Create("Arial", 1, h, view->GetScaleY(), angle * 180 / kPi, 0x30000, window->GetDC());
    // The font is a local object, so the previous one is remembered here and selected again before
    // this function returns.
    previousFont = window->GetSelectedFont();
    window->SelectFont(&font);
  }
  const int previous = dc.SetTextAlign(0x2E);
  // The labels stand beyond the arm ends by a share of the text height, so they keep clear of the
  // tips at any text size.
  const T2DPoint at1 = c + ScaleVector2D(0.8 * l + 0.5 * h, u),
                 at2 = c + ScaleVector2D(0.8 * l + 0.875 * h, v);
  dc.DrawText(T3DPoint(at1.x, at1.y, 0), label1);
  dc.DrawText(T3DPoint(at2.x, at2.y, 0), label2);
  dc.SetTextAlign(previous);
  if (view) {
    window->SelectFont(previousFont);
    DrawArrowHead(window, t1, t1, 1, 0);
    DrawArrowHead(window, t2, t2, 1, 0);
  }
}
