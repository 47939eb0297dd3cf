// The report builder's own window and the keyboard side of interrupting a
// build: Escape in a report window, or held down while the builder polls,
// asks the build to stop.
#pragma once

#include <wx/window.h>

// Hidden; the parent of the windows that draw the report's pictures, so
// that none of them shows while the report is written.
class CReportBuilderWnd : public wxWindow {
public:
  enum : int { kControlId = 100, kWidth = 800, kHeight = 600 };
  CReportBuilderWnd();
  // A hidden child of `parent` of 800 x 600 pixels with id 100.
  bool Create(wxWindow* parent);
};

// Escape pressed in `window` or any window inside it asks the running
// report build to stop.
void BindReportEscape(wxWindow& window);
// Installs the poll a build runs between its steps: Escape held down (on
// an X11 display, which reports any key) counts as pressed.
void InstallReportInterruptPoll();
