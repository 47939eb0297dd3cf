// Soil under the slab: subgrade modulus and allowable ground stress.
#pragma once

#include <string>

#include "platform/core/RuntimeClass.h"

class TOrvnSoil : public CObject {
  DECLARE_SERIAL(TOrvnSoil)
public:
  TOrvnSoil() = default;
  TOrvnSoil(const std::string& typeName, double winkler, double allowableStress, int isUser);

  // Reading refuses a modulus or stress not positive and finite, and then
  // changes nothing.
  void Serialize(CArchive& ar) override;

  std::string TypeName;
  std::string Name;
  double Winkler = 10000000.0;       // N/m³
  double AllowableStress = 150000.0; // Pa
  int IsUser = 0;
};
