// The arithmetic of the shells' results for many load cases at once. The
// cases sit side by side in lanes and every value is summed in the order
// the one-case road sums it, so the values are the same to the last bit
// whatever the lane width the processor offers.
#pragma once

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

// Rows of case values are stored for a multiple of this many cases, the
// last lanes zero. The kernels take any span that is a multiple of 4.
constexpr int kCaseLanes = 8;

// out (rows of a by span) = a u, u a row of `span` case values per column
// of a. Each entry is summed as DotProduct sums: four running sums over the
// columns taken in turn, then (s0 + s1) + (s2 + s3).
void ProductOverCases(int span, const double* u, const TMatrix& a, double* out);

// out (rows by span) = a u for a row-major a of rows x cols, each entry
// summed as ProductOverCases sums it (to the same bits for a finite a): the
// parts of the shells, 12 or 9 columns; false, nothing formed, for others.
bool RowsProductOverCases(int rows, int cols, const double* a, int span, const double* u, double* out);

// The same product when a holds nothing outside its 3 x 3 diagonal blocks
// (a shell's rotation without offset): only the blocks are multiplied, and
// each entry is summed as ProductOverCases sums it, so the values are the
// same to the last bit (for a finite a).
void BlockProductOverCases(int span, const double* u, const TMatrix& a, double* out);
// out (columns of a by span) = aᵀ f for such an a: the local forces back
// to global axes.
void TransposedBlockProductOverCases(int span, const double* f, const TMatrix& a, double* out);
// Whether a holds nothing outside its 3 x 3 diagonal blocks.
bool HoldsOnlyBlocks(const TMatrix& a);
// Whether a's 3 x 3 diagonal blocks are each the identity (a square a).
bool HoldsIdentityBlocks(const TMatrix& a);

// What the stresses of a flat shell's points need, every table row-major
// and every row of case values `span` long.
struct ShellCaseStresses {
  int points = 0; // at most 4, the extrapolation's columns
  int nodes = 0;  // at most 4, the extrapolation's rows
  int span = 0;
  const double* membraneElasticity = nullptr; // 3 x 3
  const double* bendingElasticity = nullptr;  // 3 x 3
  const double* extrapolation = nullptr;      // nodes x points
  const double* gradients = nullptr;          // 2 x nodes per point
  const double* membraneStrains = nullptr;    // 3 rows per point
  const double* curvatures = nullptr;         // 3 rows per point
  const double* membraneFree = nullptr;       // a row per point
  const double* curvatureFree = nullptr;      // one row
  double bendingThickness = 0.0;
  // Whether the membrane strains and their free thermal strains are all
  // +0: the membrane stresses are then +0 without their products.
  bool membraneStill = false;
};

// Eight rows per point: the membrane stresses of the strains less the free
// thermal strain, the moments of the curvatures less the free thermal
// curvature, and the shear forces per unit thickness from the gradients of
// the moments extrapolated to the nodes.
void ShellStressesOverCases(const ShellCaseStresses& in, double* out);

// Whether the kernels may use the processor's widest lanes, 256-bit or
// 512-bit, when it has them (the default), or only 128-bit ones. The
// values are the same either way.
void AllowWideCaseLanes(bool allow);
// The kernels on lanes of 128, 256 or 512 bits from now on; false, nothing
// changed, where the processor has no such lanes.
bool UseCaseLanes(int bits);

} // namespace Tarq
