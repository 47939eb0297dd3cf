// The pages of the result dialog: five for beams (forces as diagrams or
// contour, stresses as diagrams or contour, member state) and three for
// plates (displacements, tensor values, field values).
#pragma once

#include <vector>

#include "results/ui/DialogResult.h"

class TElementValue;

// Registers the eight pages under their class names (once).
void RegisterStandardResultPages();

// Beam forces as diagrams: component, colours, line style, value labels.
class CPageBeamParameter : public CResultBeamPage {
public:
  CPageBeamParameter();
  bool OnInitDialog() override;
  void OnOK() override;
  TBeamValue* GetSelectedValue() override;
  // An arrow of the up-down control beside the label maximum (+1 up).
  void StepLabelMaximum(int step);

  int m_selected = -1;
  int m_lineStyle = 0;
  int m_valueLabels = 0;
  int m_labelMaximum = 10;

protected:
  // false, after the range message, when the label maximum is not an
  // integer in 1 .. 1024.
  bool ReadControls();
  void WriteControls();
};

// A page that only offers a run of beam components as radio buttons.
class CBeamChoicePage : public CResultBeamPage {
public:
  bool OnInitDialog() override;
  TBeamValue* GetSelectedValue() override;

protected:
  CBeamChoicePage(int templateId, const int* radios, int count, int firstComponent, int defaultChoice);

private:
  const int* m_radios;
  int m_count, m_firstComponent, m_default;
};

class CPageBeamContour : public CBeamChoicePage {
public:
  CPageBeamContour();
};

class CPageBeamStress : public CResultBeamPage {
public:
  CPageBeamStress();
  bool OnInitDialog() override;
  void OnOK() override;
  TBeamValue* GetSelectedValue() override;
};

class CPageBeamStressContour : public CBeamChoicePage {
public:
  CPageBeamStressContour();
};

// The member state with the three state colours.
class CPageBeamStatusResult : public CResultBeamPage {
public:
  CPageBeamStatusResult();
  bool OnInitDialog() override;
  void OnOK() override;
  TBeamValue* GetSelectedValue() override;
};

class CPagePlateDispl : public CResultPlatePage {
public:
  CPagePlateDispl();
  bool OnInitDialog() override;
  void OnOK() override;
  TPlateValue* GetSelectedValue() override;
};

// A plate group's components, named under the chosen reference axes.
class CPagePlateValue : public CResultPlatePage {
public:
  CPagePlateValue();
  bool OnInitDialog() override;
  TPlateValue* GetSelectedValue() override;
  // Names the value buttons under the axes chosen; hides those without.
  void UpdateValueLabels();

  int m_valueSelection = 0;
  int m_axes = 0;

protected:
  CPagePlateValue(int templateId, int firstGroup, int lastGroup, int buttons, int axes);
  void ReadControls();
  void WriteControls();
  std::vector<TElementValue*> Siblings() const;

  TPlateValue* m_groupComponent = nullptr;
  int m_firstGroup, m_lastGroup, m_buttons, m_axesCount;
};

// Temperature, flux, gradient and Neumann values: eight buttons, three
// reference axes.
class CPagePlateSHValue : public CPagePlateValue {
public:
  CPagePlateSHValue();
};
