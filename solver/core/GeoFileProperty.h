// The finite-element property a region property of a geometric file hands
// to the plates made from its regions.
#pragma once

#include <memory>
#include <vector>

namespace Tarq {

struct TGeoProperty;
class TFemProperty;

// An elastic plate property for "Elastic2D" and "Fracture2D", a coupled
// plate property of an elastic and a porous part for "Couple_UP_2D". A
// table the property names goes through `tableIndex` (the file's table
// position to the table's index in the generated model; a table not there
// is no table).
std::unique_ptr<TFemProperty> MakeGeoFileProperty(const TGeoProperty& property, const std::vector<int>& tableIndex);

} // namespace Tarq
