#include "foundation/ui/DialogFormatString.h"

#include <cstdlib>

#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

namespace {

void RegisterTemplate()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_FORMAT_STRING, "Formattazione numerica",
         Column({Row({Group(IDC_STATIC, "Tipo",
                            {Radio(IDC_FORMAT_AUTOMATIC, "Formato &automatico", DLG_GROUP),
                             Radio(IDC_FORMAT_FIXED, "Formato &fisso"),
                             Radio(IDC_FORMAT_SCIENTIFIC, "&Scientifico")}),
                      Group(IDC_STATIC, "Caratteristiche",
                            {Grid(2, {Text(IDC_STATIC, "Posizioni &decimali"), Edit(IDC_FORMAT_DECIMALS),
                                      Text(IDC_STATIC, "Formattazione fissa"), Edit(IDC_FORMAT_WIDTH),
                                      Text(IDC_STATIC, "Posizioni &esponente"), Edit(IDC_FORMAT_EXPONENT),
                                      Text(IDC_STATIC, "Mostra come &zero"), Edit(IDC_FORMAT_ZERO)}),
                             Check(IDC_FORMAT_SIGN, "Se&gno sempre presente"),
                             Check(IDC_FORMAT_UNIT, "&Unità di misura")})}),
                 Group(IDC_STATIC, "Esempio", {Text(IDC_FORMAT_SAMPLE, "").Size(120).Expand()}),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
    return true;
  }();
  (void)registered;
}

bool ReadInt(const std::string& text, int& out)
{
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  while (end && *end == ' ')
    ++end;
  if (end == text.c_str() || (end && *end != '\0'))
    return false;
  out = int(v);
  return true;
}

bool RunFormatDialog(CNumString& copy, wxWindow* parent)
{
  CDialogFormatString dialog(copy, parent);
  if (dialog.DoModal() != IDOK)
    return false;
  copy.Assign(dialog.GetNumber());
  return true;
}

} // namespace

CDialogFormatString::CDialogFormatString(const CNumString& number, wxWindow* parent)
    : CDialog((RegisterTemplate(), IDD_FORMAT_STRING), parent)
{
  m_number.Assign(number);
  const TNumFormat& f = m_number.GetFormat();
  m_signAlways = (f.flags & NF_SIGN) ? 1 : 0;
  m_unitShown = (f.flags & NF_UNIT) ? 1 : 0;
  m_kind = f.flags & NF_NOTATION;
  m_decimals = f.decimals;
  m_exponentDigits = f.exponentDigits;
  m_width = f.width;
  m_zeroThreshold = f.zeroThreshold;
  UpdateSample();
}

void CDialogFormatString::ApplyFormat()
{
  TNumFormat f = m_number.GetFormat();
  f.flags = m_kind + 8 * m_unitShown + 4 * m_signAlways;
  f.decimals = std::uint8_t(m_decimals);
  f.width = std::uint8_t(m_width);
  f.exponentDigits = std::uint8_t(m_exponentDigits);
  m_number.SetFormat(f);
}

void CDialogFormatString::UpdateSample()
{
  ApplyFormat();
  m_number.Format(m_sample);
}

bool CDialogFormatString::OnInitDialog()
{
  DDXControlOnce(*this, IDC_FORMAT_ZERO, m_zeroEdit);
  if (m_zeroEdit) {
    m_zeroEdit->SetOptions(m_zeroEdit->GetOptions() | 2);
    m_zeroEdit->GetNumString().SetUnits(m_number.GetInternalUnit(), m_number.GetDisplayUnit());
    m_zeroEdit->SetValue(m_zeroThreshold);
  }
  auto refresh = [this] {
    if (ReadControls(false)) {
      UpdateSample();
      ShowControls();
    }
  };
  for (int id : {IDC_FORMAT_DECIMALS, IDC_FORMAT_WIDTH, IDC_FORMAT_EXPONENT})
    BindKillFocus(id, refresh);
  for (int id :
       {IDC_FORMAT_AUTOMATIC, IDC_FORMAT_FIXED, IDC_FORMAT_SCIENTIFIC, IDC_FORMAT_SIGN, IDC_FORMAT_UNIT})
    BindCommand(id, refresh);
  BindKillFocus(IDC_FORMAT_ZERO, [this] { OnKillFocusZeroThreshold(); });
  ShowControls();
  return true;
}

void CDialogFormatString::OnKillFocusZeroThreshold()
{
  ReadControls(false);
  ShowControls();
}

bool CDialogFormatString::ReadControls(bool validate)
{
  m_kind = IsDlgButtonChecked(IDC_FORMAT_FIXED) ? 1 : IsDlgButtonChecked(IDC_FORMAT_SCIENTIFIC) ? 2 : 0;
  m_signAlways = IsDlgButtonChecked(IDC_FORMAT_SIGN) ? 1 : 0;
  m_unitShown = IsDlgButtonChecked(IDC_FORMAT_UNIT) ? 1 : 0;
  const struct {
    int id;
    int* field;
    int low, high;
  } ranges[] = {{IDC_FORMAT_DECIMALS, &m_decimals, 0, 16},
                {IDC_FORMAT_WIDTH, &m_width, 0, 128},
                {IDC_FORMAT_EXPONENT, &m_exponentDigits, 1, 3}};
  for (const auto& r : ranges) {
    int v = 0;
    if (!ReadInt(GetDlgItemText(r.id), v) || v < r.low || v > r.high) {
      if (validate) {
        ShowMessage("Inserire un intero compreso tra " + std::to_string(r.low) + " e " +
                        std::to_string(r.high) + ".",
                    MB_OK | MB_ICONERROR);
        if (wxWindow* w = GetDlgItem(r.id))
          w->SetFocus();
      }
      return false;
    }
    *r.field = v;
  }
  if (m_zeroEdit)
    m_zeroThreshold = m_zeroEdit->GetValue();
  return true;
}

void CDialogFormatString::ShowControls()
{
  CheckDlgButton(IDC_FORMAT_AUTOMATIC, m_kind == 0);
  CheckDlgButton(IDC_FORMAT_FIXED, m_kind == 1);
  CheckDlgButton(IDC_FORMAT_SCIENTIFIC, m_kind == 2);
  CheckDlgButton(IDC_FORMAT_SIGN, m_signAlways);
  CheckDlgButton(IDC_FORMAT_UNIT, m_unitShown);
  SetDlgItemText(IDC_FORMAT_DECIMALS, std::to_string(m_decimals));
  SetDlgItemText(IDC_FORMAT_WIDTH, std::to_string(m_width));
  SetDlgItemText(IDC_FORMAT_EXPONENT, std::to_string(m_exponentDigits));
  SetDlgItemText(IDC_FORMAT_SAMPLE, m_sample);
}

void CDialogFormatString::OnOK()
{
  if (!ReadControls(true))
    return;
  ApplyFormat();
  TNumFormat f = m_number.GetFormat();
  f.zeroThreshold = m_zeroThreshold;
  m_number.SetFormat(f);
  m_number.Format(m_sample);
  EndDialog(IDOK);
}

void InstallFormatStringDialog()
{
  RegisterTemplate();
  SetUnitEditFormatDialog(&RunFormatDialog);
}
