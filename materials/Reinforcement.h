// Reinforcing steel: a catalogue element with the values of the
// allowable-stress and the limit-state methods. Stresses and moduli in Pa.
#pragma once

#include "foundation/CatElement.h"

class TReinforcement : public TCatElement {
  DECLARE_SERIAL(TReinforcement)
public:
  TReinforcement();
  TReinforcement(double sigmaAdm, double fyk, double ftk, double a5, double n);

  // The five values of a steel grade; smooth bars cleared.
  void Init(double sigmaAdm, double fyk, double ftk, double a5, double n);

  // Code 3 after an edit: clears the changed flag and updates the beams that
  // use the steel. Anything else goes to the linked parameters.
  int Notify(int code, int a, std::intptr_t b) override;
  void Update() override {}
  void Serialize(CArchive& ar) override;
  void CopyValues(const TCatElement& other, int withLinks) override;
  int GetPageCount() const override { return 1; }
  const CRuntimeClass* GetPageClass(int index) const override;
  std::string GetKindName() const override { return "Acciaio"; }

  // 0 keeps the old value.
  void SetAllowableStress(double value);
  void SetGammaS(double value) { m_gammaS = value; }
  void SetN(double value) { m_n = value; }
  void SetEs(double value) { m_es = value; }
  void SetFyk(double value) { m_fyk = value; }
  void SetFtk(double value) { m_ftk = value; }
  void SetA5(double value) { m_a5 = value; }
  void SetSmoothBar(int value) { m_smoothBars = value; }
  void SetAlternativeFactor(double value) { m_alternativeFactor = value; }

  double GetElasticModulus() const { return m_es; }
  double GetN() const { return m_n; }
  double GetAllowableStress() const { return m_sigmaAdm; }
  double GetFyk() const { return m_fyk; }
  double GetFtk() const { return m_ftk; }
  double GetGammaS() const { return m_gammaS; }
  double GetA5() const { return m_a5; }
  double GetAlternativeFactor() const { return m_alternativeFactor; }
  int IsSmoothBar() const { return m_smoothBars; }

  double GetFyd() const { return m_fyk / m_gammaS; }
  double GetYieldStrain() const { return GetFyd() / m_es; }
  // Elastic-perfectly-plastic law in the program's stress unit; the plateau
  // is positive whatever the sign of the strain. `alternative` divides fyk
  // by the alternative factor in place of gamma_s.
  double GetStress(double strain, int alternative) const;

private:
  double m_es = 2.06e11;
  double m_n = 15;
  double m_sigmaAdm = 255e6;
  double m_fyk = 430e6;
  double m_ftk = 540e6;
  double m_gammaS = 1.15;
  double m_a5 = 0.12;
  double m_alternativeFactor = 1.0;
  int m_smoothBars = 0;
};

// Notified by the materials when an edit is confirmed: the concrete beams
// (built elsewhere) register a handler that updates their connected beams.
using TMaterialUserUpdate = int (*)(TParameter* user);
void SetMaterialUserUpdate(TMaterialUserUpdate update);
// Calls the handler for every parameter linked to `element`.
void UpdateMaterialUsers(TParameter& element);

// The classes of the steel's pages (0 allowable stresses, 1 limit states),
// which the windows register; GetPageClass answers them (null until then).
void SetReinforcementPageClass(int index, const CRuntimeClass* page);
