// Drawing shapes of the solid elements: natural geometry, shape functions,
// faces and edges of the four-node tetrahedron, six-node wedge and
// eight-node hexahedron. Face centres are interpolated with the shape
// functions so that each face can be filled as a fan around a point inside.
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

class TDrawShape3D {
public:
  TDrawShape3D(int nodes, int faces, int edges);
  virtual ~TDrawShape3D() = default;

  virtual const int* GetNodeMap() const { return nullptr; }
  virtual void ComputeShapeFunctions(const double point[3]) = 0;
  virtual void ComputeShapeDerivatives(const double point[3]) = 0;
  // Display points are the nodes; one centre per face.
  bool InterpolateFaceCentres(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& display,
                              std::vector<TPoint4>& centres, const TShapeFaceTable*& table);

  int GetNodeCount() const { return m_nodeCount; }
  int GetFaceCount() const { return int(m_faceCentres.size()); }
  const std::vector<double>& GetValues() const { return m_n; }
  const std::vector<double>& GetDerivatives(int axis) const { return m_dn[std::size_t(axis)]; }
  const std::vector<std::array<double, 3>>& GetNodeCoordinates() const { return m_nodes; }
  const std::vector<std::array<double, 3>>& GetFaceCentres() const { return m_faceCentres; }
  const TShapeFaceTable& GetTable() const { return m_table; }

protected:
  void SetTables(const std::vector<std::array<double, 3>>& nodes, const std::vector<std::array<double, 3>>& centres,
                 const std::vector<int>& faceList, const std::vector<int>& faceCounts,
                 const std::vector<int>& edgeList);

  int m_nodeCount;
  int m_dimension = 3;
  int m_displayMode = 1;
  std::vector<double> m_n;
  std::vector<double> m_dn[3];
  std::vector<std::array<double, 3>> m_nodes;
  std::vector<std::array<double, 3>> m_faceCentres;
  TShapeFaceTable m_table;
};

class TDrawShapeTH4 : public TDrawShape3D {
public:
  TDrawShapeTH4();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeShapeDerivatives(const double p[3]) override;
};

class TDrawShapeW6 : public TDrawShape3D {
public:
  TDrawShapeW6();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeShapeDerivatives(const double p[3]) override;
};

class TDrawShapeH8 : public TDrawShape3D {
public:
  TDrawShapeH8();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeShapeDerivatives(const double p[3]) override;
};

// The shared shape of a brick of n nodes (4, 6, 8), made on first use;
// null for other counts.
TDrawShape3D* GetShape3D(int n);
// Releases the shared shapes (program exit).
void FreeShape3DTable();
