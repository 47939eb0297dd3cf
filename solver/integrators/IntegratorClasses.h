// The integrator classes of the element families. The element-type
// factories make them with their integration rules.
#pragma once

#include "solver/integrators/BeamIntegrator.h"
#include "solver/integrators/BrickIntegrator.h"
#include "solver/integrators/CoupledIntegrator.h"
#include "solver/integrators/ElasticIntegrator.h"
#include "solver/integrators/FieldIntegrator.h"
#include "solver/integrators/IntegratorRules.h"
#include "solver/integrators/PlanarIntegrator.h"
#include "solver/integrators/QuadM6Integrator.h"
#include "solver/integrators/Shell3Integrator.h"
#include "solver/integrators/Shell4Integrator.h"
