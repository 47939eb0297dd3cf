// Transient heat conduction run straight from the geometric model: one
// mesh, then the whole time list.
#include <memory>
#include <string>

#include "solver/core/ApiErrors.h"
#include "solver/core/FieldProblems.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoProblems.h"

namespace Tarq {

namespace {

class TGeoTransientHeatProblem : public TGeoProblem {
public:
  using TGeoProblem::TGeoProblem;

  bool SetOutputPath(const char* path) override
  {
    m_path = path != nullptr ? path : "";
    return true;
  }

  // Refined to the vertex spacings whatever the flags in force, which
  // choose the element shapes only: a mesh of the rim alone would carry no
  // field inside. A mesh that cannot be built is never analysed.
  bool Finish() override
  {
    if (m_path.empty() || MeshAndGenerate(*m_model, nullptr, nullptr, true) != kOk)
      return false;
    auto problem = std::make_unique<TFemTransientHeatPbm>();
    TFemTransientHeatPbm* heat = problem.get();
    m_model->generated->SetProblem(std::move(problem), true);
    heat->SetResultMask(0xffff);
    heat->InitTimeScheme();
    return heat->SetOutputPath(m_path, false) && heat->BuildProblem() && heat->Solve();
  }

private:
  std::string m_path;
};

} // namespace

std::unique_ptr<TGeoProblem> NewTransientHeatProblem(GeoApi& model)
{
  return std::make_unique<TGeoTransientHeatProblem>(&model);
}

} // namespace Tarq
