// The units sheet of finite-element values: length, time and mass, force,
// pressure and moment from fixed lists or four presets; on OK the display
// table (and, when asked, the base table) takes them with the units
// derived from length and force.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/PropertySheet.h"

struct TAppUnitTables;

// The lists in control order: length, time, mass, force, pressure, moment.
constexpr int kFemUnitLists = 6;
const std::vector<std::string>& GetFemUnitItems(int list);
// The positions a preset button sets (0 "Unità S.I." .. 3 "kgf/cm").
const std::array<int, kFemUnitLists>& GetFemUnitPreset(int preset);

// One entry the OK of the units page writes.
struct SFemUnitWrite {
  int base;     // 1 the base table, 0 the display table
  int quantity; // index in the table (EUnitQuantity)
  std::string text;
  bool operator==(const SFemUnitWrite&) const = default;
};

// What OK writes, in order, for the six list texts (control order), the
// quantity mask (0x01 length, 0x02 time, 0x04 mass, 0x08 force, 0x10
// pressure, 0x20 moment) and the base flag. An empty text writes nothing
// and nothing is derived from it.
std::vector<SFemUnitWrite> ComputeFemUnitWrites(const std::array<std::string, kFemUnitLists>& texts, int mask,
                                                int base);
// Parses every text (reporting those it cannot read); when all were read,
// sets their table entries and recomputes the display factors: 1. Else 0
// with both tables as they were.
int ApplyFemUnitWrites(const std::vector<SFemUnitWrite>& writes, TAppUnitTables& tables);

class CDialogFemUnit : public CPropertyPage {
public:
  CDialogFemUnit();

  int m_selection[kFemUnitLists] = {};
  int m_mask = 0x38;
  int m_base = 0;

  bool OnInitDialog() override;
  // OK: writes the units; false, with nothing written, when one of them
  // cannot be read.
  bool OnApply() override;
  void OnOK() override;
  void ApplyPreset(int preset);
  // The selections from the controls, or into them.
  void ReadControls();
  void WriteControls();
};

class CUnitSheet : public CPropertySheet {
public:
  explicit CUnitSheet(wxWindow* parent = nullptr, int selectPage = 0);
  CDialogFemUnit* GetUnitPage() const { return m_page; }

private:
  CDialogFemUnit* m_page;
};
