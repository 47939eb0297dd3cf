/*
 * Connects an element to the bound model and to the global matrices. Nodes are looked up by index
 * in the model's table, and the equation numbers gathered from them later steer the scatter of
 * element vectors into global columns. The same node lookup feeds coordinates to shapes and,
 * through them, the plate frame. Node temperatures come through a replaceable function pointer
 * shared by the whole program.
 */
#include "solver/integrators/ElementAccess.h"

#include <algorithm>
#include <climits>

#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Shape.h"

namespace Tarq {

namespace {

// Constant initialization sets the pointer before dynamic initializers run, so a lookup installed
// by one of them is not overwritten.
constinit NodeTemperatureLookup g_temperatureLookup = nullptr;

bool InMatrix(const TMatrix& m, int row, int column)
{
  return row >= 0 && row < m.Rows() && column >= 0 && column < m.Cols();
}

} // namespace

TFemNode* GetElementNode(const TFemElement& element, int i)
{
  const TFemModel* model = BoundModel();
  if (model == nullptr || i < 0 || i >= element.GetNodeCount())
    return nullptr;
  const int n = element.nodes[i];
  if (n < 0 || n >= static_cast<int>(model->nodes.size()))
    return nullptr;
  return model->nodes[n].get();
}

// On false the vector is already resized and may be partly filled, so it must not be used.
bool BuildElementEquations(const TFemElement& element, const TFemElementDoF& layout,
                           std::vector<int>& equations)
{
  equations.assign(static_cast<size_t>(layout.EntryCount()), INT_MIN);
  const int levels = EquationsPerFreedom(CurrentTimeScheme());
  const std::vector<int>& offsets = layout.NodeOffsets();
  for (int n = 0; n < layout.NodeCount(); ++n) {
    const TFemNode* node = GetElementNode(element, n);
    if (node == nullptr)
      return false;
    const std::vector<int>& numbers = node->dof->EquationNumbers();
    // A node's entries end where the next node's begin; the last node runs to the end of the
    // layout.
    const int end = n + 1 < layout.NodeCount() ? offsets[n + 1] : layout.EntryCount();
    for (int p = offsets[n]; p < end; ++p) {
      const int code = layout.Codes()[p];
      const int level = (code >> 28) & 0xF;
      const int index = node->dof->IndexOfFreedom(code & 0x00FFFFFF);
      // The low 24 bits of a code name the freedom and the top four its level. With two levels,
      // level 1 of the freedom at index 2 reads number 1 + 2 * 2 = 5.
      const int entry = level + levels * index;
      if (index >= 0 && entry < static_cast<int>(numbers.size()))
        equations[p] = numbers[entry];
    }
  }
  return true;
}

// The sign of an equation picks the matrix, with zero counting as free. INT_MIN is passed over
// first, since negating it would overflow.
void AddSelectedElementValues(const std::vector<int>& equations, const TVector& v, TMatrix& target,
                              int column, const std::vector<int>& positions, TMatrix* known)
{
  const int count = std::min(v.Length(), static_cast<int>(positions.size()));
  for (int i = 0; i < count; ++i) {
    const int p = positions[i];
    if (p < 0 || p >= static_cast<int>(equations.size()) || equations[p] == INT_MIN)
      continue;
    const int e = equations[p];
    if (e >= 0 && InMatrix(target, e, column))
      target(e, column) += v[i];
    else if (e < 0 && known != nullptr && InMatrix(*known, -e, column))
      (*known)(-e, column) -= v[i];
  }
}

bool LoadElementCoordinates(const TFemElement& element, TFemShape& shape, int dimension)
{
  const int count = std::min(element.GetNodeCount(), shape.NodeCount());
  for (int i = 0; i < count; ++i) {
    const TFemNode* node = GetElementNode(element, i);
    if (node == nullptr)
      return false;
    const double p[3] = {node->x, node->y, node->z};
    shape.SetNodeCoordinate(p, i, dimension);
  }
  return true;
}

bool GetPlateFrame(const TFemElement& element, TFemShape& shape, FrameBlock& frame)
{
  for (double& f : frame)
    f = 0.0;
  // Starts from the global axes, so the frame is usable even when a node is missing and the result
  // is false.
  frame[0] = frame[5] = frame[10] = 1.0;
  if (!LoadElementCoordinates(element, shape, 3))
    return false;
  // A shape that builds no frame (the nine-node quadrilateral) writes
  // nothing, which leaves the global axes.
  const auto* plate = dynamic_cast<const TFemPlate*>(&element);
  shape.LocalFrame(frame, plate != nullptr ? plate->angle : 0.0);
  return true;
}

void SetNodeTemperatureLookup(NodeTemperatureLookup lookup)
{
  g_temperatureLookup = lookup;
}

// Without an installed lookup the answer is false and value is left untouched.
bool FindNodeTemperature(int node, int loadCase, double& value)
{
  return g_temperatureLookup != nullptr && g_temperatureLookup(node, loadCase, value);
}

} // namespace Tarq
