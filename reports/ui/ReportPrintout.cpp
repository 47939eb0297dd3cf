/*
 * Splits a rich text document into pages and draws them, with an optional cover, to a printer, a
 * preview or a PDF. Both routes set up a scale in which one logical unit is a twip, then call
 * Paginate, which leaves the font factor and the page starts that the drawing methods use.
 * Pagination must therefore come before any page is drawn, and on a context with the same scale.
 * The cover counts as page 1 but has no entry among the page starts.
 */
#include "reports/ui/ReportPrintout.h"

#include "platform/ui/PdfPages.h"

namespace {

// The page-number line and the footer take this much of the text area.
constexpr int kLineBandTwips = 320;

// The factor makes up for the twip scale: 8 points at factor 15 become 120, which at 96 units an
// inch are 160 units, or 160 twips, which is 8 points on paper.
wxFont Arial(double points, double factor, bool bold = false, bool italic = false)
{
  return wxFont(wxFontInfo(points * factor).FaceName("Arial").Bold(bold).Italic(italic));
}

// Lines of half a point: a pen of one logical unit (a twip) vanishes on
// the preview's screen and on coarse printers.
wxPen RulePen()
{
  return wxPen(*wxBLACK, 10);
}

wxString Wx(const std::string& utf8)
{
  return wxString::FromUTF8(utf8);
}

} // namespace

CReportPrintout::CReportPrintout(const TRichTextDocument& document, std::string name)
    : wxPrintout("Relazione di calcolo"), m_settings(ReportPrintSettings()), m_margins(PrintMargins()),
      m_document(document), m_name(std::move(name)), m_layout(document)
{
  // The record is copied here, so a later edit does not reach this printout. Without one, the
  // footer and the cover's company block are left out.
  if (const SCompanyRecord* company = GetCompanyRecord()) {
    m_hasCompany = true;
    m_company = *company;
  }
}

int CReportPrintout::TextTop() const
{
  return m_margins.top + (m_settings.pageNumbers ? kLineBandTwips : 0);
}

int CReportPrintout::TextBottom() const
{
  // The setting alone reserves the band, even when there is no company to print in it.
  return kRichPageHeightTwips - m_margins.bottom - (m_settings.footerLine ? kLineBandTwips : 0);
}

void CReportPrintout::Paginate(wxDC& dc, double fontFactor)
{
  m_fontFactor = fontFactor;
  // Scale and width come before Layout because the line breaks depend on both.
  m_layout.SetScale(1.0, fontFactor);
  m_layout.SetLineWidth(kRichPageWidthTwips - m_margins.left - m_margins.right);
  m_layout.Layout(dc);
  m_pageStarts.clear();
  const int height = U(TextBottom() - TextTop());
  // Each pass stores a start and asks for the end of that page. Ends of 2100, 4200 and 5000 in a
  // text of length 5000 give the starts 0, 2100 and 4200. An empty document still gets one page,
  // and an end that does not advance stops the loop, which would otherwise never finish.
  for (int start = 0;;) {
    m_pageStarts.push_back(start);
    const int next = m_layout.PageEnd(start, height);
    if (next >= m_document.GetLength() || next <= start)
      break;
    start = next;
  }
}

void CReportPrintout::FitPageToDC()
{
  // A4 in twips over the whole paper: the printer's and the preview's own
  // scales (set before every page) are replaced by one of twips.
  FitThisSizeToPaper(wxSize(kRichPageWidthTwips, kRichPageHeightTwips));
}

void CReportPrintout::OnPreparePrinting()
{
  wxDC* dc = GetDC();
  if (!dc)
    return;
  FitPageToDC();
  // Text is sized at the device's resolution before the twip scale.
  const int ppi = dc->GetPPI().y > 0 ? dc->GetPPI().y : 96;
  // At 600 pixels an inch the factor is 2.4, at 96 it is 15.
  Paginate(*dc, 1440.0 / ppi);
}

void CReportPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
  *minPage = *selFrom = 1;
  *maxPage = *selTo = GetPageCount();
}

bool CReportPrintout::OnPrintPage(int page)
{
  wxDC* dc = GetDC();
  // Answering false cancels the print job.
  if (!dc)
    return false;
  FitPageToDC();
  DrawPage(*dc, page);
  return true;
}

void CReportPrintout::DrawPage(wxDC& dc, int page)
{
  if (HasCover() && page == 1) {
    DrawCover(dc);
    return;
  }
  // With a cover, page 2 maps to index 0; without one, page 1 does. A page number too low turns
  // into a huge unsigned value, so the one check below catches both ends.
  const size_t index = static_cast<size_t>(page - 1 - (HasCover() ? 1 : 0));
  if (index >= m_pageStarts.size())
    return;
  m_layout.FormatRange(dc, m_pageStarts[index], U(m_margins.left), U(TextTop()), U(TextBottom() - TextTop()));
  DrawPageLines(dc, page);
}

void CReportPrintout::DrawPageLines(wxDC& dc, int page)
{
  const wxFont previous = dc.GetFont();
  dc.SetFont(Arial(8, m_fontFactor));
  dc.SetTextForeground(*wxBLACK);
  dc.SetPen(RulePen());
  const int h = dc.GetCharHeight();
  const int left = U(m_margins.left), right = U(kRichPageWidthTwips - m_margins.right);
  if (m_settings.pageNumbers) {
    const int top = U(m_margins.top);
    dc.DrawText(Wx(m_name), left, top);
    // The cover is counted, so the first text page after it reads 2.
    const wxString number = wxString::Format("Pagina %d", page);
    dc.DrawText(number, right - dc.GetTextExtent(number).x, top);
    const int y = top + static_cast<int>(1.2 * h);
    dc.DrawLine(left, y, right, y);
  }
  if (m_settings.footerLine && m_hasCompany) {
    // On the bottom margin, not on the edge of the paper.
    const int baseline = U(kRichPageHeightTwips - m_margins.bottom);
    wxCoord w = 0, height = 0, descent = 0;
    const wxString line = Wx(CompanyLine(m_company));
    dc.GetTextExtent(line, &w, &height, &descent);
    // DrawText takes the top of the text, so the part above the baseline is subtracted: height 180
    // and descent 40 put the top 140 above it.
    dc.DrawText(line, left, baseline - (height - descent));
    const int y = baseline - static_cast<int>(1.2 * h);
    dc.DrawLine(left, y, right, y);
  }
  dc.SetFont(previous);
}

void CReportPrintout::DrawCover(wxDC& dc)
{
  const wxFont previous = dc.GetFont();
  const wxFont big = Arial(16, m_fontFactor, true), italic = Arial(7, m_fontFactor, false, true),
               normal = Arial(10, m_fontFactor);
  auto sizeOfA = [&](const wxFont& font) {
    dc.SetFont(font);
    return dc.GetTextExtent("A");
  };
  // The widths serve as indents and the heights as row steps. Measuring leaves its font selected,
  // so each block below sets its own before drawing.
  const wxSize bigA = sizeOfA(Arial(16, m_fontFactor)), italicA = sizeOfA(italic), normalA = sizeOfA(normal);
  // The frames are drawn after their texts; a filled brush would paint over them.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(RulePen());
  dc.SetTextForeground(*wxBLACK);
  const int left = 0, top = 0, right = U(kRichPageWidthTwips), bottom = U(kRichPageHeightTwips);
  const int W = right - left;
  if (m_settings.titleBlock) {
    // Vertical positions also derive from the page width: a width of 12000 gives a frame from 1500
    // to 10500 that starts 3000 down.
    const int x0 = left + W / 8, x1 = right - W / 8, y0 = top + W / 4;
    int y = y0 + italicA.y / 2;
    const std::string* texts[] = {&m_settings.title, &m_settings.description, &m_settings.reference};
    const char* labels[] = {" Titolo:", " Descrizione:", " Rif N°:"};
    for (int i = 0; i < 3; ++i) {
      dc.SetFont(italic);
      dc.DrawText(Wx(labels[i]), x0 + italicA.x, y);
      y += italicA.y;
      dc.SetFont(big);
      dc.DrawText(Wx(*texts[i]), x0 + bigA.x, y);
      y += italicA.y / 2 + bigA.y;
      if (i < 2) {
        dc.DrawLine(x0, y, x1, y);
        y += italicA.y / 2;
      }
    }
    // Drawn last, as its height is known only now: with an italic height of 140 and a big one of
    // 320, each row takes 600 and the frame 1800.
    dc.DrawRectangle(x0, y0, x1 - x0, y - y0);
  }
  if (m_settings.companyBlock && m_hasCompany) {
    const int x0 = left + W / 3, x1 = right - W / 8, y0 = bottom - W / 4;
    int y = y0 + italicA.y / 2;
    dc.SetFont(normal);
    for (const std::string& line : CompanyBlockLines(m_company)) {
      dc.DrawText(Wx(line), x0 + bigA.x, y);
      y += normalA.y * 3 / 2;
    }
    dc.DrawRectangle(x0, y0, x1 - x0, y - y0);
  }
  dc.SetFont(previous);
}

bool PrintReportToPdf(CReportPrintout& printout, const std::string& path, int* error)
{
  // A4 in points; the surface's unit is the point.
  return DrawPdfPages(
      path, kRichPageWidthTwips / 20.0, kRichPageHeightTwips / 20.0,
      [&](wxDC& dc) {
        // Logical units are twips, so that no position is rounded to a
        // whole point. Text on this context is sized at 96 units an inch.
        dc.SetUserScale(1.0 / 20, 1.0 / 20);
        // Replaces the page starts of any earlier pagination; the factor is 15.
        printout.Paginate(dc, 20 * 72.0 / 96);
        return printout.GetPageCount();
      },
      [&](wxDC& dc, int page) { printout.DrawPage(dc, page); }, error);
}
