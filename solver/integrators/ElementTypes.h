// The element types the library registers when it is loaded.
#pragma once

namespace Tarq {

// Every type but the natural-frequency ones, in their fixed order.
void RegisterElementTypes();
// "Beam2NF" and "Tri3NF", registered after the attribute classes.
void RegisterNaturalFrequencyTypes();

} // namespace Tarq
