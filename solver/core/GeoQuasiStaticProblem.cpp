#include "solver/core/GeoQuasiStaticProblem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "solver/core/ApiErrors.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/QuasiStaticProblem.h"
#include "solver/core/StressErrorIndicator.h"
#include "solver/core/Trace.h"
#include "solver/elements/FemEntities.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

// The problem's kept solution: that of the last accepted step.
constexpr int kKeptSolution = 8;

// The name in a subfolder of the diagnostic folder; empty when diagnostics
// are off. A missing subfolder leaves the file unwritten.
std::string InspectionPath(const char* subfolder, const std::string& name)
{
  const std::string folder = DiagnosticFolder();
  if (folder.empty())
    return {};
  return (std::filesystem::path(folder) / subfolder / name).string();
}

} // namespace

TGeoQuasiStaticPbm::TGeoQuasiStaticPbm(GeoApi* model) : TGeoProblem(model) {}

TGeoQuasiStaticPbm::~TGeoQuasiStaticPbm()
{
  m_snapshot.Clear();
}

bool TGeoQuasiStaticPbm::SetOutputPath(const char* path)
{
  m_outputPath = path != nullptr ? path : "";
  return true;
}

TFemQuasiStaticPbm* TGeoQuasiStaticPbm::Problem() const
{
  if (m_model == nullptr || m_model->generated == nullptr)
    return nullptr;
  return dynamic_cast<TFemQuasiStaticPbm*>(m_model->generated->GetProblem());
}

bool TGeoQuasiStaticPbm::Start()
{
  // The step history goes beside the result file (the analysis's own
  // "out.txt"); nothing in the current folder is touched.
  m_step = 0;
  GlobalTime().Reset();
  return GlobalTime().Advance();
}

namespace {

void PrintStepHeader(int step)
{
  PrintOut("\r\n");
  PrintOut("\r\n Time: %.3lf", GlobalTime().CurrentTime());
  PrintOut("\r\n Num.: %3d\r\n", step + 1);
}

bool UnderDiscontinuousGalerkin()
{
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  return scheme != nullptr && scheme->GetKind() == kDiscontinuousGalerkinScheme;
}

} // namespace

bool TGeoQuasiStaticPbm::BuildStepMesh()
{
  if (m_model == nullptr)
    return false;
  GeoApi& geo = *m_model;
  if (MeshAndGenerate(geo) != kOk || geo.generated == nullptr || geo.generated->GetElementCount(kPlateFamily) == 0)
    return false;
  auto owned = std::make_unique<TFemQuasiStaticPbm>();
  TFemQuasiStaticPbm* problem = owned.get();
  geo.generated->SetProblem(std::move(owned), true);
  if (!problem->SetOutputPath(m_outputPath, false) || !problem->BuildProblem())
    return false;
  TMatrix* start = problem->GetMatrixByKind(kCurrentSolution);
  const int levels = std::max(EquationsPerFreedom(CurrentTimeScheme()), 1);
  // The first mesh of an analysis has nothing to carry over.
  if (start != nullptr && ProjectSnapshot(m_snapshot, *geo.generated, *start, levels) && m_writeSolutions)
    WriteNodalSolution(DiagnosticFolder(), "SolPrj", m_step,
                       *geo.generated, *start, UnderDiscontinuousGalerkin());
  return true;
}

void TGeoQuasiStaticPbm::RebuildSnapshot(bool accepted)
{
  TFemQuasiStaticPbm* problem = Problem();
  if (problem == nullptr)
    return;
  m_snapshot.Clear();
  SaveNumbering(*m_model->generated, m_snapshot, EquationsPerFreedom(CurrentTimeScheme()));
  const TMatrix* solution = problem->GetMatrixByKind(accepted ? kKeptSolution : kCurrentSolution);
  if (solution != nullptr)
    m_snapshot.solution = *solution;
  for (const TGeoRegion& region : m_model->model.regions)
    if (region.mesh.built)
      m_snapshot.AddMesh(region.mesh);
}

bool TGeoQuasiStaticPbm::ErrorIndicator()
{
  TFemQuasiStaticPbm* problem = Problem();
  const TMatrix* solution = problem != nullptr ? problem->GetMatrixByKind(kCurrentSolution) : nullptr;
  if (solution == nullptr)
    return false;
  // The bound is a tenth of the mean.
  TStressErrors measured;
  TFemModel& model = *m_model->generated;
  if (!ComputeStressErrors(model, *problem, *solution, 0.1, measured,
                           [this](const std::vector<TMatrix>& tables) { WriteFlowFiles(tables); }))
    return false;
  return measured.AnyPlateAbove(model);
}

void TGeoQuasiStaticPbm::WriteFlowFiles(const std::vector<TMatrix>& tables) const
{
  const std::string folder = DiagnosticFolder();
  if (folder.empty())
    return;
  const char* names[2] = {"Vel-X%d.txt", "Vel-Y%d.txt"};
  for (int k = 0; k < 2; ++k) {
    std::ofstream out(std::filesystem::path(folder) / "Vel" / FormatFileName(names[k], m_step));
    if (!out)
      continue;
    const int column = 3 + k;
    for (std::size_t p = 0; p < tables.size(); ++p) {
      const TMatrix& t = tables[p];
      auto at = [&](int row) { return row < t.Rows() && column < t.Cols() ? t(row, column) : 0.0; };
      out << FormatFileName("%d %lf %lf %lf", static_cast<int>(p) + 1, at(0), at(1), at(2)) << '\n';
    }
  }
}

void TGeoQuasiStaticPbm::WriteModelFile()
{
  if (m_model == nullptr || m_model->generated == nullptr)
    return;
  const std::string path =
      InspectionPath("Out", FormatFileName("FileOut%d(t=%.1lf).txt", m_step, GlobalTime().CurrentTime()));
  if (path.empty())
    return;
  std::ofstream out(path);
  if (out)
    m_model->generated->Write(out, nullptr);
}

bool TGeoQuasiStaticPbm::Finish()
{
  const bool done = m_adaptive ? FinishAdaptive() : FinishFixed();
  if (TFemQuasiStaticPbm* problem = Problem(); problem != nullptr && problem->ResultsManager() != nullptr)
    problem->ResultsManager()->CloseResultFile();
  return done;
}

bool TGeoQuasiStaticPbm::FinishFixed()
{
  if (!Start())
    return true;
  RebuildSnapshot(false);
  if (!BuildStepMesh())
    return false;
  WriteModelFile();
  do {
    PrintStepHeader(m_step);
    TFemQuasiStaticPbm* problem = Problem();
    if (problem == nullptr || !problem->SolveStep()) {
      WriteModelFile();
      return false;
    }
    if (m_writeSolutions)
      WriteNodalSolution(DiagnosticFolder(), "Sol", m_step, *m_model->generated,
                         *problem->GetMatrixByKind(kCurrentSolution), UnderDiscontinuousGalerkin());
    ++m_step;
  } while (GlobalTime().Advance());
  return true;
}

bool TGeoQuasiStaticPbm::FinishAdaptive()
{
  if (!Start())
    return true;
  do {
    PrintStepHeader(m_step);
    // At step 30 the indicator decides whether the step gets a new mesh.
    const bool remesh = m_step != 30 || ErrorIndicator();
    if (remesh && !BuildStepMesh())
      return false;
    WriteModelFile();
    TFemQuasiStaticPbm* problem = Problem();
    if (problem == nullptr || !problem->SolveStep()) {
      WriteModelFile();
      return false;
    }
    WriteNodalSolution(DiagnosticFolder(), "Sol", m_step, *m_model->generated,
                       *problem->GetMatrixByKind(kCurrentSolution), UnderDiscontinuousGalerkin());
    if (remesh)
      ErrorIndicator();
    // The mesh cannot follow the indicator yet (the mesher takes no
    // reference spacing): solved again, the step would meet the same mesh,
    // so it is taken as it is. The snapshot keeps its state, from which the
    // next step starts on its own mesh.
    problem->KeepCurrentSolution();
    RebuildSnapshot(true);
    m_step += remesh ? 1 : 2;
  } while (GlobalTime().Advance());
  return true;
}

std::unique_ptr<TGeoProblem> NewQuasiStaticProblem(GeoApi& model)
{
  return std::make_unique<TGeoQuasiStaticPbm>(&model);
}

} // namespace Tarq
