// What the slab input pages need of the main dialog beyond the page host:
// the distributed-load units, the plan and result windows, and the
// analysis and report operations behind the report page's buttons. The
// main dialog implements it beside COrvnPageHost; without it the pages
// refresh the plan window plainly and offer no analysis.
#pragma once

#include <string>

class COrvnPage;
struct TPressureUnitPair;

class IOrvnPageCommands {
public:
  // Base and display unit of distributed loads.
  virtual TPressureUnitPair& GetPressureUnits() = 0;
  // Fits the plan window to the slab (when asked) and redraws it.
  virtual void RedrawPlan(bool fit) = 0;
  // Hands the slab area to the result window.
  virtual void SetResultArea() = 0;

  // The pier pass (when the slab has piers) and the plain pass with the
  // pier check; false when the slab was not solved (the analysis said why).
  virtual bool SolveAndVerify() = 0;
  // Fills the report control from the template file.
  virtual void BuildReport(const std::string& templatePath) = 0;
  // The whole report to the clipboard.
  virtual void CopyReport() = 0;
  virtual void ExportReport(const std::string& path) = 0;

protected:
  ~IOrvnPageCommands() = default;
};

// The commands of the dialog the page lives in, or null.
IOrvnPageCommands* GetPageCommands(const COrvnPage& page);
// Fits (when asked) and redraws the plan window of the page's dialog.
void RedrawPlan(const COrvnPage& page, bool fit);
