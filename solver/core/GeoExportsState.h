// The geometric exports' own state (model, surfaces, generated model), as
// the exports and the geometric problems attached to it share it.
#pragma once

#include <memory>
#include <vector>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/GeoAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/ValueTable.h"
#include "solver/mesher/GeoModel.h"
#include "solver/mesher/PlanePredicates.h"

namespace Tarq {

class TGeoProblem;

using Surface = std::vector<std::vector<TPlanePoint>>;

// A region's surface, kept whole so that later loops still unite with it,
// and the boundary loops last made from it.
struct RegionSurface {
  Surface loops;
  std::vector<size_t> madeLoops; // positions in the region's loops
  bool pending = false;          // changed since its loops were made
};

struct GeoApi {
  GeoApi();
  ~GeoApi();

  TGeoModel model;
  std::unique_ptr<TFemModel> generated;
  std::vector<RegionSurface> surfaces; // one per region
  // The finite-element property of each region property (null until set)
  // and the load cases, copied into every generated model.
  std::vector<std::unique_ptr<TFemProperty>> femProperties;
  std::vector<std::unique_ptr<TFemLoadCase>> loadCases;
  std::vector<std::unique_ptr<ValueTable>> tables;
  int meshFlags = 0;
  std::unique_ptr<TGeoProblem> problem; // the attached analysis, or null
};

// The process-wide state, made on first use.
GeoApi& Geo();

// Unpublishes and deletes the generated model.
void DropGenerated(GeoApi& geo);

// Loops of the surfaces changed since their loops were last made.
void SurfacesToLoops(GeoApi& geo);

// A new finite-element model from the mesh, with the load cases, tables,
// properties and attributes, published as the current model.
int Generate(GeoApi& geo);

// Meshes every region with the flags in force (quadrilateral passes
// included) and generates the model: 0, or 1005 without a region, or the
// mesher's code. The wall-clock seconds of meshing and of generating go
// to `seconds` when given. A spacing field, when given, sets the spacing
// of the boundaries and, through refinement, of the regions; `refine`
// refines whatever the flags say.
class TMeshSpacingField;
int MeshAndGenerate(GeoApi& geo, double* seconds = nullptr, const TMeshSpacingField* field = nullptr,
                    bool refine = false);

// Deletes it; run when the library unloads, before the interface's state.
void ReleaseGeometricApi();

} // namespace Tarq
