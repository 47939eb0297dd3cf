// Loads and restraints given on the geometric model: kept as entered and
// turned into finite-element attributes on every model generated from the
// mesh, so that regenerating never doubles them.
#pragma once

#include <array>
#include <vector>

namespace Tarq {

class TGeoModel;
class TFemModel;

// Entity 0 vertex (kinds 0 freedom, 1 force, 2 temperature), 1 boundary
// (kind 0 freedom), 2 region edge (kinds 0 pressure, 1 heat flux,
// 2 convection, 3 radiation). Vertex and boundary values and flags are
// those of the finite-element attribute the kind stands for. A region edge
// is numbered through the region's loops (sub); its values: the pressure;
// the flux at the edge's start and end vertex; the film coefficients at the
// two ends and the ambient value, whose value table (table, -1 none) comes
// from values[3] when flags[0] is set. Values given at the two ends vary
// linearly along the edge. A heat flux of fluxKind 1 or 2 instead carries the
// boundary term of the flexure function of a unit shear force along x or y.
struct TGeoAttributeEntry {
  int entity = 0, index = 0, kind = 0, sub = 0, loadCase = 0, table = 0;
  int fluxKind = 0;
  std::vector<double> values;
  std::array<bool, 12> flags{};
};

// 0, or the code of the export: 1001 entity type, 1002 entity index or a
// region edge no loop holds, 1017 a kind without an attribute. A heat flux
// takes its fluxKind (0 to 2) from `table`.
int MakeGeoAttribute(const TGeoModel& model, int entity, int index, int kind, int sub, int loadCase,
                     const double* values, const bool* flags, int table, TGeoAttributeEntry& out);

// True when the two entries stand for one attribute: the same entity,
// index and kind, and for loads the same case (and region edge).
bool SameGeoAttribute(const TGeoAttributeEntry& a, const TGeoAttributeEntry& b);

// Adds the finite-element attributes of the entries, and of the edge forces
// and convections read from a geometric file, to a model generated from the
// geometric one. An entry whose entity or edge no longer exists, or whose
// edge has no mesh, adds nothing.
void GenerateGeoAttributes(const TGeoModel& model, const std::vector<TGeoAttributeEntry>& entries,
                           TFemModel& fem);

// Adds one prescribed-value constraint per link of the geometric model to a
// model generated from it, after its vertices' nodes. A link with a value
// table is scaled by the table at the analysis time once a time step has
// been taken. A link naming a vertex or table that does not exist is skipped.
void GenerateGeoLinks(const TGeoModel& model, TFemModel& fem);

} // namespace Tarq
