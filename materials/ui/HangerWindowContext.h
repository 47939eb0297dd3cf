// The windows draw stirrups and section cuts through the engine's context.
#pragma once

#include "rcsection/HangerDCContext.h"
