// Extrapolation matrices from integration points to element nodes, made on
// first request and kept for the life of the library.
#pragma once

namespace Tarq {

class TMatrix;

class MatrixCache {
public:
  // Makes both tables (once); the first model does it.
  static void Allocate();
  // (nodes, points) of plane elements: 3 or 6 nodes with 1 or 3 points,
  // 4 nodes with 1 or 4 points. Null for any other pair.
  static TMatrix* Get(int nodes, int points);
  // (nodes, points) of solid elements: 8 nodes with 1 or 8 points.
  static TMatrix* GetExtended(int nodes, int points);
  // Deletes every cached matrix and both tables.
  static void Free();
};

} // namespace Tarq
