/*
 * Turns CAD shape fonts into glyphs made of line strips and arcs, draws them, and keeps them in a
 * binary cache form. The loaders cut compiled or source text into bytes per shape; ShapeBuilder
 * runs these as pen commands and collects codes with the points they consume. The cache stores
 * finished glyphs, so no commands run when it is read. A load fills a temporary font and calls
 * Adopt at the end, which leaves the present font untouched on failure. Damaged becomes a 0 result
 * in the loaders, while the cache throws CArchiveException.
 */
#include "graphics/ShapeFont.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"

const char* const kShxRefused = "Formato SHX non leggibile";

namespace {

constexpr double kPi = 3.14159265358979323846;
// Counts are stored as 16-bit numbers in the cache; a glyph never grows
// beyond what it can keep.
constexpr size_t kMaxItems = 32767;

// Steps for the low four bits of a vector byte, counterclockwise from +x; the high four bits give
// the length. The longer component is always 1, so diagonals are longer than straight steps: at
// scale 1, 0x42 moves by (4, 4) and 0x21 by (2, 1).
const float kSteps[16][2] = {{1, 0},   {1, 0.5f},  {1, 1},   {0.5f, 1},  {0, 1},  {-0.5f, 1},
                             {-1, 1},  {-1, 0.5f}, {-1, 0},  {-1, -0.5f}, {-1, -1}, {-0.5f, -1},
                             {0, -1},  {0.5f, -1}, {1, -1},  {1, -0.5f}};

// A shape definition that cannot be read: the whole file is refused.
struct Damaged {};

// Turns the bytes of one shape into codes and points. The pen state and
// the scale carry over from one shape to the next.
struct ShapeBuilder {
  // Compiled unifont shapes know every command; "shapes 1.1" files and
  // source text know vectors, 1 to 6, 8, 9 and 14.
  bool full = true;
  // Shapes that command 7 may copy from. This is the table being filled, so only shapes stored
  // earlier are found; null turns the command off.
  const std::vector<std::unique_ptr<TCadFont>>* glyphs = nullptr;

  float scale = 1.0f;
  bool penDown = false;
  float x = 0.0f, y = 0.0f;
  int segments = 0;
  bool invalid = false;
  std::vector<TLoCoord2D> stack;
  std::vector<TLoCoord2D> points;
  std::vector<std::int8_t> codes;

  void Begin()
  {
    x = y = 0.0f;
    segments = 0;
    invalid = false;
    stack.clear();
    points.clear();
    codes.clear();
    // While the pen is down the last point is the start of the stroke.
    if (penDown)
      Point();
  }
  void Point()
  {
    if (points.size() >= kMaxItems)
      throw Damaged();
    points.push_back({x, y});
  }
  void Code(int code)
  {
    if (codes.size() >= kMaxItems)
      throw Damaged();
    codes.push_back(std::int8_t(code));
  }
  // Closes the open strip: n segments become code n, which uses n + 1 points. A start point
  // without segments is dropped, since no code would consume it and later codes would read their
  // points one place off. The pen stays down, so a caller that goes on drawing must add a new
  // start point.
  void EndStroke()
  {
    if (penDown) {
      if (segments > 0)
        Code(segments);
      else
        points.pop_back();
    }
    segments = 0;
  }
  void Move(float dx, float dy)
  {
    x += dx;
    y += dy;
    if (!penDown)
      return;
    Point();
    if (++segments == 127) {
      // A code holds at most 127 segments: go on with a new strip.
      Code(segments);
      segments = 0;
      // The new strip starts where the full one ended, so that point is stored twice: 130 segments
      // become codes 127 and 3 with 128 + 4 points.
      Point();
    }
  }
  void PenDown()
  {
    if (penDown)
      return;
    penDown = true;
    segments = 0;
    Point();
  }
  void PenUp()
  {
    EndStroke();
    penDown = false;
  }
  // Closes any open strip first, so that codes and points stay in step. The end point is stored
  // again as the start of the next strip while the pen is down.
  void Arc(const TLoCoord2D& start, const TLoCoord2D& middle, const TLoCoord2D& end)
  {
    EndStroke();
    if (points.size() + 3 > kMaxItems)
      throw Damaged();
    points.push_back(start);
    points.push_back(middle);
    points.push_back(end);
    Code(-1);
    x = end.x;
    y = end.y;
    if (penDown)
      Point();
  }
  static TLoCoord2D OnCircle(double cx, double cy, double r, double degrees)
  {
    const double a = degrees * kPi / 180.0;
    return {float(cx + r * std::cos(a)), float(cy + r * std::sin(a))};
  }
  // The current position lies on the circle at angle a0 (degrees), which fixes the centre. A sweep
  // of 360 or more is stored with equal start and end and the opposite point as middle, the form
  // TCadFont::Draw takes for a circle. From (0, 0) with r = 1 and a0 = 0, the centre is (-1, 0)
  // and the middle (-2, 0).
  void CircleArc(double r, double a0, double a1)
  {
    const double rad0 = a0 * kPi / 180.0;
    const double cx = x - r * std::cos(rad0), cy = y - r * std::sin(rad0);
    if (std::fabs(a1 - a0) >= 360.0) {
      const TLoCoord2D p{x, y};
      Arc(p, {float(x - 2 * r * std::cos(rad0)), float(y - 2 * r * std::sin(rad0))}, p);
      return;
    }
    Arc({x, y}, OnCircle(cx, cy, r, (a0 + a1) / 2), OnCircle(cx, cy, r, a1));
  }
  // Bits 4 to 6 of the magnitude give the start in steps of 45 degrees, bits 0 to 2 the number of
  // octants, with 0 meaning eight. Spec 0x12 runs from 45 to 135 degrees, -0x12 from 45 down to
  // -45.
  void Octant(std::uint8_t radius, std::int8_t spec)
  {
    // A clockwise arc is written as the negative of its spec.
    const int magnitude = spec < 0 ? -int(spec) : spec;
    int n = magnitude & 7;
    if (n == 0)
      n = 8;
    const double a0 = ((magnitude >> 4) & 7) * 45.0;
    const double direction = spec <= 0 ? -1.0 : 1.0;
    CircleArc(double(radius) * scale, a0, a0 + direction * n * 45.0);
  }
  void Fractional(std::uint8_t o1, std::uint8_t o2, std::uint8_t high, std::uint8_t low, std::int8_t spec)
  {
    const int magnitude = spec < 0 ? -int(spec) : spec;
    const double r = (high * 256.0 + low) * scale;
    double a0 = ((magnitude >> 4) & 7) * 45.0 + o1 * 45.0 / 256.0;
    const double a1 = (((magnitude >> 4) & 7) + (magnitude & 7)) * 45.0 + o2 * 45.0 / 256.0;
    if (a0 > a1)
      a0 -= 360.0;
    CircleArc(r, a0, a1);
  }
  // The arc's middle lies off the chord by bulge / 127 of half the chord, to the right of the
  // direction of travel when positive. From (0, 0) by (10, 0) at scale 1, bulge 127 gives the
  // middle (5, -5), a half circle.
  void Bulge(std::int8_t dx, std::int8_t dy, std::int8_t bulge)
  {
    const float ex = x + dx * scale, ey = y + dy * scale;
    const double cx = ex - x, cy = ey - y;
    const double length = std::hypot(cx, cy);
    // A zero chord has no direction to divide by, and a zero bulge is a straight line.
    if (bulge == 0 || length == 0.0) {
      Move(ex - x, ey - y);
      return;
    }
    const double ux = cx / length, uy = cy / length, h = length * bulge / 254.0;
    Arc({x, y}, {float((x + ex) / 2 + h * uy), float((y + ey) / 2 - h * ux)}, {ex, ey});
  }
  void Subshape(unsigned number)
  {
    if (number >= 32768 || !glyphs || number >= glyphs->size() || !(*glyphs)[number])
      return;
    const TCadFont& sub = *(*glyphs)[number];
    EndStroke();
    size_t used = 0;
    // Counts the points the codes really consume. A glyph finished with the pen down can hold
    // points beyond them, and copying those would shift the points of the codes that follow.
    for (std::int8_t code : sub.m_codes)
      used += code > 0 ? size_t(code) + 1 : code < 0 ? 3 * size_t(-code) : 0;
    if (codes.size() + sub.m_codes.size() > kMaxItems || points.size() + used > kMaxItems)
      throw Damaged();
    codes.insert(codes.end(), sub.m_codes.begin(), sub.m_codes.end());
    points.insert(points.end(), sub.m_points.begin(), sub.m_points.begin() + std::ptrdiff_t(used));
    x = sub.m_advanceX;
    y = sub.m_advanceY;
    if (penDown)
      Point();
  }

  void Run(const std::uint8_t* bytes, size_t count)
  {
    size_t i = 0;
    auto take = [&]() -> std::uint8_t {
      if (i >= count)
        throw Damaged();
      return bytes[i++];
    };
    auto signedByte = [&]() { return std::int8_t(take()); };
    bool skip = false;
    while (i < count) {
      const std::uint8_t b = bytes[i++];
      // Command 14 sets skip for the one command after it. Skipped displacements still take their
      // operands, which would otherwise be read as commands.
      const bool skipThis = skip;
      skip = false;
      if (b >= 0x10) {
        if (!skipThis)
          Move(float(b >> 4) * scale * kSteps[b & 15][0], float(b >> 4) * scale * kSteps[b & 15][1]);
        continue;
      }
      switch (b) {
      case 1:
        PenDown();
        break;
      case 2:
        PenUp();
        break;
      case 3: {
        const std::uint8_t f = take();
        if (f == 0)
          throw Damaged();
        scale /= f;
        break;
      }
      case 4:
        scale *= take();
        break;
      case 5:
        if (!skipThis)
          stack.push_back({x, y});
        break;
      case 6:
        if (skipThis)
          break;
        if (stack.empty())
          throw Damaged();
        // With the full set the jump back is not drawn: the strip ends at the old position and a
        // new one starts at the restored position.
        if (full)
          EndStroke();
        x = stack.back().x;
        y = stack.back().y;
        stack.pop_back();
        if (full && penDown)
          Point();
        break;
      case 8: {
        const std::int8_t dx = signedByte(), dy = signedByte();
        if (!skipThis)
          Move(dx * scale, dy * scale);
        break;
      }
      case 9:
        for (;;) {
          const std::int8_t dx = signedByte(), dy = signedByte();
          if (!skipThis)
            Move(dx * scale, dy * scale);
          if (dx == 0 && dy == 0)
            break;
        }
        break;
      case 14:
        skip = true;
        break;
      default:
        if (!full)
          break; // the reduced set reads these as bare bytes
        switch (b) {
        case 7: {
          const std::uint8_t high = take(), low = take();
          Subshape(unsigned(high) << 8 | low);
          break;
        }
        case 10: {
          const std::uint8_t r = take();
          Octant(r, signedByte());
          break;
        }
        case 11: {
          const std::uint8_t o1 = take(), o2 = take(), high = take(), low = take();
          Fractional(o1, o2, high, low, signedByte());
          break;
        }
        case 12: {
          // Operands go into locals first because C++ does not fix the order in which call
          // arguments are evaluated.
          const std::int8_t dx = signedByte(), dy = signedByte();
          Bulge(dx, dy, signedByte());
          break;
        }
        case 13:
          for (;;) {
            const std::int8_t dx = signedByte(), dy = signedByte();
            // The closing pair has no bulge byte, so it is tested before the third operand is
            // taken.
            if (dx == 0 && dy == 0)
              break;
            Bulge(dx, dy, signedByte());
          }
          break;
        default: // 0 and 15
          // The run goes on, so scale and pen changes still carry over, but LoadUnifont does not
          // store the shape.
          invalid = true;
          break;
        }
      }
    }
  }

  std::unique_ptr<TCadFont> Finish()
  {
    auto glyph = std::make_unique<TCadFont>();
    glyph->m_codes = codes;
    glyph->m_points = points;
    glyph->m_advanceX = x;
    glyph->m_advanceY = y;
    return glyph;
  }
};

bool IsFinite(const TCadFont& g)
{
  for (const TLoCoord2D& p : g.m_points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
  return std::isfinite(g.m_advanceX) && std::isfinite(g.m_advanceY) && std::isfinite(g.m_height) &&
         std::isfinite(g.m_width) && std::isfinite(g.m_left) && std::isfinite(g.m_right);
}

} // namespace

// ---------------------------------------------------------------- glyphs

bool TCadFont::IsConsistent() const
{
  // Follows the same cursor rule as Draw: codes 2 and -1 use 3 + 3 points, so six must be present.
  // Points left over are accepted.
  size_t used = 0;
  for (std::int8_t code : m_codes)
    used += code > 0 ? size_t(code) + 1 : code < 0 ? 3 * size_t(-int(code)) : 0;
  return used <= m_points.size();
}

// The box covers the stored points alone: an arc counts with its start, middle and end, not with
// the curve between them. Run it again whenever the points change.
void TCadFont::ComputeExtents()
{
  if (m_points.empty()) {
    m_height = m_left = m_right = 0.0f;
    m_width = m_advanceX;
    return;
  }
  float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
  for (const TLoCoord2D& p : m_points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  m_height = maxY - minY;
  m_width = maxX - minX;
  m_left = minX;
  m_right = maxX;
}

void TCadFont::Draw(TDoubleDC* dc) const
{
  // Strokes are not lit: lighting is off for the whole glyph.
  const bool lit = dc->IsOpenGL() && glIsEnabled(GL_LIGHTING);
  if (lit)
    glDisable(GL_LIGHTING);
  size_t at = 0;
  auto point = [&](size_t k) { return T3DPoint(m_points[k].x, m_points[k].y, 0.0); };
  for (std::int8_t code : m_codes) {
    if (code > 0) {
      const size_t n = size_t(code);
      if (at + n + 1 > m_points.size())
        break;
      dc->BeginPrimitiveAt(GL_LINE_STRIP, point(at));
      for (size_t k = 1; k <= n; ++k)
        dc->LineToPoint(point(at + k));
      dc->EndPrimitive();
      at += n + 1;
    } else if (code < 0) {
      for (int k = 0; k < -int(code); ++k, at += 3) {
        if (at + 3 > m_points.size())
          break;
        const TLoCoord2D& s = m_points[at];
        const TLoCoord2D& m = m_points[at + 1];
        const TLoCoord2D& e = m_points[at + 2];
        // Equal start and end points do not define an arc, so this form stands for a full circle
        // with start and middle as its diameter: (1, 0) and (-1, 0) give centre (0, 0) and radius
        // 1. When the middle coincides too, there is no diameter and the points go to the arc
        // call.
        const bool closed = s.x == e.x && s.y == e.y;
        if (!closed || (s.x == m.x && s.y == m.y)) {
          dc->DrawArc3D(point(at), point(at + 1), point(at + 2));
        } else {
          const double r = std::hypot(double(m.x) - s.x, double(m.y) - s.y) / 2;
          dc->DrawCircle(T3DPoint((double(s.x) + m.x) / 2, (double(s.y) + m.y) / 2, 0.0), r, 0);
        }
      }
    }
  }
  if (lit)
    glEnable(GL_LIGHTING);
  // The translation accumulates, so glyphs drawn one after another line up as text; a caller that
  // needs the old matrix must save it.
  dc->GetViewState()->GetCurrentMatrix().Translate(m_advanceX, m_advanceY, 0.0);
}

// ---------------------------------------------------------------- font

TFilterShp::TFilterShp(const std::string& name) : m_name(name) {}

TFilterShp::~TFilterShp() = default;

// The font keeps ownership; the pointer is good until a load replaces the glyphs or the font is
// destroyed.
const TCadFont* TFilterShp::GetGlyph(unsigned code) const
{
  return code < m_glyphs.size() ? m_glyphs[code].get() : nullptr;
}

// Numbers passed over when the table grows stay empty, and a repeated number replaces the earlier
// glyph.
void TFilterShp::Store(unsigned number, std::unique_ptr<TCadFont> glyph)
{
  if (number >= m_glyphs.size())
    m_glyphs.resize(size_t(number) + 1);
  m_glyphs[number] = std::move(glyph);
}

void TFilterShp::Adopt(TFilterShp& other)
{
  m_name = other.m_name;
  m_glyphs = std::move(other.m_glyphs);
  m_above = other.m_above;
  m_below = other.m_below;
}

// A glyph's number is its position, so empty slots are written too, as a single 0 byte. Both
// branches must keep the same field order. Above and below are not part of this form and are 0
// after loading.
void TFilterShp::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_name << std::int32_t(m_glyphs.size());
    for (const auto& g : m_glyphs) {
      ar << std::uint8_t(g ? 1 : 0);
      if (!g)
        continue;
      ar << g->m_advanceX << g->m_advanceY << std::int16_t(g->m_codes.size())
         << std::int16_t(g->m_points.size());
      ar.Write(g->m_codes.data(), g->m_codes.size());
      for (const TLoCoord2D& p : g->m_points)
        ar << p.x << p.y;
      ar << g->m_height << g->m_width << g->m_left << g->m_right;
    }
    return;
  }
  TFilterShp read(m_name);
  ar >> read.m_name;
  std::int32_t slots = 0;
  ar >> slots;
  if (slots < 0)
    throw CArchiveException(CArchiveException::badData, "negative glyph count");
  // Each slot takes at least its presence byte; the count is checked before the table is sized
  // from it.
  ar.CheckCount(slots, 1);
  read.m_glyphs.resize(size_t(slots));
  for (auto& slot : read.m_glyphs) {
    std::uint8_t present = 0;
    ar >> present;
    if (present == 0)
      continue;
    if (present != 1)
      throw CArchiveException(CArchiveException::badData, "bad glyph marker");
    auto g = std::make_unique<TCadFont>();
    std::int16_t codes = 0, points = 0;
    ar >> g->m_advanceX >> g->m_advanceY >> codes >> points;
    if (codes < 0 || points < 0)
      throw CArchiveException(CArchiveException::badData, "negative glyph size");
    // Bytes still to come for this glyph: one a code, eight a point and sixteen for the four
    // extents. Two codes and six points make 2 + 48 + 16 = 66.
    ar.CheckCount(std::int64_t(codes) + 8 * std::int64_t(points) + 16, 1);
    g->m_codes.resize(size_t(codes));
    ar.Read(g->m_codes.data(), g->m_codes.size());
    g->m_points.resize(size_t(points));
    for (TLoCoord2D& p : g->m_points)
      ar >> p.x >> p.y;
    ar >> g->m_height >> g->m_width >> g->m_left >> g->m_right;
    if (!g->IsConsistent() || !IsFinite(*g))
      throw CArchiveException(CArchiveException::badData, "damaged glyph");
    slot = std::move(g);
  }
  // A font with no glyph would draw its text invisible: a file of zeros
  // reads as one.
  if (std::none_of(read.m_glyphs.begin(), read.m_glyphs.end(), [](const auto& g) { return g != nullptr; }))
    throw CArchiveException(CArchiveException::badData, "font cache without glyphs");
  Adopt(read);
}

// A bounded reader over the bytes of a compiled file.
struct TFilterShp::Reader {
  const std::vector<std::uint8_t>& bytes;
  size_t at = 0;

  bool AtEnd() const { return at >= bytes.size(); }
  // The result points into the file's bytes and lives as long as they do. Since at never passes
  // the size, the subtraction cannot wrap, whereas at + n could.
  const std::uint8_t* Take(size_t n)
  {
    if (n > bytes.size() - at)
      throw Damaged();
    const std::uint8_t* p = bytes.data() + at;
    at += n;
    return p;
  }
  unsigned U16()
  {
    const std::uint8_t* p = Take(2);
    return unsigned(p[0]) | unsigned(p[1]) << 8;
  }
};

namespace {

// Shape 0: the font's name ending in a zero byte, then above and below.
void ReadFontInformation(const std::uint8_t* def, size_t length, float& above, float& below)
{
  // An empty definition has no zero byte and counts as damaged. After a two-letter name the zero
  // is at index 2, above at 3 and below at 4.
  const void* end = std::memchr(def, 0, length);
  if (!end)
    throw Damaged();
  const size_t at = size_t(static_cast<const std::uint8_t*>(end) - def) + 1;
  if (at + 2 > length)
    throw Damaged();
  above = float(std::int8_t(def[at]));
  below = float(std::int8_t(def[at + 1]));
}

// Glyphs of a compiled file in font units (a capital about 1 high).
void Normalise(std::vector<std::unique_ptr<TCadFont>>& glyphs, float above)
{
  // Needs above greater than 0, which LoadShx checks first. With above 20 the point (10, 20)
  // becomes (0.5, 1). Extents come from the divided points, and IsFinite runs last because it
  // tests them too.
  for (auto& g : glyphs) {
    if (!g)
      continue;
    for (TLoCoord2D& p : g->m_points) {
      p.x /= above;
      p.y /= above;
    }
    g->m_advanceX /= above;
    g->m_advanceY /= above;
    g->ComputeExtents();
    if (!IsFinite(*g))
      throw Damaged();
  }
}

// Both are compared over 23 bytes. The unifont text is one character longer, so its line feed is
// byte 24, where the other kind has 0x1A.
const char kShapesHeader[] = "AutoCAD-86 shapes 1.1\r\n";
const char kUnifontHeader[] = "AutoCAD-86 unifont 1.0\r";

} // namespace

int TFilterShp::LoadShx(const std::vector<std::uint8_t>& file)
{
  TFilterShp read(m_name);
  try {
    Reader reader{file};
    if (file.size() < 24)
      throw Damaged();
    const std::uint8_t* header = reader.Take(23);
    const std::uint8_t mark = *reader.Take(1);
    if (std::memcmp(header, kUnifontHeader, 23) == 0) {
      if (mark != '\n')
        throw Damaged();
      read.LoadUnifont(reader);
    } else if (std::memcmp(header, kShapesHeader, 23) == 0 && mark == 0x1A) {
      reader.U16(); // first number
      reader.U16(); // last number
      const unsigned count = reader.U16();
      // The whole index precedes the definitions, which follow in the same order, so each length
      // leads the reader to the next one.
      std::vector<std::pair<unsigned, unsigned>> index(count);
      for (auto& entry : index) {
        entry.first = reader.U16();
        entry.second = reader.U16();
      }
      ShapeBuilder builder;
      builder.full = false;
      for (const auto& [number, length] : index) {
        const std::uint8_t* def = reader.Take(length);
        if (number == 0) {
          ReadFontInformation(def, length, read.m_above, read.m_below);
          continue;
        }
        builder.Begin();
        // The first and last bytes are left out: a definition of 5 bytes runs bytes 1 to 3.
        if (length > 2)
          builder.Run(def + 1, length - 2);
        read.Store(number, builder.Finish());
      }
    } else {
      throw Damaged();
    }
    // Above stays 0 when the file has no shape 0, and Normalise divides by it.
    if (!(read.m_above > 0.0f))
      throw Damaged();
    Normalise(read.m_glyphs, read.m_above);
  } catch (const Damaged&) {
    Platform::ShowMessage(kShxRefused, Platform::MB_OK);
    return 0;
  }
  Adopt(read);
  return 1;
}

// Fills this object directly, because LoadShx calls it on its temporary font. Trouble is reported
// by throwing Damaged, not by the result.
int TFilterShp::LoadUnifont(Reader& reader)
{
  if (*reader.Take(1) != 0x1A)
    throw Damaged();
  const unsigned count = reader.U16();
  ShapeBuilder builder;
  builder.glyphs = &m_glyphs;
  // The count is the low half of a 32-bit number; its high half and the
  // length of the font information read as the first entry (shape 0).
  for (unsigned k = 0; k < count && !reader.AtEnd(); ++k) {
    const unsigned number = reader.U16();
    const unsigned length = reader.U16();
    const std::uint8_t* def = reader.Take(length);
    if (number == 0) {
      ReadFontInformation(def, length, m_above, m_below);
      continue;
    }
    builder.Begin();
    // One or two bytes are left out at the front, depending on whether the first is 0, and one at
    // the end. With a leading 0 and length 6, bytes 1 to 4 are run.
    const size_t start = length > 0 && def[0] != 0 ? 2 : 1;
    if (length > start + 1)
      builder.Run(def + start, length - start - 1);
    if (!builder.invalid)
      Store(number, builder.Finish());
  }
  return 1;
}

namespace {

// One number of a shape source: decimal, or hexadecimal when written with
// a leading 0. Answers false for anything else.
bool ParseShapeNumber(std::string_view token, long& value, bool& hex)
{
  // A lone 0 is decimal, while 012 is hexadecimal 18 and -012 is -18. The limit is tested after
  // each digit, so a long token cannot overflow v; value is written only on success.
  bool negative = false;
  size_t i = 0;
  if (i < token.size() && (token[i] == '-' || token[i] == '+'))
    negative = token[i++] == '-';
  if (i >= token.size())
    return false;
  hex = token[i] == '0' && token.size() - i > 1;
  long v = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + digit;
    if (v > 0xFFFF)
      return false;
  }
  value = negative ? -v : v;
  return true;
}

// Parentheses go as well as blanks, so "(2" and "-3)", the halves of a grouped pair, parse as
// plain numbers. The result is a view into the argument, not a copy.
std::string_view Trim(std::string_view s)
{
  const char* space = " \t\r\n()";
  const size_t a = s.find_first_not_of(space);
  if (a == std::string_view::npos)
    return {};
  return s.substr(a, s.find_last_not_of(space) - a + 1);
}

// Splits at commas, dropping a comment that starts with ';'.
std::vector<std::string_view> Fields(std::string_view line)
{
  line = line.substr(0, line.find(';'));
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    out.push_back(Trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos)
      return out;
    start = comma + 1;
  }
}

} // namespace

// The first '*' record gives above and below, each later one a shape whose values may spread over
// several lines. The length in a record's head is not used: the values up to the next '*' decide.
// Failure is silent here, without the message LoadShx shows.
int TFilterShp::LoadShp(std::string_view text)
{
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  TFilterShp read(m_name);
  try {
    size_t k = 0;
    auto nextRecord = [&]() {
      while (k < lines.size() && Trim(lines[k]).empty())
        ++k;
    };
    nextRecord();
    // Font information: "*0,length,name", then "above,below,modes,...".
    if (k >= lines.size() || Trim(lines[k]).substr(0, 1) != "*")
      throw Damaged();
    ++k;
    nextRecord();
    if (k >= lines.size())
      throw Damaged();
    {
      const auto fields = Fields(lines[k++]);
      long above = 0, below = 0;
      bool hex = false;
      if (fields.size() < 2 || !ParseShapeNumber(fields[0], above, hex) || !ParseShapeNumber(fields[1], below, hex))
        throw Damaged();
      read.m_above = float(above);
      read.m_below = float(below);
    }
    ShapeBuilder builder;
    builder.full = false;
    for (nextRecord(); k < lines.size(); nextRecord()) {
      std::string_view record = Trim(lines[k++]);
      if (record.empty() || record[0] != '*')
        throw Damaged();
      const auto head = Fields(record.substr(1));
      long number = 0;
      bool hex = false;
      if (head.empty() || !ParseShapeNumber(head[0], number, hex) || number < 0)
        throw Damaged();
      std::vector<std::uint8_t> bytes;
      while (k < lines.size() && Trim(lines[k]).substr(0, 1) != "*") {
        for (std::string_view field : Fields(lines[k++])) {
          if (field.empty())
            continue;
          long v = 0;
          if (!ParseShapeNumber(field, v, hex) || v < -128 || v > 255)
            throw Damaged();
          // Negative values wrap to a byte: -3 becomes 253, which signedByte in Run reads back as
          // -3.
          bytes.push_back(std::uint8_t(v));
        }
      }
      // Shapes outside this range are still parsed, so a bad value in one refuses the file, but
      // they do not run and cannot change the carried scale or pen.
      if (number < 32 || number > 127)
        continue;
      // The closing zero ends the shape's bytes.
      if (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
      builder.Begin();
      builder.Run(bytes.data(), bytes.size());
      read.Store(unsigned(number), builder.Finish());
    }
  } catch (const Damaged&) {
    return 0;
  }
  Adopt(read);
  return 1;
}
