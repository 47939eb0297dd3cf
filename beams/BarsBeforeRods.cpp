// The concrete beam's bars while bars are no entities of their own: the
// section keeps the bars it was given, and no bar starts or ends along the
// beam. The bar entities replace this file.
#include "beams/ConcreteBeam.h"
#include "rcsection/ConcreteSection.h"

bool TConcreteBeam::GetRodPositionsAt(double, bool, bool)
{
  const auto* section = dynamic_cast<TConcreteSection*>(GetSection());
  return section && !section->GetRodPositionArray().empty();
}

int TConcreteBeam::CollectRodBreakPoints(std::vector<double>& out, bool)
{
  out.clear();
  return 0;
}
