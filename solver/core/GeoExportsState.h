// The geometric exports' own state (model, surfaces, generated model).
#pragma once

namespace Tarq {

// Deletes it; run when the library unloads, before the interface's state.
void ReleaseGeometricApi();

} // namespace Tarq
