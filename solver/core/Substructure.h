// Substructuring of plate models: the plates are split into sub-domains by
// plate property, the nodes they share become interface nodes, and every
// sub-domain numbers its equations (interface first), lays out its sparse
// pattern and assembles its own system.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "solver/elements/DenseMatrix.h"
#include "solver/elements/SparsePattern.h"

namespace Tarq {

class TFemModel;
class TFemProblem;
class TGraphElement;
class TSolMatrix;

// The name under which the plate mesh goes to the partitioner.
constexpr const char* kMeshFileName = "Metis.mesh";

class TSubdomain {
public:
  TSubdomain();
  ~TSubdomain();
  TSubdomain(const TSubdomain&) = delete;
  TSubdomain& operator=(const TSubdomain&) = delete;

  std::vector<int> plates;
  // All nodes of its plates; after the interface is found, the interior.
  std::set<int> nodes;
  std::set<int> interface;
  // Interface nodes ascending, then the interior ones ascending.
  std::vector<int> nodeOrder;
  int freeCount = 0;
  int extraCount = 0;
  int constrainedCount = 0; // counts downwards
  int interfaceFreeCount = 0;
  SparsePattern pattern;
  std::unique_ptr<TSolMatrix> matrix;
  TMatrix loads;      // free + extra rows, a column per load case
  TMatrix nodeForces; // |constrained| + extra + free rows

  bool Contains(int node) const { return nodes.count(node) != 0 || interface.count(node) != 0; }
};

// Makes a sub-domain's sparse matrix from its pattern.
using SubdomainMatrixFactory = std::function<std::unique_ptr<TSolMatrix>(const SparsePattern&)>;

class TSubstructureManager {
public:
  explicit TSubstructureManager(TFemProblem* problem);
  ~TSubstructureManager();
  TSubstructureManager(const TSubstructureManager&) = delete;
  TSubstructureManager& operator=(const TSubstructureManager&) = delete;

  // The analysis's sparse matrix class, and whether it keeps one triangle.
  void SetMatrixFactory(SubdomainMatrixFactory factory, bool symmetric);

  // Sub-domains, interface, equation numbers and sparse patterns; the
  // problem has prepared its elements (node freedoms active) before.
  bool Partition();
  // The plate mesh in the partitioner's input format; false when the file
  // cannot be made or triangles and quadrilaterals are mixed.
  bool WriteMeshFile(const std::string& path) const;
  // The mesh file under its fixed name in the diagnostic folder; false
  // (nothing written) while diagnostics are off.
  bool WriteDiagnosticMeshFile() const;
  // Assembles every sub-domain's system; false when the caller asks to
  // stop or a sub-domain has no matrix.
  bool FormSystem();
  // Drops the element graph and the interface nodes.
  void Release();

  int SubdomainCount() const { return static_cast<int>(m_subdomains.size()); }
  TSubdomain& Subdomain(int i) const { return *m_subdomains[i]; }
  // Per plate its sub-domain, -1 for a plate in none.
  const std::vector<int>& PlateSubdomains() const { return m_plateSubdomain; }
  const std::vector<int>& InterfaceNodes() const { return m_interfaceNodes; }
  const std::vector<int>& InterfaceEquations() const { return m_interfaceEquations; }
  const std::vector<int>& InterfaceStarts() const { return m_interfaceStarts; }

private:
  TFemModel* Model() const;
  void ApplyRestraints(const std::set<int>* only) const;
  void NumberSubdomain(TSubdomain& domain) const;
  void BuildPattern(TSubdomain& domain);
  bool AssembleSubdomain(TSubdomain& domain);

  TFemProblem* m_problem;
  std::unique_ptr<TGraphElement> m_graph;
  std::vector<std::unique_ptr<TSubdomain>> m_subdomains;
  std::vector<int> m_plateSubdomain;
  std::vector<int> m_interfaceNodes;
  std::vector<int> m_interfaceEquations;
  std::vector<int> m_interfaceStarts;
  SubdomainMatrixFactory m_factory;
  bool m_symmetric = true;
};

} // namespace Tarq
