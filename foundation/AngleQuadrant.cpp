/*
 * Tries five windows from -pi upwards, then falls back to division; -pi matches k = -2 and gives
 * 2.
 */
#include "foundation/AngleQuadrant.h"

#include <cmath>

int GetAngleQuadrant(double angle)
{
  static const double kPi = 3.0 * std::acos(0.5);
  for (int k = -2; k <= 2; ++k) {
    const double centre = k * kPi / 2;
    if (angle > centre - kPi / 4 + 1e-8 && angle <= centre + kPi / 4 + 1e-8)
      return (k % 4 + 4) % 4;
  }
  return int((angle - 1e-8 + kPi / 4) / (kPi / 2));
}
