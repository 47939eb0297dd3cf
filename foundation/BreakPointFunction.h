// Piecewise-linear functions y(x) given by their break points: the
// stress-strain laws of concrete and steel and the tabulated laws of the
// slab calculator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/GeometryTypes.h"

class CArchive;

// Points sorted by strictly increasing x; with fewer than two points the
// function has no value anywhere. Copies are deep.
class TPieceFunction {
public:
  TPieceFunction() = default;
  // The first `count` points, in order.
  TPieceFunction(const T2DPoint* points, int count);
  TPieceFunction(const TPieceFunction&) = default;
  TPieceFunction& operator=(const TPieceFunction&) = default;
  virtual ~TPieceFunction();

  // y at x and the index of the segment used (the one to the right of an
  // inner break point); 1, or 0 with segment -1 when x lies outside the
  // points by more than 2^-23. Within that band the end segments extend.
  int GetValue(double x, double& y, int& segment) const;

  int GetSize() const { return static_cast<int>(m_points.size()); }
  void SetSize(int size) { m_points.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }
  T2DPoint& operator[](int i) { return m_points[static_cast<std::size_t>(i)]; }
  const T2DPoint& operator[](int i) const { return m_points[static_cast<std::size_t>(i)]; }
  int Add(const T2DPoint& point);

  // int32 count, then x and y of every point as doubles. A file whose count
  // exceeds its bytes is refused before anything is allocated, and the
  // function stays as it was.
  virtual void Serialize(CArchive& ar);

private:
  std::vector<T2DPoint> m_points;
};

// int32 count, then the elements as raw int32 values; refused like the
// points of a function when the count exceeds the bytes left.
void SerializeIntArray(CArchive& ar, std::vector<std::int32_t>& array);
