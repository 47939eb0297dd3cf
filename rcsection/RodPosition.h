// One longitudinal bar of a reinforced-concrete cross-section: where it
// lies, how big it is, and which steel and stress law it follows.
#pragma once

#include <vector>

class TSteelRod;
struct SRodPosition;

// A bar-specific stress of strain, in the base stress unit.
using TRodStressLaw = double (*)(const SRodPosition& rod, double strain);

struct SRodPosition {
  double x = 0.0; // section coordinates, base length unit
  double y = 0.0;
  int d = 0;          // mm: diameter of a round bar, width of a square or rectangular one
  int secondSize = 0; // mm: height of a square or rectangular bar, 0 for a round one
  double area = 0.0;  // mm^2, used when both sizes are 0
  int firstIndex = -1;
  TSteelRod* barLink = nullptr; // the beam's physical bar, not owned
  int secondRowCode = -1;
  int rowCode = -1; // row in the high 16 bits, index within the row in the low 16
  int catalogueIndex = -1;
  int flags = 0; // bit 0: drawn filled when the drawing asks for it
  double multiplier = 1.0;
  int materialIndex = -1; // item of the reinforcement catalogue; -1: the solver's steel
  double extraX = 0.0;
  double extraY = 0.0;
  TRodStressLaw stressLaw = nullptr;

  bool IsAreaGiven() const { return d == 0 && secondSize == 0 && area > 0; }
  bool IsRectangular() const { return secondSize > 0; }
  // mm^2 before the multiplier.
  double GetNominalArea() const;
  // The bar area in the base area unit, multiplier included.
  double GetScaledArea() const;
};

using TRodArray = std::vector<SRodPosition>;
