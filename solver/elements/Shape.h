// Shape functions: the interpolation of an element family in its natural
// coordinates, with the derivatives of every function.
//
// A shape holds the results of its last evaluation, so one instance serves
// one evaluation at a time. The library keeps one shared instance of each
// family (SharedShapes) and every shape it makes for edges and faces in a
// process-wide list that deletes them at unload; a shape made by other code
// belongs to that code.
#pragma once

#include <memory>
#include <vector>

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

class TFemIntegrPoint;

class TFemShape {
public:
  // continuity: 0 Lagrange, 1 Hermite (value and slope per node), -1 the
  // four solutions of the beam on an elastic foundation.
  TFemShape(int nodes, int dimension, int parametricDimension, int continuity);
  virtual ~TFemShape();
  TFemShape(const TFemShape&) = delete;
  TFemShape& operator=(const TFemShape&) = delete;

  // Values and derivatives at a natural point (xi, eta, zeta).
  virtual void Evaluate(const double* point) = 0;
  // The line shape of an edge (face shape of a face) and the element node
  // numbers of its nodes in that shape's order.
  virtual bool GetEdge(int edge, TFemShape*& shape, IntList& nodes);
  virtual bool GetFace(int face, TFemShape*& shape, IntList& nodes);
  // coordinates: count (x, y, z) triples. frame: 3 x 3 row-major, or null.
  virtual bool EdgeMeasure(const double* coordinates, int count, const double* point, const double* direction,
                           double* globalPoint, double& length, double* frame);
  virtual bool SurfaceMeasure(const double* coordinates, int count, const double* point, double* globalPoint,
                              double& areaFactor, double* frame);
  // The frame block of a plane element lying in space, from the stored
  // node coordinates; the base gives the identity.
  virtual bool LocalFrame(double* frame, double angle);

  bool SetNodeCoordinate(const double* point, int node, int space);
  bool GetX(double& out) const;
  bool GetY(double& out) const;
  bool Interpolate(const TVector& v, double& out) const;

  int NodeCount() const { return m_nodes; }
  int Dimension() const { return m_dimension; }
  int ParametricDimension() const { return m_parametricDimension; }
  int Continuity() const { return m_continuity; }
  int FunctionCount() const { return m_functions; }
  const double* Values() const { return m_values.get(); }
  double Value(int k) const { return m_values[k]; }
  // Row d: derivatives of every function with respect to coordinate d.
  const TMatrix& Derivatives() const { return m_derivatives; }
  const TMatrix& NodeCoordinates() const { return m_coordinates; }
  // Natural coordinates of a node; null when the family has none.
  const double* NodeNatural(int node) const;
  // The last evaluation's values, then its derivatives row by row
  // (EvaluationSize numbers), and the shape put back in that state: a
  // caller evaluating the same points for many elements keeps them once.
  int EvaluationSize() const { return m_functions * (1 + m_parametricDimension); }
  void SaveEvaluation(double* out) const;
  void LoadEvaluation(const double* saved);

protected:
  void SetNodeNatural(std::initializer_list<double> triples);
  double* ValueData() { return m_values.get(); }
  void SetDerivative(int row, int function, double value) { m_derivatives(row, function) = value; }
  bool HasCoordinateRows(int rows) const { return m_coordinates.Rows() == rows; }
  const double* NodeCoordinate(int node, double* out) const;
  // The edge or face shape of this owner, made on first use.
  template <class T> T* OwnedPart(TFemShape*& slot);

private:
  int m_nodes;
  int m_dimension;
  int m_parametricDimension;
  int m_continuity;
  int m_functions;
  std::unique_ptr<double[]> m_values;
  TMatrix m_derivatives;
  TMatrix m_coordinates;
  std::vector<double> m_natural;

protected:
  TFemShape* m_edgeShape = nullptr;
  TFemShape* m_faceShape = nullptr;
  TFemShape* m_secondFaceShape = nullptr;
};

// The process-wide list of shapes that the library deletes at unload.
template <class T, class... Args> T* NewListedShape(Args&&... args);
void ListShape(std::unique_ptr<TFemShape> shape);
int ListedShapeCount();
void DeleteAllShapes();

// Values of the rule's cell shape at every node of the element, the columns
// taken in integration-point order; ones when the rule has no cell.
bool BuildExtrapolationMatrix(TFemShape& shape, const TFemIntegrPoint& rule, TMatrix& m);

template <class T, class... Args> T* NewListedShape(Args&&... args)
{
  auto shape = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = shape.get();
  ListShape(std::move(shape));
  return raw;
}

template <class T> T* TFemShape::OwnedPart(TFemShape*& slot)
{
  if (slot == nullptr)
    slot = NewListedShape<T>();
  return static_cast<T*>(slot);
}

} // namespace Tarq
