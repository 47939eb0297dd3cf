// Integration rules: points in an element's natural coordinates with one
// weight each. A rule also knows the cell its points form, through which
// values at the points are extrapolated to the element nodes.
#pragma once

#include <vector>

namespace Tarq {

class TFemShape;
struct IntList;

class TFemIntegrPoint {
public:
  virtual ~TFemIntegrPoint() = default;

  // The shared shape whose nodes are the rule's points; null without one.
  virtual TFemShape* GetCellShape() const { return nullptr; }
  // The cell coordinates of the element point p, and in perm the
  // integration point of each cell node.
  virtual void LocateInCell(double* out, const double* p, IntList& perm) const;

  int Count() const { return static_cast<int>(m_weights.size()); }
  const double* GetPoint(int i) const { return m_points.data() + 3 * i; }
  double GetWeight(int i) const { return m_weights[i]; }

protected:
  void AddPoint(double xi, double eta, double zeta, double weight);
  // Newton iteration on the cell shape through the cell nodes, which are
  // the points listed in cellOrder.
  void LocateByNewton(TFemShape& cell, const int* cellOrder, int dimension, double* out,
                      const double* p) const;

private:
  std::vector<double> m_weights;
  std::vector<double> m_points;
};

// Tensor-product Gauss-Legendre rule; m2 = 0 for a line, m3 = 0 for a plane.
// Counts outside 1 to 3 (0 to 3 for m2 and m3) give an empty rule.
class TFemGaussPoint : public TFemIntegrPoint {
public:
  TFemGaussPoint(int m1, int m2, int m3);
  TFemShape* GetCellShape() const override;
  void LocateInCell(double* out, const double* p, IntList& perm) const override;

  int m1, m2, m3;
};

// Rules on triangles (dimension 2) and tetrahedra (dimension 3), orders 1
// to 3, in area or volume coordinates measured from node 1.
class TFemTriangPoint : public TFemIntegrPoint {
public:
  TFemTriangPoint(int order, int dimension);
  TFemShape* GetCellShape() const override;
  void LocateInCell(double* out, const double* p, IntList& perm) const override;

  int dimension;
};

// Rules on wedges, orders 1 and 2: triangle coordinates and a thickness
// coordinate in [-1, 1].
class TFemWEdgePoint : public TFemIntegrPoint {
public:
  explicit TFemWEdgePoint(int order);
};

} // namespace Tarq
