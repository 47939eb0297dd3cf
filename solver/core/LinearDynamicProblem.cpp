/*
 * Steps a linear dynamic model through the global time list, solving one linear system per step.
 * BuildProblem lays out the matrix pattern and sizes the state once; Solve then clears, forms and
 * solves that same system at each time. The right-hand side in m_loads is replaced by the
 * solution, which the time scheme takes at the end of the step. The scheme and the problem share
 * the state matrices through GetMatrixByKind, and the scheme itself lives in the global time, so
 * SetOutputPath and BuildProblem must come before Solve.
 */
#include "solver/core/LinearDynamicProblem.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "solver/core/Callbacks.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/Trace.h"
#include "solver/core/UMFSparse.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/NodeDoF.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

// Attributes that add stiffness, damping, mass or loads to a step.
constexpr int kStepMask = kStiffnessPass | kDampingPass | kMassPass | kLoadPass;

} // namespace

TFemLinearDynamicPbm::TFemLinearDynamicPbm()
{
  // The global time takes ownership of the scheme, so constructing this problem replaces whichever
  // scheme was set there before.
  auto scheme = std::make_unique<TFemTimeDiscontGalerkin>(&GlobalTime(), this);
  scheme->SetDamping(0.05, 0.05);
  GlobalTime().SetSchema(std::move(scheme));
}

TFemLinearDynamicPbm::~TFemLinearDynamicPbm() = default;

TMatrix* TFemLinearDynamicPbm::GetMatrixByKind(int kind)
{
  // Kinds 1 to 3 are the work matrices, so kind 2 gives m_work[1]; a kind outside both ranges
  // falls through to the loads, never to null.
  if (kind >= 1 && kind <= 3)
    return &m_work[kind - 1];
  if (kind >= kStartDisplacement && kind <= kEndVelocity)
    return &m_state[kind - kStartDisplacement];
  return &m_loads;
}

bool TFemLinearDynamicPbm::SetOutputPath(const std::string& path, bool readOnly)
{
  // The history goes beside the result file, never into the current folder.
  m_historyPath = (std::filesystem::path(path).parent_path() / "out.txt").string();
  return TStaticProblem::SetOutputPath(path, readOnly);
}

bool TFemLinearDynamicPbm::BuildProblem()
{
  // Dropped first, so that a failed BuildSteps leaves no system from an earlier build.
  m_stepSystem.reset();
  if (!BuildSteps("\r\nSolutore lineare dinamico", false, true))
    return false;
  m_stepSystem = std::make_unique<TUMFSparse>();
  if (!LayOutPattern(*m_stepSystem, false))
    return false;
  const int n = m_freeCount + m_extraCount;
  for (TMatrix& work : m_work)
    work.Resize(n, 1);
  const int levels = EquationsPerFreedom(CurrentTimeScheme());
  // The system holds all the scheme's levels at once, the state only one: 12 equations at 2 levels
  // give 6 rows. The max keeps a level count of 0 from dividing by zero.
  for (TMatrix& state : m_state)
    state.Resize(n / std::max(levels, 1), 1);
  return FinishBuild();
}

bool TFemLinearDynamicPbm::FormSystem()
{
  if (!m_built || Model()->loadCases.empty())
    return false;
  PrintOut("\r\nCalcolo equazioni");
  return FormStepSystem();
}

bool TFemLinearDynamicPbm::FormStepSystem()
{
  TFemModel& model = *Model();
  TFemTimeSchema* scheme = CurrentTimeScheme();
  ResetAttributeCursors(-1);
  const int elements = model.GetElementCount(-1);
  for (int i = 0; i < elements; ++i) {
    TFemElement& element = *model.GetElementByIndex(i);
    const int type = element.GetElementFamily();
    // Supports go into the integrator before BeginCompute, so that the element is computed with
    // them.
    ForAttributesOf(type, element.index, kElementSupport, [&](TFemAttribute* a) {
      a->ApplyToIntegrator(element.integrator);
      return true;
    });
    if (!element.BeginCompute(this)) {
      ReportUnusableElement(element);
      return false;
    }
    element.AssembleStiffness(*m_stepSystem);
    // The state at the start of the step: mass on the velocities,
    // stiffness on the displacements.
    for (int c = 0; c < m_loads.Cols(); ++c)
      scheme->FormEffectiveLoad(element.integrator, m_loads, m_nodeForces, c);
    element.AssembleLoads(m_loads, m_nodeForces);
    ForAttributesOf(type, element.index, kStepMask, [&](TFemAttribute* a) {
      a->AddToSystem(m_stepSystem.get(), m_loads, m_nodeForces);
      return true;
    });
    element.EndCompute();
  }
  AttributeTableIterator it;
  // Attributes on nodes belong to no element, so they are added once here, constraints included.
  it.Init(kStepMask | kConstraintPass, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      table->At(i)->AddToSystem(m_stepSystem.get(), m_loads, m_nodeForces);
  for (const auto& link : model.links)
    if (link) {
      link->AddToMatrix(*m_stepSystem);
      link->SetRightHandSide(m_loads);
    }
  return true;
}

bool TFemLinearDynamicPbm::Solve()
{
  if (!ReadyToStep())
    return false;
  TFemTime& time = GlobalTime();
  TFemTimeSchema* scheme = CurrentTimeScheme();
  time.Reset();
  for (TMatrix& state : m_state)
    state.Resize(state.Rows(), 1);
  std::ofstream history;
  bool ok = OpenWrittenFile(history, m_historyPath);
  while (ok && time.Advance()) {
    if (ShouldStop()) {
      ok = false;
      break;
    }
    // Contributions are added up, so values left from the previous step would be counted again.
    m_stepSystem->ClearValues();
    PrintOut("\r\n\tTempo: %.2lf\r\n", time.CurrentTime());
    m_loads.Resize(m_loads.Rows(), m_loads.Cols());
    m_nodeForces.Resize(m_nodeForces.Rows(), m_nodeForces.Cols());
    if (!FormSystem()) {
      ok = false;
      break;
    }
    std::string dumpName;
    FormatString(dumpName, "Out%d.txt", time.StepCount());
    TDiagnosticFile dump;
    // Written before the solve, while m_loads still holds the right-hand side.
    if (dump.Open(dumpName.c_str())) {
      m_stepSystem->DumpDense(dump);
      m_loads.Write(dump);
    }
    if (!m_stepSystem->Solve(m_loads)) {
      ReportSingularSystem();
      ok = false;
      break;
    }
    if (!scheme->EndStep(this, m_loads)) {
      ok = false;
      break;
    }
    const TMatrix& u = m_state[kEndDisplacement - kStartDisplacement];
    const TMatrix& v = m_state[kEndVelocity - kStartDisplacement];
    // One row per completed step: the time, then the first displacement and velocity, or 0 when
    // the state is empty.
    history << time.CurrentTime() << '\t' << (u.Rows() > 0 ? u(0, 0) : 0.0) << '\t'
            << (v.Rows() > 0 ? v(0, 0) : 0.0) << '\n';
  }
  // A history the disk refused part way fails the solve, named as one
  // that could not be made.
  if (history.is_open())
    ok = CloseWrittenFile(history, m_historyPath) && ok;
  // The close stands before `&& ok` so that it runs after a failed step too.
  ok = m_results->CloseResultFile() && ok;
  return ok;
}

} // namespace Tarq
