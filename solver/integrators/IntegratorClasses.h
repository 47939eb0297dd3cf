// The integrator classes of the element families. The element-type
// factories make them with their integration rules; the element
// mathematics of each family fills them.
#pragma once

#include <memory>

#include "solver/elements/IntegrPoint.h"
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

// Rules owned by an integrator: stiffness, result and mass (the mass rule
// null when the mass is integrated with the stiffness rule).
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

// Displacement elements.
class TFemElasticIntegrator : public TFemElementIntegrator, public TFemRuleOwner {};
class TFemPlateIntegrator : public TFemElasticIntegrator {};
class TFemQuad4Integrator : public TFemPlateIntegrator {};
class TFemQM6Integrator : public TFemPlateIntegrator {};
class TFemTri3Integrator : public TFemPlateIntegrator {};
class TFemBrickIntegrator : public TFemElasticIntegrator {};
class TFemBrickH33Integrator : public TFemElasticIntegrator {};

// Field (heat, potential) elements.
class TFemSteadyFieldIntgr : public TFemElementIntegrator, public TFemRuleOwner {};
class TFemPlateSFIntgr : public TFemSteadyFieldIntgr {};

// Beams and the coupled displacement-pressure elements bring their own
// rules.
class TFemBeamIntegrator : public TFemElementIntegrator {};
class TFemUPIntegrator : public TFemElementIntegrator {};

} // namespace Tarq
