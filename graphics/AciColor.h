// The colour numbers of CAD drawings (their 256-colour index) for colours
// of the indexed palette.
#pragma once

#include "platform/core/DrawDevice.h"

// The colour's number; 7 for a colour that is not in the palette. Colours
// are looked up exactly, and the lowest number wins (black is 7, white 255).
int GetAciColorIndex(COLORREF colour);
