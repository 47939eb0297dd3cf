// The printed calculation report: an optional cover page (title block and
// company block), then the text between the print margins, with the
// page-number line at the top and the company line at the foot of every
// page. The same pages go to a printer, the print preview or a PDF file.
#pragma once

#include <string>
#include <vector>

#include <wx/print.h>

#include "reports/Report.h"
#include "reports/ui/RichTextLayout.h"

class CReportPrintout : public wxPrintout {
public:
  // `name`: the report's name on the page-number line. Settings, company
  // record and margins are the program-wide ones at construction.
  CReportPrintout(const TRichTextDocument& document, std::string name);

  // wxPrintout.
  void OnPreparePrinting() override;
  bool HasPage(int page) override { return page >= 1 && page <= GetPageCount(); }
  void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
  bool OnPrintPage(int page) override;

  // Lays the text out on a device whose logical unit is the twip, with
  // fonts scaled by the factor that gives their point size there; pages
  // follow. Done once per device.
  void Paginate(wxDC& dc, double fontFactor);
  int GetPageCount() const { return static_cast<int>(m_pageStarts.size()) + (HasCover() ? 1 : 0); }
  bool HasCover() const { return m_settings.titleBlock || m_settings.companyBlock; }
  // Draws page n (from 1) on a device already paginated for.
  void DrawPage(wxDC& dc, int page);

  SReportPrintSettings m_settings;
  SPrintMargins m_margins;
  bool m_hasCompany = false;
  SCompanyRecord m_company;

private:
  // Maps the printout's device to twips of the A4 page.
  void FitPageToDC();
  void DrawCover(wxDC& dc);
  void DrawPageLines(wxDC& dc, int page);
  // The text's area on the page, in twips.
  int TextTop() const;
  int TextBottom() const;
  int U(long long twips) const { return m_layout.Px(twips); }

  const TRichTextDocument& m_document;
  std::string m_name;
  CRichTextLayout m_layout;
  double m_fontFactor = 1.0;
  std::vector<int> m_pageStarts;
};

// Prints the report into an A4 PDF file through the same printout. False
// when the file cannot be written, which leaves the one there as it was
// (*error, when asked, the system's error number, as DrawPdfPages gives it).
bool PrintReportToPdf(CReportPrintout& printout, const std::string& path, int* error = nullptr);
