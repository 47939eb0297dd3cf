#include "app/MirandelDlg.h"

#include <wx/eventfilter.h>
#include <wx/menu.h>

#include "foundation/CatElement.h"
#include "foundation/ui/Nubo4App.h"
#include "foundation/ui/SplashWnd.h"
#include "foundation/UnitEditText.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Messages.h"
#include "materials/ui/CatalogueDialog.h"
#include "steel/SteelSection.h"

using namespace Platform;

namespace {

#include "MirandelIcon.xpm" // the picture beside this file

void RegisterAboutTemplate()
{
  static const bool once = [] {
    RegisterDialogTemplate(
        {IDD_ABOUTBOX, "Mirandel",
         Row({Column({Text(IDC_STATIC, "Mirandel"), Text(IDC_ABOUT_VERSION, "Version").Size(120)}),
              DefButton(IDOK, "OK")})});
    return true;
  }();
  (void)once;
}

// The drawing view a window belongs to: the window or one of its parents
// inside the same frame.
wxWindow* ViewAround(wxWindow* window)
{
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (dynamic_cast<CGraphicWnd*>(w))
      return w;
    if (w->IsTopLevel())
      break;
  }
  return nullptr;
}

// The first drawing view inside a frame.
wxWindow* ViewInside(wxWindow* window)
{
  if (dynamic_cast<CGraphicWnd*>(window))
    return window;
  for (wxWindow* child : window->GetChildren())
    if (!child->IsTopLevel())
      if (wxWindow* view = ViewInside(child))
        return view;
  return nullptr;
}

// Sees every event before its window does and keeps the drawing view that
// was given the focus, or whose frame was activated, last.
class CActiveViewWatch : public wxEventFilter {
public:
  explicit CActiveViewWatch(wxWeakRef<wxWindow>& active) : m_active(active) { wxEvtHandler::AddFilter(this); }
  ~CActiveViewWatch() override { wxEvtHandler::RemoveFilter(this); }
  CActiveViewWatch(const CActiveViewWatch&) = delete;
  CActiveViewWatch& operator=(const CActiveViewWatch&) = delete;

  int FilterEvent(wxEvent& event) override
  {
    const wxEventType type = event.GetEventType();
    const bool focus = type == wxEVT_SET_FOCUS;
    if (!focus && !(type == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive()))
      return Event_Skip;
    // The language's cast: the window may be under construction.
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (wxWindow* view = !window ? nullptr : focus ? ViewAround(window) : ViewInside(window))
      m_active = view;
    return Event_Skip;
  }

private:
  wxWeakRef<wxWindow>& m_active;
};

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CDialog((RegisterAboutTemplate(), IDD_ABOUTBOX), parent) {}

bool CAboutDlg::OnInitDialog()
{
  CNubo4App* app = GetNuboApp();
  SetDlgItemText(IDC_ABOUT_VERSION, "Version " + (app ? app->ReadProductVersion() : std::string()));
  return CDialog::OnInitDialog();
}

CMirandelDlg::CMirandelDlg(wxWindow* parent) : COrvn_CalcMachine(parent)
{
  m_showHelpButton = 1;
  // Unit edits of this program have neither the unit menu nor F2 and F3.
  SetUnitEditContextSwitch(false);

  // Windows of the program ask for their context menus here.
  BindMessage(*this, UM_POPUPMENU, [](WPARAM, LPARAM lParam) -> LRESULT {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(lParam);
    if (!request || !request->menu || !request->owner)
      return 0;
    ShowPopupMenu(*request);
    return 1;
  });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
    // Only a click on the dialog's own background; controls have their own.
    if (event.GetEventObject() != this) {
      event.Skip();
      return;
    }
    wxPoint at = event.GetPosition();
    if (at == wxDefaultPosition)
      at = ClientToScreen(wxPoint(0, 0));
    ShowSystemMenu(at);
  });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnSysCommand(IDM_ABOUTBOX); }, IDM_ABOUTBOX);
  // Engine code sends notices to the active drawing view through here.
  m_viewWatch = std::make_unique<CActiveViewWatch>(m_activeView);
  BindMessage(*this, UM_GETACTIVEVIEW, [this](WPARAM, LPARAM) -> LRESULT {
    return reinterpret_cast<LRESULT>(static_cast<wxEvtHandler*>(m_activeView.get()));
  });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnSysCommand(IDM_SECTION_CATALOGUE); }, IDM_SECTION_CATALOGUE);
}

CMirandelDlg::~CMirandelDlg() = default;

bool CMirandelDlg::OnInitDialog()
{
  COrvn_CalcMachine::OnInitDialog();
  static const bool iconRegistered = (RegisterIconResource(IDR_MAINFRAME, kMirandelIcon), true);
  (void)iconRegistered;
  SetWindowIcon(*this, IDR_MAINFRAME);
  CNubo4App* app = GetNuboApp();
  SetTitle(wxString::FromUTF8("Mirandel-" + (app ? app->GetVersionText() : std::string())));
  ShowSplashWindow(this);
  return true;
}

void CMirandelDlg::ShowSystemMenu(const wxPoint& screen)
{
  wxMenu menu;
  menu.Append(IDM_SECTION_CATALOGUE, wxString::FromUTF8(kSectionCatalogueMenuText));
  menu.AppendSeparator();
  menu.Append(IDM_ABOUTBOX, wxString::FromUTF8(kAboutMenuText));
  PopupMenuRequest request{&menu, screen.x, screen.y, this};
  SendMessage(this, UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
}

void CMirandelDlg::OnSysCommand(int id)
{
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.DoModal();
  } else if ((id & 0xFFF0) == IDM_SECTION_CATALOGUE) {
    OpenSectionCatalogue();
  }
}

void CMirandelDlg::OpenSectionCatalogue()
{
  // The group lists the program's catalogues; the dialog edits copies.
  TGroupCatalogueList groups;
  groups.push_back(std::make_unique<TGroupCatalogue>("Sezioni"));
  groups[0]->m_catalogues = {&GetSteelSectionCatalogue(), &GetPlainSectionCatalogue()};
  // The tree names each catalogue: the program's own are made without names.
  if (GetSteelSectionCatalogue().GetName().empty())
    GetSteelSectionCatalogue().SetName("Sezioni in acciaio");
  if (GetPlainSectionCatalogue().GetName().empty())
    GetPlainSectionCatalogue().SetName("Sezioni generiche");
  CCatalogueDialog dialog(this);
  dialog.SetGroups(groups);
  dialog.DoModal();
}

bool CMirandelDlg::AskSave()
{
  // Nothing to lose.
  if (!IsProjectChanged())
    return true;
  switch (ShowMessage("Save this model?", MB_YESNOCANCEL | MB_ICONQUESTION)) {
  case IDYES:
    // A cancelled file dialog or a failed save keeps the program open.
    return OnSave();
  case IDNO:
    return true;
  default:
    return false;
  }
}
