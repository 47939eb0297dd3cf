// The global system matrix as the element assembly sees it: entries are
// reached by pointer into the stored pattern.
#pragma once

namespace Tarq {

class TSolMatrix {
public:
  virtual ~TSolMatrix() = default;
  // The stored value of (row, column); null when the pattern has no entry.
  virtual double* GetEntryPointer(int row, int column) = 0;
  // A symmetric matrix stores one triangle: rows at or below the column.
  virtual bool IsSymmetric() const = 0;
};

} // namespace Tarq
