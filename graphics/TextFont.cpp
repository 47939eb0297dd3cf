/*
 * Draws and measures text for a font that is set up by Create, which stores the description and
 * then hands over to one setup method per kind. Drawing and measuring branch on m_kind. Vector and
 * outline text go through PushTextFrame, which places the text on the view's matrix stack, and
 * then draw glyph by glyph until PopMatrix. Device text goes straight to the device context or
 * into an array of waiting text places. Loaded vector fonts sit in one program-wide list that text
 * fonts point into without owning, so that list has to outlive their use.
 */
#include "graphics/TextFont.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "foundation/FrameworkShutdown.h"
#include "graphics/BitmapFont.h"
#include "graphics/DoubleDC.h"
#include "graphics/MTextParser.h"
#include "graphics/OutlineFont.h"
#include "graphics/ShapeFont.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/TextEncoding.h"

namespace {

// The list holds pointers rather than fonts, so a font keeps its address when the vector grows;
// m_vectorFont relies on this.
std::vector<std::unique_ptr<TFilterShp>>& VectorFonts()
{
  static std::vector<std::unique_ptr<TFilterShp>> fonts;
  return fonts;
}

std::string& FontProgramFolder()
{
  // The final slash is dropped because LoadVectorFont adds "/Font/" itself. SetFontProgramFolder
  // does no such trimming.
  static std::string folder = [] {
    std::string f = Platform::ProgramFolder();
    if (!f.empty() && f.back() == '/')
      f.pop_back();
    return f;
  }();
  return folder;
}

// Face names come from drawings and MTEXT codes: one that could name a file
// outside the font folder is refused before anything is opened.
bool IsSafeFaceName(const std::string& face)
{
  // Two dots are refused anywhere in the name, so "a..b" fails as well.
  if (face.find("..") != std::string::npos)
    return false;
  // Read as unsigned, bytes of 0x80 and above from UTF-8 names stay above 0x20; as negative chars
  // they would be refused as control characters.
  for (unsigned char c : face)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
      return false;
  return true;
}

// The code of each character: code page 1252 for vector and bitmap fonts.
std::string ToCodePage(const std::string& text)
{
  return Platform::Utf8ToCp1252(text);
}

} // namespace

void SetFontProgramFolder(const std::string& folder)
{
  FontProgramFolder() = folder;
}

const std::string& GetFontProgramFolder()
{
  return FontProgramFolder();
}

const std::vector<std::unique_ptr<TFilterShp>>& GetVectorFonts()
{
  return VectorFonts();
}

// An m_vectorFont that points into the list dangles after this, so such a font must load again
// before it draws or measures.
void FreeVectorFonts()
{
  VectorFonts().clear();
}

int ReleaseFontRecordFont(TFontRecord* record)
{
  if (!record || !record->font)
    return 0;
  // The record owns its font. Clearing the pointer makes a second call answer 0 instead of
  // deleting twice.
  delete record->font;
  record->font = nullptr;
  return 1;
}

TTextFont::TTextFont()
{
  Reset();
}

TTextFont::~TTextFont()
{
  Release();
}

void TTextFont::Reset()
{
  Release();
  m_logFont = LOGFONT();
  m_height = 0.0;
  m_angle = 0.0;
  m_kind = kindNone;
  m_flags = 0x30000;
  m_pixelSize = 1.0;
  m_obliqueAngle = 0.0;
  m_widthFactor = 1.0;
}

// Answers the list base held before the release, 0 if there was none. Copies made by CopyFrom may
// still hold the same lists, so the base is not necessarily free for reuse.
int TTextFont::Release()
{
  const int base = GetListBase();
  m_outlines.reset();
  m_lists.reset();
  return base;
}

int TTextFont::GetListBase() const
{
  return m_lists ? int(m_lists->base) : 0;
}

void TTextFont::CopyFrom(const TTextFont& other)
{
  m_kind = other.m_kind;
  m_logFont = other.m_logFont;
  m_height = other.m_height;
  m_angle = other.m_angle;
  m_pixelSize = other.m_pixelSize;
  m_flags = other.m_flags;
  m_obliqueAngle = other.m_obliqueAngle;
  m_widthFactor = other.m_widthFactor;
  m_lists = other.m_lists;
  m_vectorFont = other.m_vectorFont;
  m_outlines = other.m_outlines;
}

TTextFont* TTextFont::Assign(const TTextFont& other)
{
  CopyFrom(other);
  return this;
}

// The flags serve two purposes: bits 0 to 3 choose bold, italic, underline and strike-out, while
// 0x10000 and 0x20000 choose the vector font file. They are stored before the face is checked, so
// a refused face still changes m_flags.
int TTextFont::Create(const std::string& face, int kind, double height, double pixelSize, double angle,
                      int flags, CDC* dc)
{
  m_flags = flags;
  // 31 characters plus the terminating zero fill the 32 places of lfFaceName.
  if (face.size() > 31 || !IsSafeFaceName(face))
    return 0;
  std::memset(m_logFont.lfFaceName, 0, sizeof m_logFont.lfFaceName);
  // Lower case lets "TXT" and "txt" share one loaded vector font, and it is also the spelling used
  // for the file name.
  for (size_t i = 0; i < face.size(); ++i)
    m_logFont.lfFaceName[i] = char(std::tolower(static_cast<unsigned char>(face[i])));
  m_height = height;
  m_angle = angle;
  m_pixelSize = pixelSize;
  m_logFont.lfWeight = (flags & 1) ? FW_BOLD : FW_NORMAL;
  m_logFont.lfItalic = (flags & 2) ? 1 : 0;
  m_logFont.lfUnderline = (flags & 4) ? 1 : 0;
  m_logFont.lfStrikeOut = (flags & 8) ? 1 : 0;
  switch (kind) {
  case kindGdi:
    SetupLogFont();
    return 1;
  case kindVector:
    return LoadVectorFont();
  case kindOutline:
    return CreateOutlineFont();
  case kindBitmap:
    return CreateBitmapFont(dc) != 0 ? 1 : 0;
  default:
    return 0;
  }
}

// Largest font file read: shape fonts, even whole Unicode ones, take a
// few megabytes.
constexpr std::uint64_t kMaxFontFileSize = 64ull << 20;

// Looks for the face in the program-wide list first and reads a file only when it is not there.
// The flags therefore matter only for the first load of a face; later fonts share that one
// whatever their flags are.
int TTextFont::LoadVectorFont()
{
  const std::string name = m_logFont.lfFaceName;
  for (const auto& font : VectorFonts()) {
    if (font->GetName() == name) {
      m_vectorFont = font.get();
      m_kind = kindVector;
      return 1;
    }
  }
  auto font = std::make_unique<TFilterShp>(name);
  // The face "txt" with the default flags 0x30000 reads "txt.vfn", with 0x20000 "txt.shx", and
  // without 0x20000 "txt.shp", even if 0x10000 is set.
  const bool compiled = (m_flags & 0x20000) != 0;
  const bool cache = compiled && (m_flags & 0x10000) != 0;
  const std::string path = GetFontProgramFolder() + "/Font/" + name +
                           (cache      ? ".vfn"
                            : compiled ? ".shx"
                                       : ".shp");
  std::vector<std::uint8_t> bytes;
  std::string message;
  if (!Platform::ReadWholeFile(path, bytes, message, kMaxFontFileSize))
    return 0;
  if (cache) {
    try {
      CArchive ar(std::move(bytes));
      font->Serialize(ar);
      // The font ends the file; more bytes mean a damaged one.
      if (ar.Remaining() != 0)
        return 0;
    } catch (const CArchiveException&) {
      return 0;
    }
  } else if (compiled) {
    if (!font->LoadShx(bytes))
      return 0;
  } else if (!font->LoadShp(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    return 0;
  }
  // The clean-up is registered with the first font of an empty list, so it is registered again
  // when fonts are loaded after FreeVectorFonts. Failed loads have returned by now and never enter
  // the list.
  if (VectorFonts().empty())
    SetFrameworkCleanup(fcDrawingTables, &FreeDrawingTables);
  // Taken before the move, which leaves the unique_ptr empty; the font itself does not move.
  m_vectorFont = font.get();
  VectorFonts().push_back(std::move(font));
  m_kind = kindVector;
  return 1;
}

// Answers 1 even when no outline was found. The highest point of the capital H gives the cap
// height that DrawOutlineText scales by; a face without H leaves it at its initial value.
int TTextFont::CreateOutlineFont()
{
  auto outlines = std::make_shared<TOutlineGlyphs>();
  TCadFontTT::LoadOutlines(outlines->glyphs, m_logFont.lfFaceName);
  const auto h = outlines->glyphs.find(U'H');
  if (h != outlines->glyphs.end())
    for (const auto& contour : h->second->m_contours)
      for (const TLoCoord2D& p : contour)
        outlines->capHeight = std::max(outlines->capHeight, double(p.y));
  m_outlines = std::move(outlines);
  m_kind = kindOutline;
  return 1;
}

int TTextFont::CreateBitmapFont(CDC*)
{
  // Existing lists are answered as they are, without a look at the face or size; Release must come
  // first to have others built.
  if (m_lists)
    return int(m_lists->base);
  // Has to run before Build, which takes its pixel height from lfHeight. It also sets the kind to
  // kindGdi, so kindBitmap is set after it.
  SetupLogFont();
  auto lists = std::make_shared<TBitmapFontLists>();
  if (!lists->Build(m_logFont.lfFaceName, std::abs(m_logFont.lfHeight), m_logFont.lfWeight >= FW_BOLD,
                    m_logFont.lfItalic != 0))
    return 0;
  m_kind = kindBitmap;
  m_lists = std::move(lists);
  return int(m_lists->base);
}

void TTextFont::SetupLogFont()
{
  m_kind = kindGdi;
  // The height in drawing units becomes pixels: height 5 at 0.25 units a pixel gives 20, stored as
  // -20. A negative lfHeight asks for the character height, a positive one for the cell height.
  const double h = m_pixelSize != 0.0 ? m_height / m_pixelSize : m_height;
  double height = -std::trunc(h);
  // Written as a negated comparison so that NaN is caught too; converting NaN or a huge value to
  // an integer would be undefined.
  if (!(std::fabs(height) <= 32767))
    height = -32767;
  // Zero would ask the device for its default height, so text smaller than one pixel gets height
  // 1.
  if (height == 0)
    height = 1;
  m_logFont.lfHeight = std::int32_t(height);
  // Tenths of a degree within one turn: a huge angle from a file would not fit.
  m_logFont.lfEscapement = m_logFont.lfOrientation = std::int32_t(std::trunc(std::fmod(m_angle, 360.0) * 10));
  m_logFont.lfCharSet = ANSI_CHARSET;
  m_logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  m_logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  m_logFont.lfQuality = DEFAULT_QUALITY;
  m_logFont.lfPitchAndFamily = DEFAULT_PITCH;
}

std::unique_ptr<CFont> TTextFont::CreateGdiFont() const
{
  auto font = std::make_unique<CFont>();
  font->CreateFontIndirect(m_logFont);
  return font;
}

// Vector text is measured from its glyphs and device text by the device context; outline and
// bitmap fonts answer zero.
T2DPoint TTextFont::GetTextExtent(TDoubleDC* dc, const std::string& text) const
{
  if (m_kind == kindVector) {
    if (!m_vectorFont)
      return {0.0, 0.0};
    // One byte a character after the conversion, so the index into codes counts characters.
    const std::string codes = ToCodePage(text);
    double width = 0.0, height = 0.0;
    for (size_t i = 0; i < codes.size(); ++i) {
      const TCadFont* g = m_vectorFont->GetGlyph(static_cast<unsigned char>(codes[i]));
      if (!g)
        continue;
      // A longer text runs from the ink of the first glyph to the ink of the last. With advance
      // 1.0, left 0.1 and right 0.8, two such glyphs measure 1.0 - 0.1 + 0.8 = 1.7, and a single
      // one 0.8, from its origin.
      if (i + 1 < codes.size()) {
        width += g->m_advanceX;
        if (i == 0)
          width -= g->m_left;
      } else {
        // A right edge of 0 is taken as no edge, and the advance stands in for it.
        width += g->m_right != 0.0f ? g->m_right : g->m_advanceX;
      }
      height = std::max(height, double(g->m_height));
    }
    return {width * m_height * m_widthFactor, height * m_height};
  }
  if (m_kind != kindGdi)
    return {0.0, 0.0};
  const CSize size = dc->GetDC()->GetTextExtent(text);
  // The device answers in pixels; the view's scale turns them into drawing units.
  const TViewState* view = dc->GetViewState();
  return {size.cx * view->GetScaleX(), size.cy * view->GetScaleY()};
}

double TTextFont::GetLeftBearing(TDoubleDC*, const std::string& text) const
{
  if (m_kind != kindVector || !m_vectorFont || text.empty())
    return 0.0;
  const std::string codes = ToCodePage(text);
  const TCadFont* g = m_vectorFont->GetGlyph(static_cast<unsigned char>(codes[0]));
  return g ? g->m_left * m_height : 0.0;
}

// Leaves a matrix pushed on the view, so each call needs a PopMatrix once the glyphs are drawn.
// Left and width are in drawing units; unit is the size of one glyph unit in them.
void TTextFont::PushTextFrame(TDoubleDC* dc, const T3DPoint& at, int align, double left, double width,
                              double unit) const
{
  double xOffset = 0.0, yOffset = 0.0;
  // Both bits of 6 centre the text on the point, 2 alone ends it there, and other values start it
  // there. With left 1 and width 10 the offsets are 6, 11 and 0.
  if ((align & 6) == 6)
    xOffset = left + width / 2;
  else if ((align & 6) == 2)
    xOffset = left + width;
  const int vertical = align & 0x38;
  // 0x28 centres the text height on the point and 0 hangs the text below it; other values keep the
  // base line on the point.
  if (vertical == 0x28)
    yOffset = m_height / 2;
  else if (vertical == 0)
    yOffset = m_height;

  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  // Each step multiplies on the right, so glyph points meet them in reverse: slant, scale,
  // alignment offset, rotation, move to the point. The offset must stay between rotation and
  // scale, as it is in drawing units along the turned text.
  TTrfMatrix local;
  local.SetIdentity();
  local.Translate(at);
  if (m_angle != 0.0)
    local.Rotate(m_angle, T3DPoint(0, 0, 1));
  local.Translate(-xOffset, -yOffset, 0.0);
  if (unit != 1.0 || m_widthFactor != 1.0)
    local.Scale(unit * m_widthFactor, unit, 1.0);
  if (m_obliqueAngle != 0.0) {
    TTrfMatrix shear;
    shear.SetIdentity();
    // Element 4 adds a share of y to x: at 15 degrees a point one unit high moves 0.268 to the
    // right, while the base line stays.
    shear.m[4] = std::tan(m_obliqueAngle * std::acos(-1.0) / 180.0);
    local.Multiply(shear);
  }
  view->GetCurrentMatrix().Multiply(local);
}

void TTextFont::DrawVectorText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const
{
  const std::string codes = ToCodePage(text);
  if (!m_vectorFont || codes.empty())
    return;
  const TCadFont* first = m_vectorFont->GetGlyph(static_cast<unsigned char>(codes[0]));
  const double left = first ? first->m_left * m_height : 0.0;
  double width = GetTextExtent(dc, text).x;
  // The extent of one character runs from its origin, that of a longer
  // text from the first glyph's ink: a single glyph is placed by its ink too.
  if (codes.size() == 1)
    width -= left;
  PushTextFrame(dc, at, align, left, width, m_height);
  // The loop moves nothing between glyphs, so the step to the next origin has to come from Draw;
  // PopMatrix then undoes it.
  for (unsigned char c : codes)
    if (const TCadFont* g = m_vectorFont->GetGlyph(c))
      g->Draw(dc);
  dc->GetViewState()->PopMatrix();
}

void TTextFont::DrawText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const
{
  if (m_kind == kindVector) {
    DrawVectorText(dc, text, at, align);
    return;
  }
  if (m_kind == kindOutline) {
    DrawOutlineText(dc, text, at, align);
    return;
  }
  if (m_kind == kindBitmap) {
    if (m_lists && !text.empty()) {
      dc->DrawWaiting();
      m_lists->Draw(ToCodePage(text), at);
    }
    return;
  }
  if (m_kind != kindGdi)
    return;
  TViewState* view = dc->GetViewState();
  T3DPoint p = at;
  if ((align & 0x38) == 0x28) {
    // Devices have no vertical centre: the text is drawn on its bottom
    // line, half its height lower.
    const double e = GetTextExtent(dc, text).y;
    // Half the height is taken off along the drawing's y axis. For text turned by 90 degrees in an
    // unmirrored view, "lower" points along +x instead.
    if (m_angle == 0.0 || view->IsOpenGL()) {
      p.y -= e / 2;
    } else if (view->GetCurrentMatrix().GetDeterminant() > 0) {
      if (m_angle == 90.0)
        p.x += e / 2;
      else
        p.y -= e / 2;
    } else {
      // In a mirrored view the text direction is sent through the matrix and the shift is made at
      // right angles to the result. With y mirrored and an angle of 90 degrees the direction
      // becomes (0, -1), ra is -90 degrees, and p.x grows by e / 2. The factor acos(0.5) * 3 is
      // pi.
      const double a = m_angle * std::acos(0.5) * 3 / 180.0;
      const TTrfMatrix& m = view->GetCurrentMatrix();
      const double dx = m.m[0] * std::cos(a) + m.m[4] * std::sin(a);
      const double dy = m.m[1] * std::cos(a) + m.m[5] * std::sin(a);
      const double ra = std::atan2(dy, dx);
      p.x -= std::sin(ra) * e / 2;
      p.y += std::cos(ra) * e / 2;
    }
  }
  const CPoint pixel = view->WorldToWindow(p);
  // Device text cannot be mixed into an OpenGL frame, so there it is queued with its pixel
  // position, unless the context draws directly through GDI.
  if (!view->IsOpenGL() || dc->IsDirectGDI()) {
    dc->GetDC()->TextOut(pixel.x, pixel.y, text);
    return;
  }
  auto place = std::make_unique<TTextPlace>();
  place->text = text;
  place->x = pixel.x;
  place->y = pixel.y;
  place->code = 0x80000000u;
  GetTextPlaceArray().push_back(std::move(place));
}

void TTextFont::DrawOutlineText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const
{
  if (!m_outlines || m_outlines->capHeight <= 0.0)
    return;
  // Code points; a character the face lacks is skipped like a missing glyph.
  std::vector<const TCadFontTT*> glyphs;
  double width = 0.0;
  size_t pos = 0;
  char32_t cp = 0;
  while (pos < text.size()) {
    // The loop ends only if NextUtf8 moves pos forward on malformed bytes too.
    if (!Platform::NextUtf8(text, pos, cp))
      continue;
    const auto it = m_outlines->glyphs.find(cp);
    if (it == m_outlines->glyphs.end())
      continue;
    glyphs.push_back(it->second.get());
    width += it->second->m_advanceX;
  }
  if (glyphs.empty())
    return;
  // Outlines are in pixels of the captured font: the capital H's top
  // becomes the text height.
  const double scale = m_height / m_outlines->capHeight;
  // The offsets are applied outside the glyph scale, so the width is passed already scaled. With
  // height 5 and cap height 20 the scale is 0.25, and advances of 40 pixels give a width of 10 at
  // width factor 1.
  PushTextFrame(dc, at, align, 0.0, width * scale * m_widthFactor, scale);
  for (const TCadFontTT* g : glyphs)
    g->Draw(dc);
  dc->GetViewState()->PopMatrix();
}

// LoadVectorFont registers this as the clean-up, so it runs for pens and the MTEXT table along
// with the fonts.
void FreeDrawingTables()
{
  FreeStockPens();
  FreeVectorFonts();
  FreeMTextCodeTable();
}
