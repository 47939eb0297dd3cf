#include "slab/OrvnSlabReportResults.h"

#include <limits>

#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "slab/Model.h"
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

const SOrvnPierReport& TOrvnSlabReportResults::GetPierResults(bool factored) const
{
  return m_piers[factored ? 0 : 1];
}
