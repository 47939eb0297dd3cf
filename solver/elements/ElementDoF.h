// The degree-of-freedom layout of an element type: the fields it
// interpolates (shape, field identifier, freedoms) and the order of its
// DoFs in the element matrices, node by node.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

class TFemProblem;
class TFemShape;

struct ElementField {
  TFemShape* shape = nullptr; // a shared instance, not owned
  int fieldId = 0;
  int freedomCount = 0;
  // Element node number of each shape node.
  std::vector<int> nodes;
  // DoF codes by shape node, then freedom, then level and value code.
  std::vector<int> codes;
  // Position of each of these DoFs in the element's DoF table.
  std::vector<int> positions;
};

class TFemElementDoF {
public:
  TFemElementDoF(int family, TFemProblem* problem);
  TFemElementDoF(const TFemElementDoF& other) { CopyFrom(other); }
  TFemElementDoF& operator=(const TFemElementDoF& other)
  {
    CopyFrom(other);
    return *this;
  }
  virtual ~TFemElementDoF() = default;

  void CopyFrom(const TFemElementDoF& other);
  // Adds a field with its freedoms, coded with the current time scheme.
  void AddField(TFemShape* shape, int fieldId, std::initializer_list<int> freedoms);
  // Orders the DoFs node by node, fields in the order added.
  bool Build();
  // Within each node block, puts the DoFs in the process-wide freedom
  // order; false (nothing changed) while no order is set.
  bool SortByFreedomOrder();

  ElementField* FindField(int fieldId) const;
  TFemShape* FindFieldShape(int fieldId) const;
  bool SetFieldNodes(int fieldId, std::initializer_list<int> nodes);
  int GetNodeEntryCode(int node, int k) const;

  int Family() const { return m_family; }
  TFemProblem* Problem() const { return m_problem; }
  int NodeCount() const { return m_nodeCount; }
  int EntryCount() const { return m_entryCount; }
  const std::vector<std::unique_ptr<ElementField>>& Fields() const { return m_fields; }
  // Per DoF (or group of L DoFs) its number in field order: the list that
  // reorders matrices formed field by field.
  const IntList& EntryMap() const { return m_entryMap; }
  const std::vector<int>& NodeOffsets() const { return m_nodeOffsets; }
  const std::vector<int>& EntryNumbers() const { return m_entryNumbers; }
  const std::vector<int>& Codes() const { return m_codes; }

private:
  void BuildEntryMap();

  int m_family;
  TFemProblem* m_problem;
  std::vector<std::unique_ptr<ElementField>> m_fields;
  IntList m_entryMap;
  std::vector<int> m_nodeOffsets;
  std::vector<int> m_entryNumbers;
  std::vector<int> m_codes;
  int m_nodeCount = 0;
  int m_entryCount = 0;
  int m_levels = 1;
};

// The process-wide order of freedoms within a node block; the beam types
// set it to DX, DY, DZ, RX, RY, RZ and it stays for later layouts.
void SetFreedomOrder(std::initializer_list<int> freedoms);
void SetFreedomOrder(const std::vector<int>& freedoms);
void ClearFreedomOrder();
const std::vector<int>& FreedomOrder();

} // namespace Tarq
