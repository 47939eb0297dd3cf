// The report's view of the slab analysis: the extremes of the slab result
// components over every plate of the last solve's program-side model.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "slab/OrvnReportResults.h"

class TModelFem;
class TOrvnModel;
class TOrvnPierCheck;
struct TPierCheckResults;

// A pier record as the report prints it.
SOrvnPierReport MakePierReport(const TPierCheckResults& results);

class TOrvnSlabReportResults : public IOrvnReportResults {
public:
  // The pier records are read from the pier check that the analysis ran;
  // without one they stay undefined and no pier check reads as verified.
  explicit TOrvnSlabReportResults(TOrvnModel& model, const TOrvnPierCheck* piers = nullptr)
    : m_model(model), m_pierCheck(piers)
  {
  }

  bool HasResults() const override;
  void GetExtremes(int component, double& max, double& min) const override;
  // The records of the pier check (not owned); without it every value is
  // undefined, so no pier check reads as verified.
  void SetPierCheck(const TOrvnPierCheck* check) { m_pierCheck = check; }
  const SOrvnPierReport& GetPierResults(bool factored) const override;

private:
  TOrvnModel& m_model;
  // The model and inputs the process-wide result caches were bound for.
  mutable TModelFem* m_bound = nullptr;
  mutable std::vector<std::uint8_t> m_boundKey;
  // Extremes already found for the bound analysis, by component.
  mutable std::map<int, std::pair<double, double>> m_extremes;
  const TOrvnPierCheck* m_pierCheck = nullptr;
  mutable SOrvnPierReport m_piers[2];
};
