/*
 * Holds what the shape families share: buffers for the last evaluation, node coordinates, the
 * mapping of edges and surfaces into space, and the process-wide list that owns library shapes. A
 * derived Evaluate fills the values and derivatives; GetX, GetY, Interpolate and SaveEvaluation
 * then read them, so they describe the last point evaluated. EdgeMeasure and SurfaceMeasure call
 * Evaluate themselves and so replace that state.
 */
#include "solver/elements/Shape.h"

#include <algorithm>
#include <cmath>

#include "solver/core/UnloadOwned.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/IntegrPoint.h"

namespace Tarq {

namespace {

// A function-local static is built on the first call, so shapes can be listed while other static
// objects are still being constructed.
std::vector<std::unique_ptr<TFemShape>>& ShapeList()
{
  static UnloadOwned<std::vector<std::unique_ptr<TFemShape>>> list;
  return *list;
}

double Length3(const double* v)
{
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

// Takes ownership; the raw pointer that NewListedShape returns stays valid until DeleteAllShapes.
void ListShape(std::unique_ptr<TFemShape> shape)
{
  ShapeList().push_back(std::move(shape));
}

int ListedShapeCount()
{
  return static_cast<int>(ShapeList().size());
}

void DeleteAllShapes()
{
  // Released with the storage, so that nothing of the list outlives unload.
  std::vector<std::unique_ptr<TFemShape>>().swap(ShapeList());
}

// A continuity of 0 gives one function per node and 1 gives two, so a two-node Hermite line has 4.
// A negative continuity has 4 functions whatever the node count.
TFemShape::TFemShape(int nodes, int dimension, int parametricDimension, int continuity)
    : m_nodes(nodes), m_dimension(dimension), m_parametricDimension(parametricDimension),
      m_continuity(continuity), m_functions(continuity >= 0 ? nodes * (continuity + 1) : 4)
{
  m_values = std::make_unique<double[]>(static_cast<size_t>(m_functions));
  m_derivatives.Allocate(m_parametricDimension, m_functions);
}

// The edge and face pointers are not deleted here: OwnedPart puts those shapes in the list, and
// deleting them here too would free them twice.
TFemShape::~TFemShape() = default;

void TFemShape::SetNodeNatural(std::initializer_list<double> triples)
{
  m_natural.assign(triples);
}

const double* TFemShape::NodeNatural(int node) const
{
  // Null also when fewer than three numbers per node were set, so a family without natural
  // coordinates needs no special case.
  if (node < 0 || node >= m_nodes || m_natural.size() < 3 * static_cast<size_t>(m_nodes))
    return nullptr;
  return m_natural.data() + 3 * node;
}

const double* TFemShape::NodeCoordinate(int node, double* out) const
{
  // Rows that are not stored read as zero, so a node of a plane element gets z = 0. The node index
  // is not checked.
  const int rows = m_coordinates.Rows();
  for (int k = 0; k < 3; ++k)
    out[k] = k < rows ? m_coordinates(k, node) : 0.0;
  return out;
}

bool TFemShape::GetEdge(int, TFemShape*&, IntList&)
{
  return false;
}

bool TFemShape::GetFace(int, TFemShape*&, IntList&)
{
  return false;
}

// The direction is given in natural coordinates, and length is the size of the tangent along it,
// the factor from natural to real length. On a straight side 10 long with xi from -1 to 1 it is 5.
// The frame is filled for plane shapes only.
bool TFemShape::EdgeMeasure(const double* coordinates, int count, const double* point,
                            const double* direction, double* globalPoint, double& length, double* frame)
{
  if (m_parametricDimension != 1 && m_parametricDimension != 2)
    return false;
  Evaluate(point);
  double t[3] = {0, 0, 0}, t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    globalPoint[i] = 0.0;
  const bool plane = m_parametricDimension == 2;
  for (int k = 0; k < count; ++k) {
    const double* x = coordinates + 3 * k;
    const double dXi = m_derivatives(0, k);
    const double dEta = plane ? m_derivatives(1, k) : 0.0;
    const double along = direction[0] * dXi + (plane ? direction[1] * dEta : 0.0);
    for (int i = 0; i < 3; ++i) {
      globalPoint[i] += m_values[k] * x[i];
      t[i] += along * x[i];
      t1[i] += dXi * x[i];
      t2[i] += dEta * x[i];
    }
  }
  length = Length3(t);
  if (plane && frame != nullptr) {
    double e1[3], n[3], b[3];
    NormalizedCopy(t, e1);
    CrossProduct(t1, t2, n);
    NormalizeVector3D(n);
    // Normal cross tangent gives the in-surface direction across the edge and makes e1, b, n
    // right-handed; they are stored as the columns of the frame.
    CrossProduct(n, e1, b);
    NormalizeVector3D(b);
    for (int i = 0; i < 3; ++i) {
      frame[3 * i] = e1[i];
      frame[3 * i + 1] = b[i];
      frame[3 * i + 2] = n[i];
    }
  }
  return true;
}

// Needs room for EvaluationSize numbers. With 4 functions and 2 natural coordinates that is 12:
// values at 0, xi derivatives at 4, eta derivatives at 8.
void TFemShape::SaveEvaluation(double* out) const
{
  std::copy(m_values.get(), m_values.get() + m_functions, out);
  for (int d = 0; d < m_parametricDimension; ++d)
    std::copy(m_derivatives[d], m_derivatives[d] + m_functions, out + m_functions * (1 + d));
}

// Reads the layout SaveEvaluation writes, so the data must come from a shape with the same
// function and parametric counts.
void TFemShape::LoadEvaluation(const double* saved)
{
  std::copy(saved, saved + m_functions, m_values.get());
  for (int d = 0; d < m_parametricDimension; ++d)
    std::copy(saved + m_functions * (1 + d), saved + m_functions * (2 + d), m_derivatives[d]);
}

bool TFemShape::SurfaceMeasure(const double* coordinates, int count, const double* point, double* globalPoint,
                               double& areaFactor, double* frame)
{
  if (m_parametricDimension != 2)
    return false;
  Evaluate(point);
  double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    globalPoint[i] = 0.0;
  for (int k = 0; k < count; ++k) {
    const double* x = coordinates + 3 * k;
    for (int i = 0; i < 3; ++i) {
      globalPoint[i] += m_values[k] * x[i];
      t1[i] += m_derivatives(0, k) * x[i];
      t2[i] += m_derivatives(1, k) * x[i];
    }
  }
  double n[3];
  CrossProduct(t1, t2, n);
  // The cross product of the tangents gives real area per unit of natural area. A 4 by 6 rectangle
  // over the square from -1 to 1 has tangents 2 and 3 long, so the factor is 6, and 6 * 4 = 24.
  areaFactor = Length3(n);
  if (frame != nullptr) {
    for (int i = 0; i < 3; ++i) {
      // Unlike in EdgeMeasure, the two tangents keep their length; only the normal is scaled, and
      // a degenerate point skips the division by zero.
      frame[3 * i] = t1[i];
      frame[3 * i + 1] = t2[i];
      frame[3 * i + 2] = areaFactor > 0.0 ? n[i] / areaFactor : n[i];
    }
  }
  return true;
}

bool TFemShape::LocalFrame(double* frame, double)
{
  // Twelve numbers, three rows of four, with ones at 0, 5 and 10 on the diagonal.
  for (int k = 0; k < 12; ++k)
    frame[k] = (k == 0 || k == 5 || k == 10) ? 1.0 : 0.0;
  return true;
}

bool TFemShape::SetNodeCoordinate(const double* point, int node, int space)
{
  if (node < 0 || node >= m_nodes || space < 1 || space > 3)
    return false;
  // The matrix is shared by all nodes, so every node should be given with the same space; a
  // different one resizes it.
  if (m_coordinates.Rows() != space)
    m_coordinates.Resize(space, m_nodes);
  for (int i = 0; i < space; ++i)
    m_coordinates(i, node) = point[i];
  return true;
}

bool TFemShape::GetX(double& out) const
{
  if (m_coordinates.Rows() < 1)
    return false;
  // The position is the sum of node coordinates weighted by the values of the last Evaluate.
  out = DotProduct(m_nodes, m_coordinates[0], m_values.get());
  return true;
}

bool TFemShape::GetY(double& out) const
{
  if (m_coordinates.Rows() < 2)
    return false;
  out = DotProduct(m_nodes, m_coordinates[1], m_values.get());
  return true;
}

bool TFemShape::Interpolate(const TVector& v, double& out) const
{
  // The vector needs exactly one entry per node.
  if (v.Length() != m_nodes)
    return false;
  out = DotProduct(m_nodes, v.Data(), m_values.get());
  return true;
}

// Row a holds the weights that turn integration-point values into the value at node a. Only the
// node positions of shape are used, but the cell shape is evaluated and keeps the state of the
// last node.
bool BuildExtrapolationMatrix(TFemShape& shape, const TFemIntegrPoint& rule, TMatrix& m)
{
  const int nodes = shape.NodeCount();
  const int points = rule.Count();
  if (!m.Resize(nodes, points))
    return false;
  TFemShape* cell = rule.GetCellShape();
  if (cell == nullptr) {
    // With a single point, weights of one hand its value to every node.
    for (int k = 0; k < m.Count(); ++k)
      m.Data()[k] = 1.0;
    return true;
  }
  IntList perm;
  // Limits the loop to columns that exist in the matrix and functions that exist in the cell.
  const int columns = std::min(points, cell->NodeCount());
  for (int a = 0; a < nodes; ++a) {
    const double* natural = shape.NodeNatural(a);
    if (natural == nullptr)
      return false;
    double local[3];
    // The element's natural coordinates are converted to the cell's own before its functions are
    // evaluated there.
    rule.LocateInCell(local, natural, perm);
    cell->Evaluate(local);
    for (int k = 0; k < columns; ++k)
      m(a, k) = cell->Value(k);
  }
  // Column i takes the column of cell node perm[i]; the cell orders used
  // here are their own inverses.
  if (!perm.Empty()) {
    TMatrix ordered;
    PermuteColumns(m, perm, ordered);
    m = std::move(ordered);
  }
  return true;
}

} // namespace Tarq
