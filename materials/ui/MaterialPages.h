// The pages of the concretes and reinforcing steels by the allowable-stress
// method, as the catalogue dialog shows them.
#pragma once

#include "materials/ui/CataloguePage.h"

class CUnitEdit;
class TConcrete;
class TReinforcement;

enum : int {
  IDD_PAGE_CONCRETE = 644,
  IDD_PAGE_REINFORCEMENT = 645,
  IDC_CAT_NAME = 7101,
  IDC_CONCRETE_SIGMA = 6200,
  IDC_CONCRETE_TAU_C0 = 6202,
  IDC_CONCRETE_TAU_C1 = 6203,
  IDC_CONCRETE_RCK = 6204,
  IDC_CONCRETE_CALCULATE = 6205,
  IDC_CONCRETE_E = 6206,
  IDC_STEEL_SIGMA = 6199,
  IDC_STEEL_N = 6121,
  IDC_STEEL_SMOOTH = 6232,
};

void RegisterMaterialPageTemplates();

// Gives a concrete page's stress edit its units: pascals inside, shown in
// MPa when forces are shown in N, in kgf/cm² when in kgf, else in the
// display stress unit.
void SetConcreteStressUnits(CUnitEdit& edit);

class CPageConcrete : public CCataloguePage {
public:
  static const CRuntimeClass classCPageConcrete;

  explicit CPageConcrete(int index = -1);

  int LoadPage(int index) override;
  int StorePage() override;
  // Shows the allowable stresses and modulus of the Rck typed, without
  // changing the element.
  void OnCalculate();

  TConcrete* GetElement() const;

protected:
  bool OnInitDialog() override;

private:
  // Reads the Rck field; false (and the value before) when it is not a number.
  bool ReadRck();
  void ShowValues();

  CElementCatalogue* m_catalogue = nullptr;
  CUnitEdit* m_edits[4] = {};
  double m_rck = 0;
  double m_values[4] = {}; // sigma_c, tau_c0, tau_c1, E in Pa
};

class CPageReinforcement : public CCataloguePage {
public:
  static const CRuntimeClass classCPageReinforcement;

  explicit CPageReinforcement(int index = -1);

  int LoadPage(int index) override;
  int StorePage() override;
  // Binds the page to a steel outside the catalogue.
  void SetElement(TReinforcement* steel);

  TReinforcement* GetElement() const;

protected:
  bool OnInitDialog() override;

private:
  // False when a field does not hold a number.
  bool ReadControls();
  void ShowValues();

  CElementCatalogue* m_catalogue = nullptr;
  TReinforcement* m_bound = nullptr;
  CUnitEdit* m_sigma = nullptr;
  double m_sigmaAdm = 0; // display of quantity 5 (value times the stress factor)
  double m_n = 0;
  int m_smooth = 0;
};
