// Loads and restraints given on the geometric model: kept as entered and
// turned into finite-element attributes on every model generated from the
// mesh, so that regenerating never doubles them.
#pragma once

#include <vector>

#include "solver/mesher/GeoAttributeTables.h"

namespace Tarq {

class TGeoModel;
class TFemModel;

// 0, or the code of the export: 1001 entity type, 1002 entity index or a
// region edge no loop holds, 1017 a kind without an attribute or data it
// cannot take, 17 a case the generated models will not hold (loads: one of
// the loadCases; restraints: the one freedom case 0), 23 a value table not
// among the `tables`, 1 a load or restraint given nothing to hold. A heat
// flux takes its fluxKind (0 to 2) from `table`.
int MakeGeoAttribute(const TGeoModel& model, int entity, int index, int kind, int sub, int loadCase,
                     const double* values, const bool* flags, int table, int loadCases, int tables,
                     TGeoAttributeEntry& out);

// True when the two entries stand for one attribute: the same entity,
// index and kind, and for loads the same case (and region edge).
bool SameGeoAttribute(const TGeoAttributeEntry& a, const TGeoAttributeEntry& b);

// Adds the finite-element attributes of the entries, and of the edge forces
// and convections read from a geometric file, to a model generated from the
// geometric one. An entry whose entity or edge no longer exists, or whose
// edge has no mesh, adds nothing.
// Restraints first, then the case attributes as the model's tables are
// walked for them.
void GenerateGeoAttributes(TGeoModel& model, TFemModel& fem);

// Adds one prescribed-value constraint per link of the geometric model to a
// model generated from it, after its vertices' nodes. A link with a value
// table is scaled by the table at the analysis time once a time step has
// been taken. A link naming a vertex or table that does not exist is skipped.
void GenerateGeoLinks(const TGeoModel& model, TFemModel& fem);

} // namespace Tarq
