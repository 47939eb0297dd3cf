// The attributes of nodes: restraints and prescribed values, forces,
// temperatures, springs, dampers and lumped masses.
#pragma once

#include <memory>
#include <vector>

#include "solver/elements/Attribute.h"

namespace Tarq {

class TFemCoordSys;
class TFemCostraint;
class TFemTimeSchema;
struct ValueTable;

// Freedoms 0 to 11 of the global freedom table, one bit each.
constexpr int kNodeFreedomCount = 12;

class TFemNodeFreedom : public TFemNodeAttribute {
public:
  TFemNodeFreedom();
  ~TFemNodeFreedom() override;

  bool Matches(int, int kase) const override { return kase == freedomCase; }
  bool BuildConstraints(int& nextRow, TGraphLink* graph) override;
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  bool AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern) override;
  // 12 values and 12 flags: a flagged freedom is restrained at a value of
  // exactly 0 and enforced at any other; case: the freedom case; table:
  // the coordinate system.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  // Case, coordinate system and the restrained freedoms' flags (12 flags
  // cleared first, and only when some freedom is restrained).
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  void SetEnforced(int mask, const double* values, int count);
  // The enforced value of each freedom of the mask (count values cleared
  // first); true when one was written.
  bool GetEnforcedValues(int mask, double* values, int count) const;
  const TFemCoordSys* GetCoordSys() const;
  const TFemCostraint* Constraint() const { return m_constraint.get(); }

  int restrainedMask = 0;
  int enforcedMask = 0;
  int freedomCase = -1;
  int coordSys = 0;
  // One per enforced freedom, ascending.
  std::vector<double> enforcedValues;

private:
  std::unique_ptr<TFemCostraint> m_constraint;
};

class TFemNodeForce : public TFemNodeAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int, int kase) const override { return kase == loadCase; }
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // values[0] the freedom mask, values[1] the count n, then n components,
  // one per freedom of the mask in ascending order; case: the load case.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  // A mask of the node's freedoms and n as many as its bits.
  bool ValuesFit(const double* values) const override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
  // kind 1: the components (n x 1) times the load case's time factor.
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;

  void SetComponents(const double* values, int count, int mask);

  std::vector<double> components;
  int freedomMask = 0;
};

class TFemNodeTemp : public TFemNodeAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  // Kind 2 fixes the temperature in field problems.
  static constexpr int kFixedTemperature = 2;

  TFemNodeTemp();
  ~TFemNodeTemp() override;

  bool Matches(int, int kase) const override { return kase == loadCase; }
  // A fixed temperature (kind 2) of a field problem becomes one constraint
  // equation on the node's temperature freedom. The structural problems
  // read temperatures as loads through the elements: there the system
  // passes have nothing to add.
  bool BuildConstraints(int& nextRow, TGraphLink* graph) override;
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  bool AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern) override;
  // values[0] the kind, values[1] the temperature, values[2] the table.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  // The kind 0-4; the table is checked against the model's.
  bool ValuesFit(const double* values) const override;

  void SetValue(double value) { temperature = value; }
  void SetTable(int table) { tableIndex = table; }
  void SetKind(int kind) { temperatureKind = kind; }
  const ValueTable* GetValueTable() const;
  const TFemCostraint* Constraint() const { return m_constraint.get(); }

  double temperature = 0.0;
  int temperatureKind = 0;
  int tableIndex = -1;

private:
  bool FixesTemperature() const;

  std::unique_ptr<TFemCostraint> m_constraint;
};

// Three values along (or about) the node axes or those of a coordinate
// system: the layout of springs and masses.
class TFemNodeAxisValues : public TFemNodeAttribute {
public:
  // values[0..2], flags[0] rotational, table the coordinate system.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[3] = {0, 0, 0};
  bool rotational = false;
  int coordSys = 0;

protected:
  // The diagonal matrix of the values, turned into the system's axes.
  bool FormMatrix(TMatrix& out, bool rotate) const;
  // The matrix into the system at the node's three freedoms.
  bool AddMatrix(int type, TSolMatrix* matrix, TMatrix& rhs, TMatrix& known, bool rotations);
  int AxisEquations(bool rotations, int* equations) const;
};

class TFemNodeStiffness : public TFemNodeAxisValues {
public:
  // Activates the six mechanical freedoms of the node.
  bool Prepare(TFemTimeSchema* scheme) override;
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // Off-diagonal entries of a spring in a coordinate system other than 0.
  bool AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern) override;
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;
};

class TFemNodeMass : public TFemNodeAxisValues {
public:
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;
};

class TFemNodeDamping : public TFemNodeAttribute {
public:
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // values[0..2] along DX, DY, DZ; table is kept with them.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;

  double values[3] = {0, 0, 0};
  int extra = 0;
};

} // namespace Tarq
