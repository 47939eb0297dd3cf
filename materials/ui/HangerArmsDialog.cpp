/*
 * Lets the user switch a stirrup between automatic and manual leg counts. The constructor copies
 * the mode and both counts out of the property, and from then on the handlers work on m_mode and
 * m_counts. ReadControls brings the typed text into those members and FillControls writes them
 * back to the controls. OK closes the dialog after a successful read, and the result stays in the
 * two public members for the caller to collect.
 */
#include "materials/ui/HangerArmsDialog.h"

#include <charconv>
#include <string>

#include <wx/radiobut.h>

#include "foundation/ui/UpDownControl.h"
#include "materials/SteelHangerProperty.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

namespace {

void RegisterHangerArmsTemplate()
{
  // The initializer of a local static runs once, so further dialogs find the template already
  // registered.
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_HANGER_ARMS, "Bracci",
         Column({Row({Radio(IDC_ARMS_AUTOMATIC, "Automatico", DLG_GROUP), Radio(IDC_ARMS_MANUAL, "Manuale")}),
                 Grid(3, {Text(IDC_STATIC, "Dir.1"), Edit(IDC_ARMS_COUNT1).Size(30), Custom(IDC_ARMS_SPIN1, 11, 13),
                          Text(IDC_STATIC, "Dir.2"), Edit(IDC_ARMS_COUNT2).Size(30),
                          Custom(IDC_ARMS_SPIN2, 11, 13)}),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")}).Expand()})});
    return true;
  }();
  (void)registered;
}

// A whole number from 0 to 255; false for anything else.
bool ReadCount(const std::string& text, int& value)
{
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ')
    ++first;
  while (last > first && last[-1] == ' ')
    --last;
  int v = 0;
  // from_chars accepts no leading blank and stops at the first character that is not a digit. The
  // blanks are therefore trimmed beforehand and the end is compared with last: " 12 " gives 12,
  // while "12a" stops at the a and is refused.
  const auto [end, error] = std::from_chars(first, last, v);
  if (error != std::errc() || end != last || first == last || v < 0 || v > kMaxLegCount)
    return false;
  value = v;
  return true;
}

} // namespace

// The comma expression registers the template before the base class receives its id. Without a
// property the mode stays manual and both counts stay 0.
CDlgHangerArms::CDlgHangerArms(TSteelHangerProperty* property, wxWindow* parent)
    : CDialog((RegisterHangerArmsTemplate(), IDD_HANGER_ARMS), parent), m_property(property)
{
  if (m_property) {
    m_mode = (m_property->m_attribute & kHangerAutomaticLegs) ? 0 : 1;
    m_counts[0] = m_property->m_horizontalLegs;
    m_counts[1] = m_property->m_verticalLegs;
  }
}

bool CDlgHangerArms::OnInitDialog()
{
  ReplaceWithUpDown(*this, IDC_ARMS_SPIN1, [this](int step) { StepCount(0, step); });
  ReplaceWithUpDown(*this, IDC_ARMS_SPIN2, [this](int step) { StepCount(1, step); });
  BindCommand(IDC_ARMS_AUTOMATIC, [this] { OnAutomatic(); });
  BindCommand(IDC_ARMS_MANUAL, [this] {
    // Reading first keeps counts typed before the click, since UpdateControlStates rewrites both
    // edits from m_counts.
    ReadControls();
    m_mode = 1;
    UpdateControlStates();
  });
  UpdateControlStates();
  return true;
}

bool CDlgHangerArms::ReadControls()
{
  if (auto* automatic = GetDlgItemAs<wxRadioButton>(IDC_ARMS_AUTOMATIC))
    m_mode = automatic->GetValue() ? 0 : 1;
  // The counts are read into copies so that both change or neither does: "3" beside "x" leaves
  // m_counts as it was. The mode has already been taken from the radio by then.
  int counts[2] = {m_counts[0], m_counts[1]};
  if (!ReadCount(GetDlgItemText(IDC_ARMS_COUNT1), counts[0]) ||
      !ReadCount(GetDlgItemText(IDC_ARMS_COUNT2), counts[1])) {
    ShowMessage("Inserire un numero intero compreso fra 0 e 255.", MB_OK | MB_ICONWARNING);
    return false;
  }
  m_counts[0] = counts[0];
  m_counts[1] = counts[1];
  return true;
}

void CDlgHangerArms::FillControls()
{
  if (auto* automatic = GetDlgItemAs<wxRadioButton>(IDC_ARMS_AUTOMATIC))
    automatic->SetValue(m_mode == 0);
  if (auto* manual = GetDlgItemAs<wxRadioButton>(IDC_ARMS_MANUAL))
    manual->SetValue(m_mode == 1);
  SetDlgItemText(IDC_ARMS_COUNT1, std::to_string(m_counts[0]));
  SetDlgItemText(IDC_ARMS_COUNT2, std::to_string(m_counts[1]));
}

void CDlgHangerArms::UpdateControlStates()
{
  const bool manual = m_mode == 1;
  for (int id : {IDC_ARMS_COUNT1, IDC_ARMS_SPIN1, IDC_ARMS_COUNT2, IDC_ARMS_SPIN2})
    EnableDlgItem(id, manual);
  FillControls();
}

void CDlgHangerArms::OnAutomatic()
{
  ReadControls();
  m_mode = 0;
  int horizontal = 0, vertical = 0;
  // When the property cannot count its legs, the counts already held stay on show.
  if (m_property && m_property->CountLegs(horizontal, vertical, false)) {
    m_counts[0] = horizontal;
    m_counts[1] = vertical;
  }
  UpdateControlStates();
}

void CDlgHangerArms::StepCount(int which, int step)
{
  if (which < 0 || which > 1)
    return;
  const int count = m_counts[which] + step;
  if (count < 0)
    return; // a count never goes below 0
  m_counts[which] = count;
  FillControls();
}

void CDlgHangerArms::OnOK()
{
  if (!ReadControls())
    return; // the dialog stays open on the refused count
  EndDialog(IDOK);
}
