#include "FakeFilter.h"

#include "femodel/BeamProperty.h"

IMPLEMENT_SERIAL(FakeFilter, TFilterFem, 1)
IMPLEMENT_SERIAL(UnlistedFilter, FakeFilter, 1)

int FakeFilter::connectAnswer = 1;
int FakeFilter::openAnswer = 1;
int FakeFilter::resultType = 0;
int FakeFilter::alive = 0;

std::unique_ptr<TRegion> FakeFilter::CreateSectionRegion(TBeamProperty& property, const double*, int)
{
  return property.CreateSectionRegion();
}
