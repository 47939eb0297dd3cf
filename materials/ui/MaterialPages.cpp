/*
 * Shows and edits concretes and reinforcing steels by the allowable-stress method. Each page finds
 * its element by the current index, copies it into members with LoadPage, and writes it back in
 * StorePage after checking what was typed. The concrete page revolves around Rck: the stresses and
 * modulus on show are worked out from it through a temporary concrete, and Rck is what gets
 * stored. The steel page can also serve a steel bound directly through SetElement, which takes
 * precedence over the catalogue.
 */
#include "materials/ui/MaterialPages.h"

#include <cmath>

#include <wx/checkbox.h>

#include "foundation/Units.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "materials/MaterialCatalogues.h"
#include "platform/core/MessageSink.h"
#include "platform/core/RuntimeClass.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

const CRuntimeClass CPageConcrete::classCPageConcrete = {"CPageConcrete", 0xFFFF, nullptr, nullptr};
const CRuntimeClass CPageReinforcement::classCPageReinforcement = {"CPageReinforcement", 0xFFFF, nullptr, nullptr};

namespace {

// Reads a plain number field into `value`; false leaves it.
bool ReadField(const CDlgItemAccess& page, int id, double& value)
{
  return ReadPageNumber(page.GetDlgItemText(id), value);
}

} // namespace

void RegisterMaterialPageTemplates()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_PAGE_CONCRETE, "Calcestruzzo",
         Column({Row({Text(IDC_STATIC, "Nome"), Edit(IDC_CAT_NAME, DLG_READONLY).Grow()}).Expand(),
                 Row({Text(IDC_STATIC, "&Rck"), Edit(IDC_CONCRETE_RCK).Size(50),
                      Button(IDC_CONCRETE_CALCULATE, "&Calcola")}),
                 Grid(2, {Text(IDC_STATIC, "&Sigma amm."), Edit(IDC_CONCRETE_SIGMA).Size(80),
                          Text(IDC_STATIC, "&Tau C0"), Edit(IDC_CONCRETE_TAU_C0).Size(80),
                          Text(IDC_STATIC, "T&au C1"), Edit(IDC_CONCRETE_TAU_C1).Size(80),
                          Text(IDC_STATIC, "&E"), Edit(IDC_CONCRETE_E).Size(80)})})});
    RegisterDialogTemplate(
        {IDD_PAGE_REINFORCEMENT, "Acciaio",
         Column({Row({Text(IDC_STATIC, "Nome"), Edit(IDC_CAT_NAME, DLG_READONLY).Grow()}).Expand(),
                 Grid(2, {Text(IDC_STATIC, "&Sigma amm."), Edit(IDC_STEEL_SIGMA).Size(80),
                          Text(IDC_STATIC, "&Coefficiente d'omogeneizzazione"), Edit(IDC_STEEL_N).Size(50)}),
                 Check(IDC_STEEL_SMOOTH, "Barre lisce")})});
    return true;
  }();
  (void)registered;
}

void SetConcreteStressUnits(CUnitEdit& edit)
{
  const TAppUnitTables& tables = GetAppUnitTables();
  const std::string& force = tables.display[uqForce].symbol;
  std::string display = tables.display[uqStress].symbol;
  // The force unit decides the stress unit, so a user working in N sees 10000000 Pa as 10 MPa.
  // With other force symbols the table's own stress symbol stays.
  if (force == "N")
    display = "MPa";
  else if (force == "Kgf" || force == "kgf") // the unit tables spell it "kgf"
    display = "kgf/cm²";
  edit.GetNumString().SetUnitText("Pa", display);
}

// ------------------------------------------------------------- concrete

CPageConcrete::CPageConcrete(int index) : CCataloguePage((RegisterMaterialPageTemplates(), IDD_PAGE_CONCRETE), index)
{
}

// Null until OnInitDialog has set the catalogue, and also for an index out of range or an element
// of another type.
TConcrete* CPageConcrete::GetElement() const
{
  if (!m_catalogue || GetCurrentIndex() < 0 || GetCurrentIndex() >= m_catalogue->GetItemCount())
    return nullptr;
  return dynamic_cast<TConcrete*>(m_catalogue->GetElementAt(GetCurrentIndex()));
}

bool CPageConcrete::OnInitDialog()
{
  m_catalogue = GetDialogCatalogue(TheConcreteCatalogue());
  const int ids[4] = {IDC_CONCRETE_SIGMA, IDC_CONCRETE_TAU_C0, IDC_CONCRETE_TAU_C1, IDC_CONCRETE_E};
  // The units are set before LoadPage fills the edits. An edit that could not be bound may remain
  // null, which is why later loops test m_edits.
  for (int i = 0; i < 4; ++i)
    if (DDXControlOnce(*this, ids[i], m_edits[i]))
      SetConcreteStressUnits(*m_edits[i]);
  BindCommand(IDC_CONCRETE_CALCULATE, [this] { OnCalculate(); });
  LoadPage(GetCurrentIndex());
  return true;
}

int CPageConcrete::LoadPage(int index)
{
  SetCurrentIndex(index);
  const TConcrete* concrete = GetElement();
  if (!concrete)
    return 0;
  m_rck = concrete->GetRck();
  for (int i = 0; i < 3; ++i)
    m_values[i] = concrete->GetAllowableStress(i);
  m_values[3] = concrete->GetE(GetActiveConcreteRule());
  SetDlgItemText(IDC_CAT_NAME, concrete->GetName());
  ShowValues();
  // OnCalculate reads the Rck field, so ShowValues must have filled it first. If that Rck is
  // accepted, the four values become those of a trial concrete; otherwise the element's own remain
  // on show.
  OnCalculate();
  return 1;
}

void CPageConcrete::ShowValues()
{
  SetDlgItemText(IDC_CONCRETE_RCK, FormatPageNumber(m_rck));
  for (int i = 0; i < 4; ++i)
    if (m_edits[i])
      m_edits[i]->SetValue(m_values[i]);
}

bool CPageConcrete::ReadRck()
{
  // Works on a copy so that m_rck changes only for an accepted number: 75 is refused and the
  // former Rck stays in the member. The limits are above 0 and up to 70 inclusive.
  double rck = m_rck;
  if (!ReadField(*this, IDC_CONCRETE_RCK, rck) || rck <= 0 || rck > 70) {
    ShowPageError("Valore di Rck non valido");
    return false; // the field keeps the typed text
  }
  m_rck = rck;
  return true;
}

void CPageConcrete::OnCalculate()
{
  if (!ReadRck())
    return;
  // A temporary concrete built from the typed Rck supplies the derived values, so trying out a
  // strength leaves the catalogue element alone.
  const TConcrete trial(m_rck, 1);
  for (int i = 0; i < 3; ++i)
    m_values[i] = trial.GetAllowableStress(i);
  m_values[3] = trial.GetE(GetActiveConcreteRule());
  for (int i = 0; i < 4; ++i)
    if (m_edits[i])
      m_edits[i]->SetValue(m_values[i]);
}

int CPageConcrete::StorePage()
{
  TConcrete* concrete = GetElement();
  if (!concrete || !ReadRck())
    return 0;
  // The flag is decided before SetRck, while the element still holds the old value to compare
  // with.
  if (m_rck != concrete->GetRck())
    concrete->m_attribute |= kCatElementChanged;
  concrete->SetRck(m_rck);
  return 1;
}

// ---------------------------------------------------------------- steel

CPageReinforcement::CPageReinforcement(int index)
    : CCataloguePage((RegisterMaterialPageTemplates(), IDD_PAGE_REINFORCEMENT), index)
{
}

TReinforcement* CPageReinforcement::GetElement() const
{
  // A bound steel wins over the catalogue, so the index plays no part while one is set.
  if (m_bound)
    return m_bound;
  if (!m_catalogue || GetCurrentIndex() < 0 || GetCurrentIndex() >= m_catalogue->GetItemCount())
    return nullptr;
  return dynamic_cast<TReinforcement*>(m_catalogue->GetElementAt(GetCurrentIndex()));
}

bool CPageReinforcement::OnInitDialog()
{
  m_catalogue = GetDialogCatalogue(TheReinforcementCatalogue());
  if (DDXControlOnce(*this, IDC_STEEL_SIGMA, m_sigma))
    SetNumStringUnits(*m_sigma, uqStress);
  // Redraws the fields in their normal format after a successful read; if n is not a number, the
  // message appears and the typed text stays.
  BindKillFocus(IDC_STEEL_SIGMA, [this] {
    if (ReadControls())
      ShowValues();
  });
  LoadPage(GetCurrentIndex());
  return true;
}

// Keeps the pointer itself, so the steel must outlive its use by this page. Passing null returns
// the page to the catalogue element at the current index.
void CPageReinforcement::SetElement(TReinforcement* steel)
{
  m_bound = steel;
  LoadPage(GetCurrentIndex());
}

int CPageReinforcement::LoadPage(int index)
{
  SetCurrentIndex(index);
  const TReinforcement* steel = GetElement();
  if (!steel)
    return 0;
  m_n = steel->GetN();
  // Held as shown, stored stress times the unit factor; StorePage divides by the same factor.
  m_sigmaAdm = steel->GetAllowableStress() * GetBaseUnitInverse(uqStress);
  m_smooth = steel->IsSmoothBar();
  SetDlgItemText(IDC_CAT_NAME, steel->GetName());
  ShowValues();
  return 1;
}

void CPageReinforcement::ShowValues()
{
  if (m_sigma)
    m_sigma->SetValue(m_sigmaAdm);
  SetDlgItemText(IDC_STEEL_N, FormatPageNumber(m_n));
  CheckDlgButton(IDC_STEEL_SMOOTH, m_smooth ? 1 : 0);
}

bool CPageReinforcement::ReadControls()
{
  double n = m_n;
  const bool numberN = ReadField(*this, IDC_STEEL_N, n);
  if (m_sigma) {
    // ApplyText comes first so that GetValue answers for the text typed. The stress and the
    // smooth-bar box are taken over even when n is then refused, while m_n keeps its former value.
    m_sigma->ApplyText();
    m_sigmaAdm = m_sigma->GetValue();
  }
  m_smooth = IsDlgButtonChecked(IDC_STEEL_SMOOTH) == 1;
  if (!numberN) {
    ShowPageError("Valore di n, non valido");
    return false;
  }
  m_n = n;
  return true;
}

int CPageReinforcement::StorePage()
{
  TReinforcement* steel = GetElement();
  if (!steel || !ReadControls())
    return 0;
  // ReadControls refuses only text that is not a number, so the range is tested here, before any
  // setter: 1 and 1000 pass, 0.5 does not.
  if (m_n < 1 || m_n > 1000) {
    ShowPageError("Valore di n, non valido");
    return 0;
  }
  // The negated test refuses NaN along with zero and negative stresses.
  if (!(m_sigmaAdm > 0)) {
    ShowPageError("Valore di Sigma ammissibile non valido");
    return 0;
  }
  const double sigma = m_sigmaAdm / GetBaseUnitInverse(uqStress);
  // The tolerance absorbs the rounding left by scaling to the display unit and back, so storing an
  // unedited page does not mark the steel as changed.
  if (std::fabs(sigma - steel->GetAllowableStress()) >= kSteelValueTolerance ||
      std::fabs(m_n - steel->GetN()) >= kSteelValueTolerance || m_smooth != steel->IsSmoothBar())
    steel->m_attribute |= kCatElementChanged;
  steel->SetAllowableStress(sigma);
  steel->SetN(m_n);
  steel->SetSmoothBar(m_smooth);
  return 1;
}
