// The base of the element drawing shapes: node count, shape-function
// values and derivatives at a natural point, the natural node coordinates
// and the order in which the nodes run around the element's boundary.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct TShapeFaceTable {
  std::vector<std::vector<int>> faces;
  std::vector<std::vector<int>> edges;
};

// A homogeneous point (x, y, z, w); w may carry a node value.
using TPoint4 = std::array<double, 4>;

class TDrawShape {
public:
  TDrawShape(int nodes, int dimension);
  virtual ~TDrawShape() = default;

  // The boundary order of the nodes; none when it is the node order.
  virtual const int* GetNodeOrder() const { return nullptr; }
  virtual void Reserved(int, int, int) {}
  virtual void ComputeShapeFunctions(const double point[3]) { (void)point; }
  virtual void ComputeDerivatives(const double point[3]) { (void)point; }
  // The surface shapes: ordered = the nodes in boundary order, and out +=
  // the nodes interpolated at the centre.
  virtual bool InterpolateAtCentre(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& ordered,
                                   double out[4])
  {
    (void)nodes, (void)ordered, (void)out;
    return false;
  }
  // The solid shapes' face centres.
  virtual bool InterpolateFaceCentres(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& display,
                                      std::vector<TPoint4>& centres, const TShapeFaceTable*& table)
  {
    (void)nodes, (void)display, (void)centres, (void)table;
    return false;
  }

  int GetNodeCount() const { return m_nodeCount; }
  int GetCornerCount() const { return m_cornerCount; }
  int GetDimension() const { return m_dimension; }
  double GetShapeValue(int i) const { return m_n[std::size_t(i)]; }
  const std::vector<double>& GetValues() const { return m_n; }
  const std::vector<double>& GetDerivatives(int axis) const { return m_dn[std::size_t(axis)]; }
  const std::vector<std::array<double, 3>>& GetNodeCoordinates() const { return m_nodes; }
  const std::array<double, 3>& GetCentre() const { return m_centre; }
  // The shape functions at the centre, computed once (empty for shapes
  // without a centre).
  const std::vector<double>& GetCentreValues() const { return m_centreValues; }
  const std::vector<int>& GetBoundaryOrder() const { return m_boundaryOrder; }
  int GetNodesPerSide() const { return m_nodesPerSide.empty() ? 0 : m_nodesPerSide[0]; }
  // The nodes on the boundary: the first entries of the boundary order
  // (a centre node, when there is one, comes after them).
  int GetBoundaryNodeCount() const { return m_cornerCount * (GetNodesPerSide() - 1); }

protected:
  int m_nodeCount;
  int m_cornerCount = 0;
  int m_dimension;
  int m_displayMode = 1; // 1: write the nodes out in boundary order
  std::vector<double> m_n;
  std::vector<double> m_dn[3];
  std::vector<std::array<double, 3>> m_nodes;
  std::array<double, 3> m_centre{};
  std::vector<double> m_centreValues;
  std::vector<int> m_nodesPerSide;
  std::vector<int> m_boundaryOrder; // entry k: the node at boundary position k
};

// Releases the finite-element model's program-wide tables: result
// component groups, attribute types and the shared drawing shapes.
void FreeFemRegistries();
