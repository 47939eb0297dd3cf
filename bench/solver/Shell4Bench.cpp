// The slab's element work: binding a four-node shell on Winkler soil and
// forming its 24 x 24 stiffness, once per element of every assembly.
#include <benchmark/benchmark.h>

#include <memory>

#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/LibraryInit.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Property.h"
#include "solver/integrators/Shell4Integrator.h"

namespace {

class StaticProblem : public Tarq::TFemProblem {
public:
  int GetAnalysisCode() const override { return Tarq::kStaticAnalysis; }
};

void BM_Shell4OnSoil(benchmark::State& state)
{
  Tarq::InitialiseSolverLibrary();
  {
    Tarq::TFemModel model;
    model.Initialize(true);
    StaticProblem problem;
    const double corners[4][2] = {{0, 0}, {0.25, 0}, {0.25, 0.25}, {0, 0.25}};
    for (const auto& c : corners)
      model.nodes.push_back(std::make_unique<Tarq::TFemNode>(c[0], c[1], 0.0));
    auto property = std::make_unique<Tarq::TPlateElasticProperty>();
    property->analysis = Tarq::kNormalAnalysis;
    property->modulus = 3.0e7;
    property->poisson = 0.2;
    property->membraneThickness = property->bendingThickness = 0.2;
    model.plateProperties.push_back(std::move(property));
    auto plate = std::make_unique<Tarq::TFemPlate>();
    plate->nodes = {0, 1, 2, 3};
    plate->propertyIndex = 0;
    plate->index = 0;
    Tarq::TFemPlate* element = plate.get();
    model.plates.push_back(std::move(plate));
    auto* shell =
        dynamic_cast<Tarq::TFemQuad4Integrator*>(element->GetProperty()->CreateIntegrator(element, &problem));
    for (auto _ : state) {
      shell->SetFoundationModulus(5.0e4);
      shell->Prepare(element, &problem);
      shell->FormSystemMatrix();
      benchmark::DoNotOptimize(shell->Stiffness().Data());
      shell->Release();
    }
    state.SetItemsProcessed(state.iterations());
  }
  Tarq::ShutdownSolverLibrary();
}
BENCHMARK(BM_Shell4OnSoil);

} // namespace
