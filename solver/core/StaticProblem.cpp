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

void ApplyNodeRestraints(TFemModel& model, const std::set<int>* only)
{
  const int nodeCount = static_cast<int>(model.nodes.size());
  for (int n = 0; n < nodeCount; ++n)
    if (only == nullptr || only->count(n) != 0)
      model.nodes[n]->dof->SetRestraint(0);
  const AttributeClassInfo* info = AttributeClassOfRow(kNodeFreedomRow);
  const AttributeTableArray& tables = model.attributeTables[kNodeEntity];
  if (info == nullptr || info->tableIndex >= static_cast<int>(tables.size()))
    return;
  const AttributeTable& table = *tables[info->tableIndex];
  for (int i = 0; i < table.Count(); ++i) {
    const auto* freedom = static_cast<const TFemNodeFreedom*>(table.At(i));
    const int n = freedom->entityIndex;
    if (freedom->freedomCase != model.activeFreedomCase || freedom->restrainedMask == 0 || n < 0 ||
        n >= nodeCount || (only != nullptr && only->count(n) == 0))
      continue;
    // Several restraints of a node add up; those in skew axes go through
    // constraint equations instead.
    const TFemCoordSys* system = freedom->GetCoordSys();
    if (system != nullptr && system->type == kGlobalXYZ) {
      TFemNodeDoF& dof = *model.nodes[n]->dof;
      dof.SetRestraint(dof.RestraintMask() | freedom->restrainedMask);
    }
  }
}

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
  // One walk counts, the second stores the same entries in the same order.
  auto walk = [&](SparsePattern* target, std::vector<int>* starts) {
    int position = 0;
    auto visit = [&](int other, int e) {
      if (target != nullptr)
        target->SetColumnIndex(other, e, position);
      ++position;
    };
    for (int u : m_nodeOrder) {
      const std::vector<int>& own = model.nodes[u]->dof->EquationNumbers();
      const NeighbourList* neighbours = u < adjacency.Count() ? adjacency.List(u) : nullptr;
      for (size_t a = 0; a < own.size(); ++a) {
        const int e = own[a];
        if (e < 0)
          continue;
        for (size_t b = a; b < own.size(); ++b)
          if (own[b] >= e)
            visit(own[b], e);
        for (int k = 0; neighbours != nullptr && k < neighbours->Count(); ++k)
          for (int f : model.nodes[neighbours->Item(k)]->dof->EquationNumbers())
            if (f > e)
              visit(f, e);
        if (starts != nullptr)
          (*starts)[e + 1] = position;
      }
    }
    for (int i = m_freeCount; i < n; ++i) {
      visit(i, i);
      if (starts != nullptr)
        (*starts)[i + 1] = position;
    }
    AttributeTableIterator it;
    it.Init(kPatternPass, -1);
    for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
      for (int i = 0; i < table->Count(); ++i)
        table->At(i)->AddToPattern(position, nullptr, target);
    return position;
  };
  std::vector<int> starts(static_cast<size_t>(n) + 1, 0);
  walk(nullptr, &starts);
  pattern.SetPattern(n, starts.data());
  walk(&pattern, nullptr);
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
