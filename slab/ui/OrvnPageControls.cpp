#include "slab/ui/OrvnPageControls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/combobox.h>
#include <wx/stattext.h>

#include "foundation/Units.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "foundation/ui/UpDownControl.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "slab/SlabUnits.h"
#include "slab/ViewSetting.h"
#include "slab/ui/OrvnPage.h"

void MakeUnitEdits(CDlgItemAccess& page, std::initializer_list<int> ids)
{
  for (int id : ids) {
    CUnitEdit* edit = nullptr;
    DDXControlOnce(page, id, edit);
  }
}

CUnitEdit* GetUnitEdit(const CDlgItemAccess& page, int id)
{
  return page.GetDlgItemAs<CUnitEdit>(id);
}

namespace {
// Fixed notation with three figures or more, whatever the value's size:
// a page never shows "4.42e06 psi".
void SetReadable(CUnitEdit& edit, double value)
{
  CNumString& number = edit.GetNumString();
  const double display = number.GetDisplayUnit().factor;
  const double shown = display != 0 ? value * number.GetInternalUnit().factor / display : value;
  TNumFormat format = number.GetFormat();
  // Whole millimetres stay whole.
  if ((format.flags & NF_NOTATION) == NF_FIXED && format.decimals == 0) {
    edit.SetValue(value);
    return;
  }
  format.flags = (format.flags & ~NF_NOTATION) | NF_FIXED;
  format.decimals = std::uint8_t(GetReadableDecimals(shown, std::min<int>(format.decimals, 3)));
  number.SetFormat(format);
  edit.SetValue(value);
}
} // namespace

void SetEditUnits(const CDlgItemAccess& page, int id, int quantity, const char* display)
{
  CUnitEdit* edit = GetUnitEdit(page, id);
  if (!edit)
    return;
  SetNumStringUnits(*edit, quantity);
  if (display && quantity >= 0 && quantity < kUnitQuantities) {
    const TUnitsType shown(display);
    if (!shown.IsEmpty())
      edit->GetNumString().SetUnits(GetAppUnitTables().base[size_t(quantity)], shown);
  }
  SetReadable(*edit, edit->GetValue());
}

void SetEditDecimals(const CDlgItemAccess& page, int id, int decimals, bool fixed)
{
  CUnitEdit* edit = GetUnitEdit(page, id);
  if (!edit)
    return;
  TNumFormat format = edit->GetNumString().GetFormat();
  format.decimals = std::uint8_t(decimals);
  if (fixed)
    format.flags = (format.flags & ~NF_NOTATION) | NF_FIXED;
  edit->GetNumString().SetFormat(format);
  edit->SetValue(edit->GetValue());
}

double ReadUnitEdit(const CDlgItemAccess& page, int id)
{
  CUnitEdit* edit = GetUnitEdit(page, id);
  if (!edit)
    return 0;
  // The box's own text of its value is that value: read again, it would
  // come back rounded to the digits shown. Anything else is a typed text,
  // which the box's check takes or refuses (saying why).
  if (edit->wxTextCtrl::GetValue().utf8_string() != edit->GetText().GetDisplayText())
    edit->ApplyText();
  return edit->GetValue();
}

void SayRefused(const std::string& why)
{
  Platform::ShowMessage(why + "\nThe previous value is kept.", Platform::MB_OK | Platform::MB_ICONWARNING);
}

void SetInputCheck(const CDlgItemAccess& page, int id, std::function<TFieldInput()> field)
{
  CUnitEdit* edit = GetUnitEdit(page, id);
  if (!edit)
    return;
  edit->GetText().SetTextCheck([edit, field = std::move(field)](const std::string& typed) {
    const TFieldInput f = field();
    CNumString& number = edit->GetNumString();
    const TOrvnTypedInput read =
        ReadTypedInput(f.input, f.standard, typed, number.GetInternalUnit(), number.GetDisplayUnit());
    if (!read.ok) {
      SayRefused(read.refusal);
      return false;
    }
    // A text the box would read otherwise (a decimal comma, or a number
    // as shown standing for a range's end): the box takes the value read,
    // and its own text of it in place of the typed one.
    const size_t begin = typed.find_first_not_of(" \t"), end = typed.find_last_not_of(" \t");
    if (begin == std::string::npos || read.text != typed.substr(begin, end - begin + 1)) {
      edit->GetText().SetValue(read.value);
      return false;
    }
    return true;
  });
}

bool ReadPlainInput(const CDlgItemAccess& page, int id, const TFieldInput& field, double& value)
{
  const TOrvnTypedInput read =
      ReadTypedInput(field.input, field.standard, page.GetDlgItemText(id), TUnitsType(), TUnitsType());
  if (!read.ok) {
    SayRefused(read.refusal);
    return false;
  }
  value = read.value;
  return true;
}

void ShowLoadsOffSlab(CDlgItemAccess& page, int id, const TOrvnModel& model)
{
  auto* text = dynamic_cast<wxStaticText*>(page.GetDlgItem(id));
  if (!text)
    return;
  // The first few, and how many more: the Solve & Verify names them all.
  constexpr int kShown = 3;
  std::string shown, lines = DescribeLoadsOffSlab(model, GetAppUnitTables());
  int count = 0;
  for (size_t start = 0; start < lines.size(); ++count) {
    const size_t end = std::min(lines.find('\n', start), lines.size());
    if (count < kShown)
      shown += (shown.empty() ? "" : "\n") + lines.substr(start, end - start);
    start = end + 1;
  }
  if (count > kShown)
    shown += "\n... and " + std::to_string(count - kShown) + " more.";
  if (text->GetLabel().utf8_string() == shown)
    return;
  text->SetForegroundColour(*wxRED);
  const int width = text->GetSize().x;
  text->SetLabel(wxString::FromUTF8(shown));
  if (width > 0)
    text->Wrap(width);
}

std::string ShowDisplayLength(double metres)
{
  const TUnitsType& length = GetAppUnitTables().display[uqLength];
  const double factor = length.factor != 0 ? length.factor : 1;
  return FormatReadable(metres * GetAppUnitTables().base[uqLength].factor / factor, 0) + " " + length.symbol;
}

void ShowUnitEdit(const CDlgItemAccess& page, int id, double value)
{
  if (CUnitEdit* edit = GetUnitEdit(page, id))
    SetReadable(*edit, value);
}

bool ReadIntField(const CDlgItemAccess& page, int id, int& value)
{
  const std::string text = page.GetDlgItemText(id);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  while (end && (*end == ' ' || *end == '\t'))
    ++end;
  if (end == text.c_str() || *end != '\0' || v < -1000000 || v > 1000000)
    return false;
  value = int(v);
  return true;
}

void ShowIntField(CDlgItemAccess& page, int id, int value)
{
  page.SetDlgItemText(id, std::to_string(value));
}

void MakeUpDown(CDlgItemAccess& page, int id, std::function<void(int step)> step)
{
  wxWindow* spin = ReplaceWithUpDown(page, id, std::move(step));
  // The toolkit's arrows may need more room than the template gave: the
  // page takes the size its controls now ask for.
  if (wxWindow* owner = spin ? spin->GetParent() : nullptr; owner && owner->GetSizer())
    owner->Fit();
}

std::string DisplayLengthSymbol()
{
  return GetAppUnitTables().display[uqLength].symbol;
}

wxComboBox* GetCombo(const CDlgItemAccess& page, int id)
{
  return page.GetDlgItemAs<wxComboBox>(id);
}

int GetComboSelection(const CDlgItemAccess& page, int id)
{
  const wxComboBox* combo = GetCombo(page, id);
  return combo ? combo->GetSelection() : -1;
}

void ShowPlan(COrvnPageHost& host, int clearFlags, int setFlags)
{
  TOrvnViewSetting& view = host.GetViewSetting();
  view.Flags = (view.Flags & ~clearFlags) | setFlags;
  host.ShowGraphWindow(kGraphPlan);
}

bool IsPositiveFinite(double v)
{
  return std::isfinite(v) && v > 0;
}

const Platform::FileDialogTexts& OrvnFileDialogTexts()
{
  static const Platform::FileDialogTexts texts{"Open", "Save As",
                                               "%s already exists.\nDo you want to replace it?"};
  return texts;
}
