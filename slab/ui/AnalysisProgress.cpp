#include "slab/ui/AnalysisProgress.h"

#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr int kRange = 1000;
constexpr auto kInterval = std::chrono::milliseconds(100);
// How long a new stage waits at most for its text to be drawn.
constexpr auto kDrawWait = std::chrono::milliseconds(100);

} // namespace

const char* GetOrvnStageText(EOrvnStage stage)
{
  switch (stage) {
  case EOrvnStage::Model:
    return "Building the finite-element model...";
  case EOrvnStage::Solve:
    return "Solving the load cases...";
  case EOrvnStage::Results:
    return "Computing the result envelopes...";
  case EOrvnStage::Piers:
    return "Checking the piers...";
  case EOrvnStage::Report:
    return "Building the report...";
  }
  return "";
}

COrvnAnalysisProgress::COrvnAnalysisProgress(wxWindow* parent) : m_parent(parent) {}

COrvnAnalysisProgress::~COrvnAnalysisProgress() = default;

void COrvnAnalysisProgress::Detail(const std::string& text)
{
  m_detail = text;
}

bool COrvnAnalysisProgress::Advance(EOrvnStage stage, int done, int total)
{
  if (m_cancelled)
    return false;
  const auto now = std::chrono::steady_clock::now();
  const bool newStage = !m_told || stage != m_stage;
  if (!newStage && now - m_last < kInterval)
    return true;
  m_told = true;
  if (newStage)
    m_detail.clear();
  m_stage = stage;
  m_last = now;
  // Two lines always: the window is sized for the second at once.
  const wxString text = wxString::FromUTF8(GetOrvnStageText(stage)) + "\n" + wxString::FromUTF8(m_detail);
  // The report cannot stop half-way: its window has no Cancel.
  if (!m_dialog) {
    m_dialog = std::make_unique<wxProgressDialog>(
        stage == EOrvnStage::Report ? "Report" : "Solve & Verify", text, kRange, m_parent,
        wxPD_APP_MODAL | wxPD_ELAPSED_TIME | (stage == EOrvnStage::Report ? 0 : wxPD_CAN_ABORT));
    // The keys go to the window with the Cancel button: Escape cancels.
    m_dialog->Raise();
    m_dialog->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      ++m_paints;
      event.Skip();
    });
  }
  // Until a share of the stage is done its size is unknown: the gauge
  // pulses, which also runs the elapsed time (a gauge held at 0 stops it).
  const int value = total > 0 && done > 0 ? std::min(kRange - 1, int(double(done) / total * kRange)) : 0;
  const int paints = m_paints;
  const bool going = value > 0 ? m_dialog->Update(value, text) : m_dialog->Pulse(text);
  // The display draws a new text at a later turn of the window's loop than
  // the one that set it, and the stage's work may give it none for a while
  // (a solve's first question comes after its set-up, tenths of a second
  // later): the stage starts once its text is drawn. The first frame after
  // a shorter text can still hold the old one's layout: the second has it.
  if (newStage && going) {
    const auto until = std::chrono::steady_clock::now() + kDrawWait;
    while (m_paints < paints + 2 && std::chrono::steady_clock::now() < until) {
      wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
      wxMilliSleep(1);
    }
    // One more turn sends the display what the last frame drew.
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
  }
  m_cancelled = !going;
  return going;
}
