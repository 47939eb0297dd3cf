/*
 * Gives the filter double its canned answers as statics, shared by all instances and kept from one
 * test to the next until reset, and builds section regions from the property, resizing only those
 * of type 3.
 */
#include "FakeFilter.h"

#include "femodel/BeamProperty.h"

IMPLEMENT_SERIAL(FakeFilter, TFilterFem, 1)
IMPLEMENT_SERIAL(UnlistedFilter, FakeFilter, 1)

int FakeFilter::connectAnswer = 1;
int FakeFilter::openAnswer = 1;
int FakeFilter::resultType = 0;
int FakeFilter::alive = 0;

std::unique_ptr<TRegion> FakeFilter::CreateSectionRegion(TBeamProperty& property, const double* values, int)
{
  std::unique_ptr<TRegion> region = property.CreateSectionRegion();
  // Rectangles get their sides as a solver's property gives them.
  if (region && property.m_sectionType == 3 && values[11] > 0 && values[12] > 0)
    region->SetDimensions(values[12], values[11], 0, 0, 0, 0);
  return region;
}
