#include "solver/core/FieldProblems.h"

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/Trace.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/io/ResultManager.h"

namespace Tarq {


// ------------------------------------------------------------ steady field

bool TFemSteadyField::SetOutputPath(const std::string& path, bool readOnly)
{
  const bool opened = TStaticProblem::SetOutputPath(path, readOnly);
  // Fixed node temperatures are then prescribed values, not loads.
  SetFieldAnalysis(true);
  return opened;
}

bool TFemSteadyField::BuildProblem()
{
  return BuildSteps("\r\nSolutore per analisi termica", true, true) && FinishBuild();
}

// ---------------------------------------------------------- transient heat

TFemTransientHeatPbm::TFemTransientHeatPbm()
{
  GlobalTime().SetSchema(std::make_unique<TFemTimeWeightedResidual>(&GlobalTime(), this));
}

TFemTransientHeatPbm::~TFemTransientHeatPbm() = default;

TMatrix* TFemTransientHeatPbm::GetMatrixByKind(int kind)
{
  return kind == kCurrentSolution ? &m_current : &m_loads;
}

std::unique_ptr<TFemResultsManager> TFemTransientHeatPbm::NewResultsManager()
{
  return std::make_unique<TFemTHResultsManager>(m_resultMask, this);
}

bool TFemTransientHeatPbm::SetOutputPath(const std::string& path, bool readOnly)
{
  const bool opened = TStaticProblem::SetOutputPath(path, readOnly);
  SetFieldAnalysis(true);
  return opened;
}

bool TFemTransientHeatPbm::BuildProblem()
{
  if (!BuildSteps("\r\nSolutore transiente termico", true, true))
    return false;
  m_current.Resize(m_freeCount + m_extraCount, 1);
  // Each step lays out its own case in the file.
  m_built = true;
  PrintOut("\r\nNumero equazioni %d", m_freeCount + m_extraCount);
  return true;
}

void TFemTransientHeatPbm::SetInitialTemperatures()
{
  TFemModel& model = *Model();
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  const double start = model.loadCases.empty() ? 0.0 : model.loadCases[0]->referenceTemperature;
  // A held temperature has no row of its own: its value is the support's.
  auto set = [&](const TFemNode* node, double value) {
    const int e = node != nullptr && node->dof ? node->GetEquation(kT, 0, scheme) : -1;
    if (e >= 0 && e < m_current.Rows())
      m_current(e, 0) = value;
  };
  m_current.Resize(m_current.Rows(), 1);
  for (const auto& node : model.nodes)
    set(node.get(), start);
  AttributeTableIterator it;
  it.Init(-1, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      if (const auto* t = dynamic_cast<const TFemNodeTemp*>(table->At(i)))
        if (t->entityIndex >= 0 && t->entityIndex < static_cast<int>(model.nodes.size()))
          set(model.nodes[t->entityIndex].get(), t->temperature);
}

bool TFemTransientHeatPbm::Solve()
{
  if (!ReadyToStep())
    return false;
  TFemTime& time = GlobalTime();
  time.Reset();
  SetInitialTemperatures();
  bool ok = true;
  while (ok && time.Advance()) {
    ok = m_results->BeginCase(time) && m_results->WriteInitialRecords();
    PrintOut("\r\n\tTempo: %.2lf\r\n", time.CurrentTime());
    m_loads.Resize(m_loads.Rows(), m_loads.Cols());
    m_nodeForces.Resize(m_nodeForces.Rows(), m_nodeForces.Cols());
    if (!ok || !FormTangent())
      break;
    if (!m_system->Factorize() || !m_system->SolveMatrix(m_loads)) {
      ReportSingularSystem();
      ok = false;
      break;
    }
    for (int e = 0; e < m_current.Rows(); ++e)
      m_current(e, 0) = m_loads(e, 0);
    ok = ComputeResults() && m_results->WriteResults();
  }
  ok = m_results->CloseResultFile() && ok;
  return ok;
}

} // namespace Tarq
