// Freedom cases (groups of restraints) and load cases (groups of loads, one
// right-hand side each) of the model.
#pragma once

#include <string>

#include "solver/core/FemObject.h"

namespace Tarq {

class TFemFreedomCase : public TFEMObject {
public:
  TFemFreedomCase(const std::string& name_, int id_) : name(name_), id(id_) {}

  std::string name;
  int id;
  // Freedom bits named on the case's line of the exchange file.
  int defaultFreedoms = 0;
};

class TFemLoadCase : public TFEMObject {
public:
  TFemLoadCase() = default;
  TFemLoadCase(const std::string& name_, int index_) : index(index_), name(name_) {}
  TFemLoadCase(const TFemLoadCase&) = default;
  TFemLoadCase& operator=(const TFemLoadCase&) = default;

  // Acceleration x, y, z, reference temperature and table index.
  void GetData(double* values) const;
  // The same five values; the table index is truncated to an int.
  void SetData(const double* values);

  int index = -1;
  std::string name;
  double acceleration[3] = {0, 0, 0};
  double angularVelocity[3] = {0, 0, 0};
  double angularAcceleration[3] = {0, 0, 0};
  double origin[3] = {0, 0, 0};
  double referenceTemperature = 0.0;
  // The model's table that scales the case's loads; -1 for none.
  int tableIndex = -1;
};

} // namespace Tarq
