// Root of the solver model's objects (model, nodes, elements, links,
// coordinate systems, cases, problems).
#pragma once

namespace Tarq {

class TFEMObject {
public:
  virtual ~TFEMObject() = default;
};

} // namespace Tarq
