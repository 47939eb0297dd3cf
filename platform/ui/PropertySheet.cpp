/*
 * Runs a dialog of tabbed pages, either as a plain sheet with OK, Cancel and Apply or as a wizard
 * with Back, Next and Finish. Pages are collected before the window exists; BuildWindow then
 * creates them inside the notebook and hands their ownership to it. A tab click and SetActivePage
 * both go through CanChangePage, which asks the old page to let go before it initialises and
 * activates the new one. OK and Apply share ApplyPages, which commits pages in tab order and stops
 * at the first refusal.
 */
#include "platform/ui/PropertySheet.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "platform/ui/DialogTemplate.h"

using namespace Platform;

// -- CPropertyPage

CPropertyPage::CPropertyPage(int templateId, const std::string& caption)
    : CDlgItemAccess(this, templateId), m_caption(caption)
{
  if (m_caption.empty())
    if (const DialogTemplate* dialog = GetTemplate())
      m_caption = dialog->caption;
}

void CPropertyPage::SetModified(bool changed)
{
  m_modified = changed;
  if (m_sheet)
    m_sheet->UpdateApplyButton();
}

void CPropertyPage::EnsureInitialised()
{
  if (!m_initialised) {
    // Set before the call, so an OnInitDialog that leads back here does not start a second
    // initialisation.
    m_initialised = true;
    OnInitDialog();
  }
}

// -- CPropertySheet

CPropertySheet::CPropertySheet(const std::string& caption, wxWindow* parent, int selectPage)
    : CDialogBase(parent), m_caption(caption), m_startPage(selectPage)
{
}

// Pages still in m_owned, as when the window was never built, are deleted here; the others go with
// the notebook.
CPropertySheet::~CPropertySheet() = default;

CPropertyPage* CPropertySheet::AddPage(std::unique_ptr<CPropertyPage> page)
{
  CPropertyPage* p = page.get();
  m_pages.push_back(p);
  // Both vectors get the page at the same index, which BuildWindow relies on when it releases
  // m_owned[i].
  m_owned.push_back(std::move(page));
  return p;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
  return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
  // Without a window the requested start page counts as active. It is not range-checked here;
  // GetPage turns a bad index into null.
  return m_tabs ? m_tabs->GetSelection() : m_startPage;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
  return GetPage(GetActiveIndex());
}

bool CPropertySheet::SetActivePage(int index)
{
  if (!m_tabs || !GetPage(index))
    return false;
  const int current = m_tabs->GetSelection();
  if (index == current)
    return true;
  if (!CanChangePage(current, index))
    return false;
  // ChangeSelection raises no page-changing event, so OnPageChanging does not ask the pages a
  // second time.
  m_tabs->ChangeSelection(index);
  return true;
}

bool CPropertySheet::CanChangePage(int from, int to)
{
  // The old page is asked first: when it refuses, the new page is not even initialised.
  if (CPropertyPage* page = GetPage(from); page && !page->OnKillActive())
    return false;
  CPropertyPage* page = GetPage(to);
  if (!page)
    return true;
  page->EnsureInitialised();
  return page->OnSetActive();
}

bool CPropertySheet::BuildWindow()
{
  m_tabs = new wxNotebook(this, AFX_IDC_TAB_CONTROL);
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* page = m_pages[i];
    // Set before the controls are built, so a SetModified from then on finds the sheet; m_apply is
    // still null and is skipped.
    page->m_sheet = this;
    // Until this succeeds the page stays in m_owned, so after a failure the sheet still deletes
    // it.
    if (!page->wxPanel::Create(m_tabs, wxID_ANY))
      return false;
    // A child window now: the tab control deletes it with itself.
    (void)m_owned[i].release();
    m_tabs->AddPage(page, wxString::FromUTF8(page->GetCaption()));
    if (!page->BuildFromTemplate())
      return false;
  }
  m_owned.clear();

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  if (m_wizard) {
    m_back = new wxButton(this, ID_WIZBACK, "< &Indietro");
    m_next = new wxButton(this, ID_WIZNEXT, "&Avanti >");
    m_finish = new wxButton(this, ID_WIZFINISH, "Fine");
    for (wxWindow* button : {m_back, m_next, m_finish}) {
      buttons->Add(button, 0, wxLEFT, FromDIP(6));
      const int id = button->GetId();
      // On the sheet, so that a command sent to it acts as the click.
      Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressWizardButton(id); }, id);
    }
    m_finish->Hide();
  } else {
    auto* ok = new wxButton(this, IDOK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxLEFT, FromDIP(6));
  }
  buttons->Add(new wxButton(this, IDCANCEL, "Annulla"), 0, wxLEFT, FromDIP(6));
  if (m_withApply && !m_wizard) {
    m_apply = new wxButton(this, ID_APPLY_NOW, "&Applica");
    buttons->Add(m_apply, 0, wxLEFT, FromDIP(6));
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); });
  }

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tabs, 1, wxEXPAND | wxALL, FromDIP(7));
  sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(7));
  SetSizerAndFit(sizer);
  Layout();
  UpdateApplyButton();

  // Bound only after the notebook is filled, so adding pages does not run their activation
  // callbacks.
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CPropertySheet::OnPageChanging, this);

  if (!m_pages.empty()) {
    // A start index out of range falls back to the first page: 5 with three pages gives 0.
    const int start = GetPage(m_startPage) ? m_startPage : 0;
    m_tabs->ChangeSelection(start);
    m_pages[start]->EnsureInitialised();
    m_pages[start]->OnSetActive();
  }
  return true;
}

void CPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
  // A wizard's pages are reached only in their order.
  if ((m_wizard && !m_wizardMoving) || !CanChangePage(event.GetOldSelection(), event.GetSelection())) {
    event.Veto();
    // GTK switches the page all the same: go back to the page that stays.
    const int old = event.GetOldSelection();
    if (old != wxNOT_FOUND)
      CallAfter([this, old] {
        // Where the veto held, the selection is still the old one and nothing is left to do.
        if (m_tabs->GetSelection() != old)
          m_tabs->ChangeSelection(static_cast<size_t>(old));
      });
  }
}

void CPropertySheet::SetWizardButtons(int flags)
{
  CallAfter([this, flags] {
    // The wizard buttons exist only in wizard mode, so on a plain sheet the posted call does
    // nothing.
    if (!m_back)
      return;
    m_back->Enable((flags & PSWIZB_BACK) != 0);
    // Finish takes the place of Next on the last page.
    const bool finish = (flags & PSWIZB_FINISH) != 0;
    m_finish->Show(finish);
    m_finish->Enable(finish);
    m_next->Show(!finish);
    m_next->Enable((flags & PSWIZB_NEXT) != 0);
    if (wxWindow* shown = finish ? m_finish : m_next; shown->IsEnabled())
      static_cast<wxButton*>(shown)->SetDefault();
    Layout();
  });
}

int CPropertySheet::GetWizardButtons() const
{
  if (!m_back)
    return 0;
  int flags = 0;
  if (m_back->IsEnabled())
    flags |= PSWIZB_BACK;
  // Next can be enabled while Finish hides it, so being shown counts too: flags 6 (Next and
  // Finish) read back as 4.
  if (m_next->IsShown() && m_next->IsEnabled())
    flags |= PSWIZB_NEXT;
  if (m_finish->IsShown() && m_finish->IsEnabled())
    flags |= PSWIZB_FINISH;
  return flags;
}

bool CPropertySheet::PressWizardButton(int id)
{
  CPropertyPage* page = GetActivePage();
  if (!m_wizard || !page)
    return false;
  if (id == ID_WIZFINISH) {
    if (!page->OnWizardFinish())
      return false;
    EndDialog(ID_WIZFINISH);
    return true;
  }
  // An id other than Back or Next gives step 0 and is refused below.
  const int step = id == ID_WIZBACK ? -1 : id == ID_WIZNEXT ? 1 : 0;
  const int to = GetActiveIndex() + step;
  if (step == 0 || !GetPage(to))
    return false;
  // Only -1 holds the page; with another answer the move is still a single step.
  if ((step < 0 ? page->OnWizardBack() : page->OnWizardNext()) == -1)
    return false;
  // OnPageChanging vetoes page changes in a wizard unless this is set, so it covers just the move.
  m_wizardMoving = true;
  const bool moved = SetActivePage(to);
  m_wizardMoving = false;
  return moved;
}

void CPropertySheet::UpdateApplyButton()
{
  bool modified = false;
  for (auto* page : m_pages)
    modified = modified || page->IsModified();
  if (m_apply)
    m_apply->Enable(modified);
}

bool CPropertySheet::ApplyPages(bool onlyModified)
{
  // The active page is treated as being left, so it can read back or reject its values before a
  // page is applied.
  if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
    return false;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* page = m_pages[i];
    // A page that was never shown is skipped even on OK; OK does apply shown pages that are
    // unmodified.
    if (!page->IsInitialised() || (onlyModified && !page->IsModified()))
      continue;
    if (!page->OnApply()) {
      // Brings the refusing page to the front. Pages before it stay applied, with their modified
      // flags cleared.
      SetActivePage(static_cast<int>(i));
      return false;
    }
    // Written directly rather than by SetModified, so the button is updated once, after the loop.
    page->m_modified = false;
  }
  UpdateApplyButton();
  return true;
}

bool CPropertySheet::Apply()
{
  return ApplyPages(true);
}

void CPropertySheet::OnOK()
{
  if (ApplyPages(false))
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
  for (auto* page : m_pages)
    if (page->IsInitialised())
      page->OnCancel();
  EndDialog(IDCANCEL);
}
