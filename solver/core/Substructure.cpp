/*
 * Splits a plate model into sub-domains, numbers the equations of each and assembles one matrix
 * and one set of load columns per sub-domain. Partition does the layout and must come before
 * FormSystem, which fills the matrices that Partition had made. The equation numbers live in the
 * model's node freedoms, which sub-domains share, so numbering one sub-domain overwrites the
 * interface numbers of another. For that reason assembly numbers each sub-domain again, and
 * Partition keeps its own copy of the interface-wide numbers. The mesh export reads only the model
 * and needs no partition.
 */
#include "solver/core/Substructure.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>

#include "solver/core/Callbacks.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/SolMatrix.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"

namespace Tarq {

namespace {

// Load (64) and stiffness (8) attributes: the system pass of the static
// analysis.
constexpr int kSystemMask = kLoadPass | kStiffnessPass;

} // namespace

// Constructor and destructor are defined here because the header only forward-declares TSolMatrix,
// and the unique_ptr member needs the complete type to delete it.
TSubdomain::TSubdomain() = default;
TSubdomain::~TSubdomain() = default;

TSubstructureManager::TSubstructureManager(TFemProblem* problem) : m_problem(problem) {}
// Defined here for the same reason: deleting the TGraphElement held by m_graph needs its full
// definition.
TSubstructureManager::~TSubstructureManager() = default;

// Must be called before Partition, since BuildPattern uses both values there; a later call changes
// no matrix already made.
void TSubstructureManager::SetMatrixFactory(SubdomainMatrixFactory factory, bool symmetric)
{
  m_factory = std::move(factory);
  m_symmetric = symmetric;
}

TFemModel* TSubstructureManager::Model() const
{
  return m_problem != nullptr ? m_problem->Model() : nullptr;
}

// Sub-domains, plate map and the interface equations and starts stay, so FormSystem can still run
// afterwards.
void TSubstructureManager::Release()
{
  m_graph.reset();
  m_interfaceNodes.clear();
}

// Dereferences the model unchecked: callers must have found Model() non-null first, as Partition
// and FormSystem do.
void TSubstructureManager::ApplyRestraints(const std::set<int>* only) const
{
  ApplyNodeRestraints(*Model(), only);
}

// Works in a fixed order: sub-domains from property ids, then the interface, then node orders,
// then interface-wide numbers, and last each sub-domain's own numbers, pattern and load arrays.
// Each stage reads what the one before it left.
bool TSubstructureManager::Partition()
{
  TFemModel* model = Model();
  if (model == nullptr)
    return false;
  const int plateCount = static_cast<int>(model->plates.size());
  const int beamCount = static_cast<int>(model->beams.size());

  // Sub-domains by plate property id, in ascending order of the ids.
  std::map<int, int> domainOfId;
  std::vector<int> idOfPlate(static_cast<size_t>(plateCount), 0);
  std::vector<bool> inDomain(static_cast<size_t>(plateCount), false);
  for (int p = 0; p < plateCount; ++p) {
    // A plate without a property of this class keeps sub-domain -1, and the neighbour search below
    // passes it over, so it creates no interface nodes.
    const auto* property = dynamic_cast<const TPlateElasticProperty*>(model->plates[p]->GetProperty());
    if (property == nullptr)
      continue;
    idOfPlate[p] = property->first;
    inDomain[p] = true;
    // The 0 is a placeholder; positions are given only once every id is known.
    domainOfId.emplace(property->first, 0);
  }
  // The map walks its ids in ascending order, so plates with ids 7, 3, 7 give 3 -> 0 and 7 -> 1,
  // and the plates fall in sub-domains 1, 0, 1.
  int next = 0;
  for (auto& [id, domain] : domainOfId)
    domain = next++;
  // Destroys the sub-domains of an earlier partition; references obtained from Subdomain() end
  // here.
  m_subdomains.clear();
  for (int d = 0; d < next; ++d)
    m_subdomains.push_back(std::make_unique<TSubdomain>());
  m_plateSubdomain.assign(static_cast<size_t>(plateCount), -1);
  for (int p = 0; p < plateCount; ++p) {
    if (!inDomain[p])
      continue;
    m_plateSubdomain[p] = domainOfId[idOfPlate[p]];
    m_subdomains[m_plateSubdomain[p]]->plates.push_back(p);
  }

  m_graph = std::make_unique<TGraphElement>(model);
  m_graph->Build();

  // Interface: the nodes that plates of different sub-domains share.
  const int nodeCount = static_cast<int>(model->nodes.size());
  std::set<int> interface;
  auto domainOfElement = [&](int c) {
    // Element indices count the beams first: with 3 beams, index 5 is plate 2, while index 1 gives
    // -2 and so no sub-domain.
    const int p = c - beamCount;
    return p >= 0 && p < plateCount ? m_plateSubdomain[p] : -1;
  };
  for (int c = beamCount; c < beamCount + plateCount; ++c) {
    const int s = domainOfElement(c);
    if (s < 0)
      continue;
    const TFemElement& element = *model->GetElementByIndex(c);
    for (int node : element.nodes)
      if (node >= 0 && node < nodeCount)
        m_subdomains[s]->nodes.insert(node);
    const NeighbourList* neighbours = m_graph->List(c);
    for (int k = 0; neighbours != nullptr && k < neighbours->Count(); ++k) {
      const int d = neighbours->Item(k);
      const int t = domainOfElement(d);
      if (t < 0 || t == s)
        continue;
      // Neighbouring plates of different sub-domains put the nodes they have in common into both
      // interfaces. The sets absorb the repeats, as a pair may be met from either side.
      const std::vector<int>& other = model->GetElementByIndex(d)->nodes;
      for (int node : element.nodes)
        if (node >= 0 && node < nodeCount && std::find(other.begin(), other.end(), node) != other.end()) {
          interface.insert(node);
          m_subdomains[s]->interface.insert(node);
          m_subdomains[t]->interface.insert(node);
        }
    }
  }
  m_interfaceNodes.assign(interface.begin(), interface.end());
  // Done only after all plates are visited, because a later plate may insert into nodes one that
  // is already known as interface. Afterwards the two sets are disjoint and nodeOrder lists each
  // node once.
  for (auto& domain : m_subdomains) {
    for (int node : domain->interface)
      domain->nodes.erase(node);
    domain->nodeOrder.assign(domain->interface.begin(), domain->interface.end());
    domain->nodeOrder.insert(domain->nodeOrder.end(), domain->nodes.begin(), domain->nodes.end());
  }

  // Numbers the interface nodes on their own and copies the result at once, before NumberSubdomain
  // overwrites the same node freedoms.
  ApplyRestraints(nullptr);
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  int free = 0, constrained = 0;
  m_interfaceEquations.clear();
  m_interfaceStarts.clear();
  for (int node : m_interfaceNodes) {
    TFemNodeDoF& dof = *model->nodes[node]->dof;
    dof.AllocateEquations(scheme);
    dof.NumberEquations(scheme, free, constrained);
    // Offset of this node's first entry in m_interfaceEquations. If the first node has 6 numbers,
    // the second starts at 6; the last node's entries run to the end of the vector.
    m_interfaceStarts.push_back(static_cast<int>(m_interfaceEquations.size()));
    m_interfaceEquations.insert(m_interfaceEquations.end(), dof.EquationNumbers().begin(),
                                dof.EquationNumbers().end());
  }

  for (auto& domain : m_subdomains) {
    NumberSubdomain(*domain);
    BuildPattern(*domain);
    const int cases = static_cast<int>(model->loadCases.size());
    domain->loads.Resize(domain->freeCount + domain->extraCount, cases);
    // constrainedCount is zero or negative, hence the minus sign: 10 free, no extra and -4
    // constrained give 10 rows of loads and 14 of node forces.
    domain->nodeForces.Resize(-domain->constrainedCount + domain->extraCount + domain->freeCount, cases);
  }
  return true;
}

// Restarts all counts at zero and numbers along nodeOrder, so running it again on unchanged
// restraints rebuilds the same layout. It is const towards the manager but rewrites the model's
// node freedoms.
void TSubstructureManager::NumberSubdomain(TSubdomain& domain) const
{
  TFemModel& model = *Model();
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  domain.freeCount = domain.extraCount = domain.constrainedCount = domain.interfaceFreeCount = 0;
  const std::set<int> all(domain.nodeOrder.begin(), domain.nodeOrder.end());
  ApplyRestraints(&all);
  const int interfaceCount = static_cast<int>(domain.interface.size());
  for (int i = 0; i < static_cast<int>(domain.nodeOrder.size()); ++i) {
    TFemNodeDoF& dof = *model.nodes[domain.nodeOrder[i]]->dof;
    dof.AllocateEquations(scheme);
    dof.NumberEquations(scheme, domain.freeCount, domain.constrainedCount);
    // Taken right after the last interface node, so free equations below interfaceFreeCount are
    // the interface's. With no interface nodes the test never holds and the count stays 0.
    if (i + 1 == interfaceCount)
      domain.interfaceFreeCount = domain.freeCount;
  }
  // Constrained rows follow the free ones in the node-force matrix.
  for (int node : domain.nodeOrder)
    model.nodes[node]->dof->ShiftConstrainedNumbers(domain.freeCount - 1);
}

// Needs the sub-domain's numbering to be current, as the bandwidths and the pattern are formed
// from it.
void TSubstructureManager::BuildPattern(TSubdomain& domain)
{
  TFemModel& model = *Model();
  // This graph belongs to the problem and is reused by each later sub-domain; it is separate from
  // m_graph, which Partition builds for the neighbour search.
  if (!m_problem->elementGraph) {
    m_problem->elementGraph = std::make_unique<TGraphElement>(&model);
    m_problem->elementGraph->BuildNodeTable();
  }
  const TGraphElement& adjacency = *m_problem->elementGraph;
  const int n = domain.freeCount + domain.extraCount;
  const bool symmetric = m_symmetric;

  for (int p : domain.plates)
    model.plates[p]->ComputeBandwidth(CurrentTimeScheme());
  domain.pattern.symmetric = symmetric;
  // The Contains test confines the pattern to this sub-domain's nodes, since the adjacency covers
  // the whole model.
  FormNodePattern(
      model, adjacency, nullptr, domain.nodeOrder, [&](int v) { return domain.Contains(v); }, n,
      n - domain.extraCount, symmetric, domain.pattern);
  // Stays null without a factory or without equations. Partition still succeeds then, but
  // AssembleSubdomain refuses the sub-domain.
  domain.matrix = m_factory && n > 0 ? m_factory(domain.pattern) : nullptr;
}

bool TSubstructureManager::WriteMeshFile(const std::string& path) const
{
  const TFemModel* model = Model();
  if (model == nullptr)
    return false;
  std::ofstream out;
  if (!OpenWrittenFile(out, path, std::ios::binary | std::ios::trunc))
    return false;
  // Triangles (type 1) or quadrilaterals (type 4), never both.
  int type = 0, count = 0;
  // The header line needs the count and type before any element, so the plates are walked twice.
  // Plates with other node counts are left out of both passes.
  for (const auto& plate : model->plates) {
    const int nodes = plate->GetNodeCount();
    const int kind = nodes == 3 ? 1 : nodes == 4 ? 4 : 0;
    if (kind == 0)
      continue;
    if (type != 0 && kind != type)
      return false;
    type = kind;
    ++count;
  }
  out << count << ' ' << type << '\n';
  for (const auto& plate : model->plates) {
    const int nodes = plate->GetNodeCount();
    // Must skip the same plates as the first pass, or the count in the header would not match the
    // lines.
    if (nodes != 3 && nodes != 4)
      continue;
    // Nodes are written counting from 1: a triangle on nodes 0, 4, 2 becomes "1 5 3".
    for (int node : plate->nodes)
      out << node + 1 << ' ';
    out << '\n';
  }
  return CloseWrittenFile(out, path);
}

bool TSubstructureManager::WriteDiagnosticMeshFile() const
{
  const std::string path = DiagnosticFilePath(kMeshFileName);
  return !path.empty() && WriteMeshFile(path);
}

bool TSubstructureManager::AssembleSubdomain(TSubdomain& domain)
{
  TFemModel& model = *Model();
  if (!domain.matrix)
    return false;
  // The nodes a sub-domain shares carry the numbers of the sub-domain
  // numbered last: each is numbered again before its assembly.
  NumberSubdomain(domain);
  // The bandwidths follow the equation numbers, so they are computed again after the renumbering
  // and before any plate is assembled.
  for (int p : domain.plates)
    model.plates[p]->ComputeBandwidth(CurrentTimeScheme());
  ResetAttributeCursors(-1);
  for (int p : domain.plates) {
    // Asked before BeginCompute, so a stop never leaves a plate between BeginCompute and
    // EndCompute.
    if (ShouldStop())
      return false;
    TFemPlate& plate = *model.plates[p];
    // Supports go to the integrator before the stiffness is formed; the load and stiffness
    // attributes further down are added straight to the system instead.
    ForAttributesOf(kPlateEntity, p, kElementSupport, [&](TFemAttribute* a) {
      a->ApplyToIntegrator(plate.integrator);
      return true;
    });
    plate.BeginCompute(m_problem);
    plate.AssembleStiffness(*domain.matrix);
    plate.AssembleLoads(domain.loads, domain.nodeForces);
    ForAttributesOf(kPlateEntity, p, kSystemMask, [&](TFemAttribute* a) {
      a->AddToSystem(domain.matrix.get(), domain.loads, domain.nodeForces);
      return true;
    });
    plate.EndCompute();
  }
  // After Partition this set holds interior nodes only, so attributes on interface nodes are not
  // added here.
  for (int node : domain.nodes) {
    // A false from the callback is the stop request; it comes back through going and ends the
    // assembly.
    const bool going = ForAttributesOf(kNodeEntity, node, kSystemMask, [&](TFemAttribute* a) {
      if (ShouldStop())
        return false;
      a->AddToSystem(domain.matrix.get(), domain.loads, domain.nodeForces);
      return true;
    });
    if (!going)
      return false;
  }
  return true;
}

bool TSubstructureManager::FormSystem()
{
  if (Model() == nullptr)
    return false;
  // Once this loop ends, shared nodes carry the numbers of the last sub-domain that holds them;
  // the interface-wide ones are found in InterfaceEquations.
  for (auto& domain : m_subdomains)
    if (!AssembleSubdomain(*domain))
      return false;
  // The node loads and springs belong to no sub-domain's system here.
  AttributeTableIterator it;
  it.Init(kSystemMask, kNodeEntity);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      if (ShouldStop())
        return false;
  return true;
}

} // namespace Tarq
