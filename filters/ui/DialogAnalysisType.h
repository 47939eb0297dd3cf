// The dialog with which the user picks one of the result files that exist
// for a model: one line per analysis whose file is present, in the order
// of the choice table.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

enum : int { IDD_ANALYSIS_TYPE = 501, IDC_ANALYSIS_LIST = 5036 };

class CDialogAnalysisType : public CDialog {
public:
  explicit CDialogAnalysisType(wxWindow* parent = nullptr);

  // The choice table: parallel extensions, names and analysis codes.
  void SetChoices(const char* const* extensions, const char* const* names, const unsigned* codes, int count);
  // Keeps the choices whose file (base path + extension) exists, in table
  // order; answers how many.
  int FindAvailable(const std::string& basePath);
  // Keeps the choices at these table positions, as the caller found them.
  void SetAvailablePositions(const std::vector<int>& positions);

  // The chosen line (exchanged with the list when the dialog closes).
  int GetSelection() const { return m_selection; }
  unsigned GetSelectedType() const;
  std::string GetSelectedExtension() const;
  // Table position of the chosen line; -1 when nothing is chosen.
  int GetSelectedPosition() const;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void ReadSelection();

  int m_selection = 0;
  std::vector<unsigned> m_availableCodes;
  std::vector<unsigned> m_availablePositions;
  std::vector<std::string> m_extensions;
  std::vector<std::string> m_names;
  std::vector<unsigned> m_codes;
  std::string m_basePath;
};

// The in-house filter's choice through this dialog: the table position of
// the chosen file, -1 when the dialog was dismissed.
int ChooseResultFileByDialog(const std::vector<int>& available);

// The same for the Straus7 filter's result files.
int ChooseSt7ResultFileByDialog(const std::vector<int>& available);

// Makes the in-house and the Straus7 filters ask through this dialog when more than one
// result file could be opened. The dialog's Cancel opens nothing.
void InstallAnalysisTypeChooser();
