// The number-format dialog "Formattazione numerica": notation, decimals,
// width, exponent digits, sign, unit and the zero threshold of a number,
// with a sample of the number as it will be shown.
#pragma once

#include "foundation/NumString.h"
#include "foundation/ui/DlgKeyControl.h"

class CUnitEdit;

enum : int {
  IDD_FORMAT_STRING = 919,
  IDC_FORMAT_FIXED = 9014,
  IDC_FORMAT_AUTOMATIC = 9017,
  IDC_FORMAT_SCIENTIFIC = 9021,
  IDC_FORMAT_SIGN = 9031,
  IDC_FORMAT_UNIT = 9038,
  IDC_FORMAT_DECIMALS = 9059,
  IDC_FORMAT_WIDTH = 9062,
  IDC_FORMAT_EXPONENT = 9065,
  IDC_FORMAT_ZERO = 9067,
  IDC_FORMAT_SAMPLE = 9069,
};

class CDialogFormatString : public CDialog {
public:
  // Works on a copy; after OK the caller takes GetNumber().
  CDialogFormatString(const CNumString& number, wxWindow* parent = nullptr);

  CNumString& GetNumber() { return m_number; }
  const std::string& GetSample() const { return m_sample; }

  // The zero-threshold edit lost the focus: read the controls, show them.
  void OnKillFocusZeroThreshold();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  // Controls into the fields; false (with a message) for a value outside
  // its range when validating.
  bool ReadControls(bool validate);
  void ShowControls();
  void UpdateSample();
  void ApplyFormat();

  CNumString m_number;
  CUnitEdit* m_zeroEdit = nullptr;
  int m_signAlways = 0;
  int m_unitShown = 0;
  int m_decimals = 0;
  int m_width = 0;
  int m_exponentDigits = 2;
  int m_kind = 0;
  double m_zeroThreshold = 0.0;
  std::string m_sample;
};

// Registers the dialog's template and makes it the unit edits' F3 dialog.
void InstallFormatStringDialog();
