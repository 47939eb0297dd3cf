// Drawing shapes of the solid elements: natural geometry, shape functions,
// faces and edges of the four-node tetrahedron, six-node wedge and
// eight-node hexahedron. Face centres are interpolated with the shape
// functions so that each face can be filled as a fan around a point inside.
#pragma once

#include "femodel/DrawShape.h"

class TDrawShape3D : public TDrawShape {
public:
  TDrawShape3D(int nodes, int faces, int edges);

  // Display points are the nodes; one centre per face.
  bool InterpolateFaceCentres(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& display,
                              std::vector<TPoint4>& centres, const TShapeFaceTable*& table) override;

  int GetFaceCount() const { return int(m_faceCentres.size()); }
  const std::vector<std::array<double, 3>>& GetFaceCentres() const { return m_faceCentres; }
  const TShapeFaceTable& GetTable() const { return m_table; }

protected:
  void SetTables(const std::vector<std::array<double, 3>>& nodes,
                 const std::vector<std::array<double, 3>>& centres, const std::vector<int>& faceList,
                 const std::vector<int>& faceCounts, const std::vector<int>& edgeList);

  std::vector<std::array<double, 3>> m_faceCentres;
  TShapeFaceTable m_table;
};

class TDrawShapeTH4 : public TDrawShape3D {
public:
  TDrawShapeTH4();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

class TDrawShapeW6 : public TDrawShape3D {
public:
  TDrawShapeW6();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

class TDrawShapeH8 : public TDrawShape3D {
public:
  TDrawShapeH8();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

// The shared shape of a brick of n nodes (4, 6, 8), made on first use;
// null for other counts.
TDrawShape3D* GetShape3D(int n);
// Releases the shared shapes (program exit).
void FreeShape3DTable();
