/*
 * Builds the stiffness of a rectangular grid of square plates, each modelled by shear, bending and
 * twist strains along its four edges plus soil springs at its corners. One element matrix serves
 * every plate; PlateEquations maps its twelve freedoms to grid equations, three to a node. From
 * these the grid fills either a dense matrix or a sparse one. The sparse path needs BuildPattern
 * before Assemble, because assembly only adds to entries the pattern already holds.
 */
#include "PlateGrid.h"

#include <vector>

#include "solver/core/SolMatrix.h"
#include "solver/elements/DenseMatrix.h"

using Tarq::TMatrix;
using Tarq::TSolMatrix;

namespace TarqTest {

namespace {

// Adds factor·g·gᵀ for a strain vector g over the twelve freedoms.
void AddStrain(TMatrix& k, const std::array<double, 12>& g, double factor)
{
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      k(i, j) += factor * g[i] * g[j];
}

} // namespace

TMatrix PlateGrid::ElementMatrix() const
{
  TMatrix k(12, 12);
  const double l = side;
  enum { W = 0, RX = 1, RY = 2 };
  // Edges along x: (corner i, corner j) with j at the larger x.
  for (auto [i, j] : {std::pair{0, 1}, std::pair{3, 2}}) {
    std::array<double, 12> g{}, c{}, t{};
    // A rigid tilt must cost no shear: with both ry = 1 and wj - wi = -l, the terms give -1 + 0.5
    // + 0.5 = 0.
    g[3 * i + W] = -1.0 / l; // γ = (wj - wi)/l - slope, slope ∂w/∂x = -ry
    g[3 * j + W] = 1.0 / l;
    g[3 * i + RY] = 0.5;
    g[3 * j + RY] = 0.5;
    c[3 * i + RY] = 1.0 / l; // κ = -(ryj - ryi)/l
    c[3 * j + RY] = -1.0 / l;
    t[3 * i + RX] = -1.0 / l;
    t[3 * j + RX] = 1.0 / l;
    // The strains are constant along the edge, so its length l is the whole integral. An edge
    // shared by two plates receives this from both.
    AddStrain(k, g, l * shear);
    AddStrain(k, c, l * bending);
    AddStrain(k, t, l * twist);
  }
  // Edges along y, slope ∂w/∂y = rx.
  for (auto [i, j] : {std::pair{0, 3}, std::pair{1, 2}}) {
    std::array<double, 12> g{}, c{}, t{};
    g[3 * i + W] = -1.0 / l;
    g[3 * j + W] = 1.0 / l;
    g[3 * i + RX] = -0.5;
    g[3 * j + RX] = -0.5;
    c[3 * i + RX] = -1.0 / l;
    c[3 * j + RX] = 1.0 / l;
    t[3 * i + RY] = -1.0 / l;
    t[3 * j + RY] = 1.0 / l;
    AddStrain(k, g, l * shear);
    AddStrain(k, c, l * bending);
    AddStrain(k, t, l * twist);
  }
  // Each corner carries a quarter of the plate's area, so a node inside the grid collects soil * l
  // * l from its four plates.
  for (int corner = 0; corner < 4; ++corner)
    k(3 * corner + W, 3 * corner + W) += soil * l * l / 4.0;
  return k;
}

std::array<int, 12> PlateGrid::PlateEquations(int px, int py) const
{
  // Corners run around the plate, the order the edge pairs in ElementMatrix rely on: 0-1 and 3-2
  // lie along x, 0-3 and 1-2 along y.
  const int corners[4] = {Node(px, py), Node(px + 1, py), Node(px + 1, py + 1), Node(px, py + 1)};
  std::array<int, 12> equations{};
  for (int c = 0; c < 4; ++c)
    for (int f = 0; f < 3; ++f)
      equations[3 * c + f] = 3 * corners[c] + f;
  return equations;
}

TMatrix PlateGrid::Dense(int extra) const
{
  // The extra rows and columns come after the grid's equations, and no plate writes to them.
  TMatrix dense(Equations() + extra, Equations() + extra);
  const TMatrix k = ElementMatrix();
  for (int py = 0; py < platesY; ++py)
    for (int px = 0; px < platesX; ++px) {
      const std::array<int, 12> eq = PlateEquations(px, py);
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
          dense(eq[i], eq[j]) += k(i, j);
    }
  return dense;
}

bool PlateGrid::BuildPattern(TSolMatrix& matrix) const
{
  const bool symmetric = matrix.IsSymmetric();
  const int n = Equations();
  // Walks the entries segment by segment as the analyses do: the node's own
  // equations, then those of the nodes that share a plate with it.
  auto walk = [&](auto&& visit) {
    for (int iy = 0; iy < NodesY(); ++iy)
      for (int ix = 0; ix < NodesX(); ++ix)
        for (int a = 0; a < 3; ++a) {
          const int e = 3 * Node(ix, iy) + a;
          for (int b = 0; b < 3; ++b) {
            const int f = 3 * Node(ix, iy) + b;
            // Symmetric storage keeps one triangle, diagonal included; a single plate then has 78
            // entries instead of 144.
            if (!symmetric || f >= e)
              visit(f, e);
          }
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int jx = ix + dx, jy = iy + dy;
              if ((dx == 0 && dy == 0) || jx < 0 || jy < 0 || jx >= NodesX() || jy >= NodesY())
                continue;
              for (int b = 0; b < 3; ++b) {
                const int f = 3 * Node(jx, jy) + b;
                if (symmetric ? f > e : f != e)
                  visit(f, e);
              }
            }
        }
  };
  std::vector<int> starts(n + 1, 0);
  int count = 0;
  // The last visit of a segment leaves its end in starts[e + 1], so segments must come in
  // ascending e. The diagonal is always visited, so no segment is empty.
  walk([&](int, int e) { starts[e + 1] = ++count; });
  if (!matrix.SetPattern(n, count - n, starts.data()))
    return false;
  int position = 0;
  // Positions match the starts only because this second walk repeats the order of the first.
  walk([&](int f, int e) { matrix.SetColumnIndex(f, e, position++); });
  matrix.FindDiagonalPositions();
  return true;
}

bool PlateGrid::Assemble(TSolMatrix& matrix) const
{
  // Entries are added to what the matrix holds, so a second call without clearing would double the
  // stiffness.
  const TMatrix k = ElementMatrix();
  for (int py = 0; py < platesY; ++py)
    for (int px = 0; px < platesX; ++px) {
      const std::array<int, 12> equations = PlateEquations(px, py);
      if (!AddElementMatrix(matrix, equations.data(), 12, k))
        return false;
    }
  return true;
}

bool AddElementMatrix(TSolMatrix& matrix, const int* equations, int count, const TMatrix& element)
{
  if (matrix.GetOrder() == 0)
    return true;
  const int mode = matrix.GetStorageMode();
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j) {
      const int r = equations[i], c = equations[j];
      const double x = element(i, j);
      // Negative equation numbers are skipped, and a zero term needs no place in the pattern.
      if (r < 0 || c < 0 || x == 0.0)
        continue;
      // Both (i, j) and (j, i) come by; dropping one keeps the stored triangle from counting the
      // pair twice.
      if ((mode == Tarq::kStorageLower && r < c) || (mode == Tarq::kStorageUpper && c < r))
        continue;
      double* entry = matrix.GetEntryPointer(r, c);
      // A nonzero term outside the pattern stops the assembly, with the earlier terms already
      // added.
      if (entry == nullptr)
        return false;
      *entry += x;
    }
  return true;
}

} // namespace TarqTest
