// Concrete: a catalogue element with the allowable stresses and the
// strength values derived from Rck. Rck and fck in MPa, the rest in Pa.
#pragma once

#include <string>

#include "foundation/CatElement.h"

class TConcrete;

// What a design code may answer in place of the concrete's stored values.
// The default bodies answer with the stored values.
class IConcreteMaterialRule {
public:
  virtual ~IConcreteMaterialRule() = default;
  virtual std::string GetName(const TConcrete& concrete) const;
  virtual double GetFctm(const TConcrete& concrete) const;
  virtual double GetFcfm(const TConcrete& concrete) const;
  virtual double GetThirdTensileValue(const TConcrete& concrete) const;
  virtual double GetTauRd(const TConcrete& concrete) const;
  virtual double GetModulusValue(const TConcrete& concrete, int index) const;
  virtual double GetE(const TConcrete& concrete) const;
  virtual double GetGammaC() const;
};

// Flag of the element: E given by the user, not recomputed from Rck.
constexpr int kConcreteModulusByUser = 0x100000;
// Flag of an element changed by a page since the last confirmation.
constexpr int kCatElementChanged = 8;
// Flag of an element added by the user.
constexpr int kCatElementByUser = 1;

class TConcrete : public TCatElement {
  DECLARE_SERIAL(TConcrete)
public:
  TConcrete();
  TConcrete(double value, int isRck);

  int Notify(int code, int a, std::intptr_t b) override;
  void Update() override {}
  void Serialize(CArchive& ar) override;
  void CopyValues(const TCatElement& other, int withLinks) override;
  std::string GetName() const override;
  int GetPageCount() const override { return 1; }
  const CRuntimeClass* GetPageClass(int index) const override;
  std::string GetKindName() const override { return "Calcestruzzo"; }

  void SetRck(double rck);
  void SetFck(double fck);
  void SetGammaC(double value);
  void SetE(double value) { m_e = value; }
  bool IsModulusComputed() const { return !(m_attribute & kConcreteModulusByUser); }

  double GetRck() const { return m_rck; }
  double GetFck() const { return m_fck; }
  double GetFckCopy() const { return m_fckCopy; }
  // Allowable stress 0 (sigma_c), 1 (tau_c0), 2 (tau_c1) in Pa.
  double GetAllowableStress(int i) const { return m_allowable[i]; }

  // With a rule the rule answers, else the stored values.
  double GetFctm(const IConcreteMaterialRule* rule = nullptr) const;
  double GetFcfm(const IConcreteMaterialRule* rule = nullptr) const;
  double GetTauRd(const IConcreteMaterialRule* rule = nullptr) const;
  // 0: Ecm, 1: Ecm / gamma_c.
  double GetModulusValue(int index, const IConcreteMaterialRule* rule = nullptr) const;
  double GetE(const IConcreteMaterialRule* rule = nullptr) const;
  double GetGammaC(const IConcreteMaterialRule* rule = nullptr) const;
  double GetFctk005(const IConcreteMaterialRule* rule = nullptr) const { return 0.7 * GetFctm(rule); }
  double GetFctk095(const IConcreteMaterialRule* rule = nullptr) const { return 1.3 * GetFctm(rule); }
  double GetFctd(const IConcreteMaterialRule* rule = nullptr) const { return GetFctk005(rule) / GetGammaC(rule); }
  // Design compressive strength in Pa.
  double GetFcd(const IConcreteMaterialRule* rule = nullptr) const { return m_fck * 1e6 / GetGammaC(rule); }

  // Name style: only styles 4 and 6 build the name from the strengths.
  static constexpr int kNameStyle = 2;
  // The name in a style: 4 and 6 give the rule's name when there is a rule,
  // else "C<fck>/<Rck>" in whole MPa; other styles the element's own name.
  std::string GetStyledName(int style, const IConcreteMaterialRule* rule = nullptr) const;

private:
  friend class IConcreteMaterialRule;
  void ComputeAllowableStresses();
  void ComputeStrengthValues();

  double m_rck = 30;
  double m_fckCopy = 25;
  double m_fck = 24.9;
  double m_fctm = 0;
  double m_tauRd = 0;
  double m_modulus[2] = {0, 0};
  double m_gammaC = 1.6;
  double m_e = 0;
  double m_allowable[3] = {0, 0, 0};
};

// The classes of the concrete's pages (0 allowable stresses, 1 limit
// states), which the windows register; GetPageClass answers them (null
// until then).
void SetConcretePageClass(int index, const CRuntimeClass* page);
