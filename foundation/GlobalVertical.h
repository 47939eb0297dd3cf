// The program-wide vertical direction, (0, 0, 1) at start-up; reading a
// finite-element model replaces it. The model, its parts and the
// reinforcement's direction names all look at this one value.
#pragma once

#include "foundation/GeometryTypes.h"

T3DPoint& GetGlobalVertical();
