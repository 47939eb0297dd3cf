#include "solver/mesher/QuadFront.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "solver/mesher/MeshStop.h"

namespace Tarq {

namespace {

// The sine of the sharpest or flattest corner a joined pair may have:
// corners between about 17 and 163 degrees.
constexpr double kLeastCornerSine = 0.3;

std::uint64_t Key(int a, int b)
{
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

class FrontPairing {
public:
  explicit FrontPairing(TRegionMesh& mesh) : m_mesh(mesh)
  {
    for (int f = 0; f < static_cast<int>(mesh.faces.size()); ++f)
      Enter(f);
  }

  int Run()
  {
    int formed = 0;
    // The front is found once; after that it advances past each new
    // quadrilateral to the triangles beyond its sides. Every later entry
    // comes from a quadrilateral formed, and each uses up two triangles,
    // so the loop ends.
    std::vector<Entry> front = DefineFront();
    while (!front.empty()) {
      // Triangles with the fewest partners first, so that few are left alone.
      std::stable_sort(front.begin(), front.end(),
                       [](const Entry& a, const Entry& b) { return a.neighbours < b.neighbours; });
      std::vector<Entry> next;
      for (const Entry& entry : front) {
        PollMeshStop();
        const int quad = Process(entry);
        if (quad < 0)
          continue;
        ++formed;
        for (int k = 0; k < 4; ++k) {
          const int t = Across(quad, k);
          if (t >= 0)
            next.push_back(EntryOf(t, FaceAt(quad).nodes[(k + 1) % 4]));
        }
      }
      front = std::move(next);
    }
    Compact();
    return formed;
  }

private:
  struct Entry {
    int face, side, neighbours;
  };

  const TRegionMesh::Face& FaceAt(int f) const { return m_mesh.faces[f]; }
  bool Triangle(int f) const { return f >= 0 && m_alive[f] && FaceAt(f).count == 3; }

  // The face whose counter-clockwise boundary runs from a to b, or -1.
  int FaceOf(int a, int b) const
  {
    auto it = m_halfEdges.find(Key(a, b));
    return it == m_halfEdges.end() ? -1 : it->second;
  }

  void Enter(int f)
  {
    if (static_cast<int>(m_alive.size()) <= f)
      m_alive.resize(f + 1, false);
    m_alive[f] = true;
    const TRegionMesh::Face& face = FaceAt(f);
    for (int k = 0; k < face.count; ++k)
      m_halfEdges[Key(face.nodes[k], face.nodes[(k + 1) % face.count])] = f;
  }

  void Leave(int f)
  {
    m_alive[f] = false;
    const TRegionMesh::Face& face = FaceAt(f);
    for (int k = 0; k < face.count; ++k)
      m_halfEdges.erase(Key(face.nodes[k], face.nodes[(k + 1) % face.count]));
  }

  // The triangle across side k of face f, or -1.
  int Across(int f, int k) const
  {
    const TRegionMesh::Face& face = FaceAt(f);
    const int other = FaceOf(face.nodes[(k + 1) % face.count], face.nodes[k]);
    return Triangle(other) ? other : -1;
  }

  int Partners(int f) const
  {
    int partners = 0;
    for (int k = 0; k < 3; ++k)
      partners += Across(f, k) >= 0;
    return partners;
  }

  // Triangle f with its side that starts at node a.
  Entry EntryOf(int f, int a) const
  {
    const TRegionMesh::Face& face = FaceAt(f);
    const int side = face.nodes[0] == a ? 0 : face.nodes[1] == a ? 1 : 2;
    return {f, side, Partners(f)};
  }

  std::vector<Entry> DefineFront() const
  {
    std::vector<Entry> front;
    for (int f = 0; f < static_cast<int>(m_alive.size()); ++f) {
      if (!Triangle(f))
        continue;
      const int partners = Partners(f);
      if (partners == 0)
        continue;
      for (int k = 0; k < 3; ++k) {
        const TRegionMesh::Face& face = FaceAt(f);
        const int beyond = FaceOf(face.nodes[(k + 1) % 3], face.nodes[k]);
        if (beyond < 0 || (m_alive[beyond] && FaceAt(beyond).count == 4))
          front.push_back({f, k, partners});
      }
    }
    return front;
  }

  // The least corner sine of the quadrilateral, or -1 when it is not
  // strictly convex.
  double CornerQuality(const std::array<int, 4>& q) const
  {
    double least = 1.0;
    for (int k = 0; k < 4; ++k) {
      const TRegionMesh::Node& o = m_mesh.nodes[q[k]];
      const TRegionMesh::Node& a = m_mesh.nodes[q[(k + 1) % 4]];
      const TRegionMesh::Node& b = m_mesh.nodes[q[(k + 3) % 4]];
      const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
      const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
      if (la == 0 || lb == 0)
        return -1;
      const double sine = (ax * by - ay * bx) / (la * lb);
      if (!(sine > 0))
        return -1;
      least = std::min(least, sine);
    }
    return least;
  }

  // Joins the front triangle with the better of its two partners across
  // the sides other than the front side: the new quadrilateral, or -1.
  int Process(const Entry& entry)
  {
    if (!Triangle(entry.face))
      return -1;
    double best = kLeastCornerSine;
    int partner = -1;
    std::array<int, 4> quad{};
    for (int step = 1; step <= 2; ++step) {
      const int k = (entry.side + step) % 3;
      const int other = Across(entry.face, k);
      if (other < 0)
        continue;
      const TRegionMesh::Face& t = FaceAt(entry.face);
      const int u = t.nodes[k], v = t.nodes[(k + 1) % 3], w = t.nodes[(k + 2) % 3];
      const TRegionMesh::Face& n = FaceAt(other);
      int x = -1;
      for (int j = 0; j < 3; ++j)
        if (n.nodes[j] != u && n.nodes[j] != v)
          x = n.nodes[j];
      const std::array<int, 4> candidate{u, x, v, w};
      const double quality = CornerQuality(candidate);
      if (quality > best) {
        best = quality;
        partner = other;
        quad = candidate;
      }
    }
    if (partner < 0)
      return -1;
    TRegionMesh::Face joined;
    joined.count = 4;
    joined.marker = FaceAt(entry.face).marker;
    std::copy(quad.begin(), quad.end(), joined.nodes);
    Leave(entry.face);
    Leave(partner);
    m_mesh.faces.push_back(joined);
    Enter(static_cast<int>(m_mesh.faces.size()) - 1);
    return static_cast<int>(m_mesh.faces.size()) - 1;
  }

  void Compact()
  {
    std::vector<TRegionMesh::Face> kept;
    for (int f = 0; f < static_cast<int>(m_mesh.faces.size()); ++f)
      if (m_alive[f])
        kept.push_back(m_mesh.faces[f]);
    m_mesh.faces = std::move(kept);
  }

  TRegionMesh& m_mesh;
  std::vector<bool> m_alive;
  std::unordered_map<std::uint64_t, int> m_halfEdges;
};

} // namespace

int FormFrontQuadrilaterals(TRegionMesh& mesh)
{
  return FrontPairing(mesh).Run();
}

} // namespace Tarq
