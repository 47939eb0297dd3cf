// A three-storey pillar line: pillars 0.30 x 0.30 with a concrete section,
// 3 m each, from (0, 0, 0) up to (0, 0, 9) in a pillar part, with a
// document and the elevation projector installed.
#pragma once

#include "../beams/RodFixture.h"
#include "ProjectorScope.h"

class PillarLine : private ElevationProjectorScope {
public:
  PillarLine()
  {
    frame.parts.push_back(std::make_unique<TPillarPart>(0, "Pilastri 1", 1));
    line = static_cast<TLinearPart*>(frame.parts.back().get());
    const int column = frame.Rectangle(0.3, 0.3);
    for (int i = 0; i < 3; ++i)
      pillars[i] =
          frame.Beam(frame.Node(0, 0, 3.0 * i), frame.Node(0, 0, 3.0 * i + 3), column, line, kMemberPillar);
    GiveConcreteSection(*pillars[0], 0.3, 0.3);
  }
  PillarLine(const PillarLine&) = delete;
  PillarLine& operator=(const PillarLine&) = delete;

  ConcreteFrame frame;
  MapDocument document;
  TLinearPart* line = nullptr;
  TConcreteBeam* pillars[3] = {};
};
