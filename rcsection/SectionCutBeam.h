// What a section marker reads of the plan beam it cuts: the project beam
// of a drawing, or a beam given by its numbers.
#pragma once

#include "foundation/GeometryTypes.h"

// What a marker reads of the plan beam it cuts.
class ISectionCutBeam {
public:
  virtual ~ISectionCutBeam() = default;
  // The beam's axis on the plan.
  virtual T2DPoint GetCutPlanStart() const = 0;
  virtual T2DPoint GetCutPlanEnd() const = 0;
  // The concrete beam's own length, between its end points.
  virtual double GetCutBeamLength() const = 0;
  // The section's extent across the axis: 0 the top, 1 the bottom side.
  virtual double GetSideOffset(int i) const = 0;
};

// A plan beam given by its numbers.
struct SSectionCutBeam : ISectionCutBeam {
  T2DPoint planStart, planEnd;
  T3DPoint beamStart, beamEnd;
  double sideOffsets[2] = {0, 0};

  T2DPoint GetCutPlanStart() const override { return planStart; }
  T2DPoint GetCutPlanEnd() const override { return planEnd; }
  double GetCutBeamLength() const override { return beamEnd.Subtract(beamStart).Length(); }
  double GetSideOffset(int i) const override { return sideOffsets[i == 0 ? 0 : 1]; }
};
