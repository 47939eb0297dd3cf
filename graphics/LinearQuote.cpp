/*
 * Places linear dimensions and draws them in the look of a style. The setters reduce the measured
 * points to a dimension line and a text position, and DrawGeometry works from those stored fields,
 * so they must be set first. Draw offers the dimension to the context as an entity and otherwise
 * calls DrawGeometry, which formats and measures the text, settles its place, and then breaks the
 * dimension line around the text's box before adding arrows and extension lines.
 */
#include "graphics/LinearQuote.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/NumString.h"
#include "graphics/AciColor.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/MTextParser.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSamePoint = 1.4210855e-14; // squared distance

T2DPoint Flat(const T3DPoint& p)
{
  return T2DPoint(p.x, p.y);
}

T2DPoint Unit(const T2DPoint& v)
{
  const double l = std::hypot(v.x, v.y);
  return l > 0.0 ? T2DPoint(v.x / l, v.y / l) : T2DPoint(0.0, 0.0);
}

T2DPoint Add(const T2DPoint& a, const T2DPoint& v, double k)
{
  return T2DPoint(a.x + k * v.x, a.y + k * v.y);
}

double Dot(const T2DPoint& a, const T2DPoint& b)
{
  return a.x * b.x + a.y * b.y;
}

T3DPoint Point3(const T2DPoint& p)
{
  return T3DPoint(p.x, p.y, 0.0);
}

} // namespace

// Kinds other than 1 and 2 give an empty string. The linear factor is applied before formatting,
// so a length of 2 with a factor of 10 is written as 20.
std::string TQuoteStyle::FormatMeasure(int kind, double value) const
{
  if (kind != 1 && kind != 2)
    return {};
  TNumFormat format;
  format.flags = m_format.flags;
  format.decimals = m_format.decimals;
  format.width = m_format.width;
  format.exponentDigits = m_format.exponentDigits;
  format.zeroThreshold = m_format.zeroThreshold;
  CNumString number;
  std::string out;
  const double v = value * m_linearFactor;
  number.Format(out, &format, nullptr, &v);
  return out;
}

TBaseQuote::TBaseQuote() = default;
TBaseQuote::~TBaseQuote() = default;
TLinearQuote::TLinearQuote() = default;

// Any kind but vertical is laid out as horizontal. With p1 (0, 0), p2 (10, 4) and q (3, 7) the
// horizontal line runs from (0, 7) to (10, 7), the vertical one from (3, 0) to (3, 4).
void TLinearQuote::SetGeometry(const T3DPoint& p1, const T3DPoint& p2, int kind, const T3DPoint& q)
{
  m_point1 = p1;
  m_point2 = p2;
  m_kind = kind;
  if (kind == kindVertical) {
    m_lineStart = T3DPoint(q.x, p1.y, 0.0);
    m_lineEnd = T3DPoint(q.x, p2.y, 0.0);
  } else {
    m_lineStart = T3DPoint(p1.x, q.y, 0.0);
    m_lineEnd = T3DPoint(p2.x, q.y, 0.0);
  }
  m_textPosition = T3DPoint((m_lineStart.x + m_lineEnd.x) / 2, (m_lineStart.y + m_lineEnd.y) / 2, 0.0);
}

// When the points coincide in x and y it returns before any field is written, so the former
// geometry stays. With p1 (0, 0), p2 (4, 0) and q (1, 3) the projections along d are -1 and 3,
// which puts the line from (0, 3) to (4, 3).
int TLinearQuote::SetPoints(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& q)
{
  const T2DPoint d = Unit(T2DPoint(p2.x - p1.x, p2.y - p1.y));
  if (d.x == 0.0 && d.y == 0.0)
    return 0;
  // The line through q along d; its ends are where p1 and p2 project.
  const T2DPoint start = Add(Flat(q), d, Dot(T2DPoint(p1.x - q.x, p1.y - q.y), d));
  const T2DPoint end = Add(Flat(q), d, Dot(T2DPoint(p2.x - q.x, p2.y - q.y), d));
  m_point1 = p1;
  m_point2 = p2;
  m_kind = kindAligned;
  m_lineStart = Point3(start);
  m_lineEnd = Point3(end);
  m_textPosition = T3DPoint((start.x + end.x) / 2, (start.y + end.y) / 2, 0.0);
  return 1;
}

int TLinearQuote::SetPointsOffset(const T3DPoint& p1, const T3DPoint& p2, double offset)
{
  const T2DPoint d = Unit(T2DPoint(p2.x - p1.x, p2.y - p1.y));
  if (d.x == 0.0 && d.y == 0.0)
    return 0;
  const T2DPoint left(-d.y, d.x);
  return SetPoints(p1, p2, Point3(Add(Flat(p1), left, offset)));
}

void TLinearQuote::BreakLineAtBox(const T2DPoint* c, const T2DPoint& start, const T2DPoint& end,
                                  std::vector<T2DPoint>& points)
{
  points.clear();
  points.push_back(start);
  // The box in its own frame: centre, axes along two edges, half sides.
  const T2DPoint centre((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
  const T2DPoint edges[2] = {T2DPoint(c[1].x - c[0].x, c[1].y - c[0].y),
                             T2DPoint(c[2].x - c[1].x, c[2].y - c[1].y)};
  const T2DPoint seg(end.x - start.x, end.y - start.y);
  // The part of the segment inside the box, as fractions of its length, starts as the whole and is
  // narrowed by each pair of opposite sides. For (0, 0) to (10, 0) and a box from (4, -1) to (6,
  // 1) it becomes 0.4 to 0.6, so the points are (0, 0), (4, 0), (6, 0), (10, 0).
  double t0 = 0.0, t1 = 1.0;
  bool crosses = true;
  for (const T2DPoint& edge : edges) {
    const double half = std::hypot(edge.x, edge.y) / 2;
    const T2DPoint axis = Unit(edge);
    const double s = Dot(T2DPoint(start.x - centre.x, start.y - centre.y), axis);
    const double ds = Dot(seg, axis);
    // A point on an edge counts as inside, so that a line along an edge is
    // broken there too.
    const double tolerance = 1e-9 * (1.0 + half + std::fabs(s));
    // Parallel to these two sides there is no crossing to divide for; the segment either lies
    // between them all along or misses the box.
    if (std::fabs(ds) < 1e-300) {
      if (std::fabs(s) > half + tolerance)
        crosses = false;
      continue;
    }
    double a = (-half - s) / ds, b = (half - s) / ds;
    if (a > b)
      std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (crosses && t0 <= t1) {
    if (t0 > 0.0)
      points.push_back(Add(start, seg, t0));
    if (t1 < 1.0)
      points.push_back(Add(start, seg, t1));
  }
  points.push_back(end);
  // Drop repeated points.
  std::vector<T2DPoint> kept;
  for (const T2DPoint& p : points) {
    if (!kept.empty()) {
      // Rounding can put a crossing a hair away from an end, and the extra point would change the
      // count by which DrawGeometry picks the pieces.
      const double dx = p.x - kept.back().x, dy = p.y - kept.back().y;
      if (dx * dx + dy * dy < kSamePoint)
        continue;
    }
    kept.push_back(p);
  }
  points.swap(kept);
}

void TLinearQuote::Draw(TDoubleDC* dc, TQuoteStyle* style)
{
  // Exchange files get a dimension entity, its geometry in a block.
  if (!dc->IsWritingBlock() && dc->WriteDimensionEntity(this, style))
    return;
  DrawGeometry(dc, style);
}

void TLinearQuote::DrawGeometry(TDoubleDC* dc, TQuoteStyle* style)
{
  TDrawData* data = dc->GetDrawData();
  if (!style && data)
    style = data->GetCurrentQuoteStyle();
  if (!style)
    return;
  const std::uint32_t pen = dc->GetLineColor();
  const T2DPoint start = Flat(m_lineStart), end = Flat(m_lineEnd);
  if ((m_point1.x == m_point2.x && m_point1.y == m_point2.y) || (start.x == end.x && start.y == end.y))
    return;
  const T2DPoint d = Unit(T2DPoint(end.x - start.x, end.y - start.y));
  const T2DPoint e = Unit(T2DPoint(m_point1.x - start.x, m_point1.y - start.y));
  // Adds or takes off half a turn where the text would stand upside down: 135 degrees becomes -45,
  // and -90 becomes 90. The margin of 0.0001 keeps a vertical line from flipping to -90 through
  // rounding.
  double t = std::atan2(d.y, d.x);
  if (t <= -kPi / 2)
    t += kPi;
  else if (t > kPi / 2 + 0.0001)
    t -= kPi;
  m_textAngle = t;
  const T2DPoint u(std::cos(t), std::sin(t)), n(-std::sin(t), std::cos(t));

  double measure;
  if (m_kind == kindAligned)
    measure = std::hypot(m_point2.x - m_point1.x, m_point2.y - m_point1.y);
  else if (m_kind == kindVertical)
    measure = std::fabs(start.y - end.y);
  else
    measure = std::fabs(start.x - end.x);
  std::string text;
  const std::string value = style->FormatMeasure(GetMeasureKind(), measure);
  for (size_t i = 0; i < m_text.size();) {
    if (m_text.compare(i, 2, "<>") == 0) {
      text += value;
      i += 2;
    } else {
      text += m_text[i++];
    }
  }
  // An empty text suppresses the whole dimension, lines included; the context's state has not been
  // changed yet.
  if (text.empty())
    return;

  // A style without a text style (made by name after the defaults) writes
  // in the standard one.
  TTextStyle fallback;
  const TTextStyle* textStyle = style->m_textStyle;
  if (!textStyle && data) {
    textStyle = data->TextStyles().Find("STANDARD");
    if (!textStyle) {
      TTextStyle* made = data->FindOrAddTextStyle("STANDARD");
      made->m_fontName = "ROMANS";
      textStyle = made;
    }
  }
  // Without drawing data the local style serves; it is declared outside this block because
  // textStyle points to it further down.
  if (!textStyle) {
    fallback.m_name = "STANDARD";
    fallback.m_fontName = "ROMANS";
    textStyle = &fallback;
  }
  if (data)
    data->SetCurrentTextStyle(textStyle->m_name);
  // Centred both ways as the parser reads it: 0x2E & 6 is 6, the horizontal centre, and 0x2E &
  // 0x38 is 0x28, the vertical middle. The positions computed below are therefore text centres.
  const int align = dc->SetTextAlign(0x2E);
  TTextFont* callerFont = dc->GetSelectedFont();

  const double S = style->m_overallScale;
  const double gap = style->m_textGap * S;
  const bool mtext = (style->m_flags & 0x40000) != 0;
  std::unique_ptr<TMTextParser> parser;
  std::unique_ptr<TTextFont> font;
  double w = 0.0, h = 0.0;
  if (mtext) {
    parser = std::make_unique<TMTextParser>();
    parser->m_style.fontName = textStyle->m_fontName;
    parser->m_style.colour = GetAciColorIndex(style->m_textColour & 0xFFFFFF);
    parser->m_style.height = style->m_textHeight * S;
    parser->m_style.name = textStyle->m_name;
    // This pass only measures: the final position depends on the width and height it yields, so
    // the text is parsed again before drawing.
    parser->Parse(dc, Flat(m_textPosition), text, t, 0.0);
    w = parser->GetBlockWidth();
    h = parser->GetBlockHeight();
  } else {
    font = std::make_unique<TTextFont>();
    font->Create(textStyle->m_fontName, textStyle->m_fontKind, style->m_textHeight * S,
                 dc->GetViewState()->GetScaleY(), t * 180.0 / kPi, 0x30000);
    dc->SelectFont(font.get());
    T2DPoint extent;
    dc->GetTextExtent(extent, text);
    w = extent.x;
    h = extent.y;
  }

  T2DPoint at = Flat(m_textPosition);
  const double beside = w / 2 + style->m_arrowSize * S + 2 * gap;
  const double onExtension = w / 2 + style->m_extensionBeyond * S + gap;
  switch (style->m_flags & 0xF00) {
  case 0x200:
    at = Add(start, u, beside);
    break;
  case 0x300:
    at = Add(end, u, -beside);
    break;
  case 0x400:
  case 0x500:
    if (font)
      font->m_angle = 90.0;
    at = Add((style->m_flags & 0xF00) == 0x400 ? start : end, e, -onExtension);
    break;
  default:
    break;
  }
  // The shift equals half the height of the box built below, so for a text position on the
  // dimension line the box's edge falls on that line, which BreakLineAtBox still counts as
  // crossing.
  if ((style->m_flags & 0xF000) == 0x2000)
    at = Add(at, n, h / 2 + gap);
  else if ((style->m_flags & 0xF000) == 0x3000)
    at = Add(at, n, -(h / 2 + gap));

  dc->SetColor(1, style->m_textColour);
  if (parser) {
    parser->Parse(dc, at, text, t, 0.0);
    parser->m_alignment = 0x2E;
    parser->Draw(dc);
  } else {
    dc->DrawText(Point3(at), text);
  }

  const double hu = w / 2 + gap, hn = h / 2 + gap;
  const T2DPoint box[4] = {Add(Add(at, u, -hu), n, -hn), Add(Add(at, u, hu), n, -hn),
                           Add(Add(at, u, hu), n, hn), Add(Add(at, u, -hu), n, hn)};
  const bool first = (style->m_flags & 0x1) != 0, second = (style->m_flags & 0x2) != 0;
  if (first || second) {
    const double beyond = style->m_dimLineExtension * S;
    T2DPoint a = Add(start, u, -beyond), b = Add(end, u, beyond);
    if (first && !second)
      b = Add(at, u, hu);
    else if (second && !first)
      a = Add(at, u, -hu);
    std::vector<T2DPoint> pieces;
    BreakLineAtBox(box, a, b, pieces);
    dc->SetColor(1, pen);
    dc->SetColor(1, style->m_dimLineColour);
    // Four points give the pieces before and after the box, two the whole line when it misses the
    // box. Three arise when only one half is wanted and the line ends at the box's far side: the
    // piece inside the box is left out.
    if (pieces.size() % 2 == 0) {
      for (size_t k = 0; k + 1 < pieces.size(); k += 2)
        dc->DrawLine(Point3(pieces[k]), Point3(pieces[k + 1]));
    } else if (first && !second) {
      dc->DrawLine(Point3(pieces[0]), Point3(pieces[1]));
    } else if (second && !first) {
      dc->DrawLine(Point3(pieces[1]), Point3(pieces[2]));
    }
  }

  const double A = style->m_arrowSize * S;
  if (style->m_arrow1 && first) {
    dc->SetColor(1, pen);
    dc->DrawBlock(style->m_arrow1, m_lineStart, kPi + t, T3DPoint(A, A, A));
  }
  if (style->m_arrow2 && second) {
    dc->SetColor(1, pen);
    dc->DrawBlock(style->m_arrow2, m_lineEnd, t, T3DPoint(A, A, A));
  }

  if (style->m_flags & 0x18) {
    dc->SetColor(1, pen);
    dc->SetColor(1, style->m_extLineColour);
    const double beyond = style->m_extensionBeyond * S, offset = style->m_extensionOffset * S;
    // With the start at (0, 7), the measured point at (0, 0), beyond 1 and offset 0.5, e is (0,
    // -1) and the line runs from (0, 8) to (0, 0.5).
    if (style->m_flags & 0x8)
      dc->DrawLine(Point3(Add(start, e, -beyond)), Point3(Add(Flat(m_point1), e, -offset)));
    if (style->m_flags & 0x10)
      dc->DrawLine(Point3(Add(end, e, -beyond)), Point3(Add(Flat(m_point2), e, -offset)));
  }
  dc->SetTextAlign(align);
  parser.reset();
  // The local font is freed on return, so the context has to let go of it first.
  dc->SelectFont(callerFont);
}
