// The base of the supports, loads, springs, masses and temperatures that
// belong to one node, beam, plate or brick of the model.
#pragma once

namespace Tarq {

// Entity type codes of attributes and of the exported functions.
enum EntityType { kNodeEntity = 0, kBeamEntity = 1, kPlateEntity = 2, kBrickEntity = 3 };

class TFemAttribute {
public:
  virtual ~TFemAttribute() = default;
  // Selects the attribute for a (sub-entity, case) pair.
  virtual bool Matches(int, int) const { return true; }

  // Position of the owning entity in its table.
  int entityIndex = -1;
};

} // namespace Tarq
