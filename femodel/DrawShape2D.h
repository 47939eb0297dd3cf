// Drawing shapes of the plate elements: three- and six-node triangles,
// four-, eight- and nine-node quadrilaterals. A plate puts its nodes into
// boundary order and interpolates its centre point and value with them.
#pragma once

#include "femodel/DrawShape.h"

class TDrawShape2D : public TDrawShape {
public:
  TDrawShape2D(int nodes, int corners);

  bool InterpolateAtCentre(const std::vector<TPoint4>& nodes, std::vector<TPoint4>& ordered,
                           double out[4]) override;

protected:
  // Node positions and the per-side count; the boundary order from the
  // shape's table when it has one.
  void SetNodes(const std::vector<std::array<double, 3>>& positions, int perSide);
};

class TDrawShapeT3 : public TDrawShape2D {
public:
  TDrawShapeT3();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

class TDrawShapeT6 : public TDrawShape2D {
public:
  TDrawShapeT6();
  const int* GetNodeOrder() const override;
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

class TDrawShapeQ4 : public TDrawShape2D {
public:
  TDrawShapeQ4();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

class TDrawShapeQ8 : public TDrawShape2D {
public:
  TDrawShapeQ8();
  const int* GetNodeOrder() const override;
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

// Its nodes already run around the boundary (corner, mid-side, corner,
// ...) and end with the centre, as the solver's nine-node plates do.
class TDrawShapeQ9 : public TDrawShape2D {
public:
  TDrawShapeQ9();
  void ComputeShapeFunctions(const double p[3]) override;
  void ComputeDerivatives(const double p[3]) override;
};

// The shared shape of a plate of n nodes (3, 4, 6, 8, 9), made on first
// use; null for other counts.
TDrawShape* GetDrawShape(int nodeCount);
// Releases the shared plate shapes (program exit).
void FreeDrawShapeTable();
