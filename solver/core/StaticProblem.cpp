#include "solver/core/StaticProblem.h"

#include <cmath>

#include "solver/core/Callbacks.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/Trace.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/SparsePattern.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

constexpr int kSystemMask = kLoadPass | kStiffnessPass;

} // namespace

TStaticProblem::TStaticProblem()
{
  GlobalTime().SetSchema(std::make_unique<TFemTimeStatic>(&GlobalTime(), this));
}

TStaticProblem::~TStaticProblem() = default;

unsigned char* TStaticProblem::GetPlateResultRecord(int family, int element, int loadCase)
{
  return m_results ? m_results->GetElementRecord(kPlateEntities, family, element, loadCase) : nullptr;
}

bool TStaticProblem::SetResultMask(int mask)
{
  m_resultMask = mask | 1;
  return true;
}

void TStaticProblem::InitTimeScheme()
{
  if (TFemTimeSchema* scheme = CurrentTimeScheme())
    scheme->Start();
}

bool TStaticProblem::SetOutputPath(const std::string& path, bool readOnly)
{
  TFemModel* model = Model();
  if (model == nullptr)
    return false;
  elementGraph.reset();
  for (auto& tables : model->attributeTables)
    for (auto& table : tables)
      if (table)
        table->Sort();
  MarkFirstNodeTemperatures(*model);
  m_results.reset();
  m_results = std::make_unique<TFemResultsManager>(m_resultMask, this);
  int cases = 0;
  if (!m_results->Open(path, readOnly, cases))
    return false;
  return readOnly || m_results->CreateFile();
}

bool TStaticProblem::PrepareElements()
{
  TFemModel& model = *Model();
  TFemTimeSchema* scheme = CurrentTimeScheme();
  SetActiveProblem(this);
  const int count = model.GetElementCount(-1);
  for (int i = 0; i < count; ++i) {
    TFemElement* element = model.GetElementByIndex(i);
    if (element == nullptr || !element->PrepareIntegrator(this, scheme))
      return false;
  }
  AttributeTableIterator it;
  it.Init(kStiffnessPass, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      table->At(i)->Prepare(scheme);
  return true;
}

bool TStaticProblem::NumberEquations()
{
  TFemModel& model = *Model();
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  ApplyNodeRestraints(model, nullptr);
  const int nodeCount = static_cast<int>(model.nodes.size());
  m_nodeOrder.resize(static_cast<size_t>(nodeCount));
  for (int i = 0; i < nodeCount; ++i)
    m_nodeOrder[i] = i;
  m_freeCount = m_extraCount = m_constrainedCount = 0;
  for (int n : m_nodeOrder) {
    TFemNodeDoF& dof = *model.nodes[n]->dof;
    dof.AllocateEquations(scheme);
    dof.NumberEquations(scheme, m_freeCount, m_constrainedCount);
  }
  // Multiplier rows follow the free equations.
  int nextRow = m_freeCount;
  AttributeTableIterator it;
  it.Init(kConstraintPass, -1);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      table->At(i)->BuildConstraints(nextRow, linkGraph.get());
  m_extraCount = nextRow - m_freeCount;
  // Constrained rows of the node forces follow the multiplier rows.
  for (int n : m_nodeOrder)
    model.nodes[n]->dof->ShiftConstrainedNumbers(m_freeCount + m_extraCount - 1);
  const int elements = model.GetElementCount(-1);
  for (int i = 0; i < elements; ++i)
    model.GetElementByIndex(i)->ComputeBandwidth(scheme);
  return m_freeCount > 0;
}

bool TStaticProblem::FormPattern()
{
  TFemModel& model = *Model();
  if (!elementGraph) {
    elementGraph = std::make_unique<TGraphElement>(&model);
    elementGraph->BuildNodeTable();
  }
  const TGraphElement& adjacency = *elementGraph;
  const int n = m_freeCount + m_extraCount;
  SparsePattern pattern;
  FormNodePattern(model, adjacency, m_nodeOrder, nullptr, n, m_freeCount, true, pattern);
  m_system = std::make_unique<TSolSparseMatrix>();
  const int stored = static_cast<int>(pattern.Entries().size());
  if (!m_system->SetPattern(n, stored - n, pattern.Starts().data()))
    return false;
  const auto& entries = pattern.Entries();
  for (int p = 0; p < static_cast<int>(entries.size()); ++p)
    m_system->SetColumnIndex(entries[p].other, entries[p].equation, p);
  m_system->FindDiagonalPositions();
  return true;
}

bool TStaticProblem::BuildProblem()
{
  m_built = false;
  TFemModel* model = Model();
  // Elements are checked against the model before any integrator is made.
  if (model == nullptr || !m_results || !CheckElementReferences(*model) || !PrepareElements() ||
      !NumberEquations() || !FormPattern())
    return false;
  const int cases = static_cast<int>(model->loadCases.size());
  m_loads.Resize(m_freeCount + m_extraCount, cases);
  m_nodeForces.Resize(m_freeCount + m_extraCount - m_constrainedCount, cases);
  m_built = m_results->WriteInitialRecords();
  return m_built;
}

bool TStaticProblem::FormSystem()
{
  TFemModel& model = *Model();
  m_system->ClearValues();
  ResetAttributeCursors(-1);
  const int elements = model.GetElementCount(-1);
  for (int i = 0; i < elements; ++i) {
    if (ShouldStop())
      return false;
    TFemElement& element = *model.GetElementByIndex(i);
    const int type = element.GetElementFamily();
    ForAttributesOf(type, element.index, kElementSupport, [&](TFemAttribute* a) {
      a->ApplyToIntegrator(element.integrator);
      return true;
    });
    element.BeginCompute(this);
    element.AssembleStiffness(*m_system);
    element.AssembleLoads(m_loads, m_nodeForces);
    ForAttributesOf(type, element.index, kSystemMask, [&](TFemAttribute* a) {
      a->AddToSystem(m_system.get(), m_loads, m_nodeForces);
      return true;
    });
    element.EndCompute();
  }
  AttributeTableIterator it;
  it.Init(kSystemMask | kConstraintPass, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i) {
      if (ShouldStop())
        return false;
      table->At(i)->AddToSystem(m_system.get(), m_loads, m_nodeForces);
    }
  return true;
}

bool TStaticProblem::ComputeResults()
{
  TFemModel& model = *Model();
  const int elements = model.GetElementCount(-1);
  for (int c = 0; c < m_loads.Cols(); ++c)
    for (int i = 0; i < elements; ++i) {
      TFemElement& element = *model.GetElementByIndex(i);
      TFemElementIntegrator* integrator = element.integrator;
      if (integrator == nullptr || !integrator->Prepare(&element, this))
        return false;
      const bool done =
          integrator->ComputeResults(m_loads, c) && integrator->AddElementVector(m_nodeForces, c);
      integrator->Release();
      if (!done)
        return false;
    }
  return true;
}

bool TStaticProblem::Solve()
{
  if (!m_built || Model() == nullptr || m_loads.Cols() == 0 || m_freeCount == 0)
    return false;
  if (!FormSystem())
    return false;
  // Multiplier rows have no diagonal of their own: only the free
  // equations can reveal a mechanism.
  for (int e = 0; e < m_freeCount; ++e) {
    double d = 0.0;
    if (!m_system->GetEntry(e, e, d) || !(std::fabs(d) > 0.0)) {
      PrintOut("\r\nEquazione %d singolare", e);
      return false;
    }
  }
  // One factorisation serves every load case.
  bool ok = m_system->Factorize() && m_system->SolveMatrix(m_loads) && ComputeResults();
  ok = ok && m_results->WriteResults();
  ok = m_results->CloseResultFile() && ok;
  return ok;
}

} // namespace Tarq
