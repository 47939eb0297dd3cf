/*
 * Records the segment starts first and then the equation pairs by position; SetPattern must come
 * first because it clears the entries.
 */
#include "solver/elements/SparsePattern.h"

#include <cstddef>

namespace Tarq {

void SparsePattern::SetPattern(int n, const int* starts)
{
  // A null starts or a nonpositive n gives order 0.
  m_order = n > 0 && starts != nullptr ? n : 0;
  if (starts != nullptr)
    m_starts.assign(starts, starts + m_order + 1);
  else
    m_starts.assign(1, 0);
  m_entries.clear();
  if (!m_starts.empty() && m_starts.back() > 0)
    m_entries.resize(static_cast<size_t>(m_starts.back()));
}

void SparsePattern::SetColumnIndex(int other, int equation, int position)
{
  if (position < 0)
    return;
  if (position >= static_cast<int>(m_entries.size()))
    m_entries.resize(static_cast<size_t>(position) + 1);
  // A repeated position replaces the earlier pair.
  m_entries[position] = {other, equation};
}

} // namespace Tarq
