// The shape families of the element library and their shared instances.
// Node orders follow each family's table; element node lists follow them.
#pragma once

#include "solver/elements/Shape.h"

namespace Tarq {

// Plane shapes (dimension 2, parametric dimension 2).
class TFemShapeQ4 : public TFemShape {
public:
  TFemShapeQ4();
  void Evaluate(const double* point) override;
  bool GetEdge(int edge, TFemShape*& shape, IntList& nodes) override;
  bool LocalFrame(double* frame, double angle) override;
};

// Corners first, then the mid-sides (0,-1), (1,0), (0,1), (-1,0).
class TFemShapeQ8 : public TFemShape {
public:
  TFemShapeQ8();
  void Evaluate(const double* point) override;
  bool GetEdge(int edge, TFemShape*& shape, IntList& nodes) override;
  bool LocalFrame(double* frame, double angle) override;
};

// Corners and mid-sides alternate around the boundary, the centre last.
class TFemShapeQ9 : public TFemShape {
public:
  TFemShapeQ9();
  void Evaluate(const double* point) override;
  bool GetEdge(int edge, TFemShape*& shape, IntList& nodes) override;
  bool LocalFrame(double* frame, double angle) override;
};

class TFemShapeT3 : public TFemShape {
public:
  TFemShapeT3();
  void Evaluate(const double* point) override;
  bool GetEdge(int edge, TFemShape*& shape, IntList& nodes) override;
  bool LocalFrame(double* frame, double angle) override;
};

class TFemShapeT6 : public TFemShape {
public:
  TFemShapeT6();
  void Evaluate(const double* point) override;
  bool GetEdge(int edge, TFemShape*& shape, IntList& nodes) override;
  bool LocalFrame(double* frame, double angle) override;
};

// Solids (dimension 3, parametric dimension 3).
class TFemShapeH8 : public TFemShape {
public:
  TFemShapeH8();
  void Evaluate(const double* point) override;
  bool GetFace(int face, TFemShape*& shape, IntList& nodes) override;
};

class TFemShapeTH4 : public TFemShape {
public:
  TFemShapeTH4();
  void Evaluate(const double* point) override;
  bool GetFace(int face, TFemShape*& shape, IntList& nodes) override;
};

// No node coordinates of its own and no faces.
class TFemShapeH20 : public TFemShape {
public:
  TFemShapeH20();
  void Evaluate(const double* point) override;
};

class TFemShapeW6 : public TFemShape {
public:
  TFemShapeW6();
  void Evaluate(const double* point) override;
  bool GetFace(int face, TFemShape*& shape, IntList& nodes) override;
};

// Lines (parametric dimension 1).
class TFemShapeBL2 : public TFemShape {
public:
  TFemShapeBL2();
  void Evaluate(const double* point) override;
};

class TFemShapeBQ3 : public TFemShape {
public:
  TFemShapeBQ3();
  void Evaluate(const double* point) override;
};

// Hermite cubic: per node the deflection and the slope per unit of xi.
class TFemShapeBC2 : public TFemShape {
public:
  TFemShapeBC2();
  void Evaluate(const double* point) override;
};

// Beam on an elastic foundation, w'''' + 4 lambda^4 w = 0 on [0, L]: the
// four functions with unit deflection or slope at one end and zero end
// values otherwise; the natural coordinate is the distance from node 0.
// The three derivative rows hold the first, second and third derivatives.
class TFemShapeWinkler2 : public TFemShape {
public:
  TFemShapeWinkler2();
  void SetParameters(double lambda, double length);
  void Evaluate(const double* point) override;
  double Lambda() const { return m_lambda; }
  double Length() const { return m_length; }

private:
  double m_lambda = 0.0;
  double m_length = 1.0;
  // Coefficients of each function in cosh cos, cosh sin, sinh cos, sinh sin.
  double m_coefficients[4][4] = {};
};

// The shared instances, made once at load in this order.
struct SharedShapeSet {
  TFemShapeT3* t3 = nullptr;
  TFemShapeT6* t6 = nullptr;
  TFemShapeQ4* q4 = nullptr;
  TFemShapeQ8* q8 = nullptr;
  TFemShapeQ9* q9 = nullptr;
  TFemShapeTH4* th4 = nullptr;
  TFemShapeH8* h8 = nullptr;
  TFemShapeH20* h20 = nullptr;
  TFemShapeW6* w6 = nullptr;
  TFemShapeBL2* bl2 = nullptr;
  TFemShapeBC2* bc2 = nullptr;
  TFemShapeWinkler2* winkler2 = nullptr;
};

const SharedShapeSet& SharedShapes();
void CreateSharedShapes();
// Deletes every listed shape, the shared ones included.
void DeleteSharedShapes();

} // namespace Tarq
