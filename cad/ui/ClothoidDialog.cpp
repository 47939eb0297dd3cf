/*
 * Edits a transition curve in place and hands the final change to the document. The constructor
 * records the curve's opening K and end radius; Preview refits the live curve, so a failed preview
 * and OnCancel fit it back from the recorded K. OnOK passes the recorded and the typed values
 * together to ChangeClothoid. m_mode decides which field counts: 1 for K, 0 for the radius.
 */
#include "cad/ui/ClothoidDialog.h"

#include <cstdio>

#include <wx/textctrl.h>

#include "cad/CadDocument.h"
#include "cad/actions/ClothoidCommands.h"
#include "cad/entities/Clothoid.h"
#include "foundation/NumberText.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

namespace {

void RegisterTemplate()
{
  // The static's initialiser runs once, so opening further dialogs does not register the template
  // again.
  static const bool registered = [] {
    const auto field = [](int id, const char* label) {
      return std::vector<DlgItem>{Text(IDC_STATIC, label), Edit(id, DLG_READONLY)};
    };
    std::vector<DlgItem> curve;
    for (const auto& [id, label] : {std::pair{IDC_CLOTHOID_START_X, "X (Punto iniziale)"},
                                    {IDC_CLOTHOID_START_Y, "Y (Punto iniziale)"},
                                    {IDC_CLOTHOID_END_X, "X (Punto finale)"},
                                    {IDC_CLOTHOID_END_Y, "Y (Punto finale)"},
                                    {IDC_CLOTHOID_START_RADIUS, "Raggio iniziale"},
                                    {IDC_CLOTHOID_END_RADIUS, "Raggio finale"},
                                    {IDC_CLOTHOID_T1, "Parametro iniz."},
                                    {IDC_CLOTHOID_T2, "Parametro fin."},
                                    {IDC_CLOTHOID_LENGTH, "Lunghezza"}})
      for (DlgItem& item : field(id, label))
        curve.push_back(std::move(item));
    RegisterDialogTemplate(
        {IDD_CLOTHOID, "Entità curva di transizione",
         Column({Group(IDC_STATIC, "Curva", {Grid(4, curve)}),
                 Group(IDC_STATIC, "Variabili",
                       {Grid(2, {Radio(IDC_CLOTHOID_CONSTANT, "&Costante", DLG_GROUP), Edit(IDC_CLOTHOID_K),
                                 Radio(IDC_CLOTHOID_VARIABLE, "&Raggio variabile"),
                                 Edit(IDC_CLOTHOID_RADIUS)})}),
                 Row({Button(IDC_CLOTHOID_PREVIEW, "&Anteprima"), Button(IDC_CLOTHOID_DELETE, "&Elimina"),
                      Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
    return true;
  }();
  (void)registered;
}

// Four decimals are also the precision read back: a K of 100.123456 shows as 100.1235, and
// ReadGiven parses that text when the field is left as it is.
std::string Shown(double v)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

} // namespace

// The comma expression registers the template before the CDialog base is built with its number; a
// call in the constructor's body would come too late.
CDialogClothoid::CDialogClothoid(TClothoid* clothoid, TCadDocument* document, wxWindow* parent)
    : CDialog((RegisterTemplate(), IDD_CLOTHOID), parent), m_clothoid(clothoid), m_document(document)
{
  if (m_clothoid) {
    m_openingK = m_clothoid->GetK();
    m_openingRadius = m_clothoid->GetRadiusAtDistance(m_clothoid->GetLength(), 0);
    m_mode = m_clothoid->IsKGiven() ? 1 : 0;
    m_readOnly = !m_clothoid->GetIncoming() || !m_clothoid->GetOutgoing();
  }
}

void CDialogClothoid::ShowCurve()
{
  const TClothoid& c = *m_clothoid;
  const T3DPoint start = c.GetEndPoint2(0), end = c.GetEndPoint2(1);
  const double endRadius = c.GetRadiusAtDistance(c.GetLength(), 0);
  const std::pair<int, double> values[] = {{IDC_CLOTHOID_START_X, start.x},
                                           {IDC_CLOTHOID_START_Y, start.y},
                                           {IDC_CLOTHOID_END_X, end.x},
                                           {IDC_CLOTHOID_END_Y, end.y},
                                           {IDC_CLOTHOID_LENGTH, c.GetLength()},
                                           {IDC_CLOTHOID_START_RADIUS, c.GetRadiusAtDistance(0, 0)},
                                           {IDC_CLOTHOID_END_RADIUS, endRadius},
                                           {IDC_CLOTHOID_RADIUS, endRadius},
                                           {IDC_CLOTHOID_T1, c.GetT1()},
                                           {IDC_CLOTHOID_T2, c.GetT2()},
                                           {IDC_CLOTHOID_K, c.GetK()}};
  for (const auto& [id, v] : values)
    SetDlgItemText(id, Shown(v));
}

void CDialogClothoid::SetMode(int mode)
{
  m_mode = mode;
  CheckRadioButton(IDC_CLOTHOID_CONSTANT, IDC_CLOTHOID_VARIABLE,
                   mode ? IDC_CLOTHOID_CONSTANT : IDC_CLOTHOID_VARIABLE);
  // The field of the other mode is locked, since ReadGiven ignores it; a read-only dialog locks
  // both.
  if (auto* k = GetDlgItemAs<wxTextCtrl>(IDC_CLOTHOID_K))
    k->SetEditable(mode == 1 && !m_readOnly);
  if (auto* radius = GetDlgItemAs<wxTextCtrl>(IDC_CLOTHOID_RADIUS))
    radius->SetEditable(mode == 0 && !m_readOnly);
}

bool CDialogClothoid::OnInitDialog()
{
  BindCommand(IDC_CLOTHOID_CONSTANT, [this] { SetMode(1); });
  BindCommand(IDC_CLOTHOID_VARIABLE, [this] { SetMode(0); });
  BindCommand(IDC_CLOTHOID_PREVIEW, [this] { Preview(); });
  BindCommand(IDC_CLOTHOID_DELETE, [this] { Delete(); });
  if (!m_clothoid)
    return true;
  ShowCurve();
  // Without a finite radius at the end only K can be given.
  const bool noEndRadius = m_clothoid->GetRadiusAtDistance(m_clothoid->GetLength(), 0) < 0;
  // A missing end radius overrides the mode found by the constructor, and disabling the other
  // button keeps mode 0 out of reach.
  SetMode(noEndRadius ? 1 : m_mode);
  if (noEndRadius)
    EnableDlgItem(IDC_CLOTHOID_VARIABLE, false);
  if (m_readOnly)
    for (int id : {IDC_CLOTHOID_PREVIEW, IDC_CLOTHOID_DELETE, IDC_CLOTHOID_CONSTANT, IDC_CLOTHOID_VARIABLE})
      EnableDlgItem(id, false);
  return true;
}

bool CDialogClothoid::ReadGiven(double& k, double& radius)
{
  double value = 0;
  // Just the chosen mode's field is parsed, and the other quantity goes back as 0. Typing 250
  // gives k = 250, radius = 0 in mode 1 and k = 0, radius = 250 in mode 0. On bad input both
  // outputs keep their values and the caller must stop.
  if (!ReadFieldNumber(GetDlgItemText(m_mode ? IDC_CLOTHOID_K : IDC_CLOTHOID_RADIUS), value)) {
    ShowMessage("Inserire un numero.", MB_OK | MB_ICONERROR);
    return false;
  }
  k = m_mode ? value : 0.0;
  radius = m_mode ? 0.0 : value;
  return true;
}

void CDialogClothoid::Preview()
{
  double k = 0, radius = 0;
  if (!m_clothoid || m_readOnly || !ReadGiven(k, radius))
    return;
  // This alters the drawing's own curve, so a successful fit sets m_previewed to tell OnCancel
  // that there is something to put back.
  m_clothoid->RemoveTransition();
  if (m_clothoid->Fit(k, radius)) {
    m_previewed = 1;
    ShowCurve();
    if (m_document)
      m_document->UpdateAllViews(nullptr);
    return;
  }
  ShowMessage(transitionFailedText, MB_OK);
  // Back to the opening curve, not to the last successful preview. The radius field then gets the
  // recorded value itself rather than the refitted curve's.
  m_clothoid->RemoveTransition();
  m_clothoid->Fit(m_openingK, 0);
  ShowCurve();
  SetDlgItemText(IDC_CLOTHOID_RADIUS, Shown(m_openingRadius));
}

void CDialogClothoid::Delete()
{
  if (!m_clothoid || m_readOnly || !m_document)
    return;
  DeleteClothoid(*m_document, m_clothoid);
  // The pointer is cleared with the curve gone, so nothing later in the dialog can reach it.
  // EndDialog closes with IDOK without going through OnOK.
  m_clothoid = nullptr;
  EndDialog(IDOK);
}

void CDialogClothoid::OnOK()
{
  if (m_document)
    m_document->ResetSelection();
  if (m_clothoid && !m_readOnly && m_document) {
    double k = 0, radius = 0;
    if (!ReadGiven(k, radius))
      return;
    SClothoidChange change;
    change.mode = m_mode;
    // The old values are those from the opening: after a preview the curve itself already holds
    // other ones.
    change.oldK = m_openingK;
    change.oldRadius = m_openingRadius;
    change.newK = k;
    change.newRadius = radius;
    // A refused change is reported and the dialog still closes; an unreadable number above keeps
    // it open.
    if (!ChangeClothoid(*m_document, *m_clothoid, change))
      ShowMessage(transitionFailedText, MB_OK);
  }
  EndDialog(IDOK);
}

void CDialogClothoid::OnCancel()
{
  if (m_document)
    m_document->ResetSelection();
  if (m_clothoid && !m_readOnly && m_previewed) {
    m_clothoid->RemoveTransition();
    m_clothoid->Fit(m_openingK, 0);
  }
  EndDialog(IDCANCEL);
}

void RegisterClothoidDialog(TCadDocument* document)
{
  // The lambda keeps the bare document pointer, so the document must outlive any use of the
  // registered editor. The dialog lives for one DoModal call, whose result goes back to the
  // caller.
  SetClothoidEditor([document](TClothoid& clothoid) {
    CDialogClothoid dialog(&clothoid, document);
    return dialog.DoModal();
  });
}
