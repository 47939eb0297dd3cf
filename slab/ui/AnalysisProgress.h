// The window the user watches while the slab is analysed: the stage, how
// far it is, and a Cancel button that stops the analysis where nothing is
// lost.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "slab/SolverModel.h"

class wxProgressDialog;
class wxWindow;

class COrvnAnalysisProgress : public IOrvnProgress {
public:
  explicit COrvnAnalysisProgress(wxWindow* parent);
  ~COrvnAnalysisProgress() override;
  COrvnAnalysisProgress(const COrvnAnalysisProgress&) = delete;
  COrvnAnalysisProgress& operator=(const COrvnAnalysisProgress&) = delete;

  // Shows the stage and keeps the window alive (at most ten times a
  // second within a stage; a new stage returns once its text is drawn, or
  // after a tenth of a second); false once the user has cancelled.
  bool Advance(EOrvnStage stage, int done, int total) override;
  // Shown under the stage's text at its next Advance.
  void Detail(const std::string& text) override;
  bool WasCancelled() const { return m_cancelled; }
  // The window while it is shown (null before the first stage).
  wxProgressDialog* GetDialog() const { return m_dialog.get(); }

private:
  wxWindow* m_parent;
  std::unique_ptr<wxProgressDialog> m_dialog;
  bool m_cancelled = false;
  bool m_told = false;
  EOrvnStage m_stage = EOrvnStage::Model;
  std::string m_detail;
  std::chrono::steady_clock::time_point m_last;
  // Paint events of the window so far.
  int m_paints = 0;
};

// What the window says of a stage.
const char* GetOrvnStageText(EOrvnStage stage);
