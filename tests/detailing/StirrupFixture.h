// Stirrups for the detailing tests: a fresh stirrup catalogue for a
// section type holding one property of closed rectangular stirrups.
#pragma once

#include <memory>

#include "beams/ConcreteBeam.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "rcsection/ConcreteSection.h"
#include "sections/Region.h"

// The property's index in the catalogue of the beam's section type.
inline int RectangularStirrupProperty(TConcreteBeam& beam)
{
  FreeHangerPropertyCatalogues();
  auto property = std::make_unique<TSteelHangerProperty>();
  auto rect = std::make_unique<TShapeRectHanger>();
  rect->BuildFormulas(true);
  rect->SetHookType(0);
  property->AppendShape(std::move(rect));
  return GetHangerPropertyCatalogue(beam.GetSection()->GetRegion()->GetTypeCode())->Add(std::move(property));
}
