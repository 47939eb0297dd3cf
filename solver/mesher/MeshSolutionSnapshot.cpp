#include "solver/mesher/MeshSolutionSnapshot.h"

#include <algorithm>
#include <cmath>

#include "solver/mesher/PlanePredicates.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace Tarq {

namespace {

// A point this near a corner (squared) counts as on the face.
constexpr double kCornerTolerance2 = 1.0 / 70368744177664.0; // 2^-46
// A face whose doubled area is below this share of its longest side
// squared is taken as degenerate: the plane through it is undefined.
constexpr double kFlatFace = 1.1920929e-7;

} // namespace

// The Delaunay triangulation of an old mesh's nodes, which finds the old
// node nearest to a point, and the faces around each old node.
struct MeshSolutionSnapshot::Lookup {
  std::unique_ptr<TPlaneTriangulation> triangulation;
  std::vector<int> oldNode;             // per triangulation node, -1 for the enclosing corners
  std::vector<std::vector<int>> ring;   // per old node, its faces
};

MeshSolutionSnapshot::MeshSolutionSnapshot() = default;
MeshSolutionSnapshot::~MeshSolutionSnapshot() = default;

void MeshSolutionSnapshot::Clear()
{
  m_meshes.clear();
  m_lookups.clear();
  m_boxes.clear();
  boundarySamples.clear();
  std::fill(solution.Data(), solution.Data() + solution.Count(), 0.0);
  equations.clear();
  nodeStart.clear();
  freedomCodes.clear();
}

bool MeshSolutionSnapshot::AddMesh(TRegionMesh mesh)
{
  if (mesh.nodes.empty())
    return false;
  std::array<double, 4> box{mesh.nodes[0].x, mesh.nodes[0].y, mesh.nodes[0].x, mesh.nodes[0].y};
  for (const TRegionMesh::Node& n : mesh.nodes) {
    if (!std::isfinite(n.x) || !std::isfinite(n.y))
      return false;
    box[0] = std::min(box[0], n.x);
    box[1] = std::min(box[1], n.y);
    box[2] = std::max(box[2], n.x);
    box[3] = std::max(box[3], n.y);
  }
  auto lookup = std::make_unique<Lookup>();
  lookup->triangulation = std::make_unique<TPlaneTriangulation>(box[0], box[1], box[2], box[3],
                                                                mesh.nodes.size() + TPlaneTriangulation::kSuperNodes);
  lookup->oldNode.assign(TPlaneTriangulation::kSuperNodes, -1);
  try {
    for (int i = 0; i < static_cast<int>(mesh.nodes.size()); ++i) {
      TTriangulationNode node;
      node.x = mesh.nodes[i].x;
      node.y = mesh.nodes[i].y;
      const int index = lookup->triangulation->Insert(node);
      // A node at the place of an earlier one keeps the earlier's number.
      if (index >= static_cast<int>(lookup->oldNode.size()))
        lookup->oldNode.resize(index + 1, -1);
      if (lookup->oldNode[index] < 0)
        lookup->oldNode[index] = i;
    }
  } catch (int) {
    return false;
  }
  lookup->ring.resize(mesh.nodes.size());
  for (int f = 0; f < static_cast<int>(mesh.faces.size()); ++f) {
    const TRegionMesh::Face& face = mesh.faces[f];
    for (int k = 0; k < face.count; ++k)
      if (face.nodes[k] >= 0 && face.nodes[k] < static_cast<int>(mesh.nodes.size()))
        lookup->ring[face.nodes[k]].push_back(f);
  }
  m_meshes.push_back(std::move(mesh));
  m_lookups.push_back(std::move(lookup));
  m_boxes.push_back(box);
  return true;
}

TSnapshotFace MeshSolutionSnapshot::Locate(double x, double y, int& region, TSnapshotNode& s1,
                                           TSnapshotNode& s2) const
{
  region = -1;
  s1 = s2 = TSnapshotNode{};
  const TPlanePoint p{x, y};
  for (int a = 0; a < static_cast<int>(m_meshes.size()); ++a) {
    const std::array<double, 4>& box = m_boxes[a];
    if (!(x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]))
      continue;
    const Lookup& lookup = *m_lookups[a];
    const int t = lookup.triangulation->LocatePoint(x, y);
    if (t < 0)
      continue;
    const TMeshTriangle& F = lookup.triangulation->Triangles()[t];
    const std::vector<TTriangulationNode>& tnodes = lookup.triangulation->Nodes();
    auto oldOf = [&](int v) { return v < static_cast<int>(lookup.oldNode.size()) ? lookup.oldNode[v] : -1; };
    // The nearest corner that is an old node (the enclosing triangle's
    // corners are never nearer than the region's own nodes to its points).
    int nearest = -1;
    double best = HUGE_VAL;
    for (int v : F.v) {
      if (oldOf(v) < 0)
        continue;
      const double d = std::hypot(tnodes[v].x - x, tnodes[v].y - y);
      if (d < best) {
        best = d;
        nearest = oldOf(v);
      }
    }
    const TRegionMesh& mesh = m_meshes[a];
    if (nearest >= 0) {
      for (int f : lookup.ring[nearest]) {
        const TRegionMesh::Face& G = mesh.faces[f];
        bool inside = true, nearCorner = false;
        for (int k = 0; k < G.count; ++k) {
          const TRegionMesh::Node& c0 = mesh.nodes[G.nodes[k]];
          const TRegionMesh::Node& c1 = mesh.nodes[G.nodes[(k + 1) % G.count]];
          if (Orient2D({c0.x, c0.y}, {c1.x, c1.y}, p) < 0)
            inside = false;
          const double dx = c0.x - x, dy = c0.y - y;
          if (dx * dx + dy * dy <= kCornerTolerance2)
            nearCorner = true;
        }
        if (inside || nearCorner) {
          region = a;
          return {a, f};
        }
      }
    }
    for (int k = 0; k < 3; ++k) {
      const int o1 = oldOf(F.v[k]), o2 = oldOf(F.v[(k + 1) % 3]);
      if (o1 >= 0 && o2 >= 0) {
        s1 = {a, o1};
        s2 = {a, o2};
        break;
      }
    }
  }
  return {};
}

double MeshSolutionSnapshot::NodeValue(const TSnapshotNode& node, int code, int slot) const
{
  if (!node.IsValid() || node.mesh >= static_cast<int>(m_meshes.size()) ||
      node.node >= static_cast<int>(m_meshes[node.mesh].nodes.size()))
    return 0.0;
  const int k = m_meshes[node.mesh].nodes[node.node].global;
  const int slots = static_cast<int>(std::min(equations.size(), freedomCodes.size()));
  if (k < 0 || k >= static_cast<int>(nodeStart.size()))
    return 0.0;
  const int start = nodeStart[k];
  const int end = k + 1 < static_cast<int>(nodeStart.size()) ? std::min(nodeStart[k + 1], slots) : slots;
  for (int s = std::max(start, 0); s < end; ++s) {
    if (freedomCodes[s] != code)
      continue;
    // The level slots of a freedom follow its first; one beyond the
    // node's own slots belongs to another freedom.
    const int at = s + slot;
    if (at < start || at >= end)
      return 0.0;
    const int e = equations[at];
    return e >= 0 && e < solution.Rows() && solution.Cols() > 0 ? solution(e, 0) : 0.0;
  }
  return 0.0;
}

double MeshSolutionSnapshot::InterpolateInFace(const TSnapshotFace& face, double x, double y, int code,
                                               int slot) const
{
  if (!face.IsValid() || face.mesh >= static_cast<int>(m_meshes.size()))
    return 0.0;
  const TRegionMesh& mesh = m_meshes[face.mesh];
  if (face.face >= static_cast<int>(mesh.faces.size()))
    return 0.0;
  const TRegionMesh::Face& G = mesh.faces[face.face];
  const TRegionMesh::Node& n0 = mesh.nodes[G.nodes[0]];
  const TRegionMesh::Node& n1 = mesh.nodes[G.nodes[1]];
  const TRegionMesh::Node& n2 = mesh.nodes[G.nodes[2]];
  const double z0 = NodeValue({face.mesh, G.nodes[0]}, code, slot);
  const double z1 = NodeValue({face.mesh, G.nodes[1]}, code, slot);
  const double z2 = NodeValue({face.mesh, G.nodes[2]}, code, slot);
  const double dx1 = n1.x - n0.x, dy1 = n1.y - n0.y, dx2 = n2.x - n0.x, dy2 = n2.y - n0.y;
  const double det = dx1 * dy2 - dx2 * dy1;
  // Measured against the face's own size, so that small faces (a model in
  // metres meshed at a millimetre) still interpolate.
  const double size2 = std::max({dx1 * dx1 + dy1 * dy1, dx2 * dx2 + dy2 * dy2,
                                 (n2.x - n1.x) * (n2.x - n1.x) + (n2.y - n1.y) * (n2.y - n1.y)});
  if (!(std::fabs(det) > kFlatFace * size2))
    return 0.0;
  const double dz1 = z1 - z0, dz2 = z2 - z0;
  const double gx = (dz1 * dy2 - dz2 * dy1) / det;
  const double gy = (dx1 * dz2 - dx2 * dz1) / det;
  return z0 + gx * (x - n0.x) + gy * (y - n0.y);
}

double MeshSolutionSnapshot::InterpolateOnSegment(const TSnapshotNode& s1, const TSnapshotNode& s2, double x,
                                                  double y, int code, int slot) const
{
  const bool has1 = s1.IsValid() && s1.mesh < static_cast<int>(m_meshes.size()) &&
                    s1.node < static_cast<int>(m_meshes[s1.mesh].nodes.size());
  const bool has2 = s2.IsValid() && s2.mesh < static_cast<int>(m_meshes.size()) &&
                    s2.node < static_cast<int>(m_meshes[s2.mesh].nodes.size());
  if (!has1 || !has2)
    return has1 ? NodeValue(s1, code, slot) : has2 ? NodeValue(s2, code, slot) : 0.0;
  const TRegionMesh::Node& a = m_meshes[s1.mesh].nodes[s1.node];
  const TRegionMesh::Node& b = m_meshes[s2.mesh].nodes[s2.node];
  const double za = NodeValue(s1, code, slot), zb = NodeValue(s2, code, slot);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  if (!(length2 > 0.0))
    return za;
  // The plane through the segment, level across it: a steep value change
  // along a short segment keeps its slope.
  const double t = ((x - a.x) * dx + (y - a.y) * dy) / length2;
  return za + t * (zb - za);
}

} // namespace Tarq
