/*
 * Runs the load-combination sheet and the report wizard for the design codes.
 * RegisterDesignCodeWindows installs one shared TDesignCodeWindows, whose two Run methods build a
 * sheet, hand it the caller's pages and show it modally. In the wizard, AddReportPage gives each
 * page its number and the shared options; the standard pages fill their controls from these in
 * OnInitDialog and write them back through StoreValues on Next and Finish. Tables of check boxes
 * and bits drive both directions, so a new flag needs a control in the template and a row in its
 * table.
 */
#include "materials/ui/DesignCodeWindows.h"

#include "materials/CalculationReport.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "reports/ui/OptionHeaderPage.h"

using namespace Platform;

namespace {

void RegisterTemplates()
{
  // The static local registers both templates on the first call; later calls from further page
  // constructors do nothing.
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_REPORT_PAGE1, "Genera relazione",
         Column({Group(IDC_STATIC, "Generale",
                       {Check(IDC_REPORT_PAGE_NUMBERS, "&Numeri di pagina"),
                        Row({Check(IDC_REPORT_FOOTER, "&Piè di pagina"), Stretch(),
                             Button(IDC_REPORT_COMPANY, "&Imposta...")})
                            .Expand()})
                     .Expand(),
                 Group(IDC_STATIC, "Copertina",
                       {Check(IDC_REPORT_TITLE_BOX, "Titolo"),
                        Grid(2, {Text(IDC_STATIC, "Tit&olo"), Edit(IDC_REPORT_TITLE).Size(160),
                                 Text(IDC_STATIC, "D&escrizione"), Edit(IDC_REPORT_DESCRIPTION).Size(160),
                                 Text(IDC_STATIC, "&Rif. N."), Edit(IDC_REPORT_REFERENCE).Size(160)}),
                        Check(IDC_REPORT_TITLE_BLOCK, "Intesta&zione")})
                     .Expand()})});
    RegisterDialogTemplate(
        {IDD_REPORT_PAGE2, "Genera relazione",
         Column({Group(IDC_STATIC, "Generale",
                       {Check(IDC_REPORT_INTRODUCTION, "&Introduzione"),
                        Check(IDC_REPORT_ASSUMPTIONS, "Ipotesi di &calcolo e convenzioni"),
                        Check(IDC_REPORT_STANDARDS, "&Normativa di riferimento")})
                     .Expand(),
                 Group(IDC_STATIC, "Modello",
                       {Check(IDC_REPORT_MATERIALS, "&Materiali usati"),
                        Check(IDC_REPORT_PROPERTIES, "&Proprietà delle aste"),
                        Check(IDC_REPORT_MEMBERS, "Dati delle &aste"),
                        Check(IDC_REPORT_GROUPS, "Dati dei &gruppi"),
                        Check(IDC_REPORT_UNITS, "&Unità di misura"),
                        Check(IDC_REPORT_LOADS, "Condi&zioni di carico"),
                        Check(IDC_REPORT_CRITERIA, "Criteri di veri&fica")})
                     .Expand(),
                 Group(IDC_STATIC, "Opzioni",
                       {Check(IDC_REPORT_SKIP_UNCHECKED, "Non includere aste 'Da verificare'")})
                     .Expand()})});
    return true;
  }();
  (void)registered;
}

// Sets or clears `bit` of `flags`, keeping the others.
void SetBit(int& flags, int bit, bool on)
{
  // With flags 5, clearing bit 4 leaves 1, and setting bit 2 gives 7.
  flags = on ? (flags | bit) : (flags & ~bit);
}

// Ties one check box to one bit. The word is a pointer to the member that holds the bit, so one
// table can serve several words of the options.
struct FlagBox {
  int id;
  int TReportBuilderData::*word;
  int bit;
};

constexpr FlagBox kPageBoxes[] = {
    {IDC_REPORT_PAGE_NUMBERS, &TReportBuilderData::m_pageOptions, TReportBuilderData::kPageNumbers},
    {IDC_REPORT_FOOTER, &TReportBuilderData::m_pageOptions, TReportBuilderData::kFooterLine},
    // Each box sets the block it names: "Titolo" the title block,
    // "Intestazione" the company block.
    {IDC_REPORT_TITLE_BOX, &TReportBuilderData::m_pageOptions, TReportBuilderData::kTitleBlock},
    {IDC_REPORT_TITLE_BLOCK, &TReportBuilderData::m_pageOptions, TReportBuilderData::kCompanyBlock},
};

// The bits belong to two words, so 1, 2 and 4 occur in both. A bit without a row, such as 128 of
// m_modelChapters, passes through the page unchanged. Description and criteria share id 6099,
// reference and the skip box 6100: the ids are distinct only within a page, so each table goes
// with its own page.
constexpr FlagBox kChapterBoxes[] = {
    {IDC_REPORT_INTRODUCTION, &TReportBuilderData::m_generalChapters, 1},
    {IDC_REPORT_ASSUMPTIONS, &TReportBuilderData::m_generalChapters, 2},
    {IDC_REPORT_STANDARDS, &TReportBuilderData::m_generalChapters, 4},
    {IDC_REPORT_MATERIALS, &TReportBuilderData::m_modelChapters, 16},
    {IDC_REPORT_PROPERTIES, &TReportBuilderData::m_modelChapters, 4},
    {IDC_REPORT_MEMBERS, &TReportBuilderData::m_modelChapters, 64},
    {IDC_REPORT_GROUPS, &TReportBuilderData::m_modelChapters, 8},
    {IDC_REPORT_UNITS, &TReportBuilderData::m_modelChapters, 1},
    {IDC_REPORT_LOADS, &TReportBuilderData::m_modelChapters, 2},
    {IDC_REPORT_CRITERIA, &TReportBuilderData::m_modelChapters, 32},
    {IDC_REPORT_SKIP_UNCHECKED, &TReportBuilderData::m_modelChapters, 256},
};

// The inverse of StoreBoxes: both walk the same table, so what is shown and what is stored cannot
// drift apart.
template <size_t N>
void ShowBoxes(CDlgItemAccess& page, const TReportBuilderData& options, const FlagBox (&boxes)[N])
{
  for (const FlagBox& box : boxes)
    page.CheckDlgButton(box.id, (options.*box.word & box.bit) ? 1 : 0);
}

template <size_t N>
void StoreBoxes(const CDlgItemAccess& page, TReportBuilderData& options, const FlagBox (&boxes)[N])
{
  for (const FlagBox& box : boxes)
    SetBit(options.*box.word, box.bit, page.IsDlgButtonChecked(box.id) == 1);
}

IDesignCodeWindows& Windows()
{
  // Lives until the program ends, so the pointer given to SetDesignCodeWindows stays valid after
  // registration.
  static TDesignCodeWindows windows;
  return windows;
}

} // namespace

// ------------------------------------------------------------- combinations

CCombinationSheet::CCombinationSheet(wxWindow* parent)
    : CResizePropertySheet("Combinazione di carichi", parent)
{
  RemoveApplyButton();
}

// ------------------------------------------------------------- report pages

bool CReportPage::OnSetActive()
{
  // Worked out each time a page is shown, so pages added later count too. With three pages, page 0
  // gets Next, page 1 Back and Next, page 2 Back and Finish. The last-page test sets the number
  // from AddReportPage against the sheet's own count; the two agree only while every page comes in
  // through AddReportPage.
  if (CPropertySheet* sheet = GetSheet()) {
    int buttons = PSWIZB_BACK | PSWIZB_NEXT;
    if (m_pageNumber == 0)
      buttons = PSWIZB_NEXT;
    else if (m_pageNumber + 1 == sheet->GetPageCount())
      buttons = PSWIZB_BACK | PSWIZB_FINISH;
    sheet->SetWizardButtons(buttons);
  }
  return CPropertyPage::OnSetActive();
}

// Every page takes its values on Next as well as on Finish: the chapters
// would be lost otherwise when a code's page follows and the wizard is
// finished there.
int CReportPage::OnWizardNext()
{
  StoreValues();
  return CPropertyPage::OnWizardNext();
}

bool CReportPage::OnWizardFinish()
{
  // The base class decides first here, and a refusal stores nothing; on Next the values are stored
  // before it is asked.
  if (!CPropertyPage::OnWizardFinish())
    return false;
  StoreValues();
  return true;
}

// The comma operator registers the templates before the base class receives the id, which must
// already be known when the page looks its template up.
CReportPage1::CReportPage1() : CReportPage((RegisterTemplates(), IDD_REPORT_PAGE1)) {}

bool CReportPage1::OnInitDialog()
{
  if (m_options) {
    ShowBoxes(*this, *m_options, kPageBoxes);
    SetDlgItemText(IDC_REPORT_TITLE, m_options->m_title);
    SetDlgItemText(IDC_REPORT_DESCRIPTION, m_options->m_description);
    SetDlgItemText(IDC_REPORT_REFERENCE, m_options->m_reference);
  }
  // Has to follow ShowBoxes, since the states are read from the check boxes themselves.
  UpdateControlStates();
  BindCommand(IDC_REPORT_TITLE_BOX, [this] { UpdateControlStates(); });
  BindCommand(IDC_REPORT_FOOTER, [this] { UpdateControlStates(); });
  // The company data of the cover and the footer, kept in the profile.
  BindCommand(IDC_REPORT_COMPANY, [this] { EditCompanyRecord(this); });
  return true;
}

void CReportPage1::UpdateControlStates()
{
  EnableDlgItem(IDC_REPORT_COMPANY, IsDlgButtonChecked(IDC_REPORT_FOOTER) == 1);
  const bool title = IsDlgButtonChecked(IDC_REPORT_TITLE_BOX) == 1;
  for (int id : {IDC_REPORT_TITLE, IDC_REPORT_DESCRIPTION, IDC_REPORT_REFERENCE})
    EnableDlgItem(id, title);
}

void CReportPage1::StoreValues()
{
  if (!m_options)
    return;
  StoreBoxes(*this, *m_options, kPageBoxes);
  // The texts are taken even while their fields are disabled, so a title is kept when its box is
  // switched off.
  m_options->m_title = GetDlgItemText(IDC_REPORT_TITLE);
  m_options->m_description = GetDlgItemText(IDC_REPORT_DESCRIPTION);
  m_options->m_reference = GetDlgItemText(IDC_REPORT_REFERENCE);
}

CReportPage2::CReportPage2() : CReportPage((RegisterTemplates(), IDD_REPORT_PAGE2)) {}

bool CReportPage2::OnInitDialog()
{
  if (m_options)
    ShowBoxes(*this, *m_options, kChapterBoxes);
  return true;
}

void CReportPage2::StoreValues()
{
  if (m_options)
    StoreBoxes(*this, *m_options, kChapterBoxes);
}

// ------------------------------------------------------------- wizard

CReportWizard::CReportWizard(TReportBuilderData& options, TReportBuilder* builder, wxWindow* parent)
    : CPropertySheet("Relazione di calcolo", parent, 0), m_options(options)
{
  SetWizardMode();
  // Once AddPages returns true, neither standard page is added: the builder's own choice of pages
  // stands.
  if (!builder || !builder->AddPages(*this)) {
    AddReportPage(std::make_unique<CReportPage1>());
    AddReportPage(std::make_unique<CReportPage2>());
  }
}

CReportPage* CReportWizard::AddReportPage(std::unique_ptr<CReportPage> page)
{
  // The plain pointer is taken before the move and stays usable because the sheet owns the page
  // from then on. The number is the place in m_reportPages, 0 for the first. The page points at
  // the caller's options, which therefore have to outlive the wizard.
  CReportPage* p = page.get();
  AddPage(std::move(page));
  m_reportPages.push_back(p);
  p->m_pageNumber = static_cast<int>(m_reportPages.size()) - 1;
  p->m_options = &m_options;
  return p;
}

// ------------------------------------------------------------- the codes' windows

int TDesignCodeWindows::RunCombinationSheet(std::vector<CCombiManagerPage*>& pages, int pageFlags)
{
  CCombinationSheet sheet;
  // Each page passes into the sheet's ownership and goes away with it on return. The caller's list
  // is emptied before the sheet is shown, so that no pointer to a page is left there to be used or
  // deleted again.
  for (CCombiManagerPage* page : pages) {
    page->m_flags = pageFlags;
    sheet.AddPage(std::unique_ptr<CPropertyPage>(page));
  }
  pages.clear();
  return sheet.DoModal() == IDOK ? 1 : 0;
}

int TDesignCodeWindows::RunReportWizard(TReportBuilderData& options, TReportBuilder& builder,
                                        std::vector<CReportPage*>& pages)
{
  // The constructor has already added the builder's or the standard pages, so the caller's pages
  // follow them: after two standard pages the first one gets number 2. They change owner as in
  // RunCombinationSheet. The options are written page by page, so after a result of 0 they can
  // still hold the values of pages left with Next.
  CReportWizard wizard(options, &builder);
  for (CReportPage* page : pages)
    wizard.AddReportPage(std::unique_ptr<CReportPage>(page));
  pages.clear();
  return wizard.DoModal() == ID_WIZFINISH ? 1 : 0;
}

void RegisterDesignCodeWindows()
{
  SetDesignCodeWindows(&Windows());
}
