/*
 * Draws GDI-style figures and text on a wxDC. The drawing methods turn their geometry into a wx
 * call and hand it as a closure to Paint, which selects pen, brush, font and colours through
 * ApplyTools and runs it. For inverting raster operations Paint instead draws the closure as a
 * mask and combines the pixels itself, or falls back on the difference mode of the graphics
 * context. The current font is kept in m_font and passed to each measurement, so text sizes do not
 * depend on what the device holds.
 */
#include "platform/ui/WxDC.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "platform/ui/Messages.h"

namespace {

wxColour Colour(COLORREF c)
{
  return wxColour(static_cast<unsigned char>(GetRValue(c)), static_cast<unsigned char>(GetGValue(c)),
                  static_cast<unsigned char>(GetBValue(c)));
}

std::vector<wxPoint> WxPoints(const CPoint* points, int count)
{
  std::vector<wxPoint> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    out[size_t(i)] = wxPoint(points[i].x, points[i].y);
  return out;
}

wxPen MakePen(const CPen& pen, const wxColour& colour)
{
  if (pen.m_style == PS_NULL)
    return *wxTRANSPARENT_PEN;
  // A pen of width 0 still draws one pixel wide.
  wxPen out(colour, std::max(1, pen.m_width));
  // The device draws styled lines only one pixel wide, as GDI does.
  if (pen.m_width <= 1) {
    switch (pen.m_style) {
    case PS_DASH:
      out.SetStyle(wxPENSTYLE_LONG_DASH);
      break;
    case PS_DOT:
      out.SetStyle(wxPENSTYLE_DOT);
      break;
    case PS_DASHDOT:
      out.SetStyle(wxPENSTYLE_DOT_DASH);
      break;
    case PS_DASHDOTDOT: {
      // Static because wxPen keeps the pointer and does not copy the array. Lengths alternate
      // between line and gap: a dash of 6, then two dots of 1, with gaps of 2.
      static const wxDash dashes[] = {6, 2, 1, 2, 1, 2};
      out.SetStyle(wxPENSTYLE_USER_DASH);
      out.SetDashes(6, dashes);
      break;
    }
    default:
      break;
    }
  }
  return out;
}

} // namespace

wxFont FontFromLogFont(const LOGFONT& lf)
{
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // The sign is dropped, so -12 and 12 both ask for 12 pixels; 0 takes the size of the default GUI
  // font.
  const int height = std::abs(lf.lfHeight);
  wxFontInfo info = height ? wxFontInfo(wxSize(0, height)) : wxFontInfo(gui.GetPointSize());
  // A name that fills the array has no terminating zero, so the length is bounded by the array.
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  info.FaceName(face.empty() ? gui.GetFaceName() : wxString::FromUTF8(face));
  // Weights are reduced to two: 400 stays normal, 600 and 700 become bold.
  if (lf.lfWeight >= 600)
    info.Bold();
  if (lf.lfItalic)
    info.Italic();
  if (lf.lfUnderline)
    info.Underlined();
  if (lf.lfStrikeOut)
    info.Strikethrough();
  return wxFont(info);
}

class CWxDC::WindowTarget : public CMessageTarget {
public:
  explicit WindowTarget(wxWindow* window) : m_window(window) {}
  std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
  {
    return Platform::SendMessage(m_window, message, wParam, lParam);
  }

private:
  wxWindow* m_window;
};

CWxDC::CWxDC(wxDC& dc, wxWindow* window) : m_dc(dc)
{
  if (window)
    m_window = std::make_unique<WindowTarget>(window);
  // Figures are drawn on whole pixels, as the device always drew them.
  if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
    gc->SetAntialiasMode(wxANTIALIAS_NONE);
  // Makes m_font for the font that is already current, so measuring works before a font is
  // selected.
  OnSelectFont(*GetCurrentFont());
}

CWxDC::~CWxDC()
{
  // The wx device outlives us: it must not keep our font.
  m_dc.SetFont(wxNullFont);
}

CSize CWxDC::GetTextExtent(const std::string& text) const
{
  wxCoord w = 0, h = 0;
  m_dc.GetTextExtent(wxString::FromUTF8(text), &w, &h, nullptr, nullptr, m_font.get());
  return {w, h};
}

int CWxDC::GetClipBox(CRect& box) const
{
  wxCoord x = 0, y = 0, w = 0, h = 0;
  m_dc.GetClippingBox(&x, &y, &w, &h);
  // An empty box is taken as no clipping, and the whole device area is answered instead.
  if (w <= 0 || h <= 0) {
    x = y = 0;
    m_dc.GetSize(&w, &h);
  }
  box = {x, y, x + w, y + h};
  return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

CMessageTarget* CWxDC::GetWindow() const
{
  return m_window.get();
}

int CWxDC::GetDeviceCaps(int index) const
{
  const wxSize ppi = m_dc.GetPPI();
  // An index other than LOGPIXELSX gets the vertical resolution.
  const int value = index == LOGPIXELSX ? ppi.x : ppi.y;
  return value > 0 ? value : 96;
}

void CWxDC::OnGetTextMetrics(TEXTMETRIC& metrics) const
{
  wxCoord w = 0, h = 0, descent = 0, leading = 0;
  m_dc.GetTextExtent("X", &w, &h, &descent, &leading, m_font.get());
  metrics.tmHeight = h;
  // The wx height includes the descent: height 16 with descent 4 gives ascent 12.
  metrics.tmAscent = h - descent;
  metrics.tmDescent = descent;
  metrics.tmExternalLeading = leading;
}

bool CWxDC::IsInverting() const
{
  const int rop = GetROP2();
  return rop == R2_NOT || rop == R2_XORPEN || rop == R2_NOTXORPEN;
}

void CWxDC::ApplyTools(wxDC& dc, bool mask) const
{
  // The device makes a new graphics pen, brush or font at every Set: only
  // what differs from what it holds is set (a result map fills thousands
  // of figures in a few colours).
  const CPen& pen = *GetCurrentPen();
  const CBrush& brush = *GetCurrentBrush();
  // For a mask every tool that draws is white, so the mask records only what is covered. Null pens
  // and brushes stay transparent and leave no mark.
  const wxPen wxpen = MakePen(pen, mask ? *wxWHITE : Colour(pen.m_colour));
  if (!(dc.GetPen() == wxpen))
    dc.SetPen(wxpen);
  const wxBrush wxbrush =
      brush.m_style == BS_NULL ? *wxTRANSPARENT_BRUSH : wxBrush(mask ? *wxWHITE : Colour(brush.m_colour));
  if (!(dc.GetBrush() == wxbrush))
    dc.SetBrush(wxbrush);
  // Compares the shared font data by address, which is cheap; equal addresses mean the same font.
  if (m_font && dc.GetFont().GetRefData() != m_font->GetRefData())
    dc.SetFont(*m_font);
  const wxColour text = mask ? *wxWHITE : Colour(GetTextColor());
  if (dc.GetTextForeground() != text)
    dc.SetTextForeground(text);
  // A mask keeps the text background transparent, or the whole text box would be inverted along
  // with the letters.
  if (GetBkMode() == OPAQUE && !mask) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(Colour(m_bkColour));
  } else {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  }
}

// The closure must draw only on the dc it is given, which may be the mask's and not m_dc. Bounds,
// when given, must enclose the figure without its pen; they only reduce the work.
template <class Draw> void CWxDC::Paint(const Draw& draw, const CRect* bounds)
{
  if (!IsInverting()) {
    ApplyTools(m_dc, false);
    draw(m_dc);
    return;
  }
  const int rop = GetROP2();
  wxGraphicsContext* gc = m_dc.GetGraphicsContext();
  auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
  cairo_surface_t* surface = cr ? cairo_get_target(cr) : nullptr;
  // Only an image surface gives direct access to its pixels.
  if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    // On a bitmap every pixel of the figure is combined with the pen
    // colour bit by bit, as the raster operation does; only inside the
    // clipping box, which also bounds the work.
    const int surfaceWidth = cairo_image_surface_get_width(surface),
              surfaceHeight = cairo_image_surface_get_height(surface);
    wxCoord cx = 0, cy = 0, cw = 0, ch = 0;
    m_dc.GetClippingBox(&cx, &cy, &cw, &ch);
    if (cw <= 0 || ch <= 0)
      cx = 0, cy = 0, cw = surfaceWidth, ch = surfaceHeight;
    int left = int(cx), top = int(cy), right = int(cx + cw), bottom = int(cy + ch);
    if (bounds) {
      // The pen may stand out of the figure by its width.
      const int pen = std::max(GetCurrentPen()->m_width, 1) + 1;
      // With a pen 3 wide the margin is 4, so a figure starting at 10 is masked from 6.
      left = std::max(left, bounds->left - pen), top = std::max(top, bounds->top - pen);
      right = std::min(right, bounds->right + pen), bottom = std::min(bottom, bounds->bottom + pen);
    }
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int width = std::min(surfaceWidth, right) - x0, height = std::min(surfaceHeight, bottom) - y0;
    if (width <= 0 || height <= 0)
      return;
    wxBitmap maskBitmap(width, height, 24);
    {
      // The inner block ends the memory dc before the bitmap is read, so the drawing is complete
      // and the bitmap released.
      wxMemoryDC maskDC(maskBitmap);
      maskDC.SetBackground(*wxBLACK_BRUSH);
      maskDC.Clear();
      // Without antialiasing mask pixels are either black or white, with no half-covered edges to
      // decide on.
      if (wxGraphicsContext* maskGc = maskDC.GetGraphicsContext())
        maskGc->SetAntialiasMode(wxANTIALIAS_NONE);
      // Lets the closure keep its own coordinates: with x0 at 100, a point at x 105 lands in mask
      // column 5.
      maskDC.SetDeviceOrigin(-x0, -y0);
      ApplyTools(maskDC, true);
      draw(maskDC);
      maskDC.SetFont(wxNullFont);
    }
    const wxImage mask = maskBitmap.ConvertToImage();
    const COLORREF c = GetCurrentPen()->m_colour;
    // COLORREF has red in its lowest byte, the surface's pixels have blue there. RGB(255, 128, 0)
    // becomes 0xFF8000.
    const std::uint32_t pen = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
                              std::uint32_t(GetBValue(c));
    // Cairo must finish pending drawing before the pixels are touched directly, and be told of the
    // change afterwards by mark_dirty.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* m = mask.GetData();
    for (int y = 0; y < height; ++y) {
      // The stride counts bytes and may exceed four times the width, so the row is found in bytes
      // before the cast.
      auto* row = reinterpret_cast<std::uint32_t*>(data + size_t(y + y0) * size_t(stride)) + x0;
      for (int x = 0; x < width; ++x, m += 3) {
        // The mask image has three equal bytes per pixel, so the first one tells whether the
        // figure covers it.
        if (m[0] < 128)
          continue;
        const std::uint32_t rgb = row[x] & 0xFFFFFF;
        // XOR of 0xFFFFFF with pen 0x0000FF gives 0xFFFF00, and drawing again restores 0xFFFFFF.
        // R2_NOTXORPEN gives 0x0000FF at the first drawing.
        const std::uint32_t out = rop == R2_NOT ? ~rgb : rop == R2_XORPEN ? rgb ^ pen : ~(rgb ^ pen);
        // The top byte is kept as it was; only the colour bits change.
        row[x] = (row[x] & 0xFF000000u) | (out & 0xFFFFFF);
      }
    }
    cairo_surface_mark_dirty(surface);
    return;
  }
  // Elsewhere the figure inverts what it covers; the same figure drawn
  // again inverts it back.
  if (gc) {
    // The difference with white turns a channel of 200 into 55, and a second drawing into 200
    // again. The pen colour plays no part here. The mode is put back because later drawing uses
    // the same context.
    gc->SetCompositionMode(wxCOMPOSITION_DIFF);
    ApplyTools(m_dc, true);
    draw(m_dc);
    gc->SetCompositionMode(wxCOMPOSITION_OVER);
  }
}

void CWxDC::OnLine(CPoint from, CPoint to)
{
  // The right and bottom edges are exclusive, so 1 is added; a horizontal line would otherwise
  // have an empty box.
  const CRect bounds{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                     std::max(from.y, to.y) + 1};
  Paint([&](wxDC& dc) { dc.DrawLine(from.x, from.y, to.x, to.y); }, &bounds);
}

void CWxDC::OnPolyline(const CPoint* points, int count)
{
  const std::vector<wxPoint> p = WxPoints(points, count);
  // No bounds are passed, so an inverting polyline is masked over the whole clipping box.
  Paint([&](wxDC& dc) { dc.DrawLines(count, p.data()); });
}

void CWxDC::OnPolygon(const CPoint* points, int count)
{
  const std::vector<wxPoint> p = WxPoints(points, count);
  const wxPolygonFillMode mode = GetPolyFillMode() == WINDING ? wxWINDING_RULE : wxODDEVEN_RULE;
  Paint([&](wxDC& dc) { dc.DrawPolygon(count, p.data(), 0, 0, mode); });
}

void CWxDC::OnPolyPolygon(const CPoint* points, const int* counts, int polygons)
{
  int total = 0;
  // A negative count adds no points to the total.
  for (int i = 0; i < polygons; ++i)
    total += std::max(0, counts[i]);
  const std::vector<wxPoint> p = WxPoints(points, total);
  const wxPolygonFillMode mode = GetPolyFillMode() == WINDING ? wxWINDING_RULE : wxODDEVEN_RULE;
  Paint([&](wxDC& dc) { dc.DrawPolyPolygon(polygons, counts, p.data(), 0, 0, mode); });
}

void CWxDC::OnRectangle(const CRect& r)
{
  // The right and bottom edges lie outside: from 10 to 20 is a width of 10.
  Paint([&](wxDC& dc) { dc.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top); }, &r);
}

void CWxDC::OnEllipse(const CRect& r)
{
  Paint([&](wxDC& dc) { dc.DrawEllipse(r.left, r.top, r.right - r.left, r.bottom - r.top); }, &r);
}

void CWxDC::OnTextOut(int x, int y, const std::string& text)
{
  const wxString s = wxString::FromUTF8(text);
  wxCoord w = 0, h = 0, descent = 0;
  m_dc.GetTextExtent(s, &w, &h, &descent, nullptr, m_font.get());
  const int align = GetTextAlign();
  // Offset of the reference point from the text's top-left corner.
  double ox = 0, oy = 0;
  // TA_CENTER includes the bit of TA_RIGHT, so it is compared in full and first; TA_BASELINE and
  // TA_BOTTOM overlap in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    ox = w / 2.0;
  else if (align & TA_RIGHT)
    ox = w;
  if ((align & TA_BASELINE) == TA_BASELINE)
    oy = h - descent;
  else if (align & TA_BOTTOM)
    oy = h;
  // The escapement is in tenths of a degree: 900 is 90 degrees, counterclockwise.
  const double angle = GetCurrentFont()->m_logFont.lfEscapement / 10.0;
  if (angle == 0.0) {
    Paint([&](wxDC& dc) { dc.DrawText(s, x - int(std::lround(ox)), y - int(std::lround(oy))); });
    return;
  }
  const double a = angle * M_PI / 180.0;
  // Turns the offset with the text. For centred text 40 wide at 90 degrees, ox is 20 and oy 0, so
  // dx is 0 and dy -20: drawing starts 20 below the point and runs up past it.
  const double dx = ox * std::cos(a) + oy * std::sin(a);
  const double dy = -ox * std::sin(a) + oy * std::cos(a);
  Paint([&](wxDC& dc) { dc.DrawRotatedText(s, x - int(std::lround(dx)), y - int(std::lround(dy)), angle); });
}

void CWxDC::OnSelectFont(const CFont& font)
{
  m_font = std::make_unique<wxFont>(FontFromLogFont(font.m_logFont));
  m_dc.SetFont(*m_font);
}

void CWxDC::OnStateChange(const char* what, std::int64_t value)
{
  // The background colour is mirrored here for ApplyTools, which needs it for opaque text; other
  // state changes are ignored.
  if (std::string_view(what) == "SetBkColor")
    m_bkColour = static_cast<COLORREF>(value);
}
