// The pages of the concretes and reinforcing steels by the limit-state
// method.
#pragma once

#include "materials/ui/CataloguePage.h"

class TConcrete;
class TReinforcement;

enum : int {
  IDD_PAGE_SL_CONCRETE = 646,
  IDD_PAGE_SL_REINFORCEMENT = 647,
  IDC_SL_CONCRETE_BY_RCK = 6217,
  IDC_SL_CONCRETE_BY_FCK = 6218,
  IDC_SL_CONCRETE_RCK = 6204,
  IDC_SL_CONCRETE_FCK = 6210,
  IDC_SL_CONCRETE_GAMMA = 6209,
  IDC_SL_CONCRETE_TAU_RD = 6208,
  IDC_SL_CONCRETE_BY_USER_E = 6378,
  IDC_SL_CONCRETE_MODULUS = 6212,
  IDC_SL_CONCRETE_FCD = 6216,
  IDC_SL_CONCRETE_FCTM = 6213,
  IDC_SL_CONCRETE_FCTK005 = 6214,
  IDC_SL_CONCRETE_FCTK095 = 6215,
  IDC_SL_STEEL_FTK = 6219,
  IDC_SL_STEEL_FYK = 6103,
  IDC_SL_STEEL_GAMMA = 6104,
  IDC_SL_STEEL_A5 = 6105,
  IDC_SL_STEEL_ES = 6106,
  IDC_SL_STEEL_N = 6229,
  IDC_SL_STEEL_SMOOTH = 6232,
};

class CPage_SLConcrete : public CCataloguePage {
public:
  static const CRuntimeClass classCPage_SLConcrete;

  explicit CPage_SLConcrete(int index = -1);

  int LoadPage(int index) override;
  int StorePage() override;
  // Rck or fck edit enabled after the radio; the modulus edit writable
  // only when the user gives it ("Ecm" checked).
  void UpdateControlStates();

  TConcrete* GetElement() const;

protected:
  bool OnInitDialog() override;

private:
  // Reads every control; a field that is not a number reads as NaN.
  void ReadControls();
  void ShowValues();
  void OnRckLeft();
  void OnFckLeft();
  void OnGammaLeft();
  void OnModulusLeft();
  void ApplyModulusFlag(TConcrete& concrete);

  CElementCatalogue* m_catalogue = nullptr;
  double m_rck = 0;
  double m_fck = 0;
  double m_gamma = 0;
  int m_byFck = 0;
  int m_userModulus = 0;
  // tau_Rd, modulus, fcd, fctm, fctk0.05, fctk0.95 in Pa
  double m_values[6] = {};
  TPageUnitField m_fields[6];
  TPageNumberField m_rckField{IDC_SL_CONCRETE_RCK};
  TPageNumberField m_fckField{IDC_SL_CONCRETE_FCK};
  TPageNumberField m_gammaField{IDC_SL_CONCRETE_GAMMA};
};

class CPage_SLReinforcement : public CCataloguePage {
public:
  static const CRuntimeClass classCPage_SLReinforcement;

  explicit CPage_SLReinforcement(int index = -1);

  int LoadPage(int index) override;
  int StorePage() override;
  // The first value refused, with its message: 0; else 1. (wxWindow
  // has its own Validate.)
  int ValidateValues();

  TReinforcement* GetElement() const;

protected:
  bool OnInitDialog() override;

private:
  void ReadControls();
  void ShowValues();

  CElementCatalogue* m_catalogue = nullptr;
  // ftk, fyk, Es as shown (times the stress factor)
  double m_stresses[3] = {};
  TPageUnitField m_fields[3];
  double m_gamma = 0;
  double m_a5 = 0;
  double m_n = 0;
  int m_smooth = 0;
  TPageNumberField m_gammaField{IDC_SL_STEEL_GAMMA};
  TPageNumberField m_a5Field{IDC_SL_STEEL_A5};
  TPageNumberField m_nField{IDC_SL_STEEL_N};
};

// Makes the element classes answer the four material pages and the
// dialog able to create them by class. Once is enough.
void RegisterMaterialPageClasses();
