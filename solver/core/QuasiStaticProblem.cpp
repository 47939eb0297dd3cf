/*
 * Solves a time-dependent coupled problem as one linear system per time step. BuildProblem checks
 * the properties, lays out the matrix pattern once and sizes the vectors; after it, Solve resets
 * the time and calls SolveStep until the time table ends or a step fails. Within a step m_loads
 * goes into the solver as the right-hand side and comes out as the solution, which is copied to
 * m_current for the time scheme to close the step. Results and the monitoring line follow only
 * once the solution has proved finite.
 */
#include "solver/core/QuasiStaticProblem.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "solver/core/Failures.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/Trace.h"
#include "solver/core/UMFSparse.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

// Stiffness, capacity and loads: what a step's system takes.
constexpr int kStepMask = kStiffnessPass | kDampingPass | kLoadPass;

// The first node within 2⁻²³ of a point (squared distance), or null.
const TFemNode* NodeNear(const TFemModel& model, double x, double y, double z)
{
  constexpr double kTolerance = 1.1920928955078125e-07;
  for (const auto& node : model.nodes) {
    if (!node)
      continue;
    const double dx = node->x - x, dy = node->y - y, dz = node->z - z;
    if (dx * dx + dy * dy + dz * dz < kTolerance * kTolerance)
      return node.get();
  }
  return nullptr;
}

// A coupled property whose skeleton or fluid values cannot be used stops
// the build, named in the output, before any element is formed.
bool CoupledPropertiesUsable(const TFemModel& model)
{
  for (const auto* list : {&model.plateProperties, &model.brickProperties})
    for (size_t i = 0; i < list->size(); ++i) {
      // An empty slot or a property of another kind casts to null and is passed over.
      const auto* coupled = dynamic_cast<const TFemProperty_u_p*>((*list)[i].get());
      if (coupled == nullptr)
        continue;
      const char* fault = coupled->Elastic() == nullptr || coupled->Porous() == nullptr
                              ? "coupled property without its skeleton or its fluid"
                              : CoupledValuesFault(*coupled->Elastic(), *coupled->Porous());
      if (fault == nullptr)
        continue;
      const int type = list == &model.plateProperties ? kPlateFamily : kBrickFamily;
      ReportFailure(EntityFailure(ModelAPI_FailureCoupledProperty, type, static_cast<int>(i)), {},
                    "\r\nPropriet\xE0 %d \"%s\": %s.", static_cast<int>(i) + 1, coupled->name.c_str(), fault);
      return false;
    }
  return true;
}

bool AllFinite(const TMatrix& m)
{
  for (int r = 0; r < m.Rows(); ++r)
    for (int c = 0; c < m.Cols(); ++c)
      if (!std::isfinite(m(r, c)))
        return false;
  return true;
}

} // namespace

TFemQuasiStaticPbm::TFemQuasiStaticPbm()
{
  GlobalTime().SetSchema(std::make_unique<TFemTimeWeightedResidual>(&GlobalTime(), this));
}

// Defined here because the header only declares TUMFSparse, and unique_ptr needs the whole type to
// delete it.
TFemQuasiStaticPbm::~TFemQuasiStaticPbm() = default;

TMatrix* TFemQuasiStaticPbm::GetMatrixByKind(int kind)
{
  if (kind == kCurrentSolution)
    return &m_current;
  // After a solve m_loads is the solution, as the solver overwrites the right-hand side in place.
  return kind == 8 ? &m_kept : &m_loads;
}

std::unique_ptr<TFemResultsManager> TFemQuasiStaticPbm::NewResultsManager()
{
  return std::make_unique<TFemQSResultsManager>(m_resultMask, this);
}

bool TFemQuasiStaticPbm::SetOutputPath(const std::string& path, bool readOnly)
{
  // The history goes beside the result file, never into the current folder.
  m_historyPath = (std::filesystem::path(path).parent_path() / "out.txt").string();
  const bool opened = TStaticProblem::SetOutputPath(path, readOnly);
  SetFieldAnalysis(false);
  return opened;
}

bool TFemQuasiStaticPbm::BuildProblem()
{
  // The old system goes first, so a rebuild that fails leaves nothing of the earlier one behind.
  m_stepSystem.reset();
  if (Model() == nullptr || !CoupledPropertiesUsable(*Model()))
    return false;
  if (!BuildSteps("\r\nSolutore lineare dinamico", false, true))
    return false;
  m_stepSystem = std::make_unique<TUMFSparse>();
  if (!LayOutPattern(*m_stepSystem, false))
    return false;
  const int n = m_freeCount + m_extraCount;
  m_current.Resize(n, 1);
  m_kept.Resize(n, 1);
  // Each step lays out its own case in the file.
  m_built = true;
  PrintOut("\r\nNumero equazioni %d", n);
  return true;
}

bool TFemQuasiStaticPbm::FormSystem()
{
  if (!m_built || Model() == nullptr || Model()->loadCases.empty())
    return false;
  PrintOut("\r\nCalcolo matrice tangente");
  if (!FormTangent(*m_stepSystem, kStepMask))
    return false;
  PrintOut("\r\nCalcolo termini noti");
  return true;
}

double TFemQuasiStaticPbm::MonitoredValue(const TFemNode* node, int freedom) const
{
  // A missing node, or a freedom without an equation, gives a negative number and so reads as 0.
  const int e = node != nullptr && node->dof ? node->GetEquation(freedom, 0, CurrentTimeScheme()) : -1;
  return e >= 0 && e < m_loads.Rows() && m_loads.Cols() > 0 ? m_loads(e, 0) : 0.0;
}

bool TFemQuasiStaticPbm::SolveStep()
{
  if (!m_built || !m_results || Model() == nullptr || Model()->loadCases.empty())
    return false;
  TFemTime& time = GlobalTime();
  if (!BeginTimeStep())
    return false;
  if (!FormSystem())
    return false;
  if (!m_stepSystem->Solve(m_loads)) {
    ReportSingularSystem();
    return false;
  }
  // Values out of range overflow the system instead of failing it; such a
  // step is never written as a result.
  if (!AllFinite(m_loads)) {
    STarqFailure data = NoFailureData(ModelAPI_FailureNotFiniteAtTime);
    data.time = time.CurrentTime();
    ReportFailure(data, {}, "\r\nSoluzione non finita al tempo %.4g.", time.CurrentTime());
    return false;
  }
  // EndStep receives m_current, so the solution has to be in it first.
  for (int e = 0; e < m_current.Rows(); ++e)
    m_current(e, 0) = m_loads(e, 0);
  if (!CurrentTimeScheme()->EndStep(this, m_current) || !ComputeResults() || !m_results->WriteResults())
    return false;
  std::string line;
  // Only Solve looks up the two nodes. Callers that use SolveStep alone leave both pointers null
  // and get 0 in both columns.
  FormatString(line, "%8.2lf\t %12.4e\t %12.4e", time.CurrentTime(), MonitoredValue(m_monitored[0], kDY),
               MonitoredValue(m_monitored[1], kDZ));
  PrintOut("\r\n%s", line.c_str());
  // A history that cannot be written fails the step, named with its cause.
  std::ofstream history;
  // Opened and closed at each step in append mode, so the lines of earlier steps are on file if a
  // later one fails, and a new run adds to an existing file. The result case is already written at
  // this point.
  if (!OpenWrittenFile(history, m_historyPath, std::ios::app))
    return false;
  history << line << '\n';
  return CloseWrittenFile(history, m_historyPath);
}

bool TFemQuasiStaticPbm::Solve()
{
  if (!ReadyToStep())
    return false;
  TFemTime& time = GlobalTime();
  time.Reset();
  // The size stays the same; the call is here to give the zero state the run starts from.
  m_current.Resize(m_current.Rows(), 1);
  // A model without a node at one of these points still runs; its column shows 0.
  m_monitored[0] = NodeNear(*Model(), 0.0, 650.0, 0.0);
  m_monitored[1] = NodeNear(*Model(), 0.0, 0.0, 0.0);
  bool ok = true;
  // ok is tested first, so the time stays at the step that failed.
  while (ok && time.Advance())
    ok = SolveStep();
  // The close stands before ok in the expression, so it is called even after a failed step.
  ok = m_results->CloseResultFile() && ok;
  return ok;
}

void TFemQuasiStaticPbm::KeepCurrentSolution()
{
  m_kept = m_current;
}

} // namespace Tarq
