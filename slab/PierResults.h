// What the slab analysis keeps for the Lunetta piers: node envelopes over
// the load cases (filled by BuildEnvelopes) and the verification results.
#pragma once

#include <array>
#include <vector>

// One node value: vertical displacement and the two rotations, or after
// conversion the pier's axial force (N) and its two end moments (N·m).
struct SOrvnNodeTriple {
  double DZ = 0;
  double RX = 0;
  double RY = 0;
};

struct TOrvnPierResults {
  // Envelope index of the component m (0 DZ, 1 RX, 2 RY) on the negative
  // (n = 0) or the non-negative (n = 1) side; each entry holds the
  // governing component with the other two of the same cases.
  static constexpr int Index(int m, int n) { return 2 * m + n; }

  // Empties the envelopes and resets the verification results.
  void Clear()
  {
    for (auto& e : Envelopes)
      e.clear();
    DeadDZ.clear();
    WorstDZ.clear();
  }

  std::array<std::vector<SOrvnNodeTriple>, 6> Envelopes;
  // Factored DZ of the dead load alone, and of the dead load with every
  // downward live contribution (displacements, per node).
  std::vector<double> DeadDZ;
  std::vector<double> WorstDZ;
};
