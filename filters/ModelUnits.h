// The application's unit tables set from a solver model's unit indices,
// shared by the solver filters (each with its own symbol lists).
#pragma once

#include <string>
#include <vector>

#include "foundation/Units.h"

struct SModelUnitSymbols {
  std::vector<std::string> lengths, forces, masses, stresses;
};

// units: length, force, stress, mass indices into the symbol lists. A
// length of -1 (no units): a message, nothing changes, 1. An index outside
// its list: that quantity's message, 0 (the units read before it stay).
// Otherwise every base and display unit but time is set from the symbols,
// the factors recomputed, and stress (when given) receives the display
// stress unit. 1.
int ApplyModelUnits(TAppUnitTables& tables, const int units[4], const SModelUnitSymbols& symbols,
                    TUnitsType* stress);
