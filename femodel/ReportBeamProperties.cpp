/*
 * Turns the current model's beam properties into plain records for the calculation report. The
 * report calls the collector through its interface, which walks the catalogue and has each
 * property copied into a record.
 */
#include "femodel/ReportBeamProperties.h"

#include "femodel/BeamProperty.h"
#include "femodel/ModelFem.h"

SReportBeamProperty MakeReportBeamProperty(TBeamProperty& property)
{
  SReportBeamProperty record;
  record.inertia = {unsigned(property.m_number), property.GetArea(), property.GetInertia1(),
                    property.GetInertia2(), property.GetTorsionConstant()};
  record.section = property.GetSection();
  // Values 11-16 hold the shape's D, B, T1, T2, T3 and L.
  for (int i = 0; i < 6; ++i)
    record.dimensions[i] = property.m_values[11 + i];
  return record;
}

namespace {

class TModelReportBeamProperties : public IReportBeamProperties {
public:
  void CollectBeamProperties(std::vector<SReportBeamProperty>& out) override
  {
    // Without a current model nothing is appended; records already in `out` stay in either case.
    TModelFem* model = GetCurrentModelFem();
    if (!model)
      return;
    auto& catalogue = model->GetBeamProperties();
    for (int i = 0; i < catalogue.GetItemCount(); ++i)
      if (TBeamProperty* property = catalogue.GetAt(i))
        out.push_back(MakeReportBeamProperty(*property));
  }
};

} // namespace

IReportBeamProperties* GetModelReportBeamProperties()
{
  // One shared object without state, owned here: callers must not delete it.
  static TModelReportBeamProperties source;
  return &source;
}
