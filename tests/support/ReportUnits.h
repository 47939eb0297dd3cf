// The display units the report tests read their numbers in (centimetres,
// kilonewtons, megapascals), set for the lifetime of a scope.
#pragma once

#include "foundation/Units.h"

namespace TestSupport {

class ReportUnits {
public:
  ReportUnits() : m_saved(GetAppUnitTables())
  {
    GetAppUnitTables().SetUnits(kProductBaseUnits,
                                {"cm", "kg", "s", "kN", "kNm", "MPa", "cm²", "cm³", "cm^4", "cm²", "kN/m³"});
  }
  ~ReportUnits() { GetAppUnitTables() = m_saved; }
  ReportUnits(const ReportUnits&) = delete;
  ReportUnits& operator=(const ReportUnits&) = delete;

private:
  TAppUnitTables m_saved;
};

} // namespace TestSupport
