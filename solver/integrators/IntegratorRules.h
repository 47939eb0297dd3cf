// The integration rules an integrator owns: stiffness, result and mass
// (the mass rule null when the mass is integrated with the stiffness rule).
#pragma once

#include <memory>

#include "solver/elements/IntegrPoint.h"

namespace Tarq {

class TFemRuleOwner {
public:
  void SetRules(std::unique_ptr<TFemIntegrPoint> stiffness, std::unique_ptr<TFemIntegrPoint> result,
                std::unique_ptr<TFemIntegrPoint> mass)
  {
    m_stiffnessRule = std::move(stiffness);
    m_resultRule = std::move(result);
    m_massRule = std::move(mass);
  }
  TFemIntegrPoint* StiffnessRule() const { return m_stiffnessRule.get(); }
  TFemIntegrPoint* ResultRule() const { return m_resultRule.get(); }
  TFemIntegrPoint* MassRule() const { return m_massRule.get(); }

private:
  std::unique_ptr<TFemIntegrPoint> m_stiffnessRule;
  std::unique_ptr<TFemIntegrPoint> m_resultRule;
  std::unique_ptr<TFemIntegrPoint> m_massRule;
};

} // namespace Tarq
