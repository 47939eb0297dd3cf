// Small helpers of the slab record readers.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/core/Archive.h"

namespace SlabRecord {

// Throws a badData archive exception, so nothing after a refused value runs.
[[noreturn]] inline void Refuse(const char* what) { throw CArchiveException(CArchiveException::badData, what); }

// Infinity would pass v > 0 alone; NaN fails both tests.
inline bool Positive(double v) { return std::isfinite(v) && v > 0; }

inline int ReadInt(CArchive& ar)
{
  // Keeps the extracted width at 32 bits, whatever int is.
  std::int32_t v = 0;
  ar >> v;
  return v;
}

inline double ReadDouble(CArchive& ar)
{
  double v = 0;
  ar >> v;
  return v;
}

} // namespace SlabRecord
