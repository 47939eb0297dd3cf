/*
 * Runs the slab calculator's main dialog: it owns the model, the plan, section and result windows,
 * and the project's load and save. Pages and the option dialog change the model, then call back
 * here to rebuild the section, drop a finished analysis or refresh the pages. Solving and
 * reporting go to a services object obtained from a registered factory, as graph windows and the
 * report dictionary also can be. Whether a project has changed is decided by comparing its
 * serialized bytes with those kept at the last start, load or save.
 */
#include "slab/ui/OrvnCalcMachine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

#include "foundation/GeometryTypes.h"
#include "graphics/ui/GraphicWnd.h"
#include "graphics/ui/GraphicWndReportPicture.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "reports/CalcMachineDictionary.h"
#include "reports/CalcMachineReport.h"
#include "reports/ReportPicture.h"
#include "slab/ui/OptionDialogs.h"
#include "slab/ui/OrvnPageControls.h"
#include "slab/ui/OrvnPageList.h"

using namespace Platform;

namespace {

constexpr const char* kProjectFilter = "Mirandel Files (*.mrd)|*.mrd|All Files (*.*)|*.*||";
constexpr const char* kProjectExt = "*.mrd";

// The factory lives inside the function so that it is constructed on first use. A setter called
// while other static objects are still being initialised therefore finds it ready, and it stays
// empty until one is given.
OrvnGraphWindowFactory& GraphFactory()
{
  static OrvnGraphWindowFactory factory;
  return factory;
}

OrvnDictionaryFactory& DictionaryFactory()
{
  static OrvnDictionaryFactory factory;
  return factory;
}

std::function<std::unique_ptr<IOrvnCalcServices>()>& ServicesFactory()
{
  static std::function<std::unique_ptr<IOrvnCalcServices>()> factory;
  return factory;
}

// A graphic window with nothing of the slab on it, until the slab's own
// windows are given.
class COrvnPlainGraphWnd : public CGraphicWnd, public IOrvnGraphWindow {
public:
  wxWindow* GetWindow() override { return this; }
};

// A registered factory decides alone: if it returns null, there is no fall back to the plain
// window. Callers must check for null in either case.
IOrvnGraphWindow* MakeGraphWindow(int id, COrvn_CalcMachine& dialog, const wxRect& rect, const T2DRect& world,
                                  bool show)
{
  if (GraphFactory())
    return GraphFactory()(id, dialog, rect, world, show);
  auto* window = new COrvnPlainGraphWnd;
  const CRect area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  // A window whose creation failed has no parent to destroy it, so it is deleted here. Once
  // created, it is destroyed along with the dialog's children.
  if (!window->CreateGraphic(0, area, &world, &dialog, id, show)) {
    delete window;
    return nullptr;
  }
  return window;
}

std::string Upper(std::string text)
{
  // The character goes through unsigned char because std::toupper is undefined for negative
  // values, which a plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

// The static initialiser registers the template on the first call only. COrvnOption's constructor
// calls this through a comma operator, so the template exists before the CDialog base is
// constructed with its id.
void RegisterOptionTemplate()
{
  static const bool once = [] {
    RegisterDialogTemplate({IDD_ORVN_OPTION, "Option",
                            Column({Button(IDC_OPTION_STANDARD, "Standard...").Expand(),
                                    Button(IDC_OPTION_UNITS, "Units...").Expand(),
                                    Button(IDC_OPTION_SOLVER, "Solver...").Expand(), Space(4),
                                    DefButton(IDOK, "OK").Expand()})});
    return true;
  }();
  (void)once;
}

} // namespace

void IOrvnGraphWindow::Redraw()
{
  GetWindow()->Refresh();
}

void SetOrvnGraphWindowFactory(OrvnGraphWindowFactory factory)
{
  GraphFactory() = std::move(factory);
}

const OrvnGraphWindowFactory& GetOrvnGraphWindowFactory()
{
  return GraphFactory();
}

void SetOrvnDictionaryFactory(OrvnDictionaryFactory factory)
{
  DictionaryFactory() = std::move(factory);
}

void SetOrvnCalcServices(std::function<std::unique_ptr<IOrvnCalcServices>()> factory)
{
  ServicesFactory() = std::move(factory);
}

// Returns a reference to one pair shared by the whole application. Changing the units through it
// shows wherever the pair is read, including the context used to write projects.
TPressureUnitPair& GetAppPressureUnits()
{
  static TPressureUnitPair pressure = [] {
    TPressureUnitPair pair;
    pair.SetUnits("N/m²", "kN/m²");
    return pair;
  }();
  return pressure;
}

// -- COrvn_CalcMachine

class COrvn_CalcMachine::CReportPictures : public ICalcMachinePictureSource {
public:
  explicit CReportPictures(COrvn_CalcMachine& dialog) : m_dialog(dialog) {}

  // The dialog resolves the key and, on the way, switches the plan's flags or the result map to
  // the picture asked for. A window that is not a CGraphicWnd gives null, as does an unknown key.
  IReportPictureWindow* GetPictureWindow(const std::string& key) override
  {
    auto* window = dynamic_cast<CGraphicWnd*>(m_dialog.GetPictureWindow(key));
    if (!window)
      return nullptr;
    // One wrapper is kept per window, not per key: the keys of all result maps share a single
    // wrapper, and the pointer returned stays owned by this map.
    std::unique_ptr<CGraphicWndReportPicture>& picture = m_windows[window];
    if (!picture)
      picture = std::make_unique<CGraphicWndReportPicture>(*window);
    return picture.get();
  }

private:
  COrvn_CalcMachine& m_dialog;
  std::map<CGraphicWnd*, std::unique_ptr<CGraphicWndReportPicture>> m_windows;
};

COrvn_CalcMachine::COrvn_CalcMachine(wxWindow* parent)
    : CCalcMachineDialog(parent), m_pictures(std::make_unique<CReportPictures>(*this))
{
  m_name = "Orvn_CalcMachine";
  BindCommand(IDC_CALC_USER3, [this] { RunOptions(); });
}

// The graph pointers are cleared before the children are destroyed, because page handlers running
// during destruction may still call RedrawPlan or SetResultArea, which do nothing on null.
COrvn_CalcMachine::~COrvn_CalcMachine()
{
  // The pages and windows reach the model: they go before it. Pages told
  // of their end (focus leaving them) find no graph windows to redraw.
  m_plan = m_section = m_result = nullptr;
  DestroyChildren();
}

TProjectContext COrvn_CalcMachine::Context()
{
  return {m_view, GetAppUnitTables(), GetAppPressureUnits()};
}

bool COrvn_CalcMachine::OnInitDialog()
{
  // Escape never closes the slab dialog (bound after the dialog's own
  // keys, so that it comes first).
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
    // Not calling Skip stops the event here, so Escape goes no further. Other keys are skipped and
    // reach the dialog's own handler.
    if (event.GetKeyCode() != WXK_ESCAPE)
      event.Skip();
  });
  m_model.InitFromProfile([this](int) { SetUnitSystem(); });
  // The standard's defaults include the top slab: the section must exist
  // before they are set, and take them afterwards.
  m_model.RebuildSection(true);
  m_model.SetDefaultValues();
  RebuildSection(false);
  if (DictionaryFactory())
    GetReport()->Attach(m_pictures.get(), DictionaryFactory()(*this));
  RegisterOrvnPages(*this);
  if (!CCalcMachineDialog::OnInitDialog())
    return false;
  // The windows join the layout only after the base initialisation has succeeded; the null check
  // covers a window that was not created.
  for (IOrvnGraphWindow* graph : {m_plan, m_result, m_section})
    if (graph)
      AddWindowItem(graph->GetWindow(), {0, 0, 1, 1}, graph->GetWindow()->GetRect());
  if (GetTabWnd())
    GetTabWnd()->SelectPage(0);
  SetDlgItemText(IDOK, "Exit");
  // Posted rather than sent, so it is handled once the message loop runs, after this
  // initialisation has returned.
  PostMessage(this, UM_RESTOREPLACEMENT);
  // Comes last so that the defaults and units set above become the baseline. Taken earlier, an
  // untouched new project could count as changed.
  MarkProjectUnchanged();
  return true;
}

// Stops at the first window that cannot be made and returns false; those made before it stay in
// their members. Only the plan starts visible, the other two are created hidden over the same
// rectangle.
bool COrvn_CalcMachine::CreateGraphWindows()
{
  wxWindow* picture = GetDlgItem(IDC_CALC_PICTURE);
  if (!picture)
    return false;
  // Keeps a margin of 2 pixels on each side of the picture frame: a frame of 100 by 60 leaves a
  // window of 96 by 56.
  const wxRect rect = wxRect(picture->GetRect()).Deflate(2);
  const T2DRect world{0, 0, 10, 6};
  if (!(m_plan = MakeGraphWindow(IDC_ORVN_PLAN, *this, rect, world, true)))
    return false;
  m_plan->FitToModel();
  if (!(m_section = MakeGraphWindow(IDC_ORVN_SECTION, *this, rect, world, false)))
    return false;
  // The window gets a raw pointer to a section the model owns, so it must be given again whenever
  // the section is rebuilt, as RebuildSection does.
  m_section->SetSection(m_model.Section.get());
  if (!(m_result = MakeGraphWindow(IDC_ORVN_RESULT, *this, rect, world, false)))
    return false;
  m_result->InitDrawing();
  m_result->SetArea(&m_model.Area);
  return true;
}

bool COrvn_CalcMachine::SetCommandCaptions()
{
  SetDlgItemText(IDC_CALC_USER1, "Load...");
  SetDlgItemText(IDC_CALC_USER2, "Save...");
  SetDlgItemText(IDC_CALC_USER3, "Option...");
  for (int id : {IDC_CALC_USER1, IDC_CALC_USER2, IDC_CALC_USER3})
    ShowDlgItem(id);
  return true;
}

void COrvn_CalcMachine::ResizeLayout(const wxRect& rect)
{
  CCalcMachineDialog::ResizeLayout(rect);
  for (IOrvnGraphWindow* graph : {m_plan, m_result, m_section})
    if (graph)
      graph->GetWindow()->SetSize(rect);
}

IOrvnGraphWindow* COrvn_CalcMachine::GetGraph(int index) const
{
  switch (index) {
  case kGraphPlan:
    return m_plan;
  case kGraphSection:
    return m_section;
  case kGraphResult:
    return m_result;
  default:
    return nullptr;
  }
}

// The report and the auxiliary window are not IOrvnGraphWindow objects and are answered first;
// other indexes go through GetGraph. The result is null for an unknown index or a window not
// created.
wxWindow* COrvn_CalcMachine::GetGraphWindow(int index) const
{
  if (index == kGraphReport)
    return GetReportWindow();
  if (index == kGraphAuxiliary)
    return m_auxGraphWnd;
  IOrvnGraphWindow* graph = GetGraph(index);
  return graph ? graph->GetWindow() : nullptr;
}

// Refreshes the window shown so far, then switches. Asking for the current index still calls Show,
// in case that window was hidden by other means.
void COrvn_CalcMachine::ShowGraphWindow(int index)
{
  if (wxWindow* current = GetGraphWindow(m_graphIndex))
    current->Refresh();
  if (index == m_graphIndex) {
    if (wxWindow* current = GetGraphWindow(m_graphIndex))
      current->Show();
    return;
  }
  m_graphIndex = index;
  // The new index is already stored, and showing and hiding happen in one pass, which leaves at
  // most one window of this range visible.
  for (int i = kGraphPlan; i <= kGraphResult; ++i)
    if (wxWindow* window = GetGraphWindow(i))
      window->Show(i == index);
}

// The section window is handed the new section straight after the rebuild, since the pointer it
// held may refer to a section that is gone.
void COrvn_CalcMachine::RebuildSection(bool deleteFirst)
{
  m_model.RebuildSection(deleteFirst);
  if (m_section) {
    m_section->SetSection(m_model.Section.get());
    m_section->Redraw();
  }
}

void COrvn_CalcMachine::RefreshAllPages()
{
  // Units are set before the values, so that UpdateFromModel shows its numbers in the new units.
  // Pages not derived from COrvnPage get the units only.
  for (int i = 0; i < GetPageCount(); ++i) {
    GetPage(i)->SetUnits();
    if (auto* page = dynamic_cast<COrvnPage*>(GetPage(i)))
      page->UpdateFromModel();
  }
}

void COrvn_CalcMachine::ClearAnalysis()
{
  // Without a finished analysis there is nothing to withdraw, so callers may call this after any
  // change to the model.
  if (!m_analysisDone)
    return;
  m_analysisDone = false;
  // Neither the result map nor the report shows an analysis that no longer
  // holds: the report is emptied, so that no command of its window copies
  // or exports it.
  if (CCalcMachineReport* report = GetReport())
    report->ClearAll();
  if (m_graphIndex == kGraphResult || m_graphIndex == kGraphReport)
    ShowGraphWindow(kGraphPlan);
  if (m_result)
    m_result->SetArea(&m_model.Area);
}

// The leading :: picks the free function, which this member would otherwise hide. The pages are
// refreshed because the shared unit tables have changed under the values they show.
void COrvn_CalcMachine::SetUnitSystem()
{
  ::SetUnitSystem(m_model.Standard, GetAppUnitTables(), GetAppPressureUnits());
  RefreshAllPages();
}

void COrvn_CalcMachine::RedrawPlan(bool fit)
{
  if (!m_plan)
    return;
  if (fit)
    m_plan->FitToModel();
  m_plan->Redraw();
}

void COrvn_CalcMachine::SetResultArea()
{
  if (m_result) {
    m_result->SetArea(&m_model.Area);
    m_result->Redraw();
  }
}

// The factory is asked once only, even when it yields nothing; a later call does not retry but
// shows the message again. Callers get null in that case and simply do nothing more.
IOrvnCalcServices* COrvn_CalcMachine::Services()
{
  if (!m_servicesAsked) {
    m_servicesAsked = true;
    if (ServicesFactory())
      m_services = ServicesFactory()();
  }
  if (!m_services)
    ShowMessage("The slab analysis and its report are not available in this program.", MB_OK | MB_ICONERROR);
  return m_services.get();
}

bool COrvn_CalcMachine::SolveAndVerify()
{
  IOrvnCalcServices* services = Services();
  return services && services->SolveAndVerify(*this);
}

void COrvn_CalcMachine::BuildReport(const std::string& templatePath)
{
  if (IOrvnCalcServices* services = Services())
    services->BuildReport(*this, templatePath);
}

void COrvn_CalcMachine::CopyReport()
{
  if (IOrvnCalcServices* services = Services())
    services->CopyReport(*this);
}

void COrvn_CalcMachine::ExportReport(const std::string& path)
{
  if (IOrvnCalcServices* services = Services())
    services->ExportReport(*this, path);
}

// The question about unsaved changes is asked here and not in LoadProject, which replaces the
// project without asking.
void COrvn_CalcMachine::OnLoad()
{
  // Opening replaces the project: changes not yet saved are offered for
  // saving first, as on Exit, and Cancel keeps them.
  if (IsProjectChanged() && !AskSave())
    return;
  CFileDialog dialog(true, kProjectExt, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kProjectFilter, this);
  dialog.SetTexts(OrvnFileDialogTexts());
  if (dialog.DoModal() != IDOK)
    return;
  LoadProject(dialog.GetPathName());
}

// Returns true only when the project was read. An unreadable file ends before anything is touched,
// while a refused one still goes through the refresh below.
bool COrvn_CalcMachine::LoadProject(const std::string& path)
{
  std::vector<std::uint8_t> bytes;
  std::string why;
  struct stat status {};
  if (!ReadWholeFile(path, bytes, why, kMaxProjectFileSize) || stat(path.c_str(), &status) != 0) {
    ShowMessage("Cannot read the file \"" + path + "\".\n" + why, MB_OK | MB_ICONERROR);
    return false;
  }
  const bool read = ReadProjectBytes(bytes, static_cast<std::int64_t>(status.st_mtime), m_model, Context(),
                                     path) == projectRead;
  if (read)
    ClearAnalysis();
  // A refused file left model, view and units as they were; the pages
  // show them again all the same.
  RebuildSection(false);
  if (read && m_plan)
    m_plan->FitToModel();
  RefreshAllPages();
  if (GetTabWnd())
    GetTabWnd()->SelectPage(0);
  // After a refused file the old baseline stays, so changes not yet saved are still recognised as
  // such.
  if (read)
    MarkProjectUnchanged();
  return read;
}

// Returns false both when the user cancels and when writing fails, so true means the project is on
// disk.
bool COrvn_CalcMachine::OnSave()
{
  CFileDialog dialog(false, kProjectExt, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kProjectFilter, this);
  dialog.SetTexts(OrvnFileDialogTexts());
  if (dialog.DoModal() != IDOK)
    return false;
  return SaveProject(dialog.GetPathName());
}

bool COrvn_CalcMachine::SaveProject(const std::string& path)
{
  std::string why;
  if (WriteWholeFile(path, WriteProjectBytes(m_model, Context()), why)) {
    // The baseline moves only after a successful write; a failed save leaves the project marked as
    // changed.
    MarkProjectUnchanged();
    return true;
  }
  ShowMessage("The project could not be saved to \"" + path + "\".\n" + why, MB_OK | MB_ICONERROR);
  return false;
}

std::vector<std::uint8_t> COrvn_CalcMachine::ProjectState()
{
  TOrvnViewSetting view;
  try {
    // A default view stands in for the user's own, so that switching what the plan displays does
    // not make the project count as changed. The current units do go in.
    return WriteProjectBytes(m_model, {view, GetAppUnitTables(), GetAppPressureUnits()});
  } catch (const CArchiveException&) {
    return {}; // a model without a standard: nothing a save could write either
  }
}

bool COrvn_CalcMachine::IsProjectChanged()
{
  return ProjectState() != m_unchanged;
}

// Matches the key without regard to case and prepares the window before returning it. Many keys
// share one window, so a picture must be drawn before the next key is asked for.
wxWindow* COrvn_CalcMachine::GetPictureWindow(const std::string& key)
{
  // The slab's plan shows its racks and wheels too: on a large slab the
  // domes are too small to draw and would leave a bare outline.
  static const struct {
    const char* key;
    int flags;
  } planKeys[] = {{"DRAW_ORVNMODEL", 3 | TOrvnViewSetting::kRacks | TOrvnViewSetting::kWheels},
                  {"DRAW_ORVNLOADPRINC", 78},
                  {"DRAW_ORVNRACK", 84},
                  {"DRAW_ORVNFORKLIFT", 100}};
  static const struct {
    const char* key;
    EOrvnResultPicture result;
  } resultKeys[] = {
      {"DRAW_ORVNFEM_DZ", EOrvnResultPicture::displacementZ},
      {"DRAW_ORVNFEM_GRDSTRESS", EOrvnResultPicture::groundStress},
      {"DRAW_ORVNFEM_STRESS11", EOrvnResultPicture::stress11},
      {"DRAW_ORVNFEM_STRESSCONCRETE", EOrvnResultPicture::concreteStress},
      {"DRAW_ORVNFEM_STRESSREINF", EOrvnResultPicture::reinforcementStress},
      {"DRAW_ORVNMAX_MOMENT11", EOrvnResultPicture::maxMoment11},
      {"DRAW_ORVNMAX_MOMENT22", EOrvnResultPicture::maxMoment22},
  };
  const std::string upper = Upper(key);
  for (const auto& entry : planKeys)
    if (upper == entry.key) {
      // The plan's word, with the user's choice for the result maps kept
      // for the maps that follow.
      m_view.Flags = entry.flags | (m_view.Flags & TOrvnViewSetting::kResultMesh);
      return m_plan ? m_plan->GetWindow() : nullptr;
    }
  for (const auto& entry : resultKeys)
    if (upper == entry.key) {
      if (!m_result)
        return nullptr;
      m_result->ShowResult(entry.result);
      return m_result->GetWindow();
    }
  return nullptr;
}

void COrvn_CalcMachine::RunOptions()
{
  COrvnOption option(*this, this);
  option.DoModal();
}

// -- COrvnOption

COrvnOption::COrvnOption(COrvn_CalcMachine& main, wxWindow* parent)
    : CDialog((RegisterOptionTemplate(), IDD_ORVN_OPTION), parent), m_main(main)
{
}

bool COrvnOption::OnInitDialog()
{
  BindCommand(IDC_OPTION_STANDARD, [this] { OnStandard(); });
  BindCommand(IDC_OPTION_UNITS, [this] { OnUnits(); });
  BindCommand(IDC_OPTION_SOLVER, [this] { OnSolver(); });
  return CDialog::OnInitDialog();
}

// A new standard takes effect as soon as the dialog is accepted; the two questions after it only
// decide whether default values and units follow.
void COrvnOption::OnStandard()
{
  TOrvnModel& model = m_main.GetModel();
  CDialogStandard dialog(this);
  // The dialog counts standards from 0 and the model from 1: standard 2 is shown as choice 1, and
  // picking choice 0 stores 1. Confirming the same choice changes nothing and keeps the analysis.
  dialog.m_standard = model.Standard - 1;
  if (dialog.DoModal() != IDOK || dialog.m_standard + 1 == model.Standard)
    return;
  model.Standard = dialog.m_standard + 1;
  // Done before the questions, because results computed under the old standard no longer hold
  // whatever the answers are.
  m_main.ClearAnalysis();
  if (ShowMessage("Do you want to set default values?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    model.SetDefaultValues();
    // The defaults include the top slab, so the section is rebuilt to take them.
    m_main.RebuildSection(false);
  }
  const char* question = model.Standard == kStandardCSA ? "Do you want to set to F.P.S units?"
                                                        : "Do you want to set to S.I. units?";
  // A yes already refreshes all pages through SetUnitSystem; the loop below is what updates the
  // pages after a no.
  if (ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
    m_main.SetUnitSystem();
  // The loads page too: the standard's slab may no longer hold the loads.
  for (int index : {0, 1, 4, 5, 6})
    if (auto* page = dynamic_cast<COrvnPage*>(m_main.GetPage(index)))
      page->UpdateFromModel();
}

void COrvnOption::OnUnits()
{
  CDialogFemUnits dialog(&m_main, this);
  dialog.DoModal();
}

void COrvnOption::OnSolver()
{
  TOrvnModel& model = m_main.GetModel();
  // Remembered before the dialog opens, because the dialog works on the model itself and can
  // change this setting even if it is then cancelled. Any difference afterwards, or an OK, drops
  // the analysis.
  const int automatic = model.AutoMeshSize;
  CDialogSolverOption dialog(model, this);
  // AutoLength takes effect even when the dialog is cancelled.
  if (dialog.DoModal() == IDOK || model.AutoMeshSize != automatic)
    m_main.ClearAnalysis();
}
