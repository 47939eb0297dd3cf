// The slab calculator's report dictionary: the value keys and the condition
// keys of the slab report templates, each computed from the slab model and
// the analysis results when the template meets it, in the display units of
// the moment.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "reports/CalcMachineDictionary.h"

class TOrvnModel;
class IOrvnReportResults;
struct SOrvnPierReport;
struct TPressureUnitPair;

struct SOrvnControlPerimeter;

// Two-way shear resistance (N) to CSA A23.3 of a slab of effective depth d
// (m), concrete strength fc (Pa), under a loaded rectangle of these sides
// (m); the material factor phi_c is in it. Away from the slab's edges the
// critical section follows the rectangle at d/2 (alpha_s 4); `cut` gives
// it where free edges stop it (alpha_s 3 at an edge, 2 at a corner).
double CsaPunchingResistance(double fc, double d, double sideX, double sideY,
                             const SOrvnControlPerimeter* cut = nullptr);

class COrvnDictionary : public CCalcMachineDictionary {
public:
  // Neither is owned; the pressure units default to N/m² shown as is.
  COrvnDictionary(TOrvnModel* model, const TPressureUnitPair* pressure = nullptr);
  ~COrvnDictionary() override;

  // The analysis whose results the report shows; null: none yet.
  void SetResults(const IOrvnReportResults* results) { m_results = results; }

  void RegisterValueKeys() override;
  void RegisterConditionKeys() override;
  bool GetValueText(const std::string& key, std::string& text) override;
  bool GetCondition(const std::string& name) override;
  // Project texts and the names of soils and materials.
  bool IsUserText(const std::string& key) override;

  // The registered names, in registration order.
  const std::vector<std::string>& GetValueKeyNames() const { return m_valueNames; }
  const std::vector<std::string>& GetConditionNames() const { return m_conditionNames; }

  using ValueFunction = std::string (COrvnDictionary::*)() const;
  using ConditionFunction = bool (COrvnDictionary::*)() const;

  // Project, slab and soil.
  std::string SizeX() const;
  std::string SizeY() const;
  std::string DomeType() const;
  std::string ProjectName() const;
  std::string ProjectClient() const;
  std::string ProjectDesigner() const;
  std::string ProjectCode() const;
  std::string ProjectDate() const;
  std::string SoilType() const;
  std::string SoilWinkler() const;
  std::string SoilAllowableStress() const;
  std::string MudSlabThickness() const;
  std::string MudSlabType() const;
  std::string TopThickness() const;
  std::string AggregateThickness() const;
  std::string AggregateAngle() const;
  std::string ConcreteType() const;
  std::string ConcreteWarning() const;
  std::string Standard() const;
  // Load-cell grid.
  std::string Grid() const;
  std::string GridRows() const;
  std::string GridColumns() const;
  std::string CellA() const;
  std::string CellB() const;
  // Loads.
  std::string DeadLoad() const;
  std::string LiveLoadTable() const;
  std::string SelfWeight() const;
  std::string RackTable() const;
  std::string ForkliftTable() const;
  // Results.
  // The model the analysis solved: its plates and nodes, the subgrade
  // modulus the plates bear on, the load cases and what the settlement
  // holds.
  std::string SolvedModel() const;
  std::string MaxDZ() const;
  std::string MaxGroundStress() const;
  std::string MaxStress11() const;
  std::string MaxConcreteStress() const;
  std::string MaxReinforcementStress() const;
  std::string MaterialStressTable() const;
  std::string MaxMoment11() const;
  std::string MaxMoment22() const;
  std::string MinMoment11() const;
  std::string MinMoment22() const;
  // Allowable values and checks.
  std::string AllowableGroundStress() const;
  std::string FlexuralStrength() const;
  std::string CompressiveStrength() const;
  std::string ReinforcementStrength() const;
  std::string MudSlabStress() const;
  std::string MudSlabAllowableStress() const;
  std::string RackPunching() const;
  std::string ForkliftPunching() const;
  std::string WireNetArea() const;
  std::string SubgradeDragArea() const;
  std::string VerificationTable() const;
  // Unit symbols, quantities 0 to 10 and the pressure.
  template <int Q> std::string UnitSymbol() const;
  std::string SmallLengthSymbol() const;
  std::string SoilStressSymbol() const;
  std::string PressureSymbol() const;
  // Lunetta piers.
  std::string PierAxialForce1() const;
  std::string PierMoment1() const;
  std::string PierRatio1() const;
  std::string PierRatioVerdict1() const;
  std::string PierTensionForce() const;
  std::string PierConcreteStress() const;
  std::string PierTensileStress() const;
  std::string PierTensileRatio() const;
  std::string PierTensileVerdict() const;
  std::string PierAxialForce2() const;
  std::string PierMoment2() const;
  std::string PierRatio2() const;
  std::string PierRatioVerdict2() const;
  std::string PierResistingMoment() const;
  std::string BucklingAxialForce1() const;
  std::string BucklingMoment1() const;
  std::string BucklingVerdict1() const;
  std::string BucklingAxialForce2() const;
  std::string BucklingMoment2() const;
  std::string BucklingVerdict2() const;
  std::string PierSlenderness() const;
  std::string PierSlendernessWarning() const;
  std::string PierBarRatio() const;
  std::string PierMaxAxialResistance() const;

  // Conditions.
  bool Always() const { return true; }
  bool LiveLoadPresent() const;
  bool RackPresent() const;
  bool ConcentratedPresent() const;
  bool ForkliftPresent() const;
  bool MudSlabPresent() const;
  bool CsaPresent() const;
  bool LunettaPresent() const;
  bool LunettaLowSlenderness() const;

private:
  double PressureFactor() const;
  const SOrvnPierReport& PierRecord(bool factored) const;
  // The record of the ratio keys: A for CSA A23.3, B otherwise.
  const SOrvnPierReport& RatioRecord() const;
  std::string PierRatio(int i) const;
  std::string PierRatioVerdict(int i) const;
  std::string BucklingVerdict(int i) const;
  double Minimum(int component) const;
  double Maximum(int component) const;
  // Self weight per area (N/m²) of domes and top slab.
  double SelfWeightPerArea() const;
  // Wire area per length of the active meshes (m²/m): the bottom mesh
  // only outside CSA A23.3.
  double ActiveWireArea() const;
  double DesignSteelStrength() const;
  // Punching resistance (N) of a loaded rectangle of these sides (m), on
  // its whole control perimeter or on `cut`, where free edges stop it or
  // neighbouring loads share it.
  double PunchingResistance(double sideX, double sideY, const SOrvnControlPerimeter* cut = nullptr) const;
  // Distance of the control perimeter from the loaded area (m): 1.5 h
  // (Eurocode 2), d/2 (CSA A23.3).
  double PunchingControlDistance() const;
  // Length of the whole control perimeter of a lone loaded rectangle (m).
  double InteriorPerimeter(double sideX, double sideY) const;
  // One punching check per concentrated load (forces in N), racks first:
  // the check of the load that uses its resistance most, with the control
  // perimeter it was made on.
  struct SPunching {
    std::string name;
    double acting, resistance;
    double perimeter = 0; // m
    std::string where;    // "interior", "edge", "corner", and what shares it
  };
  std::vector<SPunching> PunchingChecks() const;
  // The punching lines of the checks whose name starts with `kind`.
  std::string PunchingTable(const char* kind) const;

  TOrvnModel* m_model;
  const TPressureUnitPair* m_pressure;
  const IOrvnReportResults* m_results = nullptr;
  std::unordered_map<std::string, ValueFunction> m_values;
  std::unordered_map<std::string, ConditionFunction> m_conditions;
  std::vector<std::string> m_valueNames;
  std::vector<std::string> m_conditionNames;
};
