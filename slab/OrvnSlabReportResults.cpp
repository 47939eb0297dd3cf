#include "slab/OrvnSlabReportResults.h"

#include <limits>

#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "slab/Model.h"
#include "slab/PierVerification.h"
#include "slab/Results.h"

bool TOrvnSlabReportResults::HasResults() const
{
  return m_model.Analysis.ModelFem != nullptr;
}

void TOrvnSlabReportResults::GetExtremes(int component, double& max, double& min) const
{
  max = min = 0;
  TModelFem* fem = m_model.Analysis.ModelFem.get();
  if (!fem)
    return;
  // Binding empties the caches: only a new analysis is bound.
  TOrvnSlabResults& results = GetSlabResults();
  if (m_bound != fem || m_boundKey != m_model.Analysis.InputKey) {
    results.Bind(&m_model, fem);
    m_bound = fem;
    m_boundKey = m_model.Analysis.InputKey;
    m_extremes.clear();
  }
  // A report asks for the same extremes many times over.
  if (const auto found = m_extremes.find(component); found != m_extremes.end()) {
    max = found->second.first;
    min = found->second.second;
    return;
  }
  double hi = -std::numeric_limits<double>::infinity(), lo = std::numeric_limits<double>::infinity();
  bool any = false;
  for (const TPlate* plate : fem->GetPlates())
    any |= results.WidenRange(component, plate->GetNumber(), hi, lo) != 0;
  if (any) {
    max = hi;
    min = lo;
  }
  m_extremes[component] = {max, min};
}

SOrvnPierReport MakePierReport(const TPierCheckResults& results)
{
  SOrvnPierReport report;
  report.AxialForce[0] = results.AxialForce1;
  report.AxialForce[1] = results.AxialForce2;
  report.Moment[0] = results.Moment1;
  report.Moment[1] = results.Moment2;
  report.Ratio[0] = results.Ratio1;
  report.Ratio[1] = results.Ratio2;
  report.TensionForce = results.TensionForce;
  report.ConcreteStress = results.ConcreteStress;
  report.TensileStress = results.TensileStress;
  report.TensileRatio = results.TensileRatio;
  report.ResistingMoment = results.GetResistingMoment();
  // A combination whose check found no positive resistance is not
  // verified, whatever its moment.
  for (int i = 0; i < 2; ++i)
    if (results.GetBucklingRatio(i))
      report.BucklingResistance[i] = results.ResistingMoments[size_t(i)];
  report.MaxAxialResistance = results.MaxAxialResistance;
  return report;
}

const SOrvnPierReport& TOrvnSlabReportResults::GetPierResults(bool factored) const
{
  SOrvnPierReport& record = m_piers[factored ? 0 : 1];
  // Read afresh: every pier pass clears and refills the check's records.
  record = {};
  if (m_pierCheck)
    record = MakePierReport(factored ? m_pierCheck->Factored.Results : m_pierCheck->Characteristic.Results);
  return record;
}
