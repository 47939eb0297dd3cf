#include "graphics/TextFont.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"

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

int TTextFont::Release()
{
  // Display lists and outline glyphs belong to the kinds this build does
  // not make; a device font holds nothing of its own.
  return 0;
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
}

TTextFont* TTextFont::Assign(const TTextFont& other)
{
  CopyFrom(other);
  return this;
}

int TTextFont::Create(const std::string& face, int kind, double height, double pixelSize, double angle,
                      int flags, CDC*)
{
  m_flags = flags;
  if (face.size() > 31)
    return 0;
  std::memset(m_logFont.lfFaceName, 0, sizeof m_logFont.lfFaceName);
  for (size_t i = 0; i < face.size(); ++i)
    m_logFont.lfFaceName[i] = char(std::tolower(static_cast<unsigned char>(face[i])));
  m_height = height;
  m_angle = angle;
  m_pixelSize = pixelSize;
  m_logFont.lfWeight = (flags & 1) ? FW_BOLD : FW_NORMAL;
  m_logFont.lfItalic = (flags & 2) ? 1 : 0;
  m_logFont.lfUnderline = (flags & 4) ? 1 : 0;
  m_logFont.lfStrikeOut = (flags & 8) ? 1 : 0;
  if (kind == kindGdi) {
    SetupLogFont();
    return 1;
  }
  return 0;
}

void TTextFont::SetupLogFont()
{
  m_kind = kindGdi;
  const double h = m_pixelSize != 0.0 ? m_height / m_pixelSize : m_height;
  double height = -std::trunc(h);
  if (!(std::fabs(height) <= 32767))
    height = -32767;
  if (height == 0)
    height = 1;
  m_logFont.lfHeight = std::int32_t(height);
  m_logFont.lfEscapement = m_logFont.lfOrientation = std::int32_t(std::trunc(m_angle * 10));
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

T2DPoint TTextFont::GetTextExtent(TDoubleDC* dc, const std::string& text) const
{
  if (m_kind != kindGdi)
    return {0.0, 0.0};
  const CSize size = dc->GetDC()->GetTextExtent(text);
  const TViewState* view = dc->GetViewState();
  return {size.cx * view->GetScaleX(), size.cy * view->GetScaleY()};
}

void TTextFont::DrawText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const
{
  if (m_kind != kindGdi)
    return;
  TViewState* view = dc->GetViewState();
  T3DPoint p = at;
  if ((align & 0x38) == 0x28) {
    // Devices have no vertical centre: the text is drawn on its bottom
    // line, half its height lower.
    const double e = GetTextExtent(dc, text).y;
    if (m_angle == 0.0 || view->IsOpenGL()) {
      p.y -= e / 2;
    } else if (view->GetCurrentMatrix().GetDeterminant() > 0) {
      if (m_angle == 90.0)
        p.x += e / 2;
      else
        p.y -= e / 2;
    } else {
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
