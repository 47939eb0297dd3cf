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
    m_initialised = true;
    OnInitDialog();
  }
}

// -- CPropertySheet

CPropertySheet::CPropertySheet(const std::string& caption, wxWindow* parent, int selectPage)
    : CDialogBase(parent), m_caption(caption), m_startPage(selectPage)
{
}

CPropertySheet::~CPropertySheet() = default;

CPropertyPage* CPropertySheet::AddPage(std::unique_ptr<CPropertyPage> page)
{
  CPropertyPage* p = page.get();
  m_pages.push_back(p);
  m_owned.push_back(std::move(page));
  return p;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
  return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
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
  m_tabs->ChangeSelection(index);
  return true;
}

bool CPropertySheet::CanChangePage(int from, int to)
{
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
    page->m_sheet = this;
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
  auto* ok = new wxButton(this, IDOK, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxLEFT, FromDIP(6));
  buttons->Add(new wxButton(this, IDCANCEL, "Annulla"), 0, wxLEFT, FromDIP(6));
  if (m_withApply) {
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

  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CPropertySheet::OnPageChanging, this);
  if (!m_pages.empty()) {
    const int start = GetPage(m_startPage) ? m_startPage : 0;
    m_tabs->ChangeSelection(start);
    m_pages[start]->EnsureInitialised();
    m_pages[start]->OnSetActive();
  }
  return true;
}

void CPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
  if (!CanChangePage(event.GetOldSelection(), event.GetSelection()))
    event.Veto();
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
  if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
    return false;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* page = m_pages[i];
    if (!page->IsInitialised() || (onlyModified && !page->IsModified()))
      continue;
    if (!page->OnApply()) {
      SetActivePage(static_cast<int>(i));
      return false;
    }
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
