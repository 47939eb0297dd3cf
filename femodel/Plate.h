// Plate and brick elements: node-index lists into the current model and a
// property index. They are rebuilt from the solver whenever a model is
// read, so their archive data is empty.
#pragma once

#include "femodel/FemEntity.h"

class TPlate : public TFemEntity {
  DECLARE_DYNAMIC(TPlate)
public:
  TPlate() = default;
  void Serialize(CArchive&) override {}
  std::vector<int>& GetNodeIndices() { return m_nodeIndices; }
  int GetNodeCount() const { return int(m_nodeIndices.size()); }

  int m_property = -1;
};

class TBrick : public TFemEntity {
  DECLARE_DYNAMIC(TBrick)
public:
  TBrick() = default;
  void Serialize(CArchive&) override {}
  std::vector<int>& GetNodeIndices() { return m_nodeIndices; }
  int GetNodeCount() const { return int(m_nodeIndices.size()); }

  int m_property = -1;
};
