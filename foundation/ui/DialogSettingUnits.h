// The unit dialog "Unità di misura": the categories of units, the units
// of one category and, when enabled, the rotation of units that F4 cycles
// through in a unit edit box.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class TUnitParser;
class wxListBox;

enum : int {
  IDD_SETTING_UNITS = 927,
  IDC_UNITS_REMOVE = 9010,
  IDC_UNITS_CATEGORY = 9043,
  IDC_UNITS_LIST = 9046,
  IDC_UNITS_ROTATION = 9049,
  IDC_UNITS_TEXT = 9054,
  IDC_UNITS_ADD = 9056,
};

class CDialogSettingUnits : public CDialog {
public:
  // `rotation` may be null; it receives the rotation list after OK.
  CDialogSettingUnits(TUnitParser* parser, int lockCategory, int rotationEnabled,
                      std::vector<std::string>* rotation, wxWindow* parent = nullptr);

  // The unit the dialog starts on; set before DoModal.
  std::string m_initialUnit;
  // The unit text of the edit.
  const std::string& GetUnitText() const { return m_unitText; }

  void OnSelectCategory();
  void OnSelectUnit();
  void OnAdd();
  void OnRemove();
  void OnKillFocusUnit();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  wxListBox* List(int id) const;
  void FillUnits(int group);

  TUnitParser* m_parser;
  int m_lockCategory;
  int m_rotationEnabled;
  std::vector<std::string>* m_rotation;
  std::string m_unitText;
};

// Registers the dialog's template and makes it the unit edits' F2 dialog
// (whose rotation list it shows).
void InstallSettingUnitsDialog();
