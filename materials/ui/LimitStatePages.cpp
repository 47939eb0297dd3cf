/*
 * Shows and edits concretes and reinforcing steels by the limit-state method, and registers the
 * page classes for both calculation methods. Each page looks up its element through the catalogue
 * and the current index, copies its values into members with LoadPage, and moves them to and from
 * the controls with ShowValues and ReadControls. The concrete page writes to the element as soon
 * as a valid field loses focus, then reloads so that the derived strengths follow. The steel page
 * holds its edits in members until StorePage has validated them all. Both set kCatElementChanged
 * by comparing with the element before the setters run.
 */
#include "materials/ui/LimitStatePages.h"

#include <cmath>
#include <limits>

#include <wx/textctrl.h>

#include "foundation/Units.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "materials/Concrete.h"
#include "materials/MaterialCatalogues.h"
#include "materials/Reinforcement.h"
#include "materials/ui/MaterialPages.h"
#include "materials/ui/ReinforcementLayoutPages.h"
#include "platform/core/MessageSink.h"
#include "platform/core/RuntimeClass.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

// These descriptors identify the page classes; RegisterMaterialPageClasses hands them over through
// RUNTIME_CLASS to tie each class to its factory.
const CRuntimeClass CPage_SLConcrete::classCPage_SLConcrete = {"CPage_SLConcrete", 0xFFFF, nullptr, nullptr};
const CRuntimeClass CPage_SLReinforcement::classCPage_SLReinforcement = {"CPage_SLReinforcement", 0xFFFF,
                                                                         nullptr, nullptr};

namespace {

// Accepts Rck above 0 and up to 70 inclusive, so 70 passes and 70.5 does not. A field that is not
// a number arrives as NaN, for which each comparison is false, so it is refused as well.
bool ValidRck(double rck, double fck)
{
  return rck > 0 && rck <= 70 && fck >= 0;
}

void RegisterTemplates()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_PAGE_SL_CONCRETE, "Calcestruzzo",
         Column({Row({Text(IDC_STATIC, "Nome"), Edit(IDC_CAT_NAME, DLG_READONLY).Grow()}).Expand(),
                 Grid(3, {Radio(IDC_SL_CONCRETE_BY_RCK, "Rck", DLG_GROUP), Edit(IDC_SL_CONCRETE_RCK).Size(50),
                          Space(0), Radio(IDC_SL_CONCRETE_BY_FCK, "fck"), Edit(IDC_SL_CONCRETE_FCK).Size(50),
                          Space(0), Text(IDC_STATIC, "Gamma"), Edit(IDC_SL_CONCRETE_GAMMA).Size(50), Space(0)}),
                 Grid(2, {Text(IDC_STATIC, "&Tau RD"), Edit(IDC_SL_CONCRETE_TAU_RD, DLG_READONLY).Size(80),
                          Check(IDC_SL_CONCRETE_BY_USER_E, "Ecm"), Edit(IDC_SL_CONCRETE_MODULUS).Size(80),
                          Text(IDC_STATIC, "fcd"), Edit(IDC_SL_CONCRETE_FCD, DLG_READONLY).Size(80),
                          Text(IDC_STATIC, "fctm"), Edit(IDC_SL_CONCRETE_FCTM, DLG_READONLY).Size(80),
                          Text(IDC_STATIC, "fctk,0.05"), Edit(IDC_SL_CONCRETE_FCTK005, DLG_READONLY).Size(80),
                          Text(IDC_STATIC, "fctk,0.95"), Edit(IDC_SL_CONCRETE_FCTK095, DLG_READONLY).Size(80)})})});
    RegisterDialogTemplate(
        {IDD_PAGE_SL_REINFORCEMENT, "Acciaio",
         Column({Row({Text(IDC_STATIC, "Nome"), Edit(IDC_CAT_NAME, DLG_READONLY).Grow()}).Expand(),
                 Grid(2, {Text(IDC_STATIC, "f tk"), Edit(IDC_SL_STEEL_FTK).Size(80),
                          Text(IDC_STATIC, "f yk"), Edit(IDC_SL_STEEL_FYK).Size(80),
                          Text(IDC_STATIC, "Gamma"), Edit(IDC_SL_STEEL_GAMMA).Size(50),
                          Text(IDC_STATIC, "A5"), Edit(IDC_SL_STEEL_A5).Size(50),
                          Text(IDC_STATIC, "Es"), Edit(IDC_SL_STEEL_ES).Size(80),
                          Text(IDC_STATIC, "&Coefficiente d'omogeneizzazione"), Edit(IDC_SL_STEEL_N).Size(50)}),
                 Check(IDC_SL_STEEL_SMOOTH, "Barre lisce")})});
    return true;
  }();
  (void)registered;
}

// Each instantiation is a factory for one page class, which lets the dialog create a page from its
// runtime class and an index.
template <class Page> CCataloguePage* MakePage(int index)
{
  return new Page(index);
}

} // namespace

void RegisterMaterialPageClasses()
{
  // Pairs each page class with its factory, then assigns the classes by method: index 0 takes the
  // allowable-stress pages and index 1 the limit-state pages. The static makes repeated calls
  // harmless.
  static const bool registered = [] {
    RegisterCataloguePageClass(RUNTIME_CLASS(CPageConcrete), MakePage<CPageConcrete>);
    RegisterCataloguePageClass(RUNTIME_CLASS(CPage_SLConcrete), MakePage<CPage_SLConcrete>);
    RegisterCataloguePageClass(RUNTIME_CLASS(CPageReinforcement), MakePage<CPageReinforcement>);
    RegisterCataloguePageClass(RUNTIME_CLASS(CPage_SLReinforcement), MakePage<CPage_SLReinforcement>);
    SetConcretePageClass(0, RUNTIME_CLASS(CPageConcrete));
    SetConcretePageClass(1, RUNTIME_CLASS(CPage_SLConcrete));
    SetReinforcementPageClass(0, RUNTIME_CLASS(CPageReinforcement));
    SetReinforcementPageClass(1, RUNTIME_CLASS(CPage_SLReinforcement));
    RegisterReinforcementLayoutPageClasses();
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------- concrete

CPage_SLConcrete::CPage_SLConcrete(int index) : CCataloguePage((RegisterTemplates(), IDD_PAGE_SL_CONCRETE), index)
{
}

// Answers null before OnInitDialog has set the catalogue, for an index outside it such as the
// default -1, and for an element that is not a TConcrete. Callers must test the result.
TConcrete* CPage_SLConcrete::GetElement() const
{
  if (!m_catalogue || GetCurrentIndex() < 0 || GetCurrentIndex() >= m_catalogue->GetItemCount())
    return nullptr;
  return dynamic_cast<TConcrete*>(m_catalogue->GetElementAt(GetCurrentIndex()));
}

bool CPage_SLConcrete::OnInitDialog()
{
  m_catalogue = GetDialogCatalogue(TheConcreteCatalogue());
  // The order must match m_values and m_fields, because the same index i serves all three;
  // position 1 is the modulus.
  const int ids[6] = {IDC_SL_CONCRETE_TAU_RD, IDC_SL_CONCRETE_MODULUS, IDC_SL_CONCRETE_FCD,
                      IDC_SL_CONCRETE_FCTM,   IDC_SL_CONCRETE_FCTK005, IDC_SL_CONCRETE_FCTK095};
  for (int i = 0; i < 6; ++i) {
    CUnitEdit* edit = nullptr;
    if (DDXControlOnce(*this, ids[i], edit)) {
      SetConcreteStressUnits(*edit);
      edit->SetEditable(i == 1); // the derived values are not typed
    }
    m_fields[i].Attach(edit);
  }
  // The typed numbers are read before anything is redrawn, otherwise ShowValues would overwrite
  // them with the older members. ReadControls also picks up the newly chosen radio, which
  // UpdateControlStates then uses to enable one edit.
  const auto clicked = [this] {
    ReadControls();
    UpdateControlStates();
    ShowValues();
  };
  BindCommand(IDC_SL_CONCRETE_BY_RCK, clicked);
  BindCommand(IDC_SL_CONCRETE_BY_FCK, clicked);
  BindCommand(IDC_SL_CONCRETE_BY_USER_E, [this] {
    ReadControls();
    if (TConcrete* concrete = GetElement()) {
      // The flag goes onto the element first, so that the modulus is asked for with the element
      // already in the state the box shows.
      ApplyModulusFlag(*concrete);
      // The user's modulus starts from the stored E; unchecked, Ecm again.
      const IConcreteMaterialRule* rule = GetActiveConcreteRule();
      m_values[1] = m_userModulus ? concrete->GetE(rule) : concrete->GetModulusValue(0, rule);
    }
    UpdateControlStates();
    ShowValues();
  });
  // Each editable field has its own handler on losing focus, so an error message concerns the
  // field just left and a valid value reaches the element at once.
  BindKillFocus(IDC_SL_CONCRETE_RCK, [this] { OnRckLeft(); });
  BindKillFocus(IDC_SL_CONCRETE_FCK, [this] { OnFckLeft(); });
  BindKillFocus(IDC_SL_CONCRETE_GAMMA, [this] { OnGammaLeft(); });
  BindKillFocus(IDC_SL_CONCRETE_MODULUS, [this] { OnModulusLeft(); });
  LoadPage(GetCurrentIndex());
  UpdateControlStates();
  return true;
}

int CPage_SLConcrete::LoadPage(int index)
{
  // The index is set first because GetElement looks the element up by it. With no element the
  // method returns 0 and the members keep their former values.
  SetCurrentIndex(index);
  const TConcrete* concrete = GetElement();
  if (!concrete)
    return 0;
  const IConcreteMaterialRule* rule = GetActiveConcreteRule();
  m_rck = concrete->GetRck();
  m_fck = concrete->GetFck();
  m_gamma = concrete->GetGammaC(rule);
  m_userModulus = (concrete->m_attribute & kConcreteModulusByUser) != 0;
  m_values[0] = concrete->GetTauRd(rule);
  // The same choice as in the check box handler: the stored E when the user gives the modulus,
  // else the value derived under the active rule.
  m_values[1] = m_userModulus ? concrete->GetE(rule) : concrete->GetModulusValue(0, rule);
  m_values[2] = concrete->GetFcd(rule);
  m_values[3] = concrete->GetFctm(rule);
  m_values[4] = concrete->GetFctk005(rule);
  m_values[5] = concrete->GetFctk095(rule);
  SetDlgItemText(IDC_CAT_NAME, concrete->GetName());
  ShowValues();
  return 1;
}

void CPage_SLConcrete::ShowValues()
{
  // The two ids bound a range, 6217 to 6218, in which one button is checked and the rest are
  // cleared; the radio ids must therefore stay adjacent.
  CheckRadioButton(IDC_SL_CONCRETE_BY_RCK, IDC_SL_CONCRETE_BY_FCK,
                   m_byFck ? IDC_SL_CONCRETE_BY_FCK : IDC_SL_CONCRETE_BY_RCK);
  m_rckField.Show(*this, m_rck);
  m_fckField.Show(*this, m_fck);
  m_gammaField.Show(*this, m_gamma);
  CheckDlgButton(IDC_SL_CONCRETE_BY_USER_E, m_userModulus);
  for (int i = 0; i < 6; ++i)
    m_fields[i].Show(m_values[i]);
}

void CPage_SLConcrete::ReadControls()
{
  m_rck = m_rckField.Read(*this, m_rck);
  m_fck = m_fckField.Read(*this, m_fck);
  m_gamma = m_gammaField.Read(*this, m_gamma);
  m_byFck = IsDlgButtonChecked(IDC_SL_CONCRETE_BY_FCK) == 1;
  m_userModulus = IsDlgButtonChecked(IDC_SL_CONCRETE_BY_USER_E) == 1;
  // The modulus is the one stress field read back. The other five are derived from the element and
  // come from LoadPage.
  m_values[1] = m_fields[1].Read(m_values[1]);
}

void CPage_SLConcrete::UpdateControlStates()
{
  EnableDlgItem(IDC_SL_CONCRETE_RCK, !m_byFck);
  EnableDlgItem(IDC_SL_CONCRETE_FCK, m_byFck != 0);
  if (CUnitEdit* modulus = m_fields[1].GetEdit()) {
    modulus->Enable(m_userModulus != 0);
    modulus->SetEditable(m_userModulus != 0);
  }
}

// Changes this single bit and leaves the others in m_attribute alone, among them
// kCatElementChanged.
void CPage_SLConcrete::ApplyModulusFlag(TConcrete& concrete)
{
  if (m_userModulus)
    concrete.m_attribute |= kConcreteModulusByUser;
  else
    concrete.m_attribute &= ~kConcreteModulusByUser;
}

void CPage_SLConcrete::OnRckLeft()
{
  TConcrete* concrete = GetElement();
  if (!concrete)
    return;
  ReadControls();
  if (!ValidRck(m_rck, m_fck)) {
    ShowPageError("Valore di Rck non valido"); // the typed values stay
    return;
  }
  // The comparison has to precede SetRck, after which the old value is gone. LoadPage then
  // refreshes fck and the derived strengths from the element, replacing whatever else ReadControls
  // took in.
  if (m_rck != concrete->GetRck())
    concrete->m_attribute |= kCatElementChanged;
  concrete->SetRck(m_rck);
  LoadPage(GetCurrentIndex());
}

void CPage_SLConcrete::OnFckLeft()
{
  TConcrete* concrete = GetElement();
  if (!concrete)
    return;
  ReadControls();
  // Written as a negation so that NaN is caught too; a plain m_fck < 0 would be false for NaN and
  // let it through.
  if (!(m_fck >= 0)) {
    ShowPageError("Valore di fck non valido");
    return;
  }
  if (m_fck != concrete->GetFck())
    concrete->m_attribute |= kCatElementChanged;
  concrete->SetFck(m_fck);
  LoadPage(GetCurrentIndex());
}

void CPage_SLConcrete::OnGammaLeft()
{
  TConcrete* concrete = GetElement();
  if (!concrete)
    return;
  // Saved before ReadControls overwrites the member. A refused Gamma, for example 0.05 or text
  // that is no number, is put back in the field, whereas a refused Rck or fck stays as typed.
  const double before = m_gamma;
  ReadControls();
  if (!(m_gamma >= 0.1)) {
    ShowPageError("Valore di Gamma non valido");
    m_gamma = before;
    m_gammaField.Show(*this, m_gamma);
    return;
  }
  if (!(m_fck >= 0))
    m_fck = concrete->GetFck(); // a bad fck is the fck field's to report
  if (m_fck != concrete->GetFck())
    concrete->m_attribute |= kCatElementChanged;
  concrete->SetGammaC(m_gamma);
  concrete->SetFck(m_fck);
  LoadPage(GetCurrentIndex());
}

void CPage_SLConcrete::OnModulusLeft()
{
  TConcrete* concrete = GetElement();
  if (!concrete)
    return;
  ReadControls();
  ApplyModulusFlag(*concrete);
  // With the box unchecked no modulus is stored, and LoadPage shows the derived one again.
  if (m_userModulus) {
    if (m_values[1] != concrete->GetE(GetActiveConcreteRule()))
      concrete->m_attribute |= kCatElementChanged;
    concrete->SetE(m_values[1]);
  }
  LoadPage(GetCurrentIndex());
}

// Returns 1 once the values are in the element and 0 when there is none or Rck is refused; on a
// refusal the element has not been touched.
int CPage_SLConcrete::StorePage()
{
  TConcrete* concrete = GetElement();
  if (!concrete)
    return 0;
  ReadControls();
  if (!ValidRck(m_rck, m_fck)) {
    ShowPageError("Valore di Rck non valido");
    return 0;
  }
  const IConcreteMaterialRule* rule = GetActiveConcreteRule();
  // The old flag is taken before ApplyModulusFlag replaces it. The modulus counts as changed only
  // while the user gives it, since otherwise the field holds a derived value that is not stored.
  const bool flagged = (concrete->m_attribute & kConcreteModulusByUser) != 0;
  const bool modulusChanged = m_userModulus && m_values[1] != concrete->GetE(rule);
  if (m_rck != concrete->GetRck() || m_fck != concrete->GetFck() || m_gamma != concrete->GetGammaC(rule) ||
      modulusChanged || flagged != (m_userModulus != 0))
    concrete->m_attribute |= kCatElementChanged;
  ApplyModulusFlag(*concrete);
  if (m_userModulus)
    concrete->SetE(m_values[1]);
  concrete->SetGammaC(m_gamma);
  concrete->SetRck(m_rck);
  return 1;
}

// ---------------------------------------------------------------- steel

CPage_SLReinforcement::CPage_SLReinforcement(int index)
    : CCataloguePage((RegisterTemplates(), IDD_PAGE_SL_REINFORCEMENT), index)
{
}

// Follows the same rules as the concrete page's lookup: null without a catalogue, for an index out
// of range or for an element of another type.
TReinforcement* CPage_SLReinforcement::GetElement() const
{
  if (!m_catalogue || GetCurrentIndex() < 0 || GetCurrentIndex() >= m_catalogue->GetItemCount())
    return nullptr;
  return dynamic_cast<TReinforcement*>(m_catalogue->GetElementAt(GetCurrentIndex()));
}

bool CPage_SLReinforcement::OnInitDialog()
{
  m_catalogue = GetDialogCatalogue(TheReinforcementCatalogue());
  const int ids[3] = {IDC_SL_STEEL_FTK, IDC_SL_STEEL_FYK, IDC_SL_STEEL_ES};
  for (int i = 0; i < 3; ++i) {
    CUnitEdit* edit = nullptr;
    if (DDXControlOnce(*this, ids[i], edit))
      SetNumStringUnits(*edit, uqStress);
    m_fields[i].Attach(edit);
    // Leaving a stress field only reads the controls and shows them again in their normal format.
    // The steel itself is not changed until StorePage.
    BindKillFocus(ids[i], [this] {
      ReadControls();
      ShowValues();
    });
  }
  LoadPage(GetCurrentIndex());
  return true;
}

int CPage_SLReinforcement::LoadPage(int index)
{
  SetCurrentIndex(index);
  const TReinforcement* steel = GetElement();
  if (!steel)
    return 0;
  // Stresses are held here as shown: stored value times factor. StorePage must divide by the same
  // factor; with a factor of 0.01, a stored 43000 is shown as 430 and goes back as 43000.
  const double factor = GetBaseUnitInverse(uqStress);
  m_stresses[0] = steel->GetFtk() * factor;
  m_stresses[1] = steel->GetFyk() * factor;
  m_stresses[2] = steel->GetElasticModulus() * factor;
  m_gamma = steel->GetGammaS();
  m_a5 = steel->GetA5();
  m_n = steel->GetN();
  m_smooth = steel->IsSmoothBar();
  SetDlgItemText(IDC_CAT_NAME, steel->GetName());
  ShowValues();
  return 1;
}

void CPage_SLReinforcement::ShowValues()
{
  for (int i = 0; i < 3; ++i)
    m_fields[i].Show(m_stresses[i]);
  m_gammaField.Show(*this, m_gamma);
  m_a5Field.Show(*this, m_a5);
  m_nField.Show(*this, m_n);
  CheckDlgButton(IDC_SL_STEEL_SMOOTH, m_smooth);
}

void CPage_SLReinforcement::ReadControls()
{
  for (int i = 0; i < 3; ++i)
    m_stresses[i] = m_fields[i].Read(m_stresses[i]);
  m_gamma = m_gammaField.Read(*this, m_gamma);
  m_a5 = m_a5Field.Read(*this, m_a5);
  m_n = m_nField.Read(*this, m_n);
  m_smooth = IsDlgButtonChecked(IDC_SL_STEEL_SMOOTH) == 1;
}

// The table order decides which message appears when several values are wrong: n = 0 with ftk = -1
// reports n alone. The conditions state what is valid, so NaN fails them too, and n may be 1 or
// 1000 exactly.
int CPage_SLReinforcement::ValidateValues()
{
  const struct {
    bool valid;
    const char* message;
  } checks[] = {
      {m_n >= 1 && m_n <= 1000, "Valore di n, non valido"},
      {m_stresses[0] > 0, "Valore di ftk non valido"},
      {m_stresses[1] > 0, "Valore di fyk non valido"},
      {m_stresses[2] > 0, "Valore di Es non valido"},
      {m_gamma > 0, "Valore di Gamma non valido"},
      {m_a5 > 0, "Valore di A5 non valido"},
  };
  for (const auto& check : checks)
    if (!check.valid) {
      ShowPageError(check.message);
      return 0;
    }
  return 1;
}

int CPage_SLReinforcement::StorePage()
{
  TReinforcement* steel = GetElement();
  if (!steel)
    return 0;
  ReadControls();
  // Validation comes before the first setter, so a refused page leaves the steel exactly as it
  // was.
  if (!ValidateValues())
    return 0;
  const double factor = GetBaseUnitInverse(uqStress);
  const double ftk = m_stresses[0] / factor, fyk = m_stresses[1] / factor, es = m_stresses[2] / factor;
  const double pairs[6][2] = {{ftk, steel->GetFtk()},          {fyk, steel->GetFyk()},
                              {es, steel->GetElasticModulus()}, {m_gamma, steel->GetGammaS()},
                              {m_a5, steel->GetA5()},           {m_n, steel->GetN()}};
  bool changed = m_smooth != steel->IsSmoothBar();
  // Multiplying by the factor and dividing again can leave a tiny rounding difference. The
  // tolerance keeps that from marking an untouched steel as changed; a difference equal to the
  // tolerance does count.
  for (const auto& pair : pairs)
    changed = changed || std::fabs(pair[0] - pair[1]) >= kSteelValueTolerance;
  if (changed)
    steel->m_attribute |= kCatElementChanged;
  // The setters run whether or not a change was found; the comparison above decides the flag
  // alone.
  steel->SetFtk(ftk);
  steel->SetFyk(fyk);
  steel->SetEs(es);
  steel->SetGammaS(m_gamma);
  steel->SetA5(m_a5);
  steel->SetN(m_n);
  steel->SetSmoothBar(m_smooth);
  return 1;
}
