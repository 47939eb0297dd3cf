// The table of the inertial properties (area, I11, I22, J) of the beam
// properties of a model, in the display units, for the calculation report.
#pragma once

#include <vector>

#include "reports/Grid.h"

class TBeamProperty;

class TInertialPropertyGrid : public TGrid {
public:
  // One row per property, in list order until InitColumns sorts them by
  // number.
  explicit TInertialPropertyGrid(const std::vector<TBeamProperty*>& properties);
  int InitColumns() override;

private:
  struct SInertia {
    double area = 0.0;
    double i11 = 0.0;
    double i22 = 0.0;
    double j = 0.0;
  };
  std::vector<SInertia> m_values;
  std::vector<unsigned> m_numbers;
};
