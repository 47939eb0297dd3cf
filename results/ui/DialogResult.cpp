/*
 * Lets the user pick what the result view shows: the tab fixes the element kind, the two lists fix
 * drawing type and quantity group, and the page key the group gives for that type selects the
 * factory of the embedded page. OnInitDialog and a tab change run FillLists and then UpdatePage; a
 * change in either list runs UpdatePage alone. At most one page exists at a time. The choice stays
 * in the dialog's public members, for its caller to apply after OK.
 */
#include "results/ui/DialogResult.h"

#include <algorithm>
#include <map>

#include <wx/notebook.h>

#include "femodel/FemAttribute.h"
#include "platform/ui/DialogTemplate.h"
#include "femodel/FemViewSetting.h"
#include "results/ResultComponents.h"
#include "results/ui/ExListBox.h"
#include "results/ui/ResultIds.h"
#include "results/ui/ResultPages.h"

namespace {

// The map is built on the first call, so a registration that runs during static initialisation of
// another unit still finds it ready.
std::map<std::string, TResultPageFactory>& PageFactories()
{
  static std::map<std::string, TResultPageFactory> factories;
  return factories;
}

// Called from the constructors' initialiser lists, so templates and page factories are registered
// before the base class receives the template id.
int RegisteredTemplate(int id)
{
  RegisterResultTemplates();
  RegisterStandardResultPages();
  return id;
}

struct TypeEntry {
  const char* text;
  int enabled;
};
// Drawing types by element kind; the position minus 1 is the type.
const TypeEntry kBeamTypes[] = {
    {"Nessuno", 1}, {"Diagrammi", 1}, {"Contour", 1}, {"Vettori", 0}, {"Barre", 1}};
// The same number means different things per kind: type 1 is "Contour" for beams but "Vettori" for
// plates, because plates have no "Diagrammi" row.
const TypeEntry kPlateTypes[] = {{"Nessuno", 1}, {"Contour", 1}, {"Vettori", 1}};

} // namespace

// -- pages

CDialogResultPage::CDialogResultPage(int templateId) : CDlgItemAccess(this, templateId) {}

CDialogResultPage::~CDialogResultPage() = default;

bool CDialogResultPage::CreatePage(wxWindow* parent)
{
  // The order matters: no window is made without a template, the controls need the window as
  // parent, and OnInitDialog needs the controls. Its result is not looked at, so a page cannot
  // refuse creation there.
  if (!GetTemplate())
    return false;
  if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL))
    return false;
  if (!BuildFromTemplate())
    return false;
  OnInitDialog();
  return true;
}

void RegisterResultPage(const std::string& key, TResultPageFactory factory)
{
  // Registering a key again replaces the earlier factory, so repeated registration is harmless to
  // the map.
  PageFactories()[key] = std::move(factory);
}

CDialogResultPage* CreateResultPage(const std::string& key)
{
  // An empty factory counts as unregistered, since calling an empty std::function throws. The
  // caller owns the new page.
  auto it = PageFactories().find(key);
  return it == PageFactories().end() || !it->second ? nullptr : it->second();
}

TElemValueGroup* GetElemValueGroup(int index)
{
  const auto& groups = GetElemValueGroups();
  return index >= 0 && index < int(groups.size()) ? groups[size_t(index)].get() : nullptr;
}

// -- dialog

int& CDialogResult::LastTab()
{
  static int tab = 1;
  return tab;
}

// Without settings both values are null and the drawing type is -1, which is "Nessuno". The casts
// also give null when the shown result is of another class.
CDialogResult::CDialogResult(CFemViewSetting* settings, wxWindow* parent)
    : CDlgKeyControl(RegisteredTemplate(IDD_RESULT), parent), m_settings(settings),
      m_beamValue(settings ? dynamic_cast<TBeamValue*>(settings->ShownBeamResult) : nullptr),
      m_plateValue(settings ? dynamic_cast<TPlateValue*>(settings->ShownPlateResult) : nullptr),
      m_drawingType(settings ? settings->m_drawingType : -1), m_currentTab(LastTab())
{
}

CDialogResult::CDialogResult(TBeamValue* beam, TPlateValue* plate, int drawingType, wxWindow* parent)
    : CDlgKeyControl(RegisteredTemplate(IDD_RESULT), parent), m_settings(nullptr), m_beamValue(beam),
      m_plateValue(plate), m_drawingType(drawingType), m_currentTab(LastTab())
{
}

// A deleted wxWindow removes itself from its parent, so the base destructor does not delete the
// pages a second time.
CDialogResult::~CDialogResult()
{
  // The pages go before the dialog's own children.
  m_beamPage.reset();
  m_platePage.reset();
}

bool CDialogResult::OnInitDialog()
{
  auto asList = [](wxWindow* parent, const Platform::DlgItem& item) -> wxWindow* {
    return new CExListBox(parent, item.id);
  };
  m_typeList = dynamic_cast<CExListBox*>(ReplaceDlgItem(IDC_RESULT_TYPE, asList));
  m_groupList = dynamic_cast<CExListBox*>(ReplaceDlgItem(IDC_RESULT_GROUP, asList));
  m_tabs = dynamic_cast<wxNotebook*>(
      ReplaceDlgItem(IDC_RESULT_TAB, [](wxWindow* parent, const Platform::DlgItem& item) -> wxWindow* {
        return new wxNotebook(parent, item.id);
      }));
  if (!m_typeList || !m_groupList || !m_tabs)
    return false;
  // A tab keeps its element kind: a single "Plate" tab sits at position 0.
  const int kinds = m_settings ? m_settings->ResultKinds : 3;
  // Bit 1 of the kinds offers beams and bit 2 plates; 3 offers both. With 2 alone the list becomes
  // {2}, so position 0 means plates, and a remembered tab 1 is replaced by 2 below.
  m_tabKinds.clear();
  if (kinds & 1) {
    m_tabs->AddPage(new wxPanel(m_tabs), "Beam");
    m_tabKinds.push_back(1);
  }
  if (kinds & 2) {
    m_tabs->AddPage(new wxPanel(m_tabs), "Plate");
    m_tabKinds.push_back(2);
  }
  m_tabs->Raise();
  m_tabs->Show();
  // ChangeSelection sends no page-changed event, so nothing refills the lists before they are
  // ready.
  for (size_t i = 0; i < m_tabKinds.size(); ++i)
    if (m_tabKinds[i] == m_currentTab)
      m_tabs->ChangeSelection(i);
  // The last tab may not be offered: take the first that is.
  if (!m_tabKinds.empty() && m_tabKinds[size_t(std::max(0, m_tabs->GetSelection()))] != m_currentTab)
    m_currentTab = m_tabKinds[size_t(std::max(0, m_tabs->GetSelection()))];
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    event.Skip();
    // Notebook events travel up to parent windows, so one from a notebook nested inside a tab must
    // not be taken for a tab change.
    if (event.GetEventObject() == m_tabs)
      OnSelChangeTab();
  });
  BindChange(IDC_RESULT_TYPE, [this] { UpdatePage(); });
  BindChange(IDC_RESULT_GROUP, [this] { UpdatePage(); });
  FillLists();
  UpdatePage();
  return true;
}

void CDialogResult::FillLists()
{
  // Holds the registry index for each row of the group list and must be filled in step with it. If
  // the registry holds beam, plate, disabled beam, beam, the beam tab gets {0, 3}, and row 1 means
  // group 3.
  m_groupIndices.clear();
  m_typeList->ResetContent();
  m_groupList->ResetContent();
  if (m_currentTab == 1) {
    for (const TypeEntry& e : kBeamTypes)
      m_typeList->SetItemEnabled(m_typeList->AddString(e.text), e.enabled);
    m_currentGroup = m_beamValue ? m_beamValue->m_parent : -1;
  } else if (m_currentTab == 2) {
    for (const TypeEntry& e : kPlateTypes)
      m_typeList->SetItemEnabled(m_typeList->AddString(e.text), e.enabled);
    m_currentGroup = m_plateValue ? m_plateValue->m_parent : -1;
  } else {
    return;
  }
  // Stays -1 when the current value's group is not listed, which leaves the group list without a
  // selection.
  int remembered = -1;
  const auto& groups = GetElemValueGroups();
  for (size_t i = 0; i < groups.size(); ++i) {
    const TElemValueGroup& g = *groups[i];
    if (g.m_extra != m_currentTab || !g.m_enabled)
      continue;
    m_groupList->SetItemEnabled(m_groupList->AddString(g.m_name), 1);
    if (int(i) == m_currentGroup)
      remembered = int(m_groupIndices.size());
    m_groupIndices.push_back(int(i));
  }
  // Row 0 is type -1. A type beyond the list selects nothing: "Barre" (3) carried to the plate tab
  // gives row 4 of 3 rows, and UpdatePage then falls back to -1. Setting the selection sends no
  // event, so callers run UpdatePage themselves.
  const int type = m_drawingType + 1;
  m_typeList->SetCurSel(type >= 0 && type < m_typeList->GetCount() ? type : wxNOT_FOUND);
  m_groupList->SetCurSel(remembered);
}

// OnOK comes before the reset because the page reads its controls there. UpdatePage calls this
// too, so a page stores its options on each list change and not only when the dialog closes.
void CDialogResult::DropPages()
{
  if (m_beamPage) {
    m_beamPage->OnOK();
    m_beamPage.reset();
  }
  if (m_platePage) {
    m_platePage->OnOK();
    m_platePage.reset();
  }
}

void CDialogResult::UpdatePage()
{
  // With no row selected (-1) the subtraction would give -2, so the next lines bring it back to
  // -1.
  m_drawingType = m_typeList->GetCurSel() - 1;
  if (m_typeList->GetCurSel() < 0)
    m_drawingType = -1;
  const int selected = m_groupList->GetCurSel();
  m_currentGroup =
      selected >= 0 && selected < int(m_groupIndices.size()) ? m_groupIndices[size_t(selected)] : -1;
  wxWindow* frame = GetDlgItem(IDC_RESULT_PAGE_FRAME);
  const wxRect place = frame ? frame->GetRect() : wxRect();
  DropPages();

  const TElemValueGroup* group = GetElemValueGroup(m_currentGroup);
  // An empty key means no page: no group is chosen, the type is "Nessuno", or the group has no
  // page for this type.
  const std::string key = group && m_drawingType >= 0 ? group->GetPageKey(m_drawingType) : std::string();
  if (key.empty())
    return;
  // A page of the other element kind is not shown (and not kept).
  std::unique_ptr<CDialogResultPage> made(CreateResultPage(key));
  CDialogResultPage* page = made.get();
  // Ownership moves to the typed member only when page class and tab agree; otherwise the
  // temporary owner deletes the page on return. The value and group are set before CreatePage,
  // because that runs the page's OnInitDialog.
  if (auto* beam = dynamic_cast<CResultBeamPage*>(page); beam && m_currentTab == 1) {
    made.release();
    beam->m_value = m_beamValue;
    m_beamPage.reset(beam);
  } else if (auto* plate = dynamic_cast<CResultPlatePage*>(page); plate && m_currentTab == 2) {
    made.release();
    plate->m_group = m_currentGroup;
    plate->SetSelectedValue(m_plateValue);
    m_platePage.reset(plate);
  } else {
    return;
  }
  page->m_settings = m_settings;
  if (!page->CreatePage(this)) {
    // A page that could not be built is dropped without OnOK, as its controls may not exist.
    m_beamPage.reset();
    m_platePage.reset();
    return;
  }
  page->SetSize(place);
  page->Show();
  page->Raise();
  page->Refresh();
}

void CDialogResult::OnSelChangeTab()
{
  const int tab = m_tabs->GetSelection();
  if (tab < 0 || tab >= int(m_tabKinds.size()))
    return;
  m_currentTab = m_tabKinds[size_t(tab)];
  FillLists();
  UpdatePage();
}

// The kind without a page falls back to value 0. OK on the beam tab therefore resets the plate
// value, and OK with "Nessuno" resets both. The page's OnOK must run before its selected value is
// read.
void CDialogResult::OnOK()
{
  if (m_beamPage) {
    m_beamPage->OnOK();
    m_beamValue = m_beamPage->GetSelectedValue();
  } else {
    m_beamValue = TBeamValue::Get(0);
  }
  if (m_platePage) {
    m_platePage->OnOK();
    m_plateValue = m_platePage->GetSelectedValue();
  } else {
    m_plateValue = TPlateValue::Get(0);
  }
  // Stored only here, so a cancelled dialog does not change the tab the next one opens on.
  LastTab() = m_currentTab;
  EndDialog(Platform::IDOK);
}
