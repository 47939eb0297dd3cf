// The base of the supports, loads, springs, masses and temperatures that
// belong to one node, beam, plate or brick of the model. The problems
// drive them through the virtual operations below, each class answering
// only those its kind flags name; the exported functions read and write
// them through SetValues and GetValues.
#pragma once

#include "solver/core/FemTime.h"

namespace Tarq {

class SparsePattern;
class TFemElementIntegrator;
class TFemTimeSchema;
struct TFemCaseAttr;
class TGraphLink;
class TMatrix;
class TSolMatrix;

// True when value is a whole number from low to high: what a double of a
// value record must be to become an int.
bool IsWholeIn(double value, double low, double high);

// Entity type codes of attributes and of the exported functions.
enum EntityType { kNodeEntity = 0, kBeamEntity = 1, kPlateEntity = 2, kBrickEntity = 3 };

// An attribute can stand in an element integrator's place when a time
// scheme forms loads.
class TFemAttribute : public TFemLoadSource {
public:
  ~TFemAttribute() override = default;
  // Selects the attribute for a (sub-entity, case) pair of the exported
  // attribute functions.
  virtual bool Matches(int sub, int kase) const;
  // Problem preparation (kind flag 8).
  virtual bool Prepare(TFemTimeSchema* scheme);
  // Constraint equations and their multiplier rows (kind flag 1).
  virtual bool BuildConstraints(int& nextRow, TGraphLink* graph);
  // Stiffness, damping, mass or load into the system (kind flags 8-64).
  virtual bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known);
  // Pattern entries: counted with the counter, and stored when a pattern
  // is given (kind flag 2).
  virtual bool AddToPattern(int& counter, int* rowStarts, SparsePattern* pattern);
  // Hands an element support to the element's integrator before its
  // matrices are formed (kind flag 4).
  virtual bool ApplyToIntegrator(TFemElementIntegrator* integrator);
  virtual bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const;
  virtual bool SetValues(int sub, int kase, const double* values, const bool* flags, int table);
  // False for values that SetValues could not take as they stand: a count,
  // mask, kind or code that is not a whole number in its range. Asked
  // before SetValues, which trusts them.
  virtual bool ValuesFit(const double* values) const;
  // kind 1 stiffness or load vector, 2 damping, 3 mass, for a time step.
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;
  // The attribute's load case when it belongs to one, else nullptr: asked
  // of every attribute for each block of cases, where a cross cast would
  // compare type names.
  virtual TFemCaseAttr* CaseAttr() { return nullptr; }
  const TFemCaseAttr* CaseAttr() const { return const_cast<TFemAttribute*>(this)->CaseAttr(); }

  // Position of the owning entity in its table.
  int entityIndex = -1;
};

class TFemNodeAttribute : public TFemAttribute {};
class TFemBeamAttribute : public TFemAttribute {
public:
  // Load stations along the beam and the end-force share of a load, for
  // the beam results; false for another load case.
  virtual bool GetLoadStations(int kase, double* positions, int* count, bool* flags, double* values,
                               int* valueCount);
  virtual bool AddEndForces(double* endForces, TFemElementIntegrator* integrator, const double* elementValues,
                            int kase);
};
class TFemPlateAttribute : public TFemAttribute {};
class TFemBrickAttribute : public TFemAttribute {};

// The second base of the attributes that belong to a load case: the
// right-hand-side column they load.
struct TFemCaseAttr {
  int loadCase = -1;
};

} // namespace Tarq
