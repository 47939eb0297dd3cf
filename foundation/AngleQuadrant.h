// The quarter turn an angle lies in, as beams and concrete sections count
// their sides.
#pragma once

// 0 around 0, 1 around pi/2, 2 around pi, 3 around -pi/2: the first of
// the windows (k pi/2 - pi/4, k pi/2 + pi/4] (k = -2 .. 2, edges moved up
// by 1e-8) that holds the angle. Beyond them, the count of quarter turns
// itself.
int GetAngleQuadrant(double angle);
