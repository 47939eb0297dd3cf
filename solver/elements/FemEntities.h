// The entities of the model: nodes and the three element families. An
// entity is addressed by its position in its table of the model, which is
// also its index. Elements name their nodes and their property by position;
// nothing is resolved before an analysis uses them.
#pragma once

#include <memory>
#include <vector>

#include "solver/core/FemObject.h"
#include "solver/elements/NodeDoF.h"

namespace Tarq {

class TFemElementDoF;
class TFemElementIntegrator;
class TFemNodeTemp;
class TFemProblem;
class TFemProperty;
class TPlateElasticProperty;
class TFemShape;
class TFemTimeSchema;
class TMatrix;
class TSolMatrix;
class TVector;

// Element families, also the entity type codes of elements.
enum ElementFamily { kBeamFamily = 1, kPlateFamily = 2, kBrickFamily = 3 };

// The answer of ComputeBandwidth for an element without active DoFs.
constexpr int kNoBandwidth = -2147483647;
// The equation of a DoF whose node or freedom is missing: neither a free
// equation nor a row of the known values.
constexpr int kNoEquation = -2147483647 - 1;

// A growable list of entity numbers laid out as the adjacency graphs keep
// it: word 0 the number of items, word 1 the capacity in words (the two
// header words counted), then the items. It grows 20 words at a time.
class NeighbourList {
public:
  static constexpr int kGrowth = 20;

  NeighbourList() : m_words(kGrowth, 0) { m_words[1] = kGrowth; }

  int Count() const { return m_words[0]; }
  int Capacity() const { return m_words[1]; }
  const int* Items() const { return m_words.data() + 2; }
  int Item(int i) const { return m_words[2 + i]; }
  // Grows until `more` further items fit.
  void Reserve(int more);
  void Append(int item);
  // Descending, repeated items dropped.
  void SortDescendingUnique();

private:
  std::vector<int> m_words;
};

class TFemNode : public TFEMObject {
public:
  TFemNode() = default;
  TFemNode(double x_, double y_, double z_, int freedoms = 0)
      : dof(std::make_unique<TFemNodeDoF>(freedoms)), x(x_), y(y_), z(z_)
  {
  }

  // out[i] = solution(e, column) for the node's DoFs with an equation
  // e >= 0; the others keep what the resize left.
  void GetValues(TVector& out, const TMatrix& solution, int column) const;
  // Every DoF, constrained ones read from row |e| of the values.
  void GetAllValues(TVector& out, const TMatrix& values, int column) const;
  // The node's temperature entry of a load case in the sorted
  // node-temperature table; null when there is none.
  TFemNodeTemp* FindGlobalEntry(int kase) const;
  // The equation of a freedom at a time level under the scheme (null: one
  // level); kNoEquation when the node does not carry the freedom.
  int GetEquation(int freedom, int level, const TFemTimeSchema* scheme) const;

  int index = -1;
  int firstTemperature = -1;
  std::unique_ptr<TFemNodeDoF> dof = std::make_unique<TFemNodeDoF>();
  double x = 0.0, y = 0.0, z = 0.0;
};

// The equation numbers of an element's DoFs in the order of its layout,
// and the positions of those that are not constrained.
struct EquationList {
  std::vector<int> equations;
  std::vector<int> active;
};

class TFemElement : public TFEMObject {
public:
  // Stores the element's node positions; a count below 2 changes nothing.
  virtual bool SetNodes(const int* nodes, int count);
  virtual int GetNodeCount() const { return static_cast<int>(nodes.size()); }
  virtual int GetElementFamily() const { return -1; }
  // The integrator's begin and end of one element's contributions.
  virtual int BeginCompute(TFemProblem* problem);
  virtual void EndCompute();
  // Element stiffness (or the scheme's system matrix) into the matrix.
  virtual bool AssembleStiffness(TSolMatrix& matrix);
  // The element loads of every column of the right-hand sides.
  virtual bool AssembleLoads(TMatrix& rhs, TMatrix& known);
  virtual bool AssembleMass(TSolMatrix& matrix);
  // The entry of the family's property table of the model; null outside.
  virtual TFemProperty* GetProperty() const { return nullptr; }
  virtual int GetDoFCount() const;
  // Appends the element's nodes but the one at `position` to the list
  // (made when null); the count appended, -1 past 27 nodes.
  virtual int AppendNeighbourNodes(int position, std::unique_ptr<NeighbourList>& list) const;
  virtual void BuildEquationList(const TFemTimeSchema* scheme);
  // Reference node and orientation angle of the element's frame.
  virtual int GetReferenceNodeIndex() const { return -1; }
  virtual double GetAngle() const { return 0.0; }

  // Binds the element type's integrator and lets it activate the node
  // freedoms; false when no element type fits.
  bool PrepareIntegrator(TFemProblem* problem, TFemTimeSchema* scheme);
  // Rebuilds the equation list; the spread of the active equations, or
  // kNoBandwidth without any.
  int ComputeBandwidth(const TFemTimeSchema* scheme);
  // Adds the entries of an element matrix that the matrix stores.
  int AssembleMatrix(TSolMatrix& matrix, const TMatrix& element) const;
  // The element's values of one solution column: all DoFs (field -1) or
  // one field at one time level.
  void GetValues(const TMatrix& solution, int column, TVector& out, int field = -1, int level = 0) const;
  // target(e, column) += v for every active DoF; with known values,
  // known(|e|, column) -= v for every DoF.
  void AddValues(const TVector& v, TMatrix& target, int column, TMatrix* known) const;
  int AddSelectedValues(const TVector& v, TMatrix& target, int column, const std::vector<int>& positions,
                        TMatrix* known) const;
  // The equation of every entry of a layout, node by node: kNoEquation
  // where the node or its freedom is missing. False when the element lacks
  // a node that the layout names.
  bool FillEquations(const TFemElementDoF& layout, const TFemTimeSchema* scheme, std::vector<int>& out) const;
  // target(e, column) += v for every active DoF (v has the DoF count).
  void AssembleColumn(const double* v, TMatrix& target, int column) const;
  bool LoadNodeCoordinates(TFemShape& shape, int dimension) const;
  // The frame of the element's nodes loaded into the shape, turned by the
  // element's angle; the global axes when the shape builds none.
  bool LoadLocalFrame(TFemShape& shape, double* frame) const;
  // The i-th node in the bound model; null when the element names a node
  // that does not exist.
  TFemNode* GetNode(int i) const;
  // Distance between the first two nodes; 0 when either is missing.
  double GetLength() const;
  TFemNode* GetReferenceNode() const;
  // Rows: local axis 1, 2 and 3 (along the element from node 1 to 2).
  bool ComputeBeamAxes(TMatrix& axes) const;
  // The 3 x 3 axes in the four diagonal blocks of a 12 x 12 matrix.
  bool BuildBeamTransformation(const TMatrix& axes, TMatrix& transformation) const;
  // True when the element's nodes lie below nodeCount and (for the
  // element families) its property below propertyCount.
  bool HasValidReferences(int nodeCount, int propertyCount) const;

  int index = -1;
  std::vector<int> nodes;
  std::unique_ptr<EquationList> equations;
  int propertyIndex = -1;
  int activeDoFCount = -1;
  TFemElementDoF* dof = nullptr;               // the element type's, borrowed
  TFemElementIntegrator* integrator = nullptr; // the element type's, borrowed
};

// target(e, column) += v[i] for the DoF at positions[i] of an equation
// list when e is free; known(-e, column) -= v[i] when it is constrained and
// known is given. Rows outside the matrices are skipped.
void AddSelectedEquationValues(const std::vector<int>& equations, const TVector& v, TMatrix& target,
                               int column, const std::vector<int>& positions, TMatrix* known);

class TFemBeam : public TFemElement {
public:
  int GetElementFamily() const override { return kBeamFamily; }
  TFemProperty* GetProperty() const override;
  int GetReferenceNodeIndex() const override { return referenceNode; }
  double GetAngle() const override { return angle; }

  int referenceNode = -1;
  double angle = 0.0;
  double offsets[2] = {0, 0};
};

class TFemPlate : public TFemElement {
public:
  int GetElementFamily() const override { return kPlateFamily; }
  TFemProperty* GetProperty() const override;
  double GetAngle() const override { return angle; }
  // The elastic plate property, the skeleton's for a coupled property;
  // null for any other.
  const TPlateElasticProperty* GetElasticProperty() const;
  // The property's bending thickness when asked for the second value,
  // else its membrane thickness; 0 without a plate property.
  double GetThickness(bool second) const;
  // The frame block of the plate from its displacement-field shape.
  bool PrepareLocalFrame(double* frame);

  double angle = 0.0;
  double offset = 0.0;
};

class TFemBrick : public TFemElement {
public:
  int GetElementFamily() const override { return kBrickFamily; }
  TFemProperty* GetProperty() const override;
};

} // namespace Tarq
