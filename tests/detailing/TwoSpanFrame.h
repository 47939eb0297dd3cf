// Two 6 m spans of a beam line along X (beams 0.30 x 0.50 on their axis)
// and the pillars 0.30 x 0.30, 3 m high, below its three nodes in a line
// of their own, with a document and the elevation projector installed.
#pragma once

#include "ProjectorScope.h"
#include "beams/BeamFixture.h"

class TwoSpanFrame : private ElevationProjectorScope {
public:
  TwoSpanFrame()
  {
    for (int i = 0; i < 3; ++i) {
      top[i] = frame.Node(6.0 * i, 0, 0);
      foot[i] = frame.Node(6.0 * i, 0, -3);
    }
    line = frame.Part("Trave 1");
    pillars = frame.Part("Pilastri");
    const int section = frame.Rectangle(0.5, 0.3);
    const int column = frame.Rectangle(0.3, 0.3);
    beams[0] = frame.Beam(top[0], top[1], section, line);
    beams[1] = frame.Beam(top[1], top[2], section, line);
    for (int i = 0; i < 3; ++i)
      frame.Beam(foot[i], top[i], column, pillars, kMemberPillar);
  }
  TwoSpanFrame(const TwoSpanFrame&) = delete;
  TwoSpanFrame& operator=(const TwoSpanFrame&) = delete;

  ConcreteFrame frame;
  MapDocument document;
  int top[3] = {}, foot[3] = {};
  TLinearPart* line = nullptr;
  TLinearPart* pillars = nullptr;
  TConcreteBeam* beams[2] = {};
};
