// A concrete beam standing upright with a 0.30 x 0.50 section and one
// group of ø8 rectangular stirrups at 0.20 from a fresh stirrup catalogue.
#pragma once

#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"

#include "../beams/RodFixture.h"

#include <memory>

inline THangerGroup* RectangularStirrupsAtTwenty(ConcreteFrame& frame, TConcreteBeam& beam)
{
  StandUpright(frame, beam);
  GiveConcreteSection(beam, 0.3, 0.5);
  FreeHangerPropertyCatalogues();
  auto property = std::make_unique<TSteelHangerProperty>();
  auto rect = std::make_unique<TShapeRectHanger>();
  rect->BuildFormulas(true);
  rect->SetHookType(0);
  property->AppendShape(std::move(rect));
  const int index =
      GetHangerPropertyCatalogue(beam.GetSection()->GetRegion()->GetTypeCode())->Add(std::move(property));
  THangerGroup* g = beam.AddHangerGroup(0, std::make_unique<THangerGroup>());
  g->m_diameter = 8;
  g->m_spacing = 0.2;
  g->m_hangerIndex = index;
  return g;
}
