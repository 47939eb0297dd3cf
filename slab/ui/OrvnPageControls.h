// Small helpers the slab input pages share: unit edits and up-downs in the
// place of the template's controls, reading typed values back, and the
// display length unit the pages choose their units by.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "slab/InputLimits.h"

class CDlgItemAccess;
class COrvnPageHost;
class CUnitEdit;
class TOrvnModel;
class wxComboBox;
namespace Platform {
struct FileDialogTexts;
}

// Puts unit edits in the place of the template's edits `ids`.
void MakeUnitEdits(CDlgItemAccess& page, std::initializer_list<int> ids);
CUnitEdit* GetUnitEdit(const CDlgItemAccess& page, int id);

// The base and display unit of quantity `quantity` of the application's
// tables (-1 for none); a display text replaces the table's display unit.
void SetEditUnits(const CDlgItemAccess& page, int id, int quantity, const char* display = nullptr);
// Digits after the point; fixed-point notation when asked.
void SetEditDecimals(const CDlgItemAccess& page, int id, int decimals, bool fixed = false);

// The typed value of a unit edit in its base unit; a text the box refuses
// gives the last valid value back (the box says why).
double ReadUnitEdit(const CDlgItemAccess& page, int id);
void ShowUnitEdit(const CDlgItemAccess& page, int id, double value);

// An integer field; false (value unchanged) when the text is no integer.
bool ReadIntField(const CDlgItemAccess& page, int id, int& value);
void ShowIntField(CDlgItemAccess& page, int id, int value);

// An up-down in the place of the template's control `id`; `step` is +1 for
// the up arrow and -1 for the down arrow.
void MakeUpDown(CDlgItemAccess& page, int id, std::function<void(int step)> step);

wxComboBox* GetCombo(const CDlgItemAccess& page, int id);
// The chosen item of a combo box, -1 for none.
int GetComboSelection(const CDlgItemAccess& page, int id);

// Symbol of the display length unit ("m", "ft", ...).
std::string DisplayLengthSymbol();

// Sets and clears plan view flags and shows the plan window.
void ShowPlan(COrvnPageHost& host, int clearFlags, int setFlags);

bool IsPositiveFinite(double v);
// A refused value's message: why, and that the field keeps its value.
void SayRefused(const std::string& why);

// The input a field stands for, and the design standard that names it.
struct TFieldInput {
  EOrvnInput input;
  int standard;
};
// What is typed into unit edit `id` is checked as the input `field()`
// gives (asked at each check: a field may change its meaning); a refused
// text is said, naming the field, and not taken.
void SetInputCheck(const CDlgItemAccess& page, int id, std::function<TFieldInput()> field);
// Reads plain field `id` (a count, or a number without unit) as `field`;
// false, the refusal said, for a text it does not take.
bool ReadPlainInput(const CDlgItemAccess& page, int id, const TFieldInput& field, double& value);
// Static text `id` lists the concentrated loads that do not stand wholly
// on the slab, in red, or is empty when all do.
void ShowLoadsOffSlab(CDlgItemAccess& page, int id, const TOrvnModel& model);
// A length in the display length unit, three figures: "6.56 ft", "12.0 ft".
std::string ShowDisplayLength(double metres);

// Stores `value` in `field`; true when it changed.
template <class T> bool StoreValue(T& field, const T& value)
{
  if (field == value)
    return false;
  field = value;
  return true;
}

// The file dialogs of the calculator speak its language, English.
const Platform::FileDialogTexts& OrvnFileDialogTexts();
