// Frontal refinement and smoothing of the half-edge mesh. The point
// placement and the ring quality are the ones our triangulation's frontal
// refinement uses, so both meshers place and judge nodes alike.
#include "solver/mesher/GeoMesh2D.h"

#include <cmath>
#include <vector>

#include "solver/mesher/PlanePredicates.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace Tarq {
namespace {

constexpr int kSmoothingSweeps = 5;

TPlanePoint XY(const TMeshNode* node) { return {node->x, node->y}; }

} // namespace

double TGeoMesh2D::SmoothByQuality()
{
  double moved = 0;
  std::vector<TPlanePoint> ring;
  for (int sweep = 0; sweep < kSmoothingSweeps; ++sweep)
    for (TMeshNode* node : m_nodes) {
      TMeshHalfEdge* first = node->first;
      if ((node->fixed & 1) || first == nullptr || first->next == first)
        continue;
      ring.clear();
      TMeshHalfEdge* h = first;
      do {
        ring.push_back(XY(h->Destination()));
        h = h->next;
      } while (h != first);
      TPlanePoint to;
      if (!TPlaneTriangulation::SmoothedPosition(XY(node), ring, to))
        continue;
      moved += std::hypot(to.x - node->x, to.y - node->y);
      node->x = to.x;
      node->y = to.y;
      node->z = 0;
    }
  return moved;
}

bool LaplacianSmoother::Run(int sweeps)
{
  for (int sweep = 0; sweep < sweeps; ++sweep)
    for (TMeshNode* node : m_mesh.Nodes()) {
      TMeshHalfEdge* first = node->first;
      if ((node->fixed & 1) || first == nullptr)
        continue;
      m_scratch.clear();
      TMeshHalfEdge* h = first;
      do {
        const TMeshNode* n = h->Destination();
        m_scratch.push_back({n->x, n->y, n->z});
        h = h->next;
      } while (h != first);
      TMeshPoint mean;
      for (const TMeshPoint& p : m_scratch) {
        mean.x += p.x;
        mean.y += p.y;
        mean.z += p.z;
      }
      const double n = static_cast<double>(m_scratch.size());
      node->x = mean.x / n;
      node->y = mean.y / n;
      node->z = mean.z / n;
    }
  return true;
}

} // namespace Tarq
