// The degrees of freedom of one node: which freedoms are active, which are
// restrained, and the equation number of each freedom at each time level.
#pragma once

#include <vector>

#include "solver/core/FemObject.h"

namespace Tarq {

struct FreedomDescriptor;
class TFemTimeSchema;
class TMatrix;

// The equations per freedom under a scheme (1 without one).
int EquationsPerFreedom(const TFemTimeSchema* scheme);

class TFemNodeDoF : public TFEMObject {
public:
  // Restrains every active freedom.
  static constexpr int kAllActive = 0xFFFF;

  explicit TFemNodeDoF(int restraint = 0) { SetRestraint(restraint); }

  // Sets the restraint and discards the equation numbers.
  virtual void SetRestraint(int mask);
  virtual void AddFreedoms(int mask, const TFemTimeSchema* scheme);
  // Resolves kAllActive and makes room for the equation numbers.
  virtual void AllocateEquations(const TFemTimeSchema* scheme);

  // Free entries take nextFree upwards, restrained ones -1, -2, ... from
  // nextConstrained downwards; entry k L + j is active freedom k at level j.
  bool NumberEquations(const TFemTimeSchema* scheme, int& nextFree, int& nextConstrained);
  void ShiftConstrainedNumbers(int offset);
  // Position of the freedom among the active ones; -1 when inactive.
  int IndexOfFreedom(int freedom) const;
  const FreedomDescriptor* GetActiveFreedom(int n) const;
  // M(e, column) = value (or += value) for the freedom's equation e at a
  // level; answers e, or the negative number without touching M.
  int SetValueInColumn(int freedom, double value, TMatrix& m, int column, int level) const;
  int AddValueInColumn(int freedom, double value, TMatrix& m, int column, int level) const;

  int RestraintMask() const { return m_restraint; }
  int ActiveMask() const { return m_active; }
  int FreeCount() const { return m_freeCount; }
  int EntryCount() const { return m_entryCount; }
  const std::vector<int>& EquationNumbers() const { return m_equations; }

private:
  int EquationOf(int freedom, int level, bool& found) const;

  int m_restraint = 0;
  int m_freeCount = 0;
  std::vector<int> m_equations;
  int m_entryCount = 0;
  int m_active = 0;
  int m_levels = 1;
};

} // namespace Tarq
