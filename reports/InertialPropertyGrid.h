// The table of the inertial properties (area, I11, I22, J) of the beam
// properties of a model, in the display units, for the calculation report.
// The table knows only the numbers it prints: the model that owns the
// properties hands them over.
#pragma once

#include <vector>

#include "reports/Grid.h"

// One beam property's row, in internal units.
struct SInertialProperty {
  unsigned number = 0;
  double area = 0.0;
  double i11 = 0.0;
  double i22 = 0.0;
  double j = 0.0;
};

class TInertialPropertyGrid : public TGrid {
public:
  // One row per property, in list order until InitColumns sorts them by
  // number.
  explicit TInertialPropertyGrid(const std::vector<SInertialProperty>& properties);
  int InitColumns() override;

private:
  std::vector<SInertialProperty> m_rows;
};
