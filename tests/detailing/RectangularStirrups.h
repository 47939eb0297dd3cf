// A concrete beam standing upright with a 0.30 x 0.50 section and one
// group of ø8 rectangular stirrups at 0.20 from a fresh stirrup catalogue.
#pragma once

#include "../beams/RodFixture.h"
#include "StirrupFixture.h"

#include <memory>

inline THangerGroup* RectangularStirrupsAtTwenty(ConcreteFrame& frame, TConcreteBeam& beam)
{
  StandUpright(frame, beam);
  GiveConcreteSection(beam, 0.3, 0.5);
  const int index = RectangularStirrupProperty(beam);
  THangerGroup* g = beam.AddHangerGroup(0, std::make_unique<THangerGroup>());
  g->m_diameter = 8;
  g->m_spacing = 0.2;
  g->m_hangerIndex = index;
  return g;
}
