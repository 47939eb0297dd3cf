// What the resistance domain offers the rest of the section analysis: the
// moment-curvature surface that the pier check slices.
#pragma once

// Installs the domain's curvature surface as the one the pier check uses.
// The program calls it once at start-up.
void RegisterResistanceDomainServices();
