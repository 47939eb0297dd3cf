#include "solver/elements/MatrixCache.h"

#include <memory>
#include <vector>

#include "solver/core/UnloadOwned.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/IntegrPoint.h"
#include "solver/elements/Shapes.h"

namespace Tarq {

namespace {

class Table {
public:
  explicit Table(int size) : m_size(size), m_entries(static_cast<size_t>(size) * size) {}
  // Null for a key outside the table.
  std::unique_ptr<TMatrix>* Slot(int i, int j)
  {
    if (i < 0 || j <= 0 || i >= m_size || j >= m_size)
      return nullptr;
    return &m_entries[static_cast<size_t>(i) * m_size + j];
  }

private:
  int m_size;
  std::vector<std::unique_ptr<TMatrix>> m_entries;
};

constinit UnloadOwned<std::unique_ptr<Table>> g_planeStore;
constinit UnloadOwned<std::unique_ptr<Table>> g_solidStore;
constinit std::unique_ptr<Table>& g_plane = *g_planeStore;
constinit std::unique_ptr<Table>& g_solid = *g_solidStore;

std::unique_ptr<TMatrix> Build(TFemShape* shape, const TFemIntegrPoint& rule)
{
  auto m = std::make_unique<TMatrix>();
  if (shape == nullptr || !BuildExtrapolationMatrix(*shape, rule, *m))
    return nullptr;
  return m;
}

std::unique_ptr<TMatrix> MakePlane(int nodes, int points)
{
  const SharedShapeSet& shapes = SharedShapes();
  TFemShape* shape = nodes == 3   ? static_cast<TFemShape*>(shapes.t3)
                     : nodes == 4 ? static_cast<TFemShape*>(shapes.q4)
                     : nodes == 6 ? static_cast<TFemShape*>(shapes.t6)
                                  : nullptr;
  if (nodes == 4) {
    if (points == 1)
      return Build(shape, TFemGaussPoint(1, 1, 0));
    if (points == 4)
      return Build(shape, TFemGaussPoint(2, 2, 0));
    return nullptr;
  }
  if (points == 1)
    return Build(shape, TFemTriangPoint(1, 2));
  if (points == 3)
    return Build(shape, TFemTriangPoint(2, 2));
  return nullptr;
}

// The hexahedron with its one-point and 2 x 2 x 2 rules: as many rows as
// the element has nodes.
std::unique_ptr<TMatrix> MakeSolid(int nodes, int points)
{
  if (nodes != 8)
    return nullptr;
  if (points == 1)
    return Build(SharedShapes().h8, TFemGaussPoint(1, 1, 1));
  if (points == 8)
    return Build(SharedShapes().h8, TFemGaussPoint(2, 2, 2));
  return nullptr;
}

TMatrix* Lookup(Table* table, int i, int j, std::unique_ptr<TMatrix> (*make)(int, int))
{
  if (table == nullptr)
    return nullptr;
  std::unique_ptr<TMatrix>* slot = table->Slot(i, j);
  if (slot == nullptr)
    return nullptr;
  if (!*slot)
    *slot = make(i, j);
  return slot->get();
}

} // namespace

void MatrixCache::Allocate()
{
  if (!g_plane)
    g_plane = std::make_unique<Table>(9);
  if (!g_solid)
    g_solid = std::make_unique<Table>(27);
}

TMatrix* MatrixCache::Get(int nodes, int points)
{
  return Lookup(g_plane.get(), nodes, points, MakePlane);
}

TMatrix* MatrixCache::GetExtended(int nodes, int points)
{
  return Lookup(g_solid.get(), nodes, points, MakeSolid);
}

void MatrixCache::Free()
{
  g_plane.reset();
  g_solid.reset();
}

} // namespace Tarq
