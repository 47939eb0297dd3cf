// Analyses run straight from the geometric model: each meshes the model,
// generates the finite-element model and solves it its own way.
// GeoAPI_SolveProblem calls SetOutputPath, Run and Finish in this order.
#pragma once

#include <memory>
#include <string>

#include "solver/core/TarqSolver.h"
#include "solver/elements/SectionIntegrals.h"

namespace Tarq {

struct GeoApi;

class TGeoProblem {
public:
  explicit TGeoProblem(GeoApi* model) : m_model(model) {}
  virtual ~TGeoProblem() = default;
  TGeoProblem(const TGeoProblem&) = delete;
  TGeoProblem& operator=(const TGeoProblem&) = delete;

  void SetModel(GeoApi* model) { m_model = model; }

  virtual bool SetOutputPath(const char*) { return true; }
  // Prepares the geometric model; false when it cannot be analysed.
  virtual bool Run() { return true; }
  // Meshes and generates the finite-element model, with a plain static
  // problem when the model had none; solves nothing.
  virtual bool Finish();

protected:
  GeoApi* m_model;
};

// Torsion and shear constants of a plane section: three unit Neumann
// problems of the Laplace equation on the section moved into its centroidal
// principal frame, written to "~tmpNeumann.shr" in the folder of the output
// path (the current directory when the path names none).
class TGeoNeumann : public TGeoProblem {
public:
  explicit TGeoNeumann(GeoApi* model);
  ~TGeoNeumann() override;

  bool SetOutputPath(const char* path) override;
  bool Run() override;
  bool Finish() override;

  // The eleven constants; zeros until a solve succeeds.
  SSteadyData GetData() const;

  // Wall-clock seconds of the last Finish's steps.
  struct StepTimes {
    double meshing = 0, generation = 0, solve = 0, results = 0;
  };
  const StepTimes& Times() const { return m_times; }

private:
  // The caller's outline, cases and properties while a solve works on
  // them; put back whatever the solve's outcome. The mesh flags the solve
  // sets stay in force, as later analyses of the same session expect.
  struct CallerModel;
  std::unique_ptr<CallerModel> m_caller;
  void KeepCallerModel();
  void RestoreCallerModel();

  bool m_prepared = false;  // Run succeeded since the last Finish
  std::string m_resultPath; // the result file beside the output path
  SectionValues m_pending;  // of the outline Run prepared
  SectionValues m_values;   // of the last solve
  double m_xc = 0.0, m_yc = 0.0;
  double m_const = 0.0;
  double m_iwarp = 0.0;
  StepTimes m_times;
};

// The problem of a GeoAPI_SetProblem code on the model: 1 the section
// constants, 2 transient heat, 0 adaptive spacing, 4 quasi-static (fracture
// when a region's property is a fracture property). Null for a code with no
// analysis.
std::unique_ptr<TGeoProblem> MakeGeoProblem(int code, GeoApi& model);

// The analyses of the other codes, each built in its own file; null while
// it is not built.
std::unique_ptr<TGeoProblem> NewAdaptiveSpacingProblem(GeoApi& model);
std::unique_ptr<TGeoProblem> NewTransientHeatProblem(GeoApi& model);
std::unique_ptr<TGeoProblem> NewQuasiStaticProblem(GeoApi& model);
std::unique_ptr<TGeoProblem> NewFracturePbm(GeoApi& model);

} // namespace Tarq
