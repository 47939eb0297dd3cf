/*
 * Runs the life of the calculator dialog. The template is registered as the constructor calls its
 * base, the report object is made, and OnInitDialog then creates the report control, the derived
 * dialog's windows and the tab control with its pages. FitToPages makes room for the pages before
 * the controls are handed to the resize layout, and that order must stay. A page change by click,
 * menu or code updates one current index, and the old page is told before the new one. The report
 * factories are shared by all dialogs: one is read in the constructor, the other at
 * initialisation.
 */
#include "slab/ui/CalcMachineDialog.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/ui/Nubo4App.h"
#include <wx/filefn.h>

#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "reports/CalcMachineReport.h"
#include "slab/ui/CalcMachinePage.h"

using namespace Platform;

namespace {

#include "CalcMachineIcon.xpm" // the picture beside this file

// The function's own static is built at the first call, so a factory may be set while other files
// are still initialising their globals. Until then the function is empty and tests false.
CalcReportFactory& ReportFactory()
{
  static CalcReportFactory factory;
  return factory;
}

CalcReportWindowFactory& ReportWindowFactory()
{
  static CalcReportWindowFactory factory;
  return factory;
}

void RegisterCalcMachineTemplate()
{
  // The initialiser of a local static runs once, so a second dialog does not register the template
  // again.
  static const bool once = [] {
    RegisterDialogTemplate(
        {IDD_CALC_MACHINE, "Calcolatrice",
         Column({
             Row({Column({Custom(IDC_CALC_TABAREA, 60, 120).Style(DLG_HIDDEN), Stretch()}).Expand(),
                  Custom(IDC_CALC_PICTURE, 420, 120).Style(DLG_HIDDEN).Grow().Expand()})
                 .Grow()
                 .Expand(),
             Row({Button(IDC_CALC_USER1, "User1", DLG_HIDDEN), Button(IDC_CALC_USER2, "User2", DLG_HIDDEN),
                  Button(IDC_CALC_USER3, "User3", DLG_HIDDEN),
                  Group(IDC_CALC_USERGROUP, "",
                        {Row({Text(IDC_CALC_USERLABEL, "UserCombo", DLG_HIDDEN),
                              Combo(IDC_CALC_USERCOMBO, DLG_DROPLIST | DLG_HIDDEN).Size(60)})}),
                  Stretch(), Button(ID_CALC_HELP, "&?", DLG_HIDDEN), DefButton(IDOK, "Chiudi")})
                 .Expand(),
         })});
    return true;
  }();
  (void)once;
}

// A window's rectangle in its parent's client coordinates.
wxRect ChildRect(wxWindow* window)
{
  // A missing control gives an empty rectangle at 0,0, so the caller can still create its window.
  return window ? window->GetRect() : wxRect();
}

} // namespace

// Affects dialogs built afterwards; an open one keeps the report it owns. Passing an empty factory
// brings back the plain report.
void SetCalcReportFactory(CalcReportFactory factory)
{
  ReportFactory() = std::move(factory);
}

void SetCalcReportWindowFactory(CalcReportWindowFactory factory)
{
  ReportWindowFactory() = std::move(factory);
}

std::string CalcMachineHelpPath()
{
  CNubo4App* app = GetNuboApp();
  const std::string folder = app ? app->GetProgramFolder() : Platform::ProgramFolder();
  return folder + "/help/index.html";
}

// -- CCalcMachineTabWnd

CCalcMachineTabWnd::CCalcMachineTabWnd(wxWindow* parent, const wxRect& rect, int id)
    : wxNotebook(parent, id, rect.GetPosition(), rect.GetSize())
{
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CCalcMachineTabWnd::OnPageChanged, this);
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A menu asked for from the keyboard has no mouse position: it opens at the control's top left
    // corner.
    if (at == wxDefaultPosition)
      at = ClientToScreen(wxPoint(0, 0));
    if (!ShowTabMenu(at))
      event.Skip();
  });
  // One handler serves the whole range of page ids. With the top bit cleared, 43024 to 43036
  // become 10256 to 10268.
  Bind(wxEVT_MENU, &CCalcMachineTabWnd::OnPageCommand, this, CalcPageMenuId(0),
       CalcPageMenuId(ID_CALC_PAGE_LAST - ID_CALC_PAGE_FIRST));
}

// The pages are child windows: wx deletes them with the control.
CCalcMachineTabWnd::~CCalcMachineTabWnd() = default;

void CCalcMachineTabWnd::AddPage(CCalcMachinePage* page, const std::string& caption)
{
  m_selecting = true; // the first page added becomes the selection without being told
  wxNotebook::AddPage(page, wxString::FromUTF8(caption), false);
  m_selecting = false;
  // Appended in the same order as the notebook's own pages, so one index serves both lists.
  m_pages.push_back(page);
}

void CCalcMachineTabWnd::SelectPage(int index)
{
  if (index < 0 || index >= GetCalcPageCount())
    return;
  // Choosing the current page again skips this call, but the page is still told below that it is
  // active.
  if (m_current >= 0 && m_current != index && m_current < GetCalcPageCount())
    m_pages[m_current]->Activate(false);
  m_selecting = true;
  ChangeSelection(index);
  m_selecting = false;
  // Set before the page is told, so that a page asking for the current index finds its own.
  m_current = index;
  m_pages[index]->Activate(true);
}

CCalcMachinePage* CCalcMachineTabWnd::GetCalcPage(int index) const
{
  return index >= 0 && index < GetCalcPageCount() ? m_pages[index] : nullptr;
}

wxSize CCalcMachineTabWnd::GetMaxPageSize() const
{
  // Starting from the present size means the answer never shrinks the control. At 200 x 300, with
  // pages needing 260 x 250 and 180 x 340, the result is 260 x 340.
  wxSize size = GetSize();
  for (CCalcMachinePage* page : m_pages) {
    const wxSize need = CalcSizeFromPage(page->GetBestSize());
    size.x = std::max(size.x, need.x);
    size.y = std::max(size.y, need.y);
  }
  return size;
}

void CCalcMachineTabWnd::RemoveAllPages()
{
  // Emptied before the windows go: a page change reported during the deletion then fails the range
  // check in OnPageChanged and touches no deleted page.
  m_pages.clear();
  m_current = -1;
  DeleteAllPages();
}

bool CCalcMachineTabWnd::ShowTabMenu(const wxPoint& screen)
{
  if (GetCalcPageCount() < 2)
    return false;
  wxMenu menu;
  // Pages beyond the reserved ids get no menu item; they can still be reached by their tabs.
  const int count = std::min(GetCalcPageCount(), ID_CALC_PAGE_LAST - ID_CALC_PAGE_FIRST + 1);
  for (int i = 0; i < count; ++i) {
    wxMenuItem* item = menu.AppendCheckItem(CalcPageMenuId(i), GetPageText(i));
    item->Check(i == m_current);
  }
  // The request points at the menu on this stack frame, which works because SendMessage returns
  // only after the request has been handled.
  PopupMenuRequest request{&menu, screen.x, screen.y, this};
  wxWindow* main = AfxGetMainWnd();
  if (!main)
    main = wxGetTopLevelParent(this);
  SendMessage(main, UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
  return true;
}

void CCalcMachineTabWnd::OnPageChanged(wxBookCtrlEvent& event)
{
  event.Skip();
  // Notebook events travel up from child windows, so a notebook inside a page would arrive here
  // too. Selections made by the control's own code are left to that code.
  if (m_selecting || event.GetEventObject() != this)
    return;
  const int index = GetSelection();
  if (index < 0 || index >= GetCalcPageCount())
    return;
  if (m_current >= 0 && m_current < GetCalcPageCount() && m_current != index)
    m_pages[m_current]->Activate(false);
  m_current = index;
  m_pages[index]->Activate(true);
  // Only a change made by the user moves the focus into the page; SelectPage leaves it where it
  // was.
  m_pages[index]->SetFocus();
}

void CCalcMachineTabWnd::OnPageCommand(wxCommandEvent& event)
{
  // Id 10258 gives page 2. SelectPage ignores an index that has no page.
  SelectPage(event.GetId() - CalcPageMenuId(0));
}

// -- CCalcMachineDialog

CCalcMachineDialog::CCalcMachineDialog(wxWindow* parent)
    : CResizeDialog((RegisterCalcMachineTemplate(), IDD_CALC_MACHINE), parent)
{
  // Written back so that the entry is there to edit after the first run.
  const int type = GetProfileInt("Report", "Type", 0);
  WriteProfileInt("Report", "Type", type);
  if (ReportFactory())
    m_report = ReportFactory()(type);
  // Also covers a factory that returns null, so m_report is set for every later use.
  if (!m_report)
    m_report = std::make_unique<CCalcMachineReport>();

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnHelp(); }, ID_CALC_HELP);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OpenDocument(); }, IDC_CALC_USER1);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SaveDocument(); }, IDC_CALC_USER2);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    // Put off until the handlers of this size event are done, so that the picture's new size is
    // the one read.
    CallAfter([this] { SizeReportWindow(); });
  });
}

// The windows are children of the dialog and go with it; the report
// object goes last, after its control window.
CCalcMachineDialog::~CCalcMachineDialog()
{
  // Cleared first, so that GetPage and GetPageCount answer null and 0 while the children are
  // destroyed.
  m_tabs = nullptr;
  m_reportWnd = m_sectionWnd = m_auxGraphWnd = nullptr;
  // Left to the base destructor, the children would go only after this class's members, the report
  // among them.
  DestroyChildren();
}

CCalcMachinePage* CCalcMachineDialog::GetPage(int index) const
{
  return m_tabs ? m_tabs->GetCalcPage(index) : nullptr;
}

int CCalcMachineDialog::GetPageCount() const
{
  return m_tabs ? m_tabs->GetCalcPageCount() : 0;
}

// Answers whether the dialog may close; any reply but Yes or No keeps it open. SaveDocument does
// nothing here, so a derived dialog must override it for Yes to store anything.
bool CCalcMachineDialog::AskSave()
{
  switch (ShowMessage("Desideri salvare la sezione?", MB_YESNOCANCEL | MB_ICONQUESTION)) {
  case IDYES:
    SaveDocument();
    return true;
  case IDNO:
    return true;
  default:
    return false;
  }
}

bool CCalcMachineDialog::SetTitleText(const std::string& text)
{
  m_titleText = text;
  return true;
}

wxWindow* CCalcMachineDialog::GetPictureWindow(const std::string& key)
{
  return key == "DRAW_SECTION" ? m_sectionWnd : nullptr;
}

bool CCalcMachineDialog::CreateReportControl()
{
  const wxRect rect = ChildRect(GetDlgItem(IDC_CALC_PICTURE));
  if (ReportWindowFactory())
    m_reportWnd = ReportWindowFactory()(*m_report, this, rect, IDC_CALC_REPORT);
  else
    m_reportWnd = new wxTextCtrl(this, IDC_CALC_REPORT, wxString(), rect.GetPosition(), rect.GetSize(),
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
  return m_reportWnd != nullptr;
}

bool CCalcMachineDialog::SetCommandCaptions()
{
  // The flags are read once during initialisation, so a derived dialog must set them before that.
  if (m_showDocumentButtons) {
    SetDlgItemText(IDC_CALC_USER1, "Apri...");
    SetDlgItemText(IDC_CALC_USER2, "Salva...");
    ShowDlgItem(IDC_CALC_USER1);
    ShowDlgItem(IDC_CALC_USER2);
  }
  if (m_showUnitsButton) {
    SetDlgItemText(IDC_CALC_USER3, "Unità...");
    ShowDlgItem(IDC_CALC_USER3);
  }
  return true;
}

bool CCalcMachineDialog::OnInitDialog()
{
  if (m_pageClasses.empty())
    return false;
  CDialog::OnInitDialog();
  static const bool iconRegistered = (RegisterIconResource(IDI_CALC_MACHINE, kCalcMachineIcon), true);
  (void)iconRegistered;
  SetWindowIcon(*this, IDI_CALC_MACHINE);
  // From here on the dialog's own code places the controls; the template's
  // sizer would put them back on every size change.
  if (wxSizer* sizer = GetSizer()) {
    // The false keeps wx from deleting the sizer; m_templateSizer owns it from here and frees it
    // after the children are gone.
    SetSizer(nullptr, false);
    m_templateSizer.reset(sizer);
  }
  // The first step to fail ends the initialisation. The tab control does not exist yet, so GetPage
  // answers null inside these overrides.
  if (!CreateReportControl() || !CreateGraphWindows() || !CreateExtraWindows() || !SetCommandCaptions())
    return false;

  m_tabs = new CCalcMachineTabWnd(this, ChildRect(GetDlgItem(IDC_CALC_TABAREA)), IDC_CALC_TAB);
  m_tabs->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // Indexes count the pages made, not the classes registered: if the second of three fails, the
  // third becomes page 1.
  for (const CalcPageFactory& makePage : m_pageClasses) {
    std::unique_ptr<CCalcMachinePage> page = makePage();
    if (!page || !page->CreatePage(m_tabs))
      continue;                             // a page that cannot be made is left out
    CCalcMachinePage* raw = page.release(); // now a child window of the tab control
    m_tabs->AddPage(raw, raw->GetCaption());
  }
  if (m_tabs->GetCalcPageCount() > 0)
    m_tabs->SelectPage(0);
  FitToPages();

  CResize::Init();
  ShowDlgItem(ID_CALC_HELP, m_showHelpButton != 0);
  ShowDlgItem(IDC_CALC_USERGROUP, false); // moved with the buttons, never shown
  for (int id : {int(IDOK), int(ID_CALC_HELP)})
    AddItemWithRatios(id, 1, 1, 1, 1);
  for (int id : {IDC_CALC_TABAREA, IDC_CALC_PICTURE})
    AddItemWithRatios(id, 0, 0, 1, 1);
  for (int id : {IDC_CALC_USER1, IDC_CALC_USER2, IDC_CALC_USER3, IDC_CALC_USERGROUP, IDC_CALC_USERCOMBO,
                 IDC_CALC_USERLABEL})
    AddItemWithRatios(id, 0, 1, 0, 1);
  if (m_auxGraphWnd)
    AddWindowItem(m_auxGraphWnd, {0, 0, 1, 1}, m_auxGraphWnd->GetRect());
  // Handed over with its present rectangle, so FitToPages must have run. The report control is not
  // among the items: SizeReportWindow makes it follow the picture.
  AddWindowItem(m_tabs, {0, 0, 0, 1}, m_tabs->GetRect());
  if (m_sectionWnd)
    AddWindowItem(m_sectionWnd, {0, 0, 1, 1}, m_sectionWnd->GetRect());
  return true;
}

bool CCalcMachineDialog::FitToPages()
{
  wxWindow* picture = GetDlgItem(IDC_CALC_PICTURE);
  if (!m_tabs || !picture)
    return true;
  const wxSize most = m_tabs->GetMaxPageSize();
  if (most.x == 0 || most.y == 0)
    return true;
  const wxSize old = m_tabs->GetSize();
  // Seven pixels are added each way. A 200 x 300 control whose pages need 260 x 340 becomes 267 x
  // 347, so dx is 67 and dy is 47.
  const wxSize fitted(most.x + 7, most.y + 7);
  m_tabs->SetSize(fitted);
  const int dx = fitted.x - old.x, dy = fitted.y - old.y;

  wxRect area = picture->GetRect();
  // The picture gives up the width the tabs gain, so its right edge stays: x 210 and width 420
  // become 277 and 353.
  area.x += dx;
  area.width -= dx;
  area.height += dy;
  picture->SetSize(area);
  picture->Show();
  ResizeLayout(area.Deflate(2));

  for (int id : std::initializer_list<int>{IDOK, ID_CALC_HELP, IDC_CALC_USER1, IDC_CALC_USER2, IDC_CALC_USER3,
                                           IDC_CALC_USERGROUP, IDC_CALC_USERCOMBO, IDC_CALC_USERLABEL})
    if (wxWindow* control = GetDlgItem(id))
      control->Move(control->GetPosition() + wxPoint(0, dy));
  const wxSize client = GetClientSize();
  // Only the height grows, since the picture has absorbed dx.
  SetClientSize(client.x, client.y + dy);
  return true;
}

void CCalcMachineDialog::ResizeLayout(const wxRect& rect)
{
  if (m_reportWnd) {
    m_reportWnd->SetSize(rect);
    // The windows share one rectangle, so the report control starts hidden and has to be shown
    // when its turn comes.
    m_reportWnd->Hide();
  }
  if (m_auxGraphWnd)
    m_auxGraphWnd->SetSize(rect);
  if (m_sectionWnd)
    m_sectionWnd->SetSize(rect);
}

void CCalcMachineDialog::SizeReportWindow()
{
  wxWindow* picture = GetDlgItem(IDC_CALC_PICTURE);
  if (m_reportWnd && picture) {
    const wxSize size = picture->GetSize();
    // The floor of 1 matters for a tiny picture: a width of 4 would give -1, which wx takes as
    // "not specified".
    m_reportWnd->SetSize(std::max(size.x - 5, 1), std::max(size.y - 5, 1));
  }
}

void CCalcMachineDialog::OnHelp()
{
  const std::string path = CalcMachineHelpPath();
  // Checked first, because starting the browser does not tell whether the page exists.
  if (!wxFileExists(wxString::FromUTF8(path)))
    ShowMessage("No help is installed for this program.", MB_OK | MB_ICONINFORMATION);
  else if (!wxLaunchDefaultBrowser("file://" + wxString::FromUTF8(path)))
    ShowMessage("The help page \"" + path + "\" could not be opened: no web browser was found.",
                MB_OK | MB_ICONWARNING);
}

void CCalcMachineDialog::OnOK()
{
  if (AskSave())
    CResizeDialog::OnOK();
}

void CCalcMachineDialog::OnCancel()
{
  if (AskSave())
    CResizeDialog::OnCancel();
}
