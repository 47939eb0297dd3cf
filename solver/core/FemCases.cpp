#include "solver/core/FemCases.h"

namespace Tarq {

void TFemLoadCase::GetData(double* values) const
{
  values[0] = acceleration[0];
  values[1] = acceleration[1];
  values[2] = acceleration[2];
  values[3] = referenceTemperature;
  values[4] = tableIndex;
}

void TFemLoadCase::SetData(const double* values)
{
  acceleration[0] = values[0];
  acceleration[1] = values[1];
  acceleration[2] = values[2];
  referenceTemperature = values[3];
  tableIndex = static_cast<int>(values[4]);
}

} // namespace Tarq
