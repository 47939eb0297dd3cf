#include "solver/core/StaticProblem.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>

#include "solver/core/Callbacks.h"
#include "solver/core/CholmodBlas.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/Failures.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/SparseKit.h"
#include "solver/core/Trace.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/AllocationFailure.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/SparsePattern.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/PlateCaseValues.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultFile.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

constexpr int kSystemMask = kLoadPass | kStiffnessPass;
// How often the stop function is asked while the system is factorised.
constexpr std::chrono::milliseconds kStopPollInterval{20};
// A diagonal below this has no stiffness to speak of (the sparse matrix's
// own small-pivot threshold).
constexpr double kVanishingDiagonal = 1e-14;
// Element records of the cases of one pass kept in memory while the
// element results are computed.
constexpr int64_t kHeldResultBytes = int64_t{128} << 20;

// The element results read, for each element, its nodes, their freedoms and
// equation numbers, and the rows of the solution and of the node forces at
// those equations: a chain of small objects and large matrices that are
// mostly out of the caches by the time an element comes (the records of
// the cases stream through them in between). The elements ahead are asked
// of the memory a link of the chain per element, each link read from what
// was asked for one element before, so that no read waits. Hints only.
class ElementLookAhead {
public:
  ElementLookAhead(const TFemModel& model, const TMatrix& solution, const TMatrix& nodeForces, int first,
                   int last)
      : m_model(model), m_solution(solution), m_nodeForces(nodeForces), m_first(first), m_last(last),
        m_elements(model.GetElementCount(-1))
  {
  }

  // Before the results of element i.
  void Before(int i) const
  {
    if (const TFemElement* e = At(i + 5))
      __builtin_prefetch(e);
    if (const TFemElement* e = At(i + 4)) {
      __builtin_prefetch(e->nodes.data());
      __builtin_prefetch(e->equations.get());
    }
    if (const TFemElement* e = At(i + 3)) {
      for (const int n : e->nodes)
        if (const TFemNode* node = Node(n))
          __builtin_prefetch(node);
      if (e->equations)
        __builtin_prefetch(e->equations->equations.data());
    }
    if (const TFemElement* e = At(i + 2)) {
      for (const int n : e->nodes)
        if (const TFemNode* node = Node(n))
          __builtin_prefetch(node->dof.get());
      if (e->equations)
        for (const int eq : e->equations->equations)
          if (eq != kNoEquation) {
            Rows(m_solution, eq);
            Rows(m_nodeForces, std::abs(eq));
          }
    }
    if (const TFemElement* e = At(i + 1))
      for (const int n : e->nodes)
        if (const TFemNode* node = Node(n); node != nullptr && node->dof)
          __builtin_prefetch(node->dof->EquationNumbers().data());
  }

private:
  const TFemElement* At(int i) const { return i < m_elements ? m_model.GetElementByIndex(i) : nullptr; }
  const TFemNode* Node(int n) const
  {
    return n >= 0 && n < static_cast<int>(m_model.nodes.size()) ? m_model.nodes[static_cast<size_t>(n)].get()
                                                                : nullptr;
  }
  // The cases of a row.
  void Rows(const TMatrix& m, int row) const
  {
    if (row < 0 || row >= m.Rows() || m_last > m.Cols() || m_last <= m_first)
      return;
    const double* from = m.Data() + static_cast<size_t>(row) * m.Cols() + m_first;
    for (int c = 0; c < m_last - m_first; c += 8)
      __builtin_prefetch(from + c);
    __builtin_prefetch(from + (m_last - m_first) - 1);
  }

  const TFemModel& m_model;
  const TMatrix& m_solution;
  const TMatrix& m_nodeForces;
  const int m_first, m_last, m_elements;
};

// The factorisation and solves of one Solve, with all they read and write.
struct CaseSolveJob {
  TSolSparseMatrix* system = nullptr;
  TMatrix* cases = nullptr;
  TSolSparseMatrix::QuietOutcome outcome;
  // Set by the caller that stops: the arithmetic ends at CHOLMOD's next
  // call into the BLAS, and the solves left are skipped.
  std::atomic<bool> stop{false};
  // The cases solved so far, for the caller to tell.
  std::atomic<int> solved{0};
  // The system holds its factors from an earlier block of cases: only the
  // solves are left.
  bool factorised = false;
  // Where the columns of the cases stand among all the model's cases.
  int firstColumn = 0, allColumns = 0;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;

  void Run()
  {
    const CholmodStopScope stoppable(stop);
    // An exception must not end the process from this thread: it becomes
    // the outcome.
    try {
      if (factorised)
        outcome = system->SolveQuietly(*cases, stop, &solved, firstColumn, allColumns);
      else
        outcome = system->FactorizeAndSolveQuietly(*cases, stop, &solved, firstColumn, allColumns);
    } catch (const std::bad_alloc&) {
      outcome = {kKitNoMemory, false};
    } catch (...) {
      outcome = {kKitInvalidInput, false};
    }
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  }
};

// Factorises the system and solves every load case; `stopped` when the
// stop function asked for it meanwhile (the answer is then false). Both
// steps run beside this thread, which keeps asking the stop function (the
// caller's window stays live) and tells the cases solved as their blocks
// end, after `done` of `total` steps. A system already `factorised` is
// only solved. The cases are those of the columns [firstColumn,
// firstColumn + loads.Cols()) of `allColumns` (0: the loads' own), solved
// as all of them together would be. A stop ends the work where it stands
// and waits for it, and then frees the system and the cases: nothing of the
// solve runs on or holds memory once this returns, and solving again needs
// a new build.
bool FactorizeAndSolveCases(std::unique_ptr<TSolSparseMatrix>& system, TMatrix& loads, int done, int total,
                            bool factorised, int firstColumn, int allColumns, bool& stopped)
{
  stopped = false;
  int told = 0;
  auto tellSolved = [&](int solved) {
    if (solved > told)
      TellSolveProgress(done + (told = solved), total);
  };
  CaseSolveJob job;
  job.system = system.get();
  job.cases = &loads;
  job.factorised = factorised;
  job.firstColumn = firstColumn;
  job.allColumns = allColumns;
  std::thread worker;
  try {
    worker = std::thread([&job] { job.Run(); });
  } catch (const std::system_error&) {
    job.Run();
    return TSolSparseMatrix::Tell(job.outcome);
  }
  {
    std::unique_lock<std::mutex> lock(job.mutex);
    do {
      lock.unlock();
      tellSolved(job.solved.load());
      stopped = ShouldStop();
      lock.lock();
    } while (!stopped && !job.ended.wait_for(lock, kStopPollInterval, [&job] { return job.done; }));
  }
  job.stop.store(true);
  worker.join();
  if (stopped) {
    system.reset();
    loads = TMatrix();
    return false;
  }
  tellSolved(job.solved.load());
  return TSolSparseMatrix::Tell(job.outcome);
}

} // namespace

// While it lives, the model shows the solve one block of its load cases:
// those cases alone, numbered from 0 (columns and result cases alike), the
// case attributes' cases moved with them and every case of the block a
// result case. Everything comes back as it was when it ends.
class TStaticProblem::CaseBlockView {
public:
  CaseBlockView(TFemModel& model, int first, int count)
      : m_model(model), m_first(first), m_sliceFirst(model.resultFirstCase),
        m_sliceCount(model.resultCaseCount)
  {
    std::vector<std::unique_ptr<TFemLoadCase>> block;
    block.reserve(static_cast<size_t>(count));
    m_all = std::move(model.loadCases);
    for (int c = first; c < first + count; ++c)
      block.push_back(std::move(m_all[static_cast<size_t>(c)]));
    model.loadCases = std::move(block);
    model.resultFirstCase = model.resultCaseCount = 0;
    Shift(-first);
  }
  ~CaseBlockView()
  {
    Shift(m_first);
    for (size_t c = 0; c < m_model.loadCases.size(); ++c)
      m_all[static_cast<size_t>(m_first) + c] = std::move(m_model.loadCases[c]);
    m_model.loadCases = std::move(m_all);
    m_model.resultFirstCase = m_sliceFirst;
    m_model.resultCaseCount = m_sliceCount;
  }
  CaseBlockView(const CaseBlockView&) = delete;
  CaseBlockView& operator=(const CaseBlockView&) = delete;

private:
  void Shift(int by)
  {
    for (AttributeTableArray& tables : m_model.attributeTables)
      for (const auto& table : tables)
        for (int i = 0; table && i < table->Count(); ++i)
          if (TFemCaseAttr* kase = table->At(i) != nullptr ? table->At(i)->CaseAttr() : nullptr)
            kase->loadCase += by;
  }

  TFemModel& m_model;
  const int m_first, m_sliceFirst, m_sliceCount;
  std::vector<std::unique_ptr<TFemLoadCase>> m_all;
};

TStaticProblem::TStaticProblem()
{
  GlobalTime().SetSchema(std::make_unique<TFemTimeStatic>(&GlobalTime(), this));
}

TStaticProblem::~TStaticProblem() = default;

unsigned char* TStaticProblem::GetPlateResultRecord(int family, int element, int loadCase)
{
  return m_results ? m_results->GetElementRecord(kPlateEntities, family, element, loadCase) : nullptr;
}

bool TStaticProblem::GetPlateResultRecords(int family, int element, int firstCase, int count,
                                           unsigned char** out)
{
  return m_results && m_results->GetElementRecords(kPlateEntities, family, element, firstCase, count, out);
}

unsigned char* TStaticProblem::GetBrickResultRecord(int family, int element, int loadCase)
{
  return m_results ? m_results->GetElementRecord(kBrickEntities, family, element, loadCase) : nullptr;
}

unsigned char* TStaticProblem::GetBeamResultRecord(int family, int element, int loadCase)
{
  return m_results ? m_results->GetElementRecord(kBeamEntities, family, element, loadCase) : nullptr;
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
  if (!PrepareOutput())
    return false;
  int cases = 0;
  if (!m_results->Open(path, readOnly, cases))
    return false;
  return readOnly || m_results->CreateFile();
}

bool TStaticProblem::PrepareOutput()
{
  TFemModel* model = Model();
  if (model == nullptr)
    return false;
  elementGraph.reset();
  TFemProblem::SetFieldAnalysis(false);
  for (auto& tables : model->attributeTables)
    for (auto& table : tables)
      if (table)
        table->Sort();
  MarkFirstNodeTemperatures(*model);
  m_results.reset();
  m_results = NewResultsManager();
  return true;
}

bool TStaticProblem::OpenResultFile(const std::string& path, int& cases)
{
  cases = 0;
  if (m_results)
    return m_results->Open(path, true, cases);
  if (!SetOutputPath(path, true)) {
    m_results.reset();
    return false;
  }
  cases = m_results->GetResultCaseCount();
  return true;
}

std::unique_ptr<TFemResultsManager> TStaticProblem::NewResultsManager()
{
  return std::make_unique<TFemResultsManager>(m_resultMask, this);
}

bool TStaticProblem::PrintModelSummary()
{
  const TFemModel& model = *Model();
  PrintOut("\r\nCostruzione del problema.");
  PrintOut("\r\n\tNODE:   %d", static_cast<int>(model.nodes.size()));
  PrintOut("\r\n\tPLATES: %d", static_cast<int>(model.plates.size()));
  PrintOut("\r\n\tBEAMS:  %d", static_cast<int>(model.beams.size()));
  PrintOut("\r\n\tBRICKS:  %d", static_cast<int>(model.bricks.size()));
  PrintOut("\r\n\tLINKS:   %d", static_cast<int>(model.links.size()));
  return true;
}

bool TStaticProblem::OptimizeNodeOrder(int strategy)
{
  TFemModel* model = Model();
  if (model == nullptr)
    return false;
  PrintOut("\r\nOttimizzazione nodi");
  if (!elementGraph) {
    elementGraph = std::make_unique<TGraphElement>(model);
    elementGraph->BuildNodeTable();
    KeepCallerAlive();
    TTieElimination::JoinTiedNodes(*model, *elementGraph);
    KeepCallerAlive();
  }
  const int count = static_cast<int>(model->nodes.size());
  m_nodeOrder.resize(static_cast<size_t>(count));
  std::iota(m_nodeOrder.begin(), m_nodeOrder.end(), 0);
  if (strategy == 1) {
    // A sweep along y, each row of equal y along x.
    const auto& nodes = model->nodes;
    std::stable_sort(m_nodeOrder.begin(), m_nodeOrder.end(), [&](int a, int b) {
      if (nodes[a]->y != nodes[b]->y)
        return nodes[a]->y < nodes[b]->y;
      return nodes[a]->x < nodes[b]->x;
    });
  } else if (strategy == 2) {
    // Breadth first from the first node; a part the search does not reach
    // (another mesh, a node of no element) starts again from its first
    // node, so that the order stays a permutation of all nodes.
    std::vector<char> met(static_cast<size_t>(count), 0);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(count));
    for (int seed = 0; seed < count; ++seed) {
      if (met[seed])
        continue;
      met[seed] = 1;
      order.push_back(seed);
      for (size_t head = order.size() - 1; head < order.size(); ++head) {
        const int u = order[head];
        const NeighbourList* list = u < elementGraph->Count() ? elementGraph->List(u) : nullptr;
        for (int k = 0; list != nullptr && k < list->Count(); ++k) {
          const int v = list->Item(k);
          if (v >= 0 && v < count && !met[v]) {
            met[v] = 1;
            order.push_back(v);
          }
        }
      }
    }
    m_nodeOrder = std::move(order);
  }
  return true;
}

bool TStaticProblem::PrepareElements()
{
  TFemModel& model = *Model();
  TFemTimeSchema* scheme = CurrentTimeScheme();
  SetActiveProblem(this);
  const int count = model.GetElementCount(-1);
  for (int i = 0; i < count; ++i) {
    if ((i & 4095) == 4095)
      KeepCallerAlive();
    TFemElement* element = model.GetElementByIndex(i);
    if (element == nullptr || !element->PrepareIntegrator(this, scheme))
      return false;
  }
  AttributeTableIterator it;
  it.Init(kStiffnessPass, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      table->At(i)->Prepare(scheme);
  // After the elements, whose freedoms the links pass on.
  for (const auto& link : model.links)
    if (link)
      link->ActivateFreedoms(scheme);
  return true;
}

bool TStaticProblem::NumberLinkRows(int& nextRow)
{
  TFemModel& model = *Model();
  for (int i = 0; i < static_cast<int>(model.links.size()); ++i) {
    TFemLink* link = model.links[i].get();
    if (link == nullptr)
      continue;
    // A link that builds no equation and claims no row (a coupling link)
    // stays out of the system; one that claims rows it cannot fill, or
    // names a node the model lacks, would tie nothing while its rows stay.
    const bool built = link->BuildEquations();
    if (!built && link->GetCount() == 0 && link->equations.empty())
      continue;
    if (!built || !link->NamesExistingNodes() ||
        link->GetCount() != static_cast<int>(link->equations.size())) {
      ReportFailure(EntityFailure(ModelAPI_FailureLink, kLinkFailureEntity, i), {}, "\r\nLink %d non valido.",
                    i + 1);
      return false;
    }
    link->AssignRows(nextRow);
  }
  return true;
}

bool TStaticProblem::NumberEquations()
{
  TFemModel& model = *Model();
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  ApplyNodeRestraints(model, nullptr);
  m_freeCount = m_extraCount = m_constrainedCount = 0;
  for (int n : m_nodeOrder) {
    if ((n & 4095) == 4095)
      KeepCallerAlive();
    TFemNodeDoF& dof = *model.nodes[n]->dof;
    dof.AllocateEquations(scheme);
    dof.NumberEquations(scheme, m_freeCount, m_constrainedCount);
  }
  // Multiplier rows follow the free equations: the links' first, then
  // those of the constraint-building attributes.
  int nextRow = m_freeCount;
  KeepCallerAlive();
  linkGraph = std::make_unique<TGraphLink>(&model);
  if (!NumberLinkRows(nextRow) || !linkGraph->Build())
    return false;
  KeepCallerAlive();
  AttributeTableIterator it;
  it.Init(kConstraintPass, -1);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      table->At(i)->BuildConstraints(nextRow, linkGraph.get());
  m_extraCount = nextRow - m_freeCount;
  linkGraph->SortLists();
  // Constrained rows of the node forces follow the multiplier rows.
  for (int n : m_nodeOrder) {
    if ((n & 4095) == 4095)
      KeepCallerAlive();
    model.nodes[n]->dof->ShiftConstrainedNumbers(m_freeCount + m_extraCount - 1);
  }
  const int elements = model.GetElementCount(-1);
  for (int i = 0; i < elements; ++i) {
    if ((i & 4095) == 4095)
      KeepCallerAlive();
    model.GetElementByIndex(i)->ComputeBandwidth(scheme);
  }
  KeepCallerAlive();
  if (!m_ties.Build(model, m_freeCount, scheme, linkGraph.get()))
    return false;
  KeepCallerAlive();
  if (elementGraph)
    m_ties.JoinHeldEnds(*elementGraph);
  if (m_freeCount == 0) {
    ReportFailure(NoFailureData(ModelAPI_FailureNoEquation), {},
                  "\r\nNessuna equazione da risolvere: ogni grado di libert\xE0 \xE8 vincolato.");
    return false;
  }
  return true;
}

bool TStaticProblem::FormPattern()
{
  m_system = std::make_unique<TSolSparseMatrix>();
  if (!LayOutPattern(*m_system, true)) {
    if (GetSparseKitError() == kKitNoMemory) {
      ReportMemoryShortage();
    } else {
      STarqFailure data = NoFailureData(ModelAPI_FailureNoPattern);
      data.numbers[0] = m_freeCount + m_extraCount;
      ReportFailure(data, {}, "\r\nSchema della matrice di rigidezza non costruito: %d equazioni.",
                    m_freeCount + m_extraCount);
    }
    return false;
  }
  m_system->PrintInfo();
  return true;
}

bool TStaticProblem::LayOutPattern(TSolMatrix& matrix, bool symmetric)
{
  TFemModel& model = *Model();
  if (!elementGraph) {
    elementGraph = std::make_unique<TGraphElement>(&model);
    elementGraph->BuildNodeTable();
    TTieElimination::JoinTiedNodes(model, *elementGraph);
  }
  const int n = m_freeCount + m_extraCount;
  SparsePattern pattern;
  FormNodePattern(model, *elementGraph, linkGraph.get(), m_nodeOrder, nullptr, n, m_freeCount, symmetric,
                  pattern);
  const int stored = static_cast<int>(pattern.Entries().size());
  if (!matrix.SetPattern(n, stored - n, pattern.Starts().data()))
    return false;
  const auto& entries = pattern.Entries();
  for (int p = 0; p < stored; ++p) {
    if ((p & 0xFFFFF) == 0xFFFFF)
      KeepCallerAlive();
    matrix.SetColumnIndex(entries[p].other, entries[p].equation, p);
  }
  KeepCallerAlive();
  matrix.FindDiagonalPositions();
  return true;
}

bool TStaticProblem::BuildSteps(const char* title, bool symmetricPattern, bool needsLoadCase)
{
  m_built = false;
  TFemModel* model = Model();
  if (model == nullptr || !m_results)
    return false;
  PrintOut("%s", title);
  PrintModelSummary();
  // Elements are checked against the model before any integrator is made.
  if (!OptimizeNodeOrder(m_nodeOrderStrategy) || !CheckElementReferences(*model) || !PrepareElements() ||
      !NumberEquations() || (symmetricPattern && !FormPattern()))
    return false;
  const int cases = static_cast<int>(model->loadCases.size());
  if (needsLoadCase && cases == 0) {
    ReportNoLoadCase();
    return false;
  }
  // A model without load cases (where the problem takes none) gets them
  // empty, which is no shortage of memory.
  const int columns = m_blockColumns > 0 ? std::min(cases, m_blockColumns) : cases;
  const bool loads = m_loads.Resize(m_freeCount + m_extraCount, columns);
  const bool forces = m_nodeForces.Resize(m_freeCount + m_extraCount - m_constrainedCount, columns);
  if (cases > 0 && !(loads && forces)) {
    ReportMemoryShortage();
    return false;
  }
  return true;
}

bool TStaticProblem::FinishBuild()
{
  m_built = m_results->WriteInitialRecords();
  if (m_built)
    PrintOut("\r\nNumero equazioni %d", m_freeCount + m_extraCount);
  return m_built;
}

bool TStaticProblem::ReadyToStep()
{
  if (m_built && Model() != nullptr && !Model()->loadCases.empty())
    return true;
  if (m_built && Model() != nullptr)
    ReportNoLoadCase();
  if (m_results)
    m_results->CloseResultFile();
  return false;
}

bool TStaticProblem::BeginTimeStep()
{
  TFemTime& time = GlobalTime();
  if (!m_results->BeginCase(time) || !m_results->WriteInitialRecords())
    return false;
  PrintOut("\r\n\tTempo: %.2lf\r\n", time.CurrentTime());
  m_loads.Resize(m_loads.Rows(), m_loads.Cols());
  m_nodeForces.Resize(m_nodeForces.Rows(), m_nodeForces.Cols());
  return true;
}

bool TStaticProblem::BuildProblem()
{
  // Without a load case the arrays of the cases cannot be made: said as
  // such, not as a shortage of memory.
  return BuildSteps("\r\nSolutore lineare statico", true, true) && FinishBuild();
}

bool TStaticProblem::FormSystem()
{
  PrintOut("\r\nCalcolo matrice rigidezza");
  if (!FormTangent())
    return false;
  if (!m_ties.Fold(*m_system, m_loads)) {
    ReportFailure(NoFailureData(ModelAPI_FailureTiesOutside), {},
                  "\r\nNodi legati fuori dallo schema della matrice.");
    return false;
  }
  // The prescribed values have entered with the attributes' contributions.
  PrintOut("\r\nCalcolo termini noti");
  return true;
}

bool TStaticProblem::FormTangent()
{
  return FormTangent(*m_system, kSystemMask);
}

bool TStaticProblem::FormTangent(TSolMatrix& system, int mask, bool stiffness)
{
  TFemModel& model = *Model();
  if (stiffness)
    system.ClearValues();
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
    // An element that cannot be integrated (collapsed geometry, a property
    // its type does not take) would leave its stiffness out unnoticed.
    if (!element.BeginCompute(this)) {
      ReportUnusableElement(element);
      return false;
    }
    if (stiffness)
      element.AssembleStiffness(system);
    element.AssembleLoads(m_loads, m_nodeForces);
    ForAttributesOf(type, element.index, mask, [&](TFemAttribute* a) {
      if (InCaseBlock(a))
        a->AddToSystem(&system, m_loads, m_nodeForces);
      return true;
    });
    element.EndCompute();
  }
  AttributeTableIterator it;
  it.Init(mask | kConstraintPass, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i) {
      if (ShouldStop())
        return false;
      if (InCaseBlock(table->At(i)))
        table->At(i)->AddToSystem(&system, m_loads, m_nodeForces);
    }
  for (const auto& link : model.links) {
    if (ShouldStop())
      return false;
    if (link) {
      if (stiffness)
        link->AddToMatrix(system);
      link->SetRightHandSide(m_loads);
    }
  }
  return true;
}

bool TStaticProblem::InCaseBlock(TFemAttribute* attribute) const
{
  // Outside a solve in blocks every attribute has its say, as the full
  // width of the cases is there.
  const auto* kase = m_blockColumns > 0 && attribute != nullptr ? attribute->CaseAttr() : nullptr;
  return kase == nullptr || (kase->loadCase >= 0 && kase->loadCase < m_loads.Cols());
}

bool TStaticProblem::FormLoads()
{
  // The stiffness was assembled, folded and factorised with the first
  // block of cases: the elements and attributes give their loads alone.
  // What the attributes add to the matrix meets values the factors no
  // longer read.
  if (!FormTangent(*m_system, kSystemMask, false))
    return false;
  m_ties.FoldLoads(m_loads);
  return true;
}

bool TStaticProblem::ComputeResults()
{
  TFemModel& model = *Model();
  // Every case is solved; only those of the result file are worked out.
  const bool slice = m_results && m_results->HoldsCaseSlice();
  const int begin = slice ? m_results->FirstResultCase() : 0;
  const int cases = slice ? std::min(m_loads.Cols(), begin + m_results->ResultCaseSpan()) : m_loads.Cols();
  if (cases <= begin)
    return true;
  // Each element is bound and its matrices formed once for the cases of a
  // pass, while the result blocks hold those cases' records in memory.
  const int perPass = m_results ? m_results->ElementCasesPerPass(cases - begin, kHeldResultBytes) : 1;
  const int elements = model.GetElementCount(-1);
  for (int first = begin; first < cases; first += perPass) {
    const int last = std::min(cases, first + perPass);
    if (m_results)
      m_results->HoldElementCases(last - first);
    ResetAttributeCursors(-1);
    const ElementLookAhead ahead(model, m_loads, m_nodeForces, first, last);
    for (int i = 0; i < elements; ++i) {
      if (ShouldStop())
        return false;
      TFemElement& element = *model.GetElementByIndex(i);
      TFemElementIntegrator* integrator = element.integrator;
      if (integrator == nullptr)
        return false;
      ahead.Before(i);
      // The supports (soil, edge springs) the stiffness was assembled with:
      // without them the nodal forces would leave out what the soil carries.
      ForAttributesOf(element.GetElementFamily(), element.index, kElementSupport, [&](TFemAttribute* a) {
        a->ApplyToIntegrator(integrator);
        return true;
      });
      if (!integrator->Prepare(&element, this))
        return false;
      const bool done = integrator->ComputeCaseResults(m_loads, first, last, m_nodeForces);
      integrator->Release();
      if (!done)
        return false;
    }
    // The links' forces on the nodes they tie. The rows of prescribed or
    // skew freedoms already hold their support reactions.
    for (int c = first; c < last; ++c)
      for (const auto& link : model.links)
        if (link)
          link->AddReactions(m_loads, m_nodeForces, c);
    for (int c = first; c < last; ++c)
      m_ties.GatherReactions(m_nodeForces, c);
    // Every case before `last` has its results: the slices of a solve in
    // files come in the order of their cases.
    TellSolveProgress(m_progressBase + m_loads.Cols() + last, ProgressSteps());
  }
  return !m_results || m_results->HoldElementCases(1);
}

bool TStaticProblem::HoldResultCases(int cases)
{
  if (!m_results)
    return true;
  return m_results->HoldElementCases(cases <= 1 ? 1
                                                : m_results->ElementCasesPerPass(cases, kHeldResultBytes));
}

int TStaticProblem::FindVanishingDiagonal() const
{
  // Multiplier rows have no diagonal of their own, and a free equation
  // that a constraint holds (a node tied to another and nothing else) may
  // have none either: the factorisation judges those.
  const SparseSegments& segments = m_system->GetSegments();
  for (int e = 0; e < m_freeCount; ++e) {
    double d = 0.0;
    m_system->GetEntry(e, e, d);
    if (std::fabs(d) >= kVanishingDiagonal)
      continue;
    bool held = false;
    for (int p = segments.Start(e); p < segments.End(e) && !held; ++p)
      held = segments.Index(p) >= m_freeCount && segments.Value(p) != 0.0;
    if (!held)
      return e;
  }
  return -1;
}

void TStaticProblem::ReportMemoryShortage() const
{
  NoteAllocationFailure();
  const int cases = Model() != nullptr ? static_cast<int>(Model()->loadCases.size()) : 0;
  STarqFailure data = NoFailureData(ModelAPI_FailureNoMemory);
  data.systemError = ENOMEM;
  data.numbers[0] = m_freeCount + m_extraCount;
  data.numbers[1] = cases;
  ReportFailure(data, {}, "\r\nMemoria insufficiente: %d equazioni, %d casi di carico.",
                m_freeCount + m_extraCount, cases);
}

void TStaticProblem::ReportNoLoadCase() const
{
  ReportFailure(NoFailureData(ModelAPI_FailureNoLoadCase), {}, "\r\nNessun caso di carico.");
}

void TStaticProblem::ReportVanishingDiagonal(int equation) const
{
  const TFemModel& model = *Model();
  const int levels = EquationsPerFreedom(CurrentTimeScheme());
  for (int n = 0; n < static_cast<int>(model.nodes.size()); ++n) {
    const TFemNodeDoF& dof = *model.nodes[n]->dof;
    const std::vector<int>& numbers = dof.EquationNumbers();
    const auto found = std::find(numbers.begin(), numbers.end(), equation);
    if (found == numbers.end())
      continue;
    const FreedomDescriptor* freedom =
        dof.GetActiveFreedom(static_cast<int>(found - numbers.begin()) / std::max(levels, 1));
    STarqFailure data = EntityFailure(ModelAPI_FailureSingularAt, kNodeEntity, n);
    data.freedom = freedom != nullptr ? freedom->index : -1;
    ReportFailure(data, {}, "\r\nMatrice di rigidezza singolare.\r\nNodo %d - G.d.L. %s", n + 1,
                  freedom != nullptr ? freedom->name.c_str() : "");
    return;
  }
  // No node numbers the equation: the system is singular there all the same.
  ReportFailure(NoFailureData(ModelAPI_FailureSingular), {}, "\r\nMatrice di rigidezza singolare.");
}

bool TStaticProblem::SolveSystem()
{
  if (!FormSystem())
    return false;
  PrintOut("\r\nSoluzione in corso...");
  bool stopped = false;
  if (const int q = FindVanishingDiagonal(); q >= 0) {
    ReportVanishingDiagonal(q);
    return false;
  }
  if (FactorizeAndSolveCases(m_system, m_loads, m_progressBase, ProgressSteps(), false, m_caseOffset,
                             m_progressCases, stopped))
    return FinishSolution();
  // One factorisation serves every load case; multiplier rows make the
  // matrix indefinite, which the factorisation meets with 2×2 pivots. A
  // stop the caller asked for needs no word. It took the system and the
  // cases along: solving again needs a new build.
  if (stopped && !m_system)
    m_built = false;
  if (!stopped && GetSparseKitError() == kKitNoMemory)
    ReportMemoryShortage();
  else if (!stopped)
    ReportSingularSystem();
  return false;
}

bool TStaticProblem::FinishSolution()
{
  m_ties.Expand(m_loads);
  // Loads too large for the arithmetic (or a system near enough to
  // singular) leave values that are no numbers: no result to write.
  for (int c = 0; c < m_loads.Cols(); ++c)
    for (int r = 0; r < m_loads.Rows(); ++r)
      if (!std::isfinite(m_loads(r, c))) {
        STarqFailure data = NoFailureData(ModelAPI_FailureNotFinite);
        data.loadCase = m_caseOffset + c;
        ReportFailure(data, {},
                      "\r\nSoluzione non finita nel caso di carico %d."
                      "\r\nControllare i carichi, i vincoli e le propriet\xE0 del materiale.",
                      m_caseOffset + c + 1);
        return false;
      }
  return true;
}

bool TStaticProblem::SolveFactorised()
{
  if (!FormLoads())
    return false;
  bool stopped = false;
  if (FactorizeAndSolveCases(m_system, m_loads, m_progressBase, ProgressSteps(), true, m_caseOffset,
                             m_progressCases, stopped))
    return FinishSolution();
  if (stopped && !m_system)
    m_built = false;
  // With the factors of the first block: what fails now is the solution.
  if (!stopped && GetSparseKitError() == kKitNoMemory)
    ReportMemoryShortage();
  else if (!stopped)
    ReportSingularSystem();
  return false;
}

bool TStaticProblem::WriteCaseResults()
{
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  if (ComputeResults()) {
    PrintOut("\r\nScrittura risultati");
    ok = m_results->WriteResults();
  }
  m_resultSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A failed or stopped write leaves the file as the build wrote it, closed.
  return m_results->CloseResultFile() && ok;
}

bool TStaticProblem::Solve()
{
  if (m_built && Model() != nullptr && m_loads.Cols() == 0)
    ReportNoLoadCase();
  if (!m_built || Model() == nullptr || m_loads.Cols() == 0 || m_freeCount == 0)
    return false;
  m_resultSeconds = 0.0;
  if (!SolveSystem()) {
    m_results->CloseResultFile();
    return false;
  }
  return WriteCaseResults();
}

bool TStaticProblem::SolveInFiles(const std::vector<std::string>& paths, const std::vector<int>& counts)
{
  TFemModel* model = Model();
  if (model == nullptr || paths.empty() || paths.size() != counts.size())
    return false;
  // One file holds every case as a whole file does.
  auto holdSlice = [&](size_t file, int first) {
    const bool whole = paths.size() == 1;
    model->resultFirstCase = whole ? 0 : first;
    model->resultCaseCount = whole ? 0 : counts[file];
  };
  holdSlice(0, 0);
  const bool built = SetOutputPath(paths[0], false) && BuildProblem();
  m_resultSeconds = 0.0;
  if (!built || m_loads.Cols() == 0 || m_freeCount == 0 || !SolveSystem()) {
    // No file of a failed solve stays open for writing.
    if (m_results)
      m_results->CloseResultFile();
    return false;
  }
  // The factors have served every case: they go before the element results
  // are formed, which need only the solutions. Solving again needs a new
  // build.
  m_system.reset();
  m_built = false;
  int first = 0;
  for (size_t file = 0; file < paths.size(); first += counts[file++]) {
    if (file > 0) {
      // The next file of the same solution: its own manager and layout.
      holdSlice(file, first);
      int ignored = 0;
      m_results = NewResultsManager();
      if (!m_results->Open(paths[file], false, ignored) || !m_results->CreateFile() ||
          !m_results->WriteInitialRecords()) {
        m_results->CloseResultFile();
        return false;
      }
    }
    if (!WriteCaseResults())
      return false;
  }
  // The files hold everything now: the solution would only weigh on the
  // reading that follows.
  m_loads = TMatrix();
  m_nodeForces = TMatrix();
  return true;
}

int TStaticProblem::SolveBlockWidth(int64_t budget, int cases) const
{
  // A case's right-hand side, which becomes its solution, and its node
  // forces: the columns of one solve.
  const int64_t rows = int64_t{m_loads.Rows()} + m_nodeForces.Rows();
  const int64_t width = budget / std::max<int64_t>(1, 8 * rows);
  // Whole groups of solved sides, laid out from the first case as a solve
  // of every case lays them: a block that cut a group would solve the
  // whole group for its part, and a group solved at another width could
  // give other bits.
  const int group = TSolSparseMatrix::ColumnsPerSolve(m_loads.Rows());
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(group, width - width % group), cases));
}

int TStaticProblem::PassWidth(int64_t budget, int solveWidth, int64_t bytesPerCase, int64_t imageBytesPerCase)
{
  // What a pass holds of each of its cases: the image's part of it, or
  // the values formed from its records. The element records held while
  // they are formed are one block of elements per case and set, within a
  // bound of their own, not a second copy of the case: every pass over the
  // elements that a narrower one would add prepares each element again.
  int64_t width = std::max<int64_t>(1, budget / std::max<int64_t>(1, bytesPerCase));
  // An image is a result file: its positions are int32, however little of
  // it is written.
  if (imageBytesPerCase > 0)
    width = std::min(width, std::max<int64_t>(1, kMaxResultFileSize / imageBytesPerCase - 1));
  return static_cast<int>(std::min<int64_t>(width, solveWidth));
}

namespace {

void ReportImageMissing(int error)
{
  STarqFailure data = NoFailureData(ModelAPI_FailureImageMissing);
  data.systemError = error;
  ReportFailure(data, {}, "\r\nImmagine dei risultati in memoria non disponibile: %s.",
                SystemCause(error).c_str());
}

} // namespace

bool TStaticProblem::SolveInBlocks(int64_t budget, const std::function<bool(int, int)>& block, bool& stopped)
{
  stopped = false;
  if (!block)
    return false;
  TFemModel* model = Model();
  if (model == nullptr || budget <= 0)
    return false;
  ResultImage image;
  if (!image.Create()) {
    if (errno == ENOMEM)
      ReportMemoryShortage();
    else
      ReportImageMissing(errno);
    return false;
  }
  // Each pass's results are written into the image, which is then read as
  // a result file of the pass' cases while the block function runs.
  return SolveBlocks(
      budget, &image, [](int64_t oneCase) { return oneCase; },
      [&](int first, int count, int part, int held) {
        {
          // The view numbers the solve block's cases from 0, as its columns.
          const CaseBlockView view(*model, first, count);
          model->resultFirstCase = part;
          model->resultCaseCount = held;
          if (!WriteCaseResults())
            return 0;
        }
        int ignored = 0;
        if (!m_results->OpenImage(image, true, ignored))
          return 0;
        return block(first + part, held) ? 1 : -1;
      },
      stopped);
}

bool TStaticProblem::SolveForPlates(int64_t budget, const PlateCaseFunction& each, bool& stopped)
{
  stopped = false;
  TFemModel* model = Model();
  if (!each || model == nullptr)
    return false;
  TPlateCaseValues values;
  std::vector<double> nodeValues;
  const int64_t perCase = TPlateCaseValues::BytesPerCase(*model);
  // No file: the records of the moments go to the values as the element
  // pass forms them, the others nowhere.
  return SolveBlocks(
      budget, nullptr, [perCase](int64_t) { return perCase; },
      [&](int first, int count, int part, int held) {
        values.Reset(*model, held);
        TFemResultsManager& results = *m_results;
        results.SetRecordSink([&](TBlockResult& block, int entity, int entities, int kase,
                                  const int32_t* table, const unsigned char* data) {
          return &block != results.GetPlateBlock(3) ||
                 values.AddArea(static_cast<TPlateResult&>(block), entity, entities, kase, table, data);
        });
        const CaseBlockView view(*model, first, count);
        model->resultFirstCase = part;
        model->resultCaseCount = held;
        const auto start = std::chrono::steady_clock::now();
        const bool formed = ComputeResults() && results.WriteElementRecords();
        m_resultSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!formed && values.RefusedPlate() >= 0)
          ReportFailure(EntityFailure(ModelAPI_FailureNoMoments, kPlateFamily, values.RefusedPlate()), {},
                        "\r\nPiastra %d: i suoi risultati non danno i momenti ai nodi.",
                        values.RefusedPlate() + 1);
        TNodeResult* nodes = results.GetNodeBlock(0);
        if (!formed || nodes == nullptr)
          return 0;
        for (int k = 0; k < held; ++k) {
          if (!values.Finish(k) || !nodes->FormCaseValues(k, nodeValues))
            return 0;
          if (!each(first + part + k, nodeValues.data(), values.NodeMoments(k), values.PlateMeans(k)))
            return -1;
        }
        return 1;
      },
      stopped);
}

bool TStaticProblem::SolveBlocks(int64_t budget, ResultImage* image,
                                 const std::function<int64_t(int64_t)>& caseBytes,
                                 const std::function<int(int, int, int, int)>& pass, bool& stopped)
{
  stopped = false;
  TFemModel* model = Model();
  if (model == nullptr || budget <= 0)
    return false;
  auto holdSlice = [&](int first, int count) {
    model->resultFirstCase = first;
    model->resultCaseCount = count;
  };
  // However it ends (a throw included), the model's own slice of result
  // cases, its host's, comes back, and nothing of the solve stays: no
  // image is left open, and solving again needs a new build.
  struct Ending {
    TStaticProblem& problem;
    TFemModel& model;
    const int first, count;
    ~Ending()
    {
      if (problem.m_results)
        problem.m_results->CloseResultFile();
      model.resultFirstCase = first;
      model.resultCaseCount = count;
      problem.m_loads = TMatrix();
      problem.m_nodeForces = TMatrix();
      problem.m_system.reset();
      problem.m_built = false;
      problem.m_blockColumns = 0;
      problem.m_caseOffset = problem.m_progressBase = problem.m_progressCases = 0;
    }
  } ending{*this, *model, model->resultFirstCase, model->resultCaseCount};
  auto fail = [&] {
    // An image that the memory could not hold.
    if (const int error = m_results ? m_results->File().Error() : 0; error == ENOMEM || error == ENOSPC)
      ReportMemoryShortage();
    return false;
  };
  // A pass's results: written into the image, or kept in memory alone.
  auto openOutput = [&] {
    if (image == nullptr) {
      m_results->OpenValues();
      return true;
    }
    int ignored = 0;
    return m_results->OpenImage(*image, false, ignored);
  };
  // Built with one case of results and one column of loads: its layout
  // measures what a case of results weighs.
  holdSlice(0, 1);
  m_blockColumns = 1;
  m_resultSeconds = 0.0;
  if (!PrepareOutput() || !openOutput() || !m_results->CreateFile() || !BuildProblem() ||
      m_loads.Cols() == 0 || m_freeCount == 0)
    return fail();
  int64_t oneCase = 0;
  if (!m_results->MeasureFile(oneCase))
    return fail();
  const int cases = static_cast<int>(model->loadCases.size());
  const int solveWidth = SolveBlockWidth(budget, cases);
  // Only an image is bound by a result file's size.
  const int passWidth = PassWidth(budget, solveWidth, caseBytes(oneCase), image != nullptr ? oneCase : 0);
  m_blockColumns = solveWidth;
  m_progressCases = cases;
  // The right-hand sides, solutions and node forces of one solve block at
  // a time: the first block assembles and factorises the stiffness, the
  // others only form their loads and solve with the factors. The results
  // of a solve block are formed and handed over a pass at a time.
  for (int first = 0; first < cases; first += solveWidth) {
    const int count = std::min(solveWidth, cases - first);
    {
      const CaseBlockView view(*model, first, count);
      m_caseOffset = first;
      m_progressBase = 2 * first;
      if (!m_loads.Resize(m_loads.Rows(), count) || !m_nodeForces.Resize(m_nodeForces.Rows(), count)) {
        ReportMemoryShortage();
        return false;
      }
      if (!(first == 0 ? SolveSystem() : SolveFactorised()))
        return fail();
    }
    for (int part = 0; part < count; part += passWidth) {
      const int held = std::min(passWidth, count - part);
      holdSlice(first + part, held);
      m_results = NewResultsManager();
      if (!openOutput() || !m_results->CreateFile() || !m_results->WriteInitialRecords())
        return fail();
      const int done = pass(first, count, part, held);
      if (done < 0) {
        stopped = true;
        return false;
      }
      if (done == 0)
        return fail();
      m_results->CloseResultFile();
    }
  }
  return true;
}

} // namespace Tarq
