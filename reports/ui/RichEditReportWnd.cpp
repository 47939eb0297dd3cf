#include "reports/ui/RichEditReportWnd.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"

namespace {

// Default tab stops every half inch.
constexpr int kDefaultTabTwips = 720;

bool IsBreakable(char32_t ch)
{
  return ch == U' ' || ch == U'\t';
}

} // namespace

CRichEditReportWnd::CRichEditReportWnd(CRichEditReportCtrl& control, wxWindow* parent, int id, const CRect& rect)
    : m_control(control)
{
  Hide();
  Create(parent, id, wxPoint(rect.left, rect.top), wxSize(rect.right - rect.left, rect.bottom - rect.top),
         wxVSCROLL | wxHSCROLL | wxWANTS_CHARS);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  Bind(wxEVT_PAINT, &CRichEditReportWnd::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CRichEditReportWnd::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CRichEditReportWnd::OnMotion, this);
  Bind(wxEVT_RIGHT_UP, &CRichEditReportWnd::OnRightUp, this);
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& up) {
    if (HasCapture())
      ReleaseMouse();
    up.Skip();
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  // A new width may ask for a new zoom: the page is laid out again.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& size) {
    if (ZoomForWidth(ViewWidth()) != m_zoom) {
      m_dirty = true;
      Refresh(false);
    }
    size.Skip();
  });
  Bind(wxEVT_KEY_DOWN, &CRichEditReportWnd::OnKey, this);
  // The rich edit shows no menu of its own.
  Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
  for (int command : {ID_REPORT_COPY, ID_REPORT_SELECT_ALL, ID_REPORT_EXPORT})
    Bind(wxEVT_MENU, [this, command](wxCommandEvent&) { DoCommand(command); }, command);
}

CRichEditReportWnd::~CRichEditReportWnd()
{
  m_control.DetachWindow(this);
}

void CRichEditReportWnd::DestroyReportWindow()
{
  m_control.DetachWindow(this);
  Destroy();
}

int CRichEditReportWnd::Px(long long twips) const
{
  return static_cast<int>(static_cast<double>(twips) * m_zoom / kTwipsPerPixel);
}

int CRichEditReportWnd::ViewWidth() const
{
  // Room is kept for the vertical scroll bar, shown or not, so that its
  // coming never asks for another zoom.
  return GetClientSize().x -
         (HasScrollbar(wxVERTICAL) ? 0 : wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
}

double CRichEditReportWnd::ZoomForWidth(int width) const
{
  // The printed line and two thirds of a side margin right of it.
  const double page = double(kRichLineWidthTwips + 2 * kRichSideMarginTwips / 3) / kTwipsPerPixel;
  if (width <= 0 || width >= page)
    return 1.0;
  // Below a third of the page the text could not be read at all: the
  // window scrolls sideways instead.
  return std::max(width / page, 1.0 / 3);
}

int CRichEditReportWnd::GetLayoutWidth() const
{
  return Px(kRichLineWidthTwips);
}

void CRichEditReportWnd::OnDocumentChanged()
{
  // A new report opens at its start, wherever the old one was scrolled to.
  if (m_control.GetTextLength() == 0)
    Scroll(0, 0);
  m_dirty = true;
  Refresh(false);
}

bool CRichEditReportWnd::CopyToClipboard(const std::string& rtf, const std::string& text)
{
  return Platform::SetClipboardRichText(rtf, text);
}

const wxFont& CRichEditReportWnd::FontFor(std::uint32_t index)
{
  auto it = m_fonts.find(index);
  if (it != m_fonts.end())
    return it->second;
  const SRichCharFormat& f = m_control.GetDocument().CharFormat(index);
  // Raised and lowered text is drawn smaller, as word processors do.
  const double points = std::clamp(f.height / 20.0 * (f.offset ? 2.0 / 3.0 : 1.0) * m_zoom, 1.0, 1638.0);
  wxFont font(wxFontInfo(points)
                  .FaceName(wxString::FromUTF8(f.face))
                  .Bold(f.effects & CFE_BOLD)
                  .Italic(f.effects & CFE_ITALIC)
                  .Underlined(f.effects & CFE_UNDERLINE)
                  .Strikethrough(f.effects & CFE_STRIKEOUT));
  return m_fonts.emplace(index, font).first->second;
}

const wxBitmap& CRichEditReportWnd::BitmapFor(std::uint32_t index)
{
  const SRichPicture& picture = m_control.GetDocument().Picture(index);
  auto it = m_bitmaps.find(&picture);
  if (it != m_bitmaps.end())
    return it->second;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream in(picture.png.data(), picture.png.size());
  wxImage image;
  wxBitmap bitmap;
  const int w = std::max(Px(picture.ShownWidth()), 1), h = std::max(Px(picture.ShownHeight()), 1);
  {
    wxLogNull quiet; // a damaged picture shows as a frame
    if (image.LoadFile(in, wxBITMAP_TYPE_PNG) && image.IsOk())
      bitmap = wxBitmap(image.Scale(w, h, wxIMAGE_QUALITY_HIGH));
  }
  return m_bitmaps.emplace(&picture, bitmap).first->second;
}

void CRichEditReportWnd::LayoutText()
{
  m_lines.clear();
  m_fonts.clear();
  m_bitmaps.clear();
  m_zoom = ZoomForWidth(ViewWidth());
  wxClientDC dc(this);
  const TRichTextDocument& doc = m_control.GetDocument();
  int y = 0;
  int start = 0;
  for (int k = 0; k < doc.GetLength(); ++k)
    if (doc.CharAt(k) == TRichTextDocument::kParagraphMark) {
      LayoutParagraph(start, k + 1, y, dc);
      start = k + 1;
    }
  LayoutParagraph(start, doc.GetLength(), y, dc);
  m_height = y;
  m_dirty = false;
  SetVirtualSize(GetLayoutWidth() + 2 * Px(kRichSideMarginTwips) / 3, m_height + 10);
}

void CRichEditReportWnd::LayoutParagraph(int start, int end, int& y, wxDC& dc)
{
  const TRichTextDocument& doc = m_control.GetDocument();
  const SRichParaFormat& para = doc.ParaFormatAt(start);
  const int left = Px(para.leftIndent), right = GetLayoutWidth() - Px(para.rightIndent);
  y += Px(para.spaceBefore);

  // Advances of every position, measured a run at a time.
  std::vector<int> width(end - start, 0), ascent(end - start, 0), height(end - start, 0);
  for (int k = start; k < end;) {
    const std::uint32_t format = doc.ElementAt(k).charFormat;
    int j = k;
    wxString run;
    while (j < end && doc.ElementAt(j).charFormat == format && doc.CharAt(j) >= 0x20 &&
           doc.CharAt(j) != TRichTextDocument::kPicture) {
      run += wxUniChar(static_cast<unsigned>(doc.CharAt(j)));
      ++j;
    }
    dc.SetFont(FontFor(format));
    wxCoord w, h, descent;
    dc.GetTextExtent("Xg", &w, &h, &descent);
    if (j > k) {
      wxArrayInt partial;
      dc.GetPartialTextExtents(run, partial);
      for (int i = 0; i < j - k && i < static_cast<int>(partial.size()); ++i) {
        width[k - start + i] = partial[i] - (i ? partial[i - 1] : 0);
        height[k - start + i] = h;
        ascent[k - start + i] = h - descent;
      }
      k = j;
      continue;
    }
    if (doc.CharAt(k) == TRichTextDocument::kPicture) {
      const SRichPicture& p = doc.Picture(doc.ElementAt(k).extra);
      width[k - start] = std::max(Px(p.ShownWidth()), 1);
      height[k - start] = ascent[k - start] = std::max(Px(p.ShownHeight()), 1);
    } else {
      height[k - start] = h;
      ascent[k - start] = h - descent;
    }
    ++k;
  }

  int k = start;
  bool firstLine = true;
  do {
    SLine line;
    line.first = k;
    int x = left + (firstLine ? Px(para.firstIndent) : 0);
    x = std::max(x, 0);
    int lastBreak = -1;
    size_t glyphsAtBreak = 0;
    for (; k < end; ++k) {
      const char32_t ch = doc.CharAt(k);
      int w = width[k - start];
      if (ch == U'\t') {
        // The next stop after x: a right or centre stop places the text up
        // to the next tab against it.
        int stop = -1;
        ERichTab kind = ERichTab::Left;
        for (const SRichTabStop& t : para.tabs)
          if (Px(t.position) > x) {
            stop = Px(t.position);
            kind = t.kind;
            break;
          }
        if (stop < 0)
          stop = (x / Px(kDefaultTabTwips) + 1) * Px(kDefaultTabTwips);
        if (kind != ERichTab::Left) {
          int segment = 0;
          for (int j = k + 1; j < end && doc.CharAt(j) != U'\t' && doc.CharAt(j) >= 0x20; ++j)
            segment += width[j - start];
          stop -= kind == ERichTab::Centre ? segment / 2 : segment;
        }
        w = std::max(stop - x, 0);
      }
      if (ch == TRichTextDocument::kParagraphMark || ch == TRichTextDocument::kLineBreak) {
        line.glyphs.push_back({k, x, 0, ascent[k - start]});
        line.height = std::max(line.height, height[k - start]);
        line.ascent = std::max(line.ascent, ascent[k - start]);
        ++k;
        break;
      }
      if (x + w > right && !line.glyphs.empty() && !IsBreakable(ch)) {
        if (lastBreak >= 0) {
          line.glyphs.resize(glyphsAtBreak);
          k = lastBreak;
        }
        break;
      }
      line.glyphs.push_back({k, x, w, ascent[k - start]});
      line.height = std::max(line.height, height[k - start]);
      line.ascent = std::max(line.ascent, ascent[k - start]);
      x += w;
      if (IsBreakable(ch)) {
        lastBreak = k + 1;
        glyphsAtBreak = line.glyphs.size();
      }
    }
    line.last = k;
    if (line.height == 0) {
      wxCoord w, h, descent;
      dc.SetFont(FontFor(start < end ? doc.ElementAt(start).charFormat : 0));
      dc.GetTextExtent("Xg", &w, &h, &descent);
      line.height = h;
      line.ascent = h - descent;
    }
    // Alignment moves the line; spaces at its end do not count.
    int used = left;
    for (const SGlyph& g : line.glyphs)
      if (!IsBreakable(doc.CharAt(g.pos)) && g.width > 0)
        used = g.x + g.width;
    int shift = 0;
    if (para.alignment == ERichAlign::Centre)
      shift = std::max((right - used) / 2, 0);
    else if (para.alignment == ERichAlign::Right)
      shift = std::max(right - used, 0);
    for (SGlyph& g : line.glyphs)
      g.x += shift;
    line.y = y;
    y += line.height;
    m_lines.push_back(std::move(line));
    firstLine = false;
  } while (k < end);
  y += Px(para.spaceAfter);
}

int CRichEditReportWnd::HitTest(wxPoint point)
{
  if (m_dirty)
    LayoutText();
  if (m_lines.empty())
    return 0;
  auto line = std::find_if(m_lines.begin(), m_lines.end(),
                           [&](const SLine& l) { return point.y < l.y + l.height; });
  if (line == m_lines.end())
    return m_control.GetTextLength();
  for (const SGlyph& g : line->glyphs)
    if (point.x < g.x + g.width / 2)
      return g.pos;
  return line->glyphs.empty() ? line->first : std::min(line->glyphs.back().pos + 1, line->last);
}

wxPoint CRichEditReportWnd::PositionPoint(int pos)
{
  if (m_dirty)
    LayoutText();
  for (const SLine& line : m_lines)
    for (const SGlyph& g : line.glyphs)
      if (g.pos == pos)
        return {g.x, line.y};
  return {0, m_height};
}

void CRichEditReportWnd::OnPaint(wxPaintEvent&)
{
  wxAutoBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  int vx, vy, ux, uy;
  GetViewStart(&vx, &vy);
  GetScrollPixelsPerUnit(&ux, &uy);
  DrawContent(dc, vy * uy, vy * uy + GetClientSize().y);
}

void CRichEditReportWnd::DrawContent(wxDC& dc, int top, int bottom)
{
  if (m_dirty)
    LayoutText();
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const TRichTextDocument& doc = m_control.GetDocument();
  int selStart, selEnd;
  m_control.GetSel(selStart, selEnd);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  for (const SLine& line : m_lines) {
    if (line.y + line.height < top || line.y > bottom)
      continue;
    for (const SGlyph& g : line.glyphs) {
      const TRichTextDocument::SElement& e = doc.ElementAt(g.pos);
      const bool selected = g.pos >= selStart && g.pos < selEnd;
      if (selected) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(highlight));
        dc.DrawRectangle(g.x, line.y, std::max(g.width, 4), line.height);
      }
      if (e.ch == TRichTextDocument::kPicture) {
        const wxBitmap& bitmap = BitmapFor(e.extra);
        const int y = line.y + line.ascent - std::max(Px(doc.Picture(e.extra).ShownHeight()), 1);
        if (bitmap.IsOk()) {
          dc.DrawBitmap(bitmap, g.x, y);
        } else {
          dc.SetPen(*wxGREY_PEN);
          dc.SetBrush(*wxTRANSPARENT_BRUSH);
          dc.DrawRectangle(g.x, y, g.width, std::max(Px(doc.Picture(e.extra).ShownHeight()), 1));
        }
        continue;
      }
      if (e.ch < 0x20 || g.width == 0)
        continue;
      const SRichCharFormat& f = doc.CharFormat(e.charFormat);
      dc.SetFont(FontFor(e.charFormat));
      const wxColour colour = selected     ? highlightText
                              : f.autoColour ? *wxBLACK
                                             : wxColour(GetRValue(f.colour), GetGValue(f.colour), GetBValue(f.colour));
      dc.SetTextForeground(colour);
      const int raise = f.offset ? Px(f.offset) : 0;
      dc.DrawText(wxString(wxUniChar(static_cast<unsigned>(e.ch))), g.x, line.y + line.ascent - g.ascent - raise);
    }
  }
}

void CRichEditReportWnd::OnLeftDown(wxMouseEvent& event)
{
  SetFocus();
  const int pos = HitTest(CalcUnscrolledPosition(event.GetPosition()));
  if (event.ShiftDown()) {
    m_control.SetSel(m_anchor, pos);
  } else {
    m_anchor = pos;
    m_control.SetSel(pos, pos);
  }
  CaptureMouse();
}

void CRichEditReportWnd::OnMotion(wxMouseEvent& event)
{
  if (event.LeftIsDown() && HasCapture())
    m_control.SetSel(m_anchor, HitTest(CalcUnscrolledPosition(event.GetPosition())));
}

void CRichEditReportWnd::OnRightUp(wxMouseEvent& event)
{
  std::unique_ptr<wxMenu> menu = Platform::LoadPopupMenu(IDR_REPORT_CONTEXT_MENU, 0);
  if (menu) {
    // An empty report has nothing to copy or export.
    const bool empty = m_control.GetTextLength() == 0;
    for (int id : {ID_REPORT_COPY, ID_REPORT_EXPORT})
      if (menu->FindItem(id))
        menu->Enable(id, !empty);
    const wxPoint screen = ClientToScreen(event.GetPosition());
    Platform::PopupMenuRequest request{menu.get(), screen.x, screen.y, this};
    Platform::SendMessage(AfxGetMainWnd(), Platform::UM_POPUPMENU, 0, reinterpret_cast<Platform::LPARAM>(&request));
  }
  event.Skip();
}

void CRichEditReportWnd::OnKey(wxKeyEvent& event)
{
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A')
    DoCommand(ID_REPORT_SELECT_ALL);
  else if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'C')
    DoCommand(ID_REPORT_COPY);
  else
    event.Skip();
}

void CRichEditReportWnd::DoCommand(int id)
{
  switch (id) {
  case ID_REPORT_COPY:
    m_control.Copy();
    break;
  case ID_REPORT_SELECT_ALL:
    m_control.SetSel(0, -1);
    break;
  case ID_REPORT_EXPORT:
    Export();
    break;
  default:
    break;
  }
}

void CRichEditReportWnd::Export()
{
  if (m_control.GetTextLength() == 0)
    return;
  // Files get ".rtf" when named without an extension.
  Platform::CFileDialog dialog(false, "rtf", {}, Platform::OFN_HIDEREADONLY | Platform::OFN_OVERWRITEPROMPT,
                               "Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||", this);
  if (dialog.DoModal() == Platform::IDOK)
    m_control.Export(dialog.GetPathName());
}

void RegisterRichEditReportWindow()
{
  using namespace Platform;
  RegisterMenuTemplate({IDR_REPORT_CONTEXT_MENU,
                        {Popup("", {Command("&Copia", ID_REPORT_COPY), Separator(),
                                    Command("Seleziona tutto", ID_REPORT_SELECT_ALL), Separator(),
                                    Command("&Esporta...", ID_REPORT_EXPORT)})}});
  CRichEditReportCtrl::SetWindowFactory(
      [](CRichEditReportCtrl& control, const CRect& rect, void* parent,
         int id) -> IRichEditReportWindow* {
        if (!parent)
          return nullptr;
        return new CRichEditReportWnd(control, static_cast<wxWindow*>(parent), id, rect);
      });
}
