#include "solver/elements/NodeDoF.h"

#include <bit>

#include "solver/core/FemTime.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/Freedoms.h"

namespace Tarq {

int EquationsPerFreedom(const TFemTimeSchema* scheme)
{
  return scheme != nullptr ? scheme->EquationsPerFreedom() : 1;
}

void TFemNodeDoF::SetRestraint(int mask)
{
  m_restraint = mask;
  m_equations.clear();
}

void TFemNodeDoF::AddFreedoms(int mask, const TFemTimeSchema* scheme)
{
  m_active |= mask;
  m_levels = EquationsPerFreedom(scheme);
  m_entryCount = std::popcount(static_cast<unsigned>(m_active)) * m_levels;
}

void TFemNodeDoF::AllocateEquations(const TFemTimeSchema* scheme)
{
  m_levels = EquationsPerFreedom(scheme);
  // "Every active freedom", whichever bits they hold.
  if (m_restraint == kAllActive)
    m_restraint = m_active;
  m_freeCount = 0;
  for (unsigned bits = static_cast<unsigned>(m_active); bits != 0; bits &= bits - 1)
    if ((m_restraint & static_cast<int>(bits & -bits)) == 0)
      m_freeCount += m_levels;
  m_equations.assign(static_cast<size_t>(m_entryCount), 0);
}

bool TFemNodeDoF::NumberEquations(const TFemTimeSchema* scheme, int& nextFree, int& nextConstrained)
{
  m_levels = EquationsPerFreedom(scheme);
  if (static_cast<int>(m_equations.size()) != m_entryCount)
    m_equations.assign(static_cast<size_t>(m_entryCount), 0);
  int entry = 0;
  for (int f = 0; f < 32 && entry < m_entryCount; ++f) {
    const int bit = 1 << f;
    if ((m_active & bit) == 0)
      continue;
    const bool restrained = (m_restraint & bit) != 0;
    for (int j = 0; j < m_levels && entry < m_entryCount; ++j)
      m_equations[entry++] = restrained ? --nextConstrained : nextFree++;
  }
  return true;
}

void TFemNodeDoF::ShiftConstrainedNumbers(int offset)
{
  for (int& e : m_equations)
    if (e < 0)
      e -= offset;
}

int TFemNodeDoF::IndexOfFreedom(int freedom) const
{
  if (freedom < 0 || freedom > 30 || m_active == 0)
    return -1;
  const unsigned bit = 1u << freedom;
  if ((static_cast<unsigned>(m_active) & bit) == 0)
    return -1;
  return std::popcount(static_cast<unsigned>(m_active) & (bit - 1));
}

const FreedomDescriptor* TFemNodeDoF::GetActiveFreedom(int n) const
{
  if (n < 0)
    return nullptr;
  int seen = 0;
  for (int f = 0; f < 32; ++f)
    if ((m_active & (1 << f)) != 0 && seen++ == n)
      return GetFreedom(f);
  return nullptr;
}

int TFemNodeDoF::EquationOf(int freedom, int level, bool& found) const
{
  found = false;
  const int index = IndexOfFreedom(freedom);
  if (index < 0)
    return index;
  const int entry = level + m_levels * index;
  if (level < 0 || entry >= static_cast<int>(m_equations.size()))
    return -1;
  found = true;
  return m_equations[entry];
}

int TFemNodeDoF::SetValueInColumn(int freedom, double value, TMatrix& m, int column, int level) const
{
  bool found = false;
  const int e = EquationOf(freedom, level, found);
  if (found && e >= 0 && e < m.Rows() && column >= 0 && column < m.Cols())
    m(e, column) = value;
  return e;
}

int TFemNodeDoF::AddValueInColumn(int freedom, double value, TMatrix& m, int column, int level) const
{
  bool found = false;
  const int e = EquationOf(freedom, level, found);
  if (found && e >= 0 && e < m.Rows() && column >= 0 && column < m.Cols())
    m(e, column) += value;
  return e;
}

} // namespace Tarq
