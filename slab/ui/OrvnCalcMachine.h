// The slab calculator's main dialog: owns the slab model and the plan view
// settings, registers the eight input pages, opens and saves project files,
// answers the report's picture keys, switches the unit system and runs the
// option dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "slab/Model.h"
#include "slab/ProjectFile.h"
#include "slab/ViewSetting.h"
#include "slab/ui/CalcMachineDialog.h"
#include "slab/ui/OrvnGraphWindows.h"
#include "slab/ui/OrvnPage.h"
#include "slab/ui/OrvnPageCommands.h"

enum : int {
  IDD_ORVN_OPTION = 135,
  IDC_OPTION_STANDARD = 1026,
  IDC_OPTION_UNITS = 1027,
  IDC_OPTION_SOLVER = 1028
};

// The program's distributed-load units (base "N/m²"), beside the
// application's eleven quantities.
TPressureUnitPair& GetAppPressureUnits();

// The analysis and the report work behind the report page's buttons, given
// by the analysis and report libraries. Without them the dialog says that
// the work is not available and offers no results.
class IOrvnCalcServices {
public:
  virtual ~IOrvnCalcServices() = default;
  // The model's Solve & Verify with the result window and the pier check
  // attached; false when the slab was not solved (having said why).
  virtual bool SolveAndVerify(COrvn_CalcMachine& dialog) = 0;
  virtual void BuildReport(COrvn_CalcMachine& dialog, const std::string& templatePath) = 0;
  virtual void CopyReport(COrvn_CalcMachine& dialog) = 0;
  virtual void ExportReport(COrvn_CalcMachine& dialog, const std::string& path) = 0;
};
void SetOrvnCalcServices(std::function<std::unique_ptr<IOrvnCalcServices>()> factory);

// The slab report dictionary over the dialog's model, given by the report
// library; the dialog attaches it to its report object at start.
class CCalcMachineDictionary;
using OrvnDictionaryFactory =
    std::function<std::unique_ptr<CCalcMachineDictionary>(COrvn_CalcMachine& dialog)>;
void SetOrvnDictionaryFactory(OrvnDictionaryFactory factory);

class COrvn_CalcMachine : public CCalcMachineDialog, public COrvnPageHost, public IOrvnPageCommands {
public:
  explicit COrvn_CalcMachine(wxWindow* parent = nullptr);
  ~COrvn_CalcMachine() override;

  // COrvnPageHost
  TOrvnModel& GetModel() override { return m_model; }
  TOrvnViewSetting& GetViewSetting() override { return m_view; }
  void ShowGraphWindow(int index) override;
  wxWindow* GetGraphWindow(int index) const override;
  void RebuildSection(bool deleteFirst) override;
  void RefreshAllPages() override;
  int GetPageCount() const override { return CCalcMachineDialog::GetPageCount(); }
  CCalcMachinePage* GetPage(int index) const override { return CCalcMachineDialog::GetPage(index); }
  void ClearAnalysis() override;
  void SetAnalysisDone() override { m_analysisDone = true; }
  bool HasAnalysis() const override { return m_analysisDone; }

  // IOrvnPageCommands
  TPressureUnitPair& GetPressureUnits() override { return GetAppPressureUnits(); }
  void RedrawPlan(bool fit) override;
  void SetResultArea() override;
  bool SolveAndVerify() override;
  void BuildReport(const std::string& templatePath) override;
  void CopyReport() override;
  void ExportReport(const std::string& path) override;

  // The display units of the model's standard (S.I. for Eurocode 2,
  // F.P.S. for CSA), then every page refreshed.
  void SetUnitSystem();
  int GetGraphIndex() const { return m_graphIndex; }
  IOrvnGraphWindow* GetGraph(int index) const;

  // Open and Save with their file dialogs. Open asks first whether a
  // changed project is to be saved (AskSave). Save answers whether the file
  // was written (false: cancelled or failed, with a message naming it).
  void OnLoad();
  bool OnSave();
  // The same without the dialogs. A refused or unreadable file changes
  // nothing and says why; an opened one clears the analysis.
  bool LoadProject(const std::string& path);
  bool SaveProject(const std::string& path);
  // Whether the project differs from what it was when it was made, opened
  // or saved last: what a save would write (model and units; not the view,
  // which page changes alone move) compared.
  bool IsProjectChanged();

  wxWindow* GetPictureWindow(const std::string& key) override;
  bool CreateGraphWindows() override;
  bool SetCommandCaptions() override;
  void ResizeLayout(const wxRect& rect) override;
  void OpenDocument() override { OnLoad(); }
  void SaveDocument() override { OnSave(); }

  // The option dialog (command 6088).
  void RunOptions();

protected:
  bool OnInitDialog() override;

private:
  TProjectContext Context();
  IOrvnCalcServices* Services();
  std::vector<std::uint8_t> ProjectState();
  void MarkProjectUnchanged() { m_unchanged = ProjectState(); }

  // The report's picture source: the graph window of each picture key, as
  // the report back end draws it.
  class CReportPictures;
  std::unique_ptr<CReportPictures> m_pictures;

  TOrvnViewSetting m_view;
  TOrvnModel m_model;
  IOrvnGraphWindow* m_plan = nullptr; // child windows of the dialog
  IOrvnGraphWindow* m_section = nullptr;
  IOrvnGraphWindow* m_result = nullptr;
  int m_graphIndex = kGraphPlan;
  bool m_analysisDone = false;
  std::unique_ptr<IOrvnCalcServices> m_services;
  bool m_servicesAsked = false;
  std::vector<std::uint8_t> m_unchanged; // ProjectState when made, opened or saved
};

// The option dialog: standard, units and solver options of the slab.
class COrvnOption : public CDialog {
public:
  explicit COrvnOption(COrvn_CalcMachine& main, wxWindow* parent = nullptr);
  void OnStandard();
  void OnUnits();
  void OnSolver();

protected:
  bool OnInitDialog() override;

private:
  COrvn_CalcMachine& m_main;
};
