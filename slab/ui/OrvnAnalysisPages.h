// The last four input pages of the slab calculator: materials of the
// design standard, loads, wire meshes and covers, and the report page that
// solves, verifies and builds the report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "slab/ui/OrvnPage.h"

class TOrvnConcrete;
class TOrvnSteel;
class TOrvnLoad;

class COrvnMaterialPage : public COrvnPage {
public:
  COrvnMaterialPage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

protected:
  bool OnInitDialog() override;

private:
  void ShowConcrete();
  void ShowSteel();
  bool IsCsa();
  void OnConcreteChange();
  void OnSteelChange();
  void OnValueEdit(int id);

  // The standard's materials (owned by the standard).
  std::vector<TOrvnConcrete*> m_concretes;
  std::vector<TOrvnSteel*> m_steels;
  int m_concrete = -1;
  int m_steel = -1;
};

class COrvnLoadPage : public COrvnPage {
public:
  COrvnLoadPage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

  // The up-downs: +1 up, -1 down.
  void StepCount(int upDownId, int step);
  void StepCurrent(int step);
  // The buttons, as their clicks run them.
  void OnAuto();
  void OnAdd();
  void OnEdit();
  void OnRemove();

  int GetTotal() const { return m_total; }
  int GetCurrent() const { return m_current; }

protected:
  bool OnInitDialog() override;

private:
  void ReadControls();
  void ShowValues();
  void ApplySubdivision();
  void EnableEditRemove();
  void OnTypeChange();
  void OnCountEdit(int id);
  void OnLoadEdit(int id);
  void OnSelfWeight();
  // Runs the load dialog on load `index` of the chosen type (-1 a new one).
  bool RunLoadDialog(int index);

  int m_cols = 1, m_rows = 1;
  int m_type = 0; // 0 racks, 1 wheel loads
  int m_total = 0;
  int m_current = 0; // 1-based, 0 for none
};

class COrvnReinforcementPage : public COrvnPage {
public:
  COrvnReinforcementPage();

  void Activate(bool active) override;
  void SetUnits() override;
  void UpdateFromModel() override;

protected:
  bool OnInitDialog() override;

private:
  void UpdateControlStates();
  void OnActive(int id);
  void OnValueEdit(int id);
  // Whether the value just stored in `field` for `input` fits the values
  // that bound it; if not, puts `old` back, shows it and says why.
  bool KeepsPairs(EOrvnInput input, double& field, double old);
};

class COrvnReportPage : public COrvnPage {
public:
  // The report templates under the program folder.
  static constexpr const char* kTemplateFolder = "RTFOrvn";
  static constexpr const char* kTemplateEC2 = "Mirvon-Standard-EC2.rtf";
  static constexpr const char* kTemplateCSA = "Mirvon-Standard-CSA.rtf";

  COrvnReportPage();

  void Activate(bool active) override;
  void UpdateFromModel() override;

  // The buttons, as their clicks run them.
  void OnSolveAndVerify();
  void OnBuildReport();
  void OnCopyReport();
  void OnExportReport();
  // Graph window the page shows: the report, or the results after a solve.
  int GetGraphIndex() const { return m_graphIndex; }

protected:
  bool OnInitDialog() override;

private:
  void UpdateState();
  void OnTextEdit(int id);
  void OnDateChange();
  // The result maps with or without the mesh's lines, as the box says.
  void OnMeshLines();

  int m_graphIndex = 2;
};
