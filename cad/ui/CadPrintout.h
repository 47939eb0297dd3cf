// The printed drawing: one page with the view's picture fitted between the
// margins and, above it, the title with the date line. The same page goes
// to a printer, the print preview or a PDF file (GTK's own print operation
// hangs without a real display, so PDF is drawn on a Cairo surface).
#pragma once

#include <string>

#include <wx/image.h>
#include <wx/print.h>
#include <wx/weakref.h>
#include <wx/window.h>

class CNuboView;

class CCadPrintout : public wxPrintout {
public:
  // The picture is taken from the view now (rendered first in OpenGL mode).
  CCadPrintout(CNuboView* view, const std::string& title);

  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
  bool OnPrintPage(int page) override;
  // The end of a job, printed or previewed: the view's print picture is
  // given back and the view drawn again.
  void OnEndPrinting() override;

  // Draws the page on a device whose logical size is `width` × `height`.
  void DrawPage(wxDC& dc, int width, int height);
  bool HasPicture() const { return m_picture.IsOk(); }
  // " - martedì 05 marzo 2024" after the title; today unless set.
  void SetDateLine(const std::string& line) { m_dateLine = line; }
  std::string GetHeading() const { return m_title + m_dateLine; }

private:
  // A preview may outlive its view.
  wxWeakRef<wxWindow> m_view;
  wxImage m_picture;
  std::string m_title;
  std::string m_dateLine;
};

// Prints into an A4 PDF file, ending the job either way; false when the
// file cannot be written, which leaves the one there as it was (*error,
// when asked, the system's error number, as DrawPdfPages gives it).
bool PrintCadToPdf(CCadPrintout& printout, const std::string& path, int* error = nullptr);
