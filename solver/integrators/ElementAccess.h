// What the element integrators ask of the bound element: its nodes and
// their coordinates, the equation number of every element freedom, the
// scatter of element vectors into global columns, the plate frame and the
// node temperatures of a load case.
#pragma once

#include <vector>

#include "solver/elements/CoordSys.h"

namespace Tarq {

class TFemElement;
class TFemElementDoF;
class TFemNode;
class TFemShape;
class TMatrix;
class TVector;

// Node i of the element in the bound model's node table; null outside.
TFemNode* GetElementNode(const TFemElement& element, int i);

// One equation number per element freedom in layout order (negative for
// restrained freedoms); false when a node is missing. A freedom that its
// node has not numbered gets INT_MIN, which no scatter touches.
bool BuildElementEquations(const TFemElement& element, const TFemElementDoF& layout,
                           std::vector<int>& equations);

// target(e, column) += v[i] for the element freedom at positions[i] when
// its equation e is free; known(-e, column) -= v[i] for a restrained one
// when known is given. Rows outside the matrices are skipped.
void AddSelectedElementValues(const std::vector<int>& equations, const TVector& v, TMatrix& target,
                              int column, const std::vector<int>& positions, TMatrix* known);

// The element's node coordinates handed to the shape (dimension 2 or 3).
bool LoadElementCoordinates(const TFemElement& element, TFemShape& shape, int dimension);

// The plate's frame from its nodes loaded into the shape of its in-plane
// field, turned by the plate angle: identity when the shape builds none.
bool GetPlateFrame(const TFemElement& element, TFemShape& shape, FrameBlock& frame);

// The temperature a node carries for a load case, from whoever holds the
// node temperatures; false when there is none.
using NodeTemperatureLookup = bool (*)(int node, int loadCase, double& value);
void SetNodeTemperatureLookup(NodeTemperatureLookup lookup);
bool FindNodeTemperature(int node, int loadCase, double& value);

} // namespace Tarq
