// Rod groups of a reinforced-concrete section: the list of groups a beam
// section carries, stored as plain records.
#pragma once

#include <cstdint>

#include "foundation/NuboArray.h"

struct SRodGroup {
  std::int16_t first = 0;
  std::int16_t second = 0;
  double value = 0.0;
  std::int16_t third = 0;
};

// The structure classes' version from which the third field is stored.
constexpr int kRodGroupThirdFieldVersion = 0x060516;

class TRodGroupArray : public CNuboArray<SRodGroup> {
public:
  TRodGroupArray() = default;
  TRodGroupArray(const TRodGroupArray& other);
  TRodGroupArray& operator=(const TRodGroupArray& other);

  // Count (int32), then per group int16, int16, double, int16; files of
  // structure classes older than 0x060516 hold no third int16. A count
  // that is negative or larger than the bytes left refuses the file and
  // leaves the array as it was; a count of 0 empties it.
  void Serialize(CArchive& ar) override;
};
