/*
 * Draws point markers, arrow heads and linear dimensions on a device context, and holds the text
 * and unit helpers that go with them. DrawLinearDimension works out the dimension line and its
 * text, offers both to the device as a finished entity, and otherwise draws them through
 * DrawArrowHead, Line and a temporary font. Sizes, formats and arrow type come from one shared
 * settings object. Pen position, lighting, font, text alignment and background mode are put back
 * after use, so callers keep their state.
 */
#include "graphics/DrawHelpers.h"

#include <GL/gl.h>

#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

namespace {

// The arc cosine of 0.5 is a third of pi.
const double kPi = std::acos(0.5) * 3;

struct MarkerBitmap {
  GLubyte rows[32];
  float x, y;
};

// Each of the eight rows is one byte of pixels padded to four, so byte 2 lands in rows[8]. This
// must match the unpack alignment set before glBitmap. More than eight bytes would overrun the
// array.
MarkerBitmap MakeMarker(std::initializer_list<GLubyte> firstBytes, float x, float y)
{
  MarkerBitmap m{{}, x, y};
  int i = 0;
  for (GLubyte b : firstBytes)
    m.rows[4 * i++] = b;
  return m;
}

// The kind must be 1 to 5, as it indexes the table unchecked; DrawPointMarker tests it first.
const MarkerBitmap& Marker(int kind)
{
  static const MarkerBitmap markers[5] = {
      MakeMarker({0x00, 0x00, 0x00, 0x70, 0x70, 0x70, 0x00, 0x00}, 2, 5),
      MakeMarker({0x00, 0x00, 0x00, 0x20, 0x20, 0xF8, 0x20, 0x20}, 2, 5),
      MakeMarker({0x00, 0x00, 0x00, 0xF8, 0x88, 0x88, 0x88, 0xF8}, 2, 5),
      MakeMarker({0x00, 0x00, 0x00, 0x70, 0x88, 0x88, 0x88, 0x70}, 2, 5),
      MakeMarker({0x00, 0xFE, 0xFE, 0xC6, 0xC6, 0xC6, 0xFE, 0xFE}, 3, 4),
  };
  return markers[kind - 1];
}

void Line(TDoubleDC* dc, const T2DPoint& a, const T2DPoint& b)
{
  dc->DrawLine(T3DPoint(a.x, a.y, 0), T3DPoint(b.x, b.y, 0));
}

// Steps back to the start of the last UTF-8 character.
size_t LastCharacterStart(const std::string& text)
{
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For the bytes C3 A9 the
  // search passes A9 and stops at C3, so a cut there never splits the character.
  size_t i = text.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      return i;
  }
  return 0;
}

// A format for one double: "%%" anywhere, exactly one conversion of
// flags, width, precision, an optional 'l' and one of f e g.
bool IsOneDoubleFormat(const std::string& format)
{
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%')
      continue;
    if (++i < format.size() && format[i] == '%')
      continue;
    while (i < format.size() && std::strchr("-+ #0", format[i]))
      ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      ++i;
    if (i < format.size() && format[i] == '.')
      ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      ++i;
    if (i < format.size() && format[i] == 'l')
      ++i;
    // Anything else, such as %d, %s or a width given as *, would make snprintf read an argument of
    // another type than the one double passed. A lone % at the end is refused too.
    if (i >= format.size() || !std::strchr("feEgG", format[i]))
      return false;
    ++conversions;
  }
  return conversions == 1;
}

} // namespace

// One object serves the whole program, and it is returned by reference, so a change affects each
// later dimension and arrow head.
TDimensionSettings& GetDimensionSettings()
{
  static TDimensionSettings settings;
  return settings;
}

T2DSegment GetOffsetSegment(const T2DSegment& s, double distance)
{
  return s.GetOffset(distance);
}

// The cross product divided by the length: positive to the left of the segment's direction. From
// (0, 0) along (1, 0), the point (0, 2) gives 2. A segment without length gives 0, avoiding the
// division.
double SignedDistance(const T2DSegment& s, const T2DPoint& p)
{
  const double len = s.vector.Length();
  if (len == 0.0)
    return 0.0;
  return (s.vector.x * (p.y - s.start.y) - s.vector.y * (p.x - s.start.x)) / len;
}

void DrawMarkerGDI(CDC* dc, CPoint p, int kind)
{
  if (!dc || kind == 0)
    return;
  const CPoint saved = dc->GetCurrentPosition();
  const int x = p.x, y = p.y;
  // LineTo leaves out its end pixel, so the shapes below either return to their start or run one
  // pixel further.
  auto path = [&](std::initializer_list<CPoint> points) {
    bool first = true;
    for (const CPoint& q : points) {
      if (first)
        dc->MoveTo(q.x, q.y);
      else
        dc->LineTo(q.x, q.y);
      first = false;
    }
  };
  switch (kind) {
  case 1:
    path({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
    break;
  case 3:
    path({{x - 2, y - 2}, {x + 2, y - 2}, {x + 2, y + 2}, {x - 2, y + 2}, {x - 2, y - 2}});
    break;
  case 4:
    // Each side stops short of the corners, which rounds the square into a small circle.
    path({{x - 1, y - 2}, {x + 2, y - 2}});
    path({{x + 2, y - 1}, {x + 2, y + 2}});
    path({{x + 1, y + 2}, {x - 2, y + 2}});
    path({{x - 2, y + 1}, {x - 2, y - 2}});
    break;
  case 5:
    path({{x - 3, y - 3}, {x + 3, y - 3}, {x + 3, y + 3}, {x - 3, y + 3}, {x - 3, y - 3}});
    break;
  default:
    // The ends at +3 are not drawn, so both arms cover -2 to 2 around the point.
    path({{x - 2, y}, {x + 3, y}});
    path({{x, y - 2}, {x, y + 3}});
    break;
  }
  dc->MoveTo(saved.x, saved.y);
}

void DrawPointMarker(TDoubleDC* dc, const T3DPoint& p, int kind)
{
  if (dc->GetKind() == 3) {
    dc->VertexAt(p);
    return;
  }
  if (dc->IsOpenGL()) {
    dc->DrawWaiting();
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    // The raster position takes its colour when it is set, so lighting has to be off before
    // glRasterPos3d or the marker would get a lit colour.
    glDisable(GL_LIGHTING);
    if (kind >= 1 && kind <= 5) {
      const MarkerBitmap& m = Marker(kind);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glRasterPos3d(p.x, p.y, p.z);
      glBitmap(8, 8, m.x, m.y, 0, 0, m.rows);
    }
    if (lighting)
      glEnable(GL_LIGHTING);
    return;
  }
  if (dc->GetKind() == 0)
    DrawMarkerGDI(dc->GetDC(), dc->GetViewState()->WorldToWindow(p), kind);
}

void DrawArrowHead(TDoubleDC* dc, const T2DPoint& tip, const T2DPoint& direction, int type, double size)
{
  const double k = dc->GetViewState()->GetScaleX();
  // A given size is divided by the scale here and multiplied by it again below, so it is kept as
  // drawn: size 10 at scale 2 gives s = 5 and r = 10. Size 0 takes the size from the settings,
  // which does grow with the scale.
  const double s = size == 0.0 ? GetDimensionSettings().arrowSize : size / k;
  if ((direction.x == 0.0 && direction.y == 0.0) || type == 0)
    return;
  // The angle points back from the tip along the shaft, because the sides of the head run that
  // way.
  const double c = std::atan2(-direction.y, -direction.x);
  if (type == 3) {
    // Type 3 is two strokes centred on the tip, one at 45 degrees to the line and one across it.
    // With s * k = 10 they reach about 2.65 and 6 to either side.
    const double h1 = s * k * 0.7071067811865 * 0.75 * 0.5;
    const double a1 = c + kPi / 4;
    Line(dc, T2DPoint(tip.x - h1 * std::cos(a1), tip.y - h1 * std::sin(a1)),
         T2DPoint(tip.x + h1 * std::cos(a1), tip.y + h1 * std::sin(a1)));
    const double h2 = s * k * 0.6;
    const double a2 = c + kPi / 2;
    Line(dc, T2DPoint(tip.x - h2 * std::cos(a2), tip.y - h2 * std::sin(a2)),
         T2DPoint(tip.x + h2 * std::cos(a2), tip.y + h2 * std::sin(a2)));
    return;
  }
  if (type != 1 && type != 2 && type != 4)
    return;
  // This is half the opening angle, so type 2 opens 60 degrees and the others 15.
  const double e = (type == 2 ? 30.0 : 7.5) * kPi / 180.0;
  const double r = s * k;
  const T2DPoint points[4] = {tip, T2DPoint(tip.x + r * std::cos(c - e), tip.y + r * std::sin(c - e)),
                              T2DPoint(tip.x + r * std::cos(c + e), tip.y + r * std::sin(c + e)), tip};
  if (type == 4)
    dc->FillPolygon2D(points, 4);
  else
    dc->DrawPolyline2D(points, 4, 0);
}

void DrawLinearDimension(TDoubleDC* dc, const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& position,
                         double offset, double size, int kind, std::string text, std::string format,
                         double factor)
{
  const TDimensionSettings& settings = GetDimensionSettings();
  TViewState* view = dc->GetViewState();
  if (size == 0.0)
    size = view->GetScaleX() * settings.textSize;
  T2DPoint m, A, B;
  // The vector m is the measured distance, A and B the ends of the dimension line. Kind 1 measures
  // along x, kind 2 along y, and other kinds directly between the points.
  if (kind == 1) {
    m = T2DPoint(p2.x - p1.x, 0);
    A = T2DPoint(std::min(p1.x, p2.x), position.y);
    B = T2DPoint(std::max(p1.x, p2.x), position.y);
  } else if (kind == 2) {
    m = T2DPoint(0, p2.y - p1.y);
    A = T2DPoint(position.x, std::min(p1.y, p2.y));
    B = T2DPoint(position.x, std::max(p1.y, p2.y));
  } else {
    m = T2DPoint(p2.x - p1.x, p2.y - p1.y);
    const T2DSegment line{p1, m};
    // An offset of 0 means the line passes through the given position.
    if (offset == 0.0)
      offset = SignedDistance(line, position);
    if (!(p1.x == p2.x && p1.y == p2.y)) {
      const T2DSegment shifted = GetOffsetSegment(line, offset);
      A = shifted.start;
      B = shifted.GetEndPoint();
    }
  }
  const TTrfMatrix& cm = view->GetCurrentMatrix();
  // Only the direction is transformed, without the matrix's translation, so the text follows the
  // line as the view turns it.
  const double bx = cm.m[0] * (B.x - A.x) + cm.m[4] * (B.y - A.y);
  const double by = cm.m[1] * (B.x - A.x) + cm.m[5] * (B.y - A.y);
  double angle = std::atan2(by, bx);
  // Text that would stand upside down gets a half turn: 135 degrees becomes 315. The small
  // tolerance keeps rounding from flipping vertical text.
  if (std::fabs(angle) > kPi / 2 + 0.00001)
    angle += kPi;
  const double length = m.Length();
  if (text.empty()) {
    if (format.empty())
      format = settings.measureFormat;
    // The format comes from settings: anything but one number is refused.
    if (!IsOneDoubleFormat(format))
      format = "%.f";
    // A factor in the settings takes precedence over the caller's. The length comes from m, so the
    // view matrix does not change the number shown.
    const double f = settings.measureFactor != 0.0 ? settings.measureFactor : factor;
    char buffer[64];
    // Longer results are cut to 63 characters.
    std::snprintf(buffer, sizeof buffer, format.c_str(), f * length);
    text = buffer;
  }
  // Exchange files take the dimension as an entity when asked to.
  if (settings.dxfDimension && !dc->IsWritingBlock() && dc->WriteDimension(p1, p2, A, B, angle, text))
    return;
  TTextFont font;
  const double height = settings.textKind == 2 ? size : size * factor;
  font.Create(settings.fontFace, settings.textKind, height, view->GetScaleY(), angle * 180 / kPi, 0x30000,
              dc->GetDC());
  TTextFont* previous = dc->GetSelectedFont();
  dc->SelectFont(&font);

  const int t = settings.arrowType;
  const T2DPoint minus(-m.x, -m.y);
  if (t == 3) {
    Line(dc, A, B);
    DrawArrowHead(dc, A, minus, 3, size / 2);
    DrawArrowHead(dc, B, m, 3, size / 2);
  } else if (2.5 * size < length) {
    DrawArrowHead(dc, A, minus, t, size);
    DrawArrowHead(dc, B, m, t, size);
    Line(dc, A, B);
  } else {
    DrawArrowHead(dc, A, m, t, size);
    DrawArrowHead(dc, B, minus, t, size);
    const T2DPoint u = length > 0 ? T2DPoint(m.x / length, m.y / length) : T2DPoint(0, 0);
    Line(dc, T2DPoint(A.x - 2 * size * u.x, A.y - 2 * size * u.y),
         T2DPoint(B.x + 2 * size * u.x, B.y + 2 * size * u.y));
  }
  CDC* device = dc->GetDC();
  const int oldMode = device ? device->SetBkMode(TRANSPARENT) : 0;
  // Text positions other than 0, 2 and 6 leave this at -1, and no text is drawn.
  int align = -1;
  T2DPoint at;
  switch (settings.textPosition) {
  case 0:
    align = 10;
    at = A;
    break;
  case 2:
    align = 8;
    at = B;
    break;
  case 6:
    align = 14;
    at = T2DPoint((A.x + B.x) / 2, (A.y + B.y) / 2);
    break;
  default:
    break;
  }
  if (align >= 0) {
    const int oldAlign = dc->SetTextAlign(align);
    dc->DrawText(T3DPoint(at.x, at.y, 0), text);
    dc->SetTextAlign(oldAlign);
  }
  if (device)
    device->SetBkMode(oldMode);
  // The font is local to this call, so the previous one must be selected again before it is
  // destroyed.
  dc->SelectFont(previous);
}

std::string TruncateTextToWidth(TDoubleDC* dc, const std::string& text, double width, int ellipsis)
{
  T2DPoint extent;
  if (ellipsis) {
    dc->GetTextExtent(extent, "...");
    // Without room for more than the dots the result is empty, even before the text itself is
    // measured.
    if (width <= extent.x)
      return {};
  } else if (width <= 0.0) {
    return {};
  }
  dc->GetTextExtent(extent, text);
  if (extent.x <= width)
    return text;
  std::string head = text;
  // Whole characters are dropped from the end until the rest fits, dots included. "abcd" is tried
  // as "abc...", then "ab...", and so on.
  while (!head.empty()) {
    head.erase(LastCharacterStart(head));
    const std::string candidate = ellipsis ? head + "..." : head;
    dc->GetTextExtent(extent, candidate);
    if (extent.x <= width)
      return candidate;
  }
  return ellipsis ? std::string("...") : std::string();
}

int GetUnitDecimals()
{
  // Factor of the display unit of lengths in metres: millimetres give 0
  // decimals, metres 3.
  const double f = GetAppUnitTables().display[uqLength].factor;
  // Written as a negation so that NaN is caught along with zero and negative factors, which have
  // no usable logarithm.
  if (!(f > 0.0) || !std::isfinite(f))
    return 3;
  // Each power of ten in the unit shifts the count by one: 0.01 gives 3 - 2 = 1. Fractions are cut
  // off, so 0.0254 gives 1.405 and then 1. Factors above 1 give more than 3, and very small ones
  // can go below 0.
  return int(std::trunc(3 - std::log10(1 / f)));
}
