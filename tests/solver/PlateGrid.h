// A rectangular grid of four-node plates with the three freedoms of plate
// bending at every node (w, rx = ∂w/∂y, ry = -∂w/∂x), numbered node after
// node, row after row. Every plate is a small grillage: its four edges are
// shear-flexible beams (shear, bending and twist), so the free grid has
// exactly the three rigid-body modes of a plate; a Winkler spring on w,
// lumped at the corners, makes it positive definite.
//
// Shared by the tests and the benchmarks of the sparse system matrices.
#pragma once

#include <array>

namespace Tarq {
class TMatrix;
class TSolMatrix;
} // namespace Tarq

namespace TarqTest {

struct PlateGrid {
  int platesX = 1;
  int platesY = 1;
  double side = 0.25;     // m
  double bending = 2.5e6; // EI of an edge, N·m²
  double shear = 2.6e8;   // GA of an edge, N
  double twist = 1.5e6;   // GJ of an edge, N·m²
  double soil = 5e7;      // Winkler modulus, N/m³; 0 leaves the grid free

  int NodesX() const { return platesX + 1; }
  int NodesY() const { return platesY + 1; }
  int Nodes() const { return NodesX() * NodesY(); }
  int Equations() const { return 3 * Nodes(); }
  int Node(int ix, int iy) const { return iy * NodesX() + ix; }

  // The 12×12 matrix of every plate: corners (0,0), (s,0), (s,s), (0,s).
  Tarq::TMatrix ElementMatrix() const;
  // The equations of a plate's twelve freedoms, corner after corner.
  std::array<int, 12> PlateEquations(int px, int py) const;

  // The assembled matrix in full, with `extra` empty rows and columns
  // after the plate equations (room for multiplier rows).
  Tarq::TMatrix Dense(int extra = 0) const;

  // The pattern as the analyses build it from the node adjacency: counting
  // pass, SetPattern, filling pass, FindDiagonalPositions. One triangle
  // when the matrix is symmetric, every coupled pair otherwise.
  bool BuildPattern(Tarq::TSolMatrix& matrix) const;
  // Adds every plate's matrix through entry pointers, taking the entries
  // that fit the matrix's storage mode; false when an entry is missing.
  bool Assemble(Tarq::TSolMatrix& matrix) const;
  // Pattern and assembly.
  bool Load(Tarq::TSolMatrix& matrix) const { return BuildPattern(matrix) && Assemble(matrix); }
};

// Adds an element matrix with the given equations (negative: constrained,
// skipped) through entry pointers, honouring the storage mode as the
// elements do; false when the pattern lacks an entry.
bool AddElementMatrix(Tarq::TSolMatrix& matrix, const int* equations, int count,
                      const Tarq::TMatrix& element);

} // namespace TarqTest
