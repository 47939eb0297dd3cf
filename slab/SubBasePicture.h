// The sub-base page's picture: the slab over its domes on the lean-concrete
// mud slab and the compacted aggregate, with the angle at which a dome
// foot's load spreads down to the soil.
#pragma once

#include "platform/core/DrawDevice.h"

// Draws the picture scaled into `client`; nothing in a rectangle too small
// to hold it.
void DrawSubBasePicture(CDC& dc, const CRect& client);
