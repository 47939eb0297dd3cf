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
  // Always refined, so that a mesh made from an adapted spacing differs
  // from the first one only where the spacing changed.
  if (MeshAndGenerate(geo, nullptr, m_field.Empty() ? nullptr : &m_field, true) != kOk ||
      geo.generated == nullptr || geo.generated->GetElementCount(kPlateFamily) == 0)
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
    WriteNodalSolution(DiagnosticFolder(), "SolPrj", m_step, *geo.generated, *start,
                       UnderDiscontinuousGalerkin());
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

bool TGeoQuasiStaticPbm::ErrorIndicator(TStressErrors* measured)
{
  TFemQuasiStaticPbm* problem = Problem();
  const TMatrix* solution = problem != nullptr ? problem->GetMatrixByKind(kCurrentSolution) : nullptr;
  if (solution == nullptr)
    return false;
  // The bound is a tenth of the mean.
  TStressErrors local;
  TStressErrors& errors = measured != nullptr ? *measured : local;
  TFemModel& model = *m_model->generated;
  if (!ComputeStressErrors(model, *problem, *solution, 0.1, errors,
                           [this](const std::vector<TMatrix>& tables) { WriteFlowFiles(tables); }))
    return false;
  return errors.AnyPlateAbove(model);
}

double TGeoQuasiStaticPbm::AdaptSpacing(const TStressErrors& measured)
{
  const double admissible = measured.admissible;
  // Finer by (η / e)^(4/3) where the error is above the bound.
  auto factor = [admissible](double e) { return e > admissible ? std::pow(admissible / e, 4.0 / 3.0) : 1.0; };
  auto finest = [this](double x, double y) {
    const double h = m_unadapted.SpacingAt(x, y);
    return kFinestFraction * (h > 0 ? h : m_unadapted.Smallest());
  };
  TSpacingAdaptation adaptation =
      Tarq::AdaptSpacing(m_model->model, *m_model->generated, measured.errors, factor,
                         m_unadapted.Empty() ? std::function<double(double, double)>() : finest);
  WriteSpacingContours(adaptation, m_step);
  // Each re-mesh places its nodes a little differently, and a node's own
  // spacing drifts with them: measured against it, a field already at its
  // floor would ask for a new solve every time. The new field is measured
  // against the one this mesh was made from, at the same points.
  const TAdaptedSpacing& before = m_field.Empty() ? m_unadapted : m_field;
  double finer = 1.0;
  for (const TBoundaryPoint& sample : adaptation.field.Samples())
    if (const double old = before.SpacingAt(sample.x, sample.y); old > 0)
      finer = std::min(finer, sample.spacing / old);
  // A field no finer keeps the one in force, so that the next step meshes
  // as this one did and takes its state over node for node, instead of
  // losing a little of it to every projection.
  if (finer < kFinerRatio)
    m_field = std::move(adaptation.field);
  return finer;
}

void TGeoQuasiStaticPbm::WriteFlowFiles(const std::vector<TMatrix>& tables) const
{
  const std::string folder = DiagnosticFolder();
  const char* names[2] = {"Vel-X%d.txt", "Vel-Y%d.txt"};
  for (int k = 0; k < 2; ++k) {
    TDiagnosticFile out;
    if (!out.OpenInspection(folder, "Vel", FormatFileName(names[k], m_step)))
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
  TDiagnosticFile out;
  if (out.OpenInspection(DiagnosticFolder(), "Out",
                         FormatFileName("FileOut%d(t=%.1lf).txt", m_step, GlobalTime().CurrentTime())))
    m_model->generated->Write(out, nullptr);
}

bool TGeoQuasiStaticPbm::Finish()
{
  m_solves = 0;
  const bool done = m_adaptive ? FinishAdaptive() : FinishFixed();
  if (TFemQuasiStaticPbm* problem = Problem(); problem != nullptr && problem->ResultsManager() != nullptr)
    problem->ResultsManager()->CloseResultFile();
  return done;
}

bool TGeoQuasiStaticPbm::FinishFixed()
{
  // Without a time step nothing would be solved or written: no success.
  if (!Start())
    return false;
  RebuildSnapshot(false);
  if (!BuildStepMesh())
    return false;
  WriteModelFile();
  do {
    PrintStepHeader(m_step);
    TFemQuasiStaticPbm* problem = Problem();
    ++m_solves;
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
  m_field = TAdaptedSpacing();
  m_unadapted = TAdaptedSpacing();
  if (!Start())
    return false;
  do {
    bool remesh = true;
    // A step whose error stays above the bound is solved again on a finer
    // mesh, from the same carried-over state, while the mesh can still get
    // finer and at most kMaxSolvesPerStep times.
    for (int solves = 1;; ++solves) {
      PrintStepHeader(m_step);
      // At step 30 the indicator decides whether the step gets a new mesh.
      if (m_step == 30)
        remesh = ErrorIndicator();
      if (remesh && !BuildStepMesh())
        return false;
      if (m_unadapted.Empty())
        m_unadapted = MeshSpacings(m_model->model);
      WriteModelFile();
      TFemQuasiStaticPbm* problem = Problem();
      ++m_solves;
      if (problem == nullptr || !problem->SolveStep()) {
        WriteModelFile();
        return false;
      }
      WriteNodalSolution(DiagnosticFolder(), "Sol", m_step, *m_model->generated,
                         *problem->GetMatrixByKind(kCurrentSolution), UnderDiscontinuousGalerkin());
      if (!remesh) {
        problem->KeepCurrentSolution();
        RebuildSnapshot(true);
        m_step += 2;
        break;
      }
      TStressErrors measured;
      const bool above = ErrorIndicator(&measured);
      const double finer = measured.errors.empty() ? 1.0 : AdaptSpacing(measured);
      if (above && finer < kFinerRatio && solves < kMaxSolvesPerStep) {
        // The snapshot still holds the step's starting state.
        ++m_step;
        continue;
      }
      problem->KeepCurrentSolution();
      RebuildSnapshot(true);
      ++m_step;
      break;
    }
  } while (GlobalTime().Advance());
  return true;
}

std::unique_ptr<TGeoProblem> NewQuasiStaticProblem(GeoApi& model)
{
  return std::make_unique<TGeoQuasiStaticPbm>(&model);
}

} // namespace Tarq
