// The waiting window of Solve & Verify on the display, over a real
// analysis of the default slab: it names each stage as it comes, and its
// Cancel button stops the analysis with nothing left behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/progdlg.h>

#include "../SlabAnalysisFixture.h"
#include "platform/ui/WinApp.h"
#include "slab/PierVerification.h"
#include "slab/Results.h"
#include "slab/ui/AnalysisProgress.h"
#include "support/GuiTest.h"

namespace {

// Presses the window's Cancel as a user would, when `at` begins; records
// what the window said at each stage.
class TClickingProgress : public COrvnAnalysisProgress {
public:
  TClickingProgress(wxWindow* parent, EOrvnStage at) : COrvnAnalysisProgress(parent), m_at(at) {}
  bool Advance(EOrvnStage stage, int done, int total) override
  {
    if (stage == m_at && !clicked && GetDialog() != nullptr) {
      clicked = true;
      GuiTest::Click(GetDialog()->FindWindow(wxID_CANCEL));
    }
    const bool going = COrvnAnalysisProgress::Advance(stage, done, total);
    const std::string text = GetDialog() != nullptr ? GetDialog()->GetMessage().utf8_string() : "";
    if (texts.empty() || texts.back() != text)
      texts.push_back(text);
    return going;
  }
  bool clicked = false;
  std::vector<std::string> texts;

private:
  EOrvnStage m_at;
};

class AnalysisProgressWindow : public SlabTest::SlabAnalysis {
protected:
  AnalysisProgressWindow()
  {
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    m_processor = std::make_unique<TOrvnResultProcessor>(GetSlabResults(), m_piers, *m_model);
    m_model->Analysis.Processor = m_processor.get();
    m_frame = new wxFrame(nullptr, wxID_ANY, "slab");
    AfxGetApp()->SetMainWnd(m_frame);
    m_frame->Show();
    GuiTest::Pump();
  }
  ~AnalysisProgressWindow() override
  {
    GetSlabResults().Bind(nullptr);
    m_model->Analysis.Processor = nullptr;
    AfxGetApp()->SetMainWnd(nullptr);
    m_frame->Destroy();
    GuiTest::Pump();
  }

  TOrvnAnswer Run(TClickingProgress& progress)
  {
    m_model->Analysis.Progress = &progress;
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    m_model->Analysis.Progress = nullptr;
    return answer;
  }

  TOrvnPierCheck m_piers;
  std::unique_ptr<TOrvnResultProcessor> m_processor;
  wxFrame* m_frame = nullptr;
};

TEST_F(AnalysisProgressWindow, NamesEachStageOfAWholeAnalysis)
{
  TClickingProgress progress(m_frame, EOrvnStage::Report);
  ASSERT_TRUE(Run(progress).Ok);
  EXPECT_FALSE(progress.clicked);
  const std::vector<std::string> expected = {GetOrvnStageText(EOrvnStage::Model),
                                             GetOrvnStageText(EOrvnStage::Solve),
                                             GetOrvnStageText(EOrvnStage::Results)};
  EXPECT_EQ(progress.texts, expected);
  EXPECT_TRUE(m_model->ResultsAreCurrent());
}

TEST_F(AnalysisProgressWindow, CancelStopsTheAnalysisWithNothingLeft)
{
  for (EOrvnStage stage : {EOrvnStage::Solve, EOrvnStage::Results}) {
    SCOPED_TRACE(GetOrvnStageText(stage));
    TClickingProgress progress(m_frame, stage);
    const TOrvnAnswer answer = Run(progress);
    EXPECT_TRUE(progress.clicked);
    EXPECT_FALSE(answer.Ok);
    EXPECT_TRUE(answer.Cancelled);
    EXPECT_TRUE(progress.WasCancelled());
    EXPECT_TRUE(m_messages.entries.empty());
    EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
    EXPECT_TRUE(m_model->ResultFiles.empty());
    EXPECT_TRUE(GetSlabResults().GetMoments().IsEmpty());
  }
}

} // namespace
