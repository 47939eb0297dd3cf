// The first four input pages of the slab calculator: plan size and soil,
// sub-base, dome model and top-slab thickness, and the Lunetta pier. Each
// control writes its value into the model as it loses the focus or its
// selection changes; UpdateFromModel shows the model again.
#pragma once

#include <string>

#include "slab/ui/OrvnPage.h"

class COrvnPageHost;

class COrvnAreaPage : public COrvnPage {
public:
  COrvnAreaPage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

protected:
  bool OnInitDialog() override;

private:
  void ShowSoil();
  void EnableSoilEdits();
  void OnSizeChange();
  void OnSoilChange();
  void OnSoilEdit(int id);

  // The label text of the subgrade modulus.
  std::string m_winklerLabel;
};

class COrvnSubBasePage : public COrvnPage {
public:
  COrvnSubBasePage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

  // Cylinder strengths (MPa) of the lean-concrete classes, and the class
  // nearest a strength in Pa (first of equals).
  static constexpr double kClassStrengths[6] = {12, 15, 16, 20, 25, 28};
  static int NearestClass(double strength);

protected:
  bool OnInitDialog() override;

private:
  void ShowValues();
  void UpdateControlStates();
  void OnActivate(int id);
  void OnValueEdit(int id);
  void OnClassChange();
};

class COrvnSectionPage : public COrvnPage {
public:
  COrvnSectionPage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

protected:
  bool OnInitDialog() override;

private:
  void OnDomeChange();
  void StoreThickness(COrvnPageHost& host);
};

class COrvnLunettaPage : public COrvnPage {
public:
  COrvnLunettaPage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

  // The bar-diameter up-down: +1 up, -1 down, in steps of 2 mm within 4 to 30.
  void StepBarDiameter(int step);
  void ShowBarDiameter(int millimetres);

protected:
  bool OnInitDialog() override;

private:
  void UpdateControlStates();
  void OnReinforced();
  void OnHeightEdit();
  void OnBarEdit();
};
