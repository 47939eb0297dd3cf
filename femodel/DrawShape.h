// The base of the element drawing shapes: node count, shape-function
// values and derivatives at a natural point, the natural node coordinates
// and how display points follow from the nodes.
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

  // The boundary order of the display points; none when it is node order.
  virtual const int* GetNodeMap() const { return nullptr; }
  virtual void Reserved(int, int, int) {}
  virtual void ComputeShapeFunctions(const double point[3]) = 0;
  virtual void ComputeShapeDerivatives(const double point[3]) = 0;
  // The surface shapes' centre: out += the nodes interpolated there.
  virtual bool InterpolateCentre(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& display,
                                 double out[4])
  {
    (void)nodes, (void)display, (void)out;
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
  int GetDimension() const { return m_dimension; }
  const std::vector<double>& GetValues() const { return m_n; }
  const std::vector<double>& GetDerivatives(int axis) const { return m_dn[std::size_t(axis)]; }
  const std::vector<std::array<double, 3>>& GetNodeCoordinates() const { return m_nodes; }

protected:
  int m_nodeCount;
  int m_dimension;
  int m_displayMode = 1; // 1: the display points are the nodes
  std::vector<double> m_n;
  std::vector<double> m_dn[3];
  std::vector<std::array<double, 3>> m_nodes;
};

// Releases the finite-element model's program-wide tables: result
// component groups, attribute types and the shared drawing shapes.
void FreeFemRegistries();
