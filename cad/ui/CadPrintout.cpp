/*
 * Prints the CAD view as a single A4 page. The constructor has the view render its picture once,
 * and DrawPage puts that stored picture under the heading. A print job or preview gets there
 * through OnPrintPage, a PDF through PrintCadToPdf; both pass the same page size in points, so the
 * layouts agree.
 */
#include "cad/ui/CadPrintout.h"

#include <algorithm>

#include "cad/PrintDate.h"
#include "cad/ui/NuboView.h"
#include "platform/ui/PdfPages.h"

namespace {
// A4 in points.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89;
} // namespace

CCadPrintout::CCadPrintout(CNuboView* view, const std::string& title)
    : wxPrintout(wxString::FromUTF8(title)), m_view(view), m_title(title), m_dateLine(PrintDateLineToday())
{
  if (view)
    view->RenderImage(m_picture);
}

void CCadPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
  *minPage = *selFrom = 1;
  *maxPage = *selTo = 1;
}

bool CCadPrintout::OnPrintPage(int page)
{
  wxDC* dc = GetDC();
  if (!dc || page != 1)
    return false;
  // Logical units are points of the A4 page.
  FitThisSizeToPage(wxSize(int(kPageWidth), int(kPageHeight)));
  DrawPage(*dc, int(kPageWidth), int(kPageHeight));
  return true;
}

void CCadPrintout::OnEndPrinting()
{
  // The weak reference turns null when the view's window is destroyed, and the cast then gives
  // null too, so the job still ends without touching the view.
  auto* view = dynamic_cast<CNuboView*>(m_view.get());
  if (view)
    view->GetPrintSettings().dib.Release();
  wxPrintout::OnEndPrinting();
  if (view)
    view->InvalidateView();
}

void CCadPrintout::DrawPage(wxDC& dc, int width, int height)
{
  // Margins of 15 mm; the heading's line, then the picture.
  const int margin = std::max(1, width * 15 / 210);
  const int lineHeight = std::max(1, height / 60);
  dc.SetTextForeground(*wxBLACK);
  dc.SetFont(wxFont(wxFontInfo(std::max(1, lineHeight * 2 / 3)).Family(wxFONTFAMILY_SWISS)));
  dc.DrawText(wxString::FromUTF8(GetHeading()), margin, margin);
  if (!m_picture.IsOk())
    return;
  const int top = margin + 2 * lineHeight;
  const double areaW = width - 2 * margin, areaH = height - top - margin;
  // The smaller ratio fits both sides and keeps the proportions. On a 595 × 841 page the margin is
  // 42 and top is 70, leaving 511 × 729; a 1022 × 500 picture is scaled by 0.5 to 511 × 250.
  const double scale = std::min(areaW / m_picture.GetWidth(), areaH / m_picture.GetHeight());
  const int w = std::max(1, int(m_picture.GetWidth() * scale)),
            h = std::max(1, int(m_picture.GetHeight() * scale));
  const wxBitmap bitmap(m_picture.Scale(w, h, wxIMAGE_QUALITY_HIGH));
  dc.DrawBitmap(bitmap, margin, top);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(margin, top, w, h);
}

bool PrintCadToPdf(CCadPrintout& printout, const std::string& path, int* error)
{
  const bool written = DrawPdfPages(
      path, kPageWidth, kPageHeight, [](wxDC&) { return 1; },
      [&](wxDC& dc, int) { printout.DrawPage(dc, int(kPageWidth), int(kPageHeight)); }, error);
  // No wxPrinter runs this job, so its end is called by hand, also after a failed write.
  printout.OnEndPrinting();
  return written;
}
