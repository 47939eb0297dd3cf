// The calculation report's section pictures: each section with a shape is
// drawn in black in one hidden section window, reused row after row and
// closed when the section table ends.
#pragma once

#include <string>

#include <wx/weakref.h>

#include "materials/CalculationReport.h"

#include <wx/frame.h>

#include "steel/ui/GraphSectionWnd.h"

class CSectionReportPictures : public IReportSectionPictures {
public:
  bool WriteSectionPicture(TSection& section, std::string& rtf) override;
  void EndSectionPictures() override;

private:
  CGraphSectionWnd* Window();

  // Both go with their parents, the main window among them.
  wxWeakRef<CGraphSectionWnd> m_window;
  // The hidden window's own parent when the program has no main window.
  wxWeakRef<wxFrame> m_host;
};

// Installs the program's section pictures for the report builder.
void InstallSectionReportPictures();
