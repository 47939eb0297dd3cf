// The integrator classes of the element families. The element-type
// factories make them with their integration rules.
#pragma once

#include "solver/integrators/ElasticIntegrator.h"
#include "solver/integrators/IntegratorRules.h"
#include "solver/integrators/PlanarIntegrator.h"
#include "solver/integrators/Shell4Integrator.h"

namespace Tarq {

// Families whose element mathematics is still to come: they refuse to
// bind, so no element of theirs is assembled or reported with numbers of
// another family.
template <class Base> class TPendingIntegrator : public Base {
public:
  bool Prepare(TFemElement*, TFemProblem*) override { return false; }
};

class TFemQM6Integrator : public TPendingIntegrator<TFemPlateIntegrator> {};
class TFemTri3Integrator : public TPendingIntegrator<TFemPlateIntegrator> {};
class TFemBrickIntegrator : public TPendingIntegrator<TFemElasticIntegrator> {};
class TFemBrickH33Integrator : public TPendingIntegrator<TFemElasticIntegrator> {};

// Field (heat, potential) elements.
class TFemSteadyFieldIntgr : public TFemElementIntegrator, public TFemRuleOwner {};
class TFemPlateSFIntgr : public TFemSteadyFieldIntgr {};

// Beams and the coupled displacement-pressure elements bring their own
// rules.
class TFemBeamIntegrator : public TFemElementIntegrator {};
class TFemUPIntegrator : public TFemElementIntegrator {};

} // namespace Tarq
