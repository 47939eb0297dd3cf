// The report control of the rich-text report back end: a read-only
// document with a selection, which loads, streams and saves RTF. Positions
// count one per character, paragraph mark and picture. The window that
// shows it (reports/ui) is made through a factory that the window layer
// installs, so the control works without a display too.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "reports/RichTextDocument.h"

class CCalcMachineReport;
class CRichEditReportCtrl;

// What the control needs of its window.
class IRichEditReportWindow {
public:
  virtual ~IRichEditReportWindow() = default;
  // The content or the selection changed.
  virtual void OnDocumentChanged() = 0;
  // Puts the document on the clipboard as RTF ("text/rtf") and plain text.
  virtual bool CopyToClipboard(const std::string& rtf, const std::string& text) = 0;
  // The window-layer window (a wxWindow*), for the dialog that shows it.
  virtual void* GetWindowHandle() = 0;
  // Destroys the window (the control goes first).
  virtual void DestroyReportWindow() = 0;
};

// Makes the window of a control in `parent` (a wxWindow* of the window
// layer); null when it cannot. The window belongs to its parent, as child
// windows do; it tells the control when it goes (DetachWindow), and the
// control destroys it when the control goes first.
using RichEditWindowFactory = std::function<IRichEditReportWindow*(CRichEditReportCtrl& control,
                                                                   const CRect& rect, void* parent, int id)>;

// Menu 668 and its commands.
enum : int {
  IDR_REPORT_CONTEXT_MENU = 668,
  ID_REPORT_COPY = 35814,
  ID_REPORT_EXPORT = 35816,
  ID_REPORT_SELECT_ALL = 35817,
};

class CRichEditReportCtrl {
public:
  CRichEditReportCtrl();
  virtual ~CRichEditReportCtrl();
  CRichEditReportCtrl(const CRichEditReportCtrl&) = delete;
  CRichEditReportCtrl& operator=(const CRichEditReportCtrl&) = delete;

  // The back end that uses the control; not owned.
  virtual void SetReport(CCalcMachineReport* report) { m_report = report; }
  CCalcMachineReport* GetReport() const { return m_report; }
  // Makes the (hidden) window through the installed factory; false when
  // there is none or it fails. The text is laid out for a printed page
  // 210 mm wide with 15 mm margins.
  virtual bool Create(const CRect& rect, void* parent, int id);
  // Lays the text out for a page: the line is the page width less both
  // margins (millimetres); the width of the window does not change it.
  void SetTargetDevice(double pageWidthMm, double marginMm);
  int GetLineWidth() const { return m_lineWidth; }
  // Pictures belong to the document here, and no outside object is ever
  // embedded: there is no callback to make. Kept for the control's callers.
  void EnsureOleCallback() {}
  IRichEditReportWindow* GetWindow() const { return m_window; }
  void DetachWindow(IRichEditReportWindow* window)
  {
    if (m_window == window)
      m_window = nullptr;
  }
  static void SetWindowFactory(RichEditWindowFactory factory);

  // Content.
  const TRichTextDocument& GetDocument() const { return m_document; }
  int GetTextLength() const { return m_document.GetLength(); }
  // Loads the file at the selection (replacing it). False, with the message
  // "Il file <path> non può essere aperto" and the content unchanged, when
  // the file cannot be read or is not RTF.
  bool LoadRtfFile(const std::string& path);
  // The RTF text at the selection, replacing it; false for an empty text or
  // one that is not RTF, leaving the content unchanged.
  bool SetRtfText(const std::string& rtf);
  // Writes the whole content through a file beside `path` renamed over it
  // once written and closed; false (the old file intact) when it fails, with
  // the system's error number in GetWriteError.
  bool SaveRtfFile(const std::string& path);
  int GetWriteError() const { return m_writeError; }
  // The picture at the selection, replacing it.
  bool InsertPicture(SRichPicture picture);
  void ClearAll();
  // The whole report to the clipboard (RTF and plain text); the caret goes
  // to the start. False when there is no window or the clipboard refuses.
  virtual bool CopyAll();
  // The selection to the clipboard.
  bool Copy();
  // The export command: the back end's save when the control has one, its
  // own otherwise. A failure is said in a message.
  bool Export(const std::string& path);

  // Replaces the window's own export command (the report view exports
  // its report's document); empty gives it back.
  void SetExportCommand(std::function<void()> command) { m_exportCommand = std::move(command); }
  const std::function<void()>& GetExportCommand() const { return m_exportCommand; }

  // Editing, as the back end drives it.
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool IsReadOnly() const { return m_readOnly; }
  // Downwards from start to end (-1: the end), case-insensitive; -1 when
  // not found.
  int FindText(int start, int end, const std::string& text) const;
  void GetSel(int& start, int& end) const;
  // (0, -1) selects everything; a start of -1 removes the selection, the
  // caret at the end. Positions are clamped to the text.
  void SetSel(int start, int end);
  std::string GetSelText() const;
  // Plain text in the selection's format, replacing the selection; the
  // caret goes after it.
  void ReplaceSel(const std::string& text);
  // The format of the selection; the mask says which members hold over
  // all of it.
  void GetSelectionCharFormat(CHARFORMAT& format) const;

private:
  void Changed();
  void ReplaceSelection(const TRichTextDocument& fragment);

  TRichTextDocument m_document;
  int m_selStart = 0;
  int m_selEnd = 0;
  bool m_readOnly = true;
  int m_lineWidth = kRichLineWidthTwips;
  CCalcMachineReport* m_report = nullptr;
  int m_writeError = 0;
  IRichEditReportWindow* m_window = nullptr;
  std::function<void()> m_exportCommand;
};
