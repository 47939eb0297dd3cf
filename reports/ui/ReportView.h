// The report window: a document, a frame and the view that shows the
// calculation report read-only, as the view wrapper fills it. The view
// prints the report (print dialog, preview, or a PDF file) and exports the
// report's own RTF document.
#pragma once

#include <string>

#include <wx/cmndata.h>

#include "platform/ui/DocView.h"
#include "reports/Report.h"

enum : int {
  ID_REPORT_EXPORT_DOCUMENT = 35823,
  ID_REPORT_PRINT_PREVIEW = 40979,
};

// Posted to the main window when the user lets the report window close
// and its content go.
enum : unsigned { UM_REPORTCLOSED = 0x806 };

class wxPreviewFrame;

class CReportDoc : public CDocument {
  DECLARE_DYNAMIC(CReportDoc)
public:
  // The report has no file of its own: closing its window loses the
  // content, so the user is asked. Yes tells the main window and answers
  // true (the window may close).
  virtual bool SaveModified();
};

class CReportView : public CView, public IReportView {
  DECLARE_DYNAMIC(CReportView)
public:
  CReportView() = default;
  ~CReportView() override;

  // The view's control window fills the view; the text is laid out at
  // the page width less the print margins.
  void OnInitialUpdate() override;

  // IReportView.
  void SetReport(TReport* report, TRtfManager* mirror) override;
  int InsertRtfText(const std::string& rtf, int& start, int& end) override;
  int InsertRtfFile(const std::string& path, int& start, int& end) override;
  int InsertPlainText(const std::string& text, int& start, int& end) override;
  void SetSel(int start, int end) override { m_text.SetSel(start, end); }
  void ClearSel() override { m_text.ClearSel(); }
  void SetReadOnly(bool readOnly) override { m_text.SetReadOnly(readOnly); }
  bool Copy() override { return m_text.Copy(); }
  std::string SaveContent() override { return m_text.SaveContent(); }
  bool LoadContent(const std::string& rtf) override;
  void CloseFrame() override;

  // Commands 35814, 35817, 35823, 40979 and printing.
  void DoCommand(int id);
  // Writes the report's document through a file beside the target,
  // renamed over it once whole; says when it fails.
  bool ExportTo(const std::string& path);
  // The same for the printed pages, as a PDF file.
  bool PrintToPdf(const std::string& path);
  // Prints through the system's printing with `data` (printer, or a file
  // in file mode), after the print dialog when `prompt`; false when
  // nothing was printed.
  bool PrintWith(const wxPrintData& data, bool prompt);
  // Opens the print preview (40979); null when it cannot be made.
  wxPreviewFrame* Preview();
  // The report's name on the printed pages.
  static std::string ReportName();

  CRichEditReportCtrl& Control() { return m_text.Control(); }
  TReport* GetReport() const { return m_text.GetReport(); }

private:
  void Export();

  TReportTextView m_text;
};

// Adds the report window's document template and opens report windows
// for the view wrappers from then on.
void RegisterReportView();
// The frame (not owned) that new report windows belong to; it is the
// main window the report's messages go to.
void SetReportViewOwner(wxWindow* owner);
// The title of a report window's frame while it shows a report.
extern const char* const kReportFrameTitle;
