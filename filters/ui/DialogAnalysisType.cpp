/*
 * Lets the user pick one of several result files and turns the picked line back into a position of
 * the caller's choice table. SetChoices comes first, because the positions given afterwards are
 * checked against that table. The list shows only the available choices, so m_selection counts
 * lines of the list, and m_availablePositions leads from there to the table. The two chooser
 * functions at the end run this sequence for their filter's own table.
 */
#include "filters/ui/DialogAnalysisType.h"

#include <filesystem>

#include <wx/listbox.h>

#include "filters/FilterSt7.h"
#include "filters/FilterTarq.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SystemIds.h"

using namespace Platform;

namespace {

// Runs in the constructor's initializer, so that the template is registered before CDialog
// receives its id. The static makes later dialogs skip the registration.
int RegisterTemplate()
{
  static const bool registered = [] {
    RegisterDialogTemplate({IDD_ANALYSIS_TYPE, "Tipo di analisi",
                            Column({Group(IDC_STATIC, "Scegliere il tipo di analisi",
                                          {List(IDC_ANALYSIS_LIST).Size(159, 44).Expand()}),
                                    Row({Stretch(), DefButton(IDOK, "OK").Size(50, 14)})})});
    return true;
  }();
  (void)registered;
  return IDD_ANALYSIS_TYPE;
}

} // namespace

CDialogAnalysisType::CDialogAnalysisType(wxWindow* parent) : CDialog(RegisterTemplate(), parent) {}

// Copies the strings, so the caller's arrays may go away afterwards. The available positions are
// left alone and have to be set again for a new table.
void CDialogAnalysisType::SetChoices(const char* const* extensions, const char* const* names,
                                     const unsigned* codes, int count)
{
  m_extensions.clear();
  m_names.clear();
  m_codes.clear();
  for (int i = 0; i < count; ++i) {
    m_extensions.emplace_back(extensions[i]);
    m_names.emplace_back(names[i]);
    m_codes.push_back(codes[i]);
  }
}

int CDialogAnalysisType::FindAvailable(const std::string& basePath)
{
  m_basePath = basePath;
  std::vector<int> found;
  for (size_t i = 0; i < m_extensions.size(); ++i) {
    // With an error code, exists does not throw for a path it cannot examine; such a file counts
    // as absent.
    std::error_code error;
    if (std::filesystem::exists(basePath + m_extensions[i], error))
      found.push_back(int(i));
  }
  SetAvailablePositions(found);
  return int(m_availablePositions.size());
}

void CDialogAnalysisType::SetAvailablePositions(const std::vector<int>& positions)
{
  m_availableCodes.clear();
  m_availablePositions.clear();
  // Positions outside the table are dropped: with three choices, {0, 2, 5} keeps {0, 2}. Both
  // vectors grow together, so one list index serves for both.
  for (int p : positions)
    if (p >= 0 && p < int(m_codes.size())) {
      m_availableCodes.push_back(m_codes[size_t(p)]);
      m_availablePositions.push_back(unsigned(p));
    }
}

bool CDialogAnalysisType::OnInitDialog()
{
  auto* list = GetDlgItemAs<wxListBox>(IDC_ANALYSIS_LIST);
  if (list == nullptr)
    return false;
  for (unsigned p : m_availablePositions)
    list->Append(wxString::FromUTF8(m_names[p]));
  if (!m_availablePositions.empty())
    list->SetSelection(0);
  m_selection = 0;
  // A double click chooses the line as OK does.
  list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
  return true;
}

// With no line selected the list answers -1, which the getters below treat as nothing chosen.
void CDialogAnalysisType::ReadSelection()
{
  if (auto* list = GetDlgItemAs<wxListBox>(IDC_ANALYSIS_LIST))
    m_selection = list->GetSelection();
}

void CDialogAnalysisType::OnOK()
{
  ReadSelection();
  CDialog::OnOK();
}

void CDialogAnalysisType::OnCancel()
{
  // Cancelling reads the selection too, so a valid position does not show that the user confirmed;
  // only DoModal's result does.
  ReadSelection();
  CDialog::OnCancel();
}

int CDialogAnalysisType::GetSelectedPosition() const
{
  if (m_selection < 0 || m_selection >= int(m_availablePositions.size()))
    return -1;
  return int(m_availablePositions[size_t(m_selection)]);
}

unsigned CDialogAnalysisType::GetSelectedType() const
{
  const int p = GetSelectedPosition();
  return p < 0 ? 0u : m_availableCodes[size_t(m_selection)];
}

std::string CDialogAnalysisType::GetSelectedExtension() const
{
  const int p = GetSelectedPosition();
  return p < 0 ? std::string() : m_extensions[size_t(p)];
}

namespace {

// The positions in available must follow the order of files, since the table is built in that
// order.
int ChooseFromTable(const std::vector<SResultFileChoice>& files, const std::vector<int>& available)
{
  std::vector<const char*> extensions, names;
  std::vector<unsigned> codes;
  for (const auto& f : files) {
    extensions.push_back(f.extension);
    names.push_back(f.name);
    codes.push_back(unsigned(f.analysisType));
  }
  CDialogAnalysisType dialog;
  dialog.SetChoices(extensions.data(), names.data(), codes.data(), int(files.size()));
  dialog.SetAvailablePositions(available);
  // Cancel (or Escape, or the close box) opens nothing.
  if (dialog.DoModal() != IDOK)
    return -1;
  return dialog.GetSelectedPosition();
}

} // namespace

int ChooseResultFileByDialog(const std::vector<int>& available)
{
  return ChooseFromTable(GetTarqResultFiles(), available);
}

int ChooseSt7ResultFileByDialog(const std::vector<int>& available)
{
  return ChooseFromTable(GetSt7ResultFiles(), available);
}

void InstallAnalysisTypeChooser()
{
  SetResultFileChooser(&ChooseResultFileByDialog);
  SetSt7ResultFileChooser(&ChooseSt7ResultFileByDialog);
}
