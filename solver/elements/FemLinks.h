// Links: linear constraint equations between node freedoms that the
// problems enforce with multiplier rows after the ordinary equations. The
// link holds its equations; subclasses only differ in how they build them.
#pragma once

#include <vector>

#include "solver/core/FemObject.h"

namespace Tarq {

class SparsePattern;
class TFemNode;
class TGraphLink;
class TFemTimeSchema;
class TMatrix;
class TSolMatrix;

struct ConstraintTerm {
  int node;
  int freedom; // index in the global freedom table
  double coefficient;
};

// 1.0 x (primary freedom of the primary node) + sum of the terms = value.
struct ConstraintEquation {
  int primaryNode = -1;
  int primaryFreedom = -1; // -1: no primary freedom
  double value = 0.0;
  std::vector<ConstraintTerm> terms;
};

// Link kinds.
enum LinkKind { kPlainLink = 0, kMasterSlaveLink = 1, kConstraintSet = 7 };

class TFemLink : public TFEMObject {
public:
  virtual bool BuildEquations() { return true; }
  // Gives the nodes the freedoms the link ties that either already has.
  virtual bool ActivateFreedoms(const TFemTimeSchema*) { return true; }
  // Writes the link type and its data: the base writes type 0, a = 0 and
  // b = (0, -1); the two-node links write only their type.
  virtual int Describe(int* type, int* a, int* b) const;

  int GetCount() const { return rowCount; }
  // The link's rows start at nextRow, which moves past them.
  int AssignRows(int& nextRow);
  // Counts (and, with a pattern, stores) the entries of the multiplier
  // rows: primary freedom, terms, diagonal. A symmetric matrix keeps the
  // entries below its diagonal.
  bool AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern, bool symmetric) const;
  // Writes the coefficients of the multiplier rows (a freedom named twice
  // in one equation takes the sum). A row left without a coefficient on a
  // free equation -- every freedom it names restrained -- gets 1 on its
  // diagonal, so that it cannot make the system singular.
  void AddToMatrix(TSolMatrix& matrix) const;
  void SetRightHandSide(TMatrix& rhs) const;
  // Adds to the node forces of one column what the link passes to every
  // freedom it names: the multiplier of each equation times the freedom's
  // coefficient in it. Free freedoms are then in balance, and supports
  // among them carry the link's share.
  void AddReactions(const TMatrix& solution, TMatrix& reactions, int column) const;
  // Every node an equation names, once per appearance, lists this link.
  void RegisterInGraph(TGraphLink& graph) const;
  // The free equations that equation i names, each once.
  void EquationColumns(int i, std::vector<int>& out) const;
  // The row of equation i when it names the equation number e, else -1.
  int GetLinkedEquation(int i, int e) const;
  // Whether every node the equations name exists in the bound model.
  bool NamesExistingNodes() const;

  int index = -1;
  int kind = kPlainLink;
  std::vector<ConstraintEquation> equations;
  int rowCount = 0;
  int firstRow = -1;
};

// Ties the freedoms of a slave node to those of its master.
class TFemMasterSlave : public TFemLink {
public:
  TFemMasterSlave() { kind = kMasterSlaveLink; }
  bool Set(int master, int slave, int freedoms, int equalSigns, int coordSys);
  // One equation per freedom of the mask, slave = +-master; false in a
  // coordinate system that is not global Cartesian.
  bool BuildEquations() override;
  bool ActivateFreedoms(const TFemTimeSchema* scheme) override;
  int Describe(int* type, int* a, int* b) const override;

  int freedomMask = 0;
  int equalSignMask = -1;
  int masterNode = -1;
  int slaveNode = -1;
  int coordSys = 0;
};

// Two nodes whose relative displacement has no component along the line
// between them.
class TFemPinnedLink : public TFemLink {
public:
  TFemPinnedLink(int first, int second) : firstNode(first), secondNode(second) {}
  bool BuildEquations() override;
  bool ActivateFreedoms(const TFemTimeSchema* scheme) override;
  int Describe(int* type, int* a, int* b) const override;

  int firstNode;
  int secondNode;
};

// Planes of a rigid link: all of space, or the plane whose translations
// and normal rotation it ties.
enum RigidLinkPlane { kRigidSpatial = 0, kRigidXY = 1, kRigidYZ = 2, kRigidXZ = 3 };

// The second node moves with the first as a rigid body: same rotation,
// translation u1 + t1 x d. Plane codes tie only that plane's part.
class TFemRigidLink : public TFemLink {
public:
  TFemRigidLink(int first, int second, int plane) : firstNode(first), secondNode(second), planeCode(plane) {}
  bool BuildEquations() override;
  bool ActivateFreedoms(const TFemTimeSchema* scheme) override;
  int Describe(int* type, int* a, int* b) const override;

  int firstNode;
  int secondNode;
  int planeCode;
};

// Accepted in the link table; builds no equation, so it gives its nodes
// no freedom either (nothing would hold it).
class TFemCouplingLink : public TFemLink {
public:
  TFemCouplingLink(int first, int second, int third, int /*unused*/)
      : firstIndex(first), secondIndex(second), thirdIndex(third)
  {
  }
  bool BuildEquations() override { return false; }
  int Describe(int* type, int* a, int* b) const override;

  int firstIndex;
  int secondIndex;
  int thirdIndex;
  int fourth = 2;
};

// The constraints that node attributes make for prescribed or skew
// freedoms.
class TFemCostraint : public TFemLink {
public:
  TFemCostraint() { kind = kConstraintSet; }
  // One equation per freedom of the mask with the given values; in a
  // coordinate system other than 0 the mechanical freedoms are taken
  // along the system's axes at the node.
  bool Define(int node, int coordSys, int freedoms, const double* values, int count);

  int node = -1;
  int freedomMask = 0;
  int coordSys = 0;
};

} // namespace Tarq
