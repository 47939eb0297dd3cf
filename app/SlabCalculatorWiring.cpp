/*
 * Connects the slab dialog with the windows, the analysis and the report it asks for through
 * interfaces. InstallSlabCalculator hands over the factories; the dialog's requests then arrive at
 * MakeSlabWindow, COrvnCalcServices and MakeReportWindow. A run solves the dialog's model with the
 * results shared through GetSlabResults, and the pier check writes its records into the report's
 * dictionary, where the report reads them. The model holds plain pointers to the processor and the
 * result view, so the owner of each clears it when destroyed.
 */
#include "app/SlabCalculatorWiring.h"

#include <memory>
#include <string>

#include "femodel/ReportBeamProperties.h"
#include "materials/CalculationReport.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "reports/CalcMachineRichEditReport.h"
#include "reports/RichEditReportCtrl.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/RichEditReportWnd.h"
#include "results/ResultComponents.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnSlabReportResults.h"
#include "slab/PierVerification.h"
#include "slab/Results.h"
#include "slab/SolverModel.h"
#include "slab/ui/AnalysisProgress.h"
#include "slab/ui/FemGraphWnd.h"
#include "slab/ui/OrvnCalcMachine.h"
#include "slab/ui/PlanGraphWnd.h"
#include "slab/ui/SectionGraphWnd.h"

namespace {

// The plan draws with the dialog's own view setting, which the result window is given too, so the
// dialog must outlive both.
class COrvnPlanWindow : public COrvnGraphWnd, public IOrvnGraphWindow {
public:
  explicit COrvnPlanWindow(COrvn_CalcMachine& dialog)
      : COrvnGraphWnd(&dialog.GetViewSetting()), m_dialog(dialog)
  {
  }
  wxWindow* GetWindow() override { return this; }
  void FitToModel() override { SetModel(&m_dialog.GetModel()); }
  void Redraw() override { Refresh(); }

private:
  COrvn_CalcMachine& m_dialog;
};

class COrvnSectionWindow : public COrvnGraphSectionWnd2, public IOrvnGraphWindow {
public:
  explicit COrvnSectionWindow(COrvn_CalcMachine& dialog) : m_dialog(dialog) {}
  using COrvnGraphSectionWnd2::SetSection;
  wxWindow* GetWindow() override { return this; }
  // The window draws the model's own section (and its piers).
  void SetSection(TOrvnSection*) override { SetModel(&m_dialog.GetModel()); }
  void Redraw() override { Refresh(); }

private:
  COrvn_CalcMachine& m_dialog;
};

// The result map: the dialog's graph window, and the view the analysis
// tells of each new program-side model.
class COrvnResultWindow : public COrvnFEMGraphWnd, public IOrvnGraphWindow, public IOrvnResultView {
public:
  explicit COrvnResultWindow(COrvn_CalcMachine& dialog) : m_dialog(dialog)
  {
    SetSlab(&dialog.GetModel());
    SetPlanView(&dialog.GetViewSetting());
  }
  ~COrvnResultWindow() override
  {
    // The model outlives its windows: it must not call a window that is gone.
    TOrvnAnalysis& analysis = m_dialog.GetModel().Analysis;
    if (analysis.View == this)
      analysis.View = nullptr;
  }
  wxWindow* GetWindow() override { return this; }
  void SetArea(TOrvnArea* area) override { COrvnFEMGraphWnd::SetArea(area); }
  void InitDrawing() override { RefreshResults(); }
  void ShowResult(EOrvnResultPicture picture) override
  {
    // The pictures must be numbered in the order of the components: a picture of value 2 asks for
    // component kOrvnResultDZ + 2.
    ShowPlateValue(kOrvnResultDZ + static_cast<int>(picture));
  }
  void Redraw() override { Refresh(); }

  void SetModel(TModelFem* model) override { COrvnFEMGraphWnd::SetModel(model); }
  // Makes `component` the plate value shown and sets the map back to the model's own area,
  // whatever SetArea chose before. The choice is stored first, so that RefreshResults works with
  // the new component.
  void ShowPlateValue(int component) override
  {
    // The slab components read the results of the dialog's last analysis.
    GetSlabResults().Bind(&m_dialog.GetModel());
    GetViewSetting().ShownPlateResult = TPlateValue::Get(component);
    COrvnFEMGraphWnd::SetArea(&m_dialog.GetModel().Area);
    RefreshResults();
    Refresh();
  }

private:
  COrvn_CalcMachine& m_dialog;
};

// Creates the window and gives it up to its parent. If Create fails, the unique_ptr deletes the
// window and the caller gets null.
template <class Window>
IOrvnGraphWindow* CreateWindow(std::unique_ptr<Window> window, COrvn_CalcMachine& dialog, int id,
                               const wxRect& rect, bool show)
{
  if (!window->Create(&dialog, id, rect, show))
    return nullptr;
  // A created window belongs to its parent; it draws the dialog's model
  // from the start.
  IOrvnGraphWindow* graph = window.release();
  // FitToModel gives the plan window its model; SetSection does so for the section window, which
  // ignores the null passed here. The result window took the slab in its constructor.
  graph->FitToModel();
  graph->SetSection(nullptr);
  return graph;
}

IOrvnGraphWindow* MakeSlabWindow(int id, COrvn_CalcMachine& dialog, const wxRect& rect, const T2DRect&,
                                 bool show)
{
  switch (id) {
  case IDC_ORVN_PLAN:
    return CreateWindow(std::make_unique<COrvnPlanWindow>(dialog), dialog, id, rect, show);
  case IDC_ORVN_SECTION:
    return CreateWindow(std::make_unique<COrvnSectionWindow>(dialog), dialog, id, rect, show);
  case IDC_ORVN_RESULT:
    return CreateWindow(std::make_unique<COrvnResultWindow>(dialog), dialog, id, rect, show);
  default:
    return nullptr;
  }
}

// The report dictionary with the extremes of the dialog's analysis and the
// records of its pier check, which the analysis fills.
class COrvnDialogDictionary : public COrvnDictionary {
public:
  explicit COrvnDialogDictionary(TOrvnModel& model)
      : COrvnDictionary(&model, &GetAppPressureUnits()), m_results(model)
  {
    m_results.SetPierCheck(&m_piers);
    SetResults(&m_results);
  }
  TOrvnPierCheck& GetPierCheck() { return m_piers; }

private:
  // Declared before m_results, which is given a pointer to it, so it is built first and destroyed
  // last.
  TOrvnPierCheck m_piers;
  TOrvnSlabReportResults m_results;
};

class COrvnCalcServices : public IOrvnCalcServices {
public:
  // The model must still be alive here, for its Analysis is read. The processor pointer is cleared
  // if it is still this object's; the shared results are unbound whichever model they had.
  ~COrvnCalcServices() override
  {
    if (m_model && m_model->Analysis.Processor == m_processor.get())
      m_model->Analysis.Processor = nullptr;
    GetSlabResults().Bind(nullptr);
  }

  bool SolveAndVerify(COrvn_CalcMachine& dialog) override
  {
    TOrvnModel& model = dialog.GetModel();
    // The processor is tied to one model and one set of pier records, so another model needs a new
    // one; later runs on the same model use it again.
    if (!m_processor || m_model != &model) {
      m_model = &model;
      // The report reads the pier records where the check writes them.
      auto* dictionary = dialog.GetReport()
                             ? dynamic_cast<COrvnDialogDictionary*>(dialog.GetReport()->GetDictionary())
                             : nullptr;
      // With no report, or a dictionary of another class, the records go to this object instead,
      // out of the report dictionary's reach.
      TOrvnPierCheck& piers = dictionary ? dictionary->GetPierCheck() : m_piers;
      m_processor = std::make_unique<TOrvnResultProcessor>(GetSlabResults(), piers, model);
    }
    model.Analysis.Processor = m_processor.get();
    model.Analysis.View = dynamic_cast<IOrvnResultView*>(dialog.GetGraph(kGraphResult));
    GetSlabResults().Bind(&model);
    // The user sees each stage, and may cancel.
    COrvnAnalysisProgress progress(&dialog);
    model.Analysis.Progress = &progress;
    const TOrvnAnswer answer = model.SolveAndVerify();
    model.Analysis.Progress = nullptr;
    return answer.Ok;
  }

  void BuildReport(COrvn_CalcMachine& dialog, const std::string& templatePath) override
  {
    CCalcMachineReport* report = dialog.GetReport();
    if (!report)
      return;
    COrvnAnalysisProgress progress(&dialog);
    progress.Advance(EOrvnStage::Report, 0, 0);
    // A new report, never added to the one before.
    report->ClearAll();
    if (!report->FillTemplate(templatePath))
      Platform::ShowMessage("The report could not be built from the template " + templatePath + ".",
                            Platform::MB_OK | Platform::MB_ICONERROR);
  }

  void CopyReport(COrvn_CalcMachine& dialog) override
  {
    if (CCalcMachineReport* report = dialog.GetReport())
      report->CopyAll();
  }

  void ExportReport(COrvn_CalcMachine& dialog, const std::string& path) override
  {
    CCalcMachineReport* report = dialog.GetReport();
    if (report && !report->SaveRtfFile(path))
      Platform::ShowMessage("The report could not be written to " + path +
                                Platform::CauseOf(report->GetWriteError()) + ".",
                            Platform::MB_OK | Platform::MB_ICONERROR);
  }

private:
  // Without the slab dictionary the piers are still checked.
  TOrvnPierCheck m_piers;
  std::unique_ptr<TOrvnResultProcessor> m_processor;
  TOrvnModel* m_model = nullptr;
};

// Creates the report's control in `parent` and returns its window. The tests stand in the order
// the calls need: the report's class, Create, the control, the control's window. The first that
// fails gives null.
wxWindow* MakeReportWindow(CCalcMachineReport& report, wxWindow* parent, const wxRect& rect, int id)
{
  // CRect takes edges, not sizes: x = 10 with a width of 200 gives a right edge of 210.
  const CRect area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  auto* rich = dynamic_cast<CCalcMachine_RichEditReport*>(&report);
  if (!rich || !rich->Create(area, parent, id) || !rich->GetControl() || !rich->GetControl()->GetWindow())
    return nullptr;
  return static_cast<wxWindow*>(rich->GetControl()->GetWindow()->GetWindowHandle());
}

} // namespace

// Must run before the main dialog is made, as it does in CMirandelApp::StartUp, so that the dialog
// finds its factories in place.
void InstallSlabCalculator()
{
  SetOrvnGraphWindowFactory(&MakeSlabWindow);
  InstallLoadGraphWindow();
  RegisterRichEditReportWindow();
  // Design codes build their calculation reports and open them in report
  // windows.
  RegisterReportView();
  SetReportServices(GetDefaultReportServices());
  SetReportBeamProperties(GetModelReportBeamProperties());
  SetCalcReportFactory([](int type) { return CreateReportBackEnd(type); });
  SetCalcReportWindowFactory(&MakeReportWindow);
  // The class matters: SolveAndVerify looks for a COrvnDialogDictionary, to have the pier records
  // written where the report reads them.
  SetOrvnDictionaryFactory([](COrvn_CalcMachine& dialog) -> std::unique_ptr<CCalcMachineDictionary> {
    return std::make_unique<COrvnDialogDictionary>(dialog.GetModel());
  });
  SetOrvnCalcServices([] { return std::make_unique<COrvnCalcServices>(); });
}
