// Base and display lengths in metres or centimetres for the life of a scope,
// so that the drawing tables run in both.
#pragma once

#include "foundation/Units.h"

class LengthUnitScope {
public:
  explicit LengthUnitScope(bool centimetres) : m_saved(GetAppUnitTables())
  {
    if (centimetres) {
      const TUnitSystemTexts cm = {"cm", "kg", "s", "N", "Ncm", "Pa", "cm²", "cm³", "cm^4", "cm²", "N/m³"};
      GetAppUnitTables().SetUnits(cm, cm);
    } else {
      GetAppUnitTables().SetUnits(kProductBaseUnits, kProductBaseUnits);
    }
  }
  ~LengthUnitScope() { GetAppUnitTables() = m_saved; }
  LengthUnitScope(const LengthUnitScope&) = delete;
  LengthUnitScope& operator=(const LengthUnitScope&) = delete;

private:
  TAppUnitTables m_saved;
};
