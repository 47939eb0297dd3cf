// Table access shared by the building and query exports: entity and
// property tables by the type codes of the exported interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tarq {

class TFemElement;
class TFemModel;
class TFemProperty;

using PropertyList = std::vector<std::unique_ptr<TFemProperty>>;

// 1 beam, 2 plate, 3 brick properties; null for other types.
PropertyList* PropertyTableOf(TFemModel& model, int type);
// Entries of entity type 0-4 (links: slots); -1 for other types.
int EntityCount(const TFemModel& model, int type);
// Element of type 1-3 at a valid position (the slot may be empty).
TFemElement* ElementAt(const TFemModel& model, int type, int index);
// At most length - 1 characters and a zero into buffer (nothing when
// length <= 0); 8 when the name did not fit whole, else 0.
int CopyName(const std::string& name, char* buffer, int length);

} // namespace Tarq
