// The design components of concrete beams ("Taglio Vert." .. "Momento
// Oriz.") and the local force components they stand for on a turned beam.
#pragma once

enum : int {
  kVerticalShearId = 20,
  kVerticalMomentId = 21,
  kHorizontalShearId = 22,
  kHorizontalMomentId = 23,
  kReducedMomentId = 28,
  kRoundedMomentId = 38,
};

// The local force component ("Taglio V1" ... "Momento M2") that a vertical or
// horizontal design component stands for on a beam whose axes are turned by
// the rotation angle; the two post-processed moments count as the vertical
// moment, any other component is its own. sign: -1 when the turn puts the
// local axis upside down.
int MapDesignComponent(int component, double rotationAngle, int* sign = nullptr);
