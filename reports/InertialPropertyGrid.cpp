#include "reports/InertialPropertyGrid.h"

#include "femodel/BeamProperty.h"

TInertialPropertyGrid::TInertialPropertyGrid(const std::vector<TBeamProperty*>& properties)
    : TGrid(int(properties.size()))
{
  for (TBeamProperty* property : properties) {
    m_values.push_back({property->GetArea(), property->GetInertia1(), property->GetInertia2(),
                        property->GetTorsionConstant()});
    m_numbers.push_back(unsigned(property->m_number));
  }
  SetHeaderLines(2);
}

int TInertialPropertyGrid::InitColumns()
{
  return 1;
}
