/*
 * Keeps the vertices, edges and loops of the planar model consistent by index. AddLoop turns
 * vertex numbers into edges through FindOrAddEdge, so loops that run along the same side name one
 * edge. An edge holds its two vertices and each of them lists the edge, so both directions change
 * together. RemoveVertices compacts both lists and rewrites the indices that loops, region meshes
 * and links hold.
 */
#include "solver/mesher/GeoModel.h"

namespace Tarq {

// The index is the size of the region list at this moment, so it matches the region's position
// only when the region is appended next.
TGeoRegion::TGeoRegion(TGeoModel& model) : model(&model), index(static_cast<int>(model.regions.size())) {}

bool TGeoRegion::AddLoop(const std::vector<int>& vertexIndices, bool closed)
{
  const int count = static_cast<int>(vertexIndices.size());
  if (count < (closed ? 3 : 2))
    return false;
  const int vertexCount = static_cast<int>(model->vertices.size());
  for (int v : vertexIndices)
    if (v < 0 || v >= vertexCount)
      return false;
  const int edgeCount = closed ? count : count - 1;
  // The modulo closes the ring: closed 4, 7, 9 gives 4-7, 7-9 and 9-4, open only the first two.
  // The checks come before any edge is made, so a refused loop leaves the model unchanged.
  for (int i = 0; i < edgeCount; ++i)
    if (vertexIndices[i] == vertexIndices[(i + 1) % count])
      return false;
  TGeoLoop loop;
  loop.vertices = vertexIndices;
  loop.closed = closed;
  for (int i = 0; i < edgeCount; ++i)
    loop.edges.push_back(model->FindOrAddEdge(vertexIndices[i], vertexIndices[(i + 1) % count]));
  loops.push_back(std::move(loop));
  return true;
}

bool TGeoRegion::AddVertex(int vertexIndex)
{
  if (vertexIndex < 0 || vertexIndex >= static_cast<int>(model->vertices.size()))
    return false;
  innerVertices.push_back(vertexIndex);
  return true;
}

int TGeoModel::FindEdge(int a, int b) const
{
  for (int e : vertices[a].edges)
    if (edges[e].OtherEnd(a) == b)
      return e;
  return -1;
}

int TGeoModel::FindOrAddEdge(int a, int b)
{
  const int found = FindEdge(a, b);
  if (found >= 0)
    return found;
  const int e = static_cast<int>(edges.size());
  TGeoEdge edge;
  // The first caller sets the direction; a loop walking from b to a later gets this same edge,
  // reversed to its own order.
  edge.vertex[0] = a;
  edge.vertex[1] = b;
  edges.push_back(edge);
  vertices[a].edges.push_back(e);
  vertices[b].edges.push_back(e);
  return e;
}

TGeoModel::Renumbering TGeoModel::RemoveVertices(const std::vector<bool>& removed)
{
  Renumbering to;
  to.vertex.assign(vertices.size(), -1);
  to.edge.assign(edges.size(), -1);
  int kept = 0;
  // A mark list shorter than the vertices keeps the rest: four vertices with marks {false, true}
  // map to 0, -1, 1, 2.
  for (size_t v = 0; v < vertices.size(); ++v)
    if (v >= removed.size() || !removed[v])
      to.vertex[v] = kept++;
  kept = 0;
  for (size_t e = 0; e < edges.size(); ++e)
    if (to.vertex[edges[e].vertex[0]] >= 0 && to.vertex[edges[e].vertex[1]] >= 0)
      to.edge[e] = kept++;

  std::vector<TGeoEdge> keptEdges;
  for (size_t e = 0; e < edges.size(); ++e)
    if (to.edge[e] >= 0) {
      TGeoEdge edge = std::move(edges[e]);
      edge.vertex[0] = to.vertex[edge.vertex[0]];
      edge.vertex[1] = to.vertex[edge.vertex[1]];
      keptEdges.push_back(std::move(edge));
    }
  edges = std::move(keptEdges);
  std::vector<TGeoVertex> keptVertices;
  for (size_t v = 0; v < vertices.size(); ++v)
    if (to.vertex[v] >= 0) {
      TGeoVertex vertex = std::move(vertices[v]);
      vertex.index = to.vertex[v];
      std::vector<int> ends;
      for (int e : vertex.edges)
        if (to.edge[e] >= 0)
          ends.push_back(to.edge[e]);
      vertex.edges = std::move(ends);
      keptVertices.push_back(std::move(vertex));
    }
  vertices = std::move(keptVertices);

  for (TGeoRegion& region : regions) {
    for (TGeoLoop& loop : region.loops) {
      for (int& v : loop.vertices)
        v = to.vertex[v];
      for (int& e : loop.edges)
        e = to.edge[e];
    }
    for (int& v : region.innerVertices)
      v = to.vertex[v];
    // Once one node fails, the short circuit leaves later ones with old numbers, which is harmless
    // as the whole mesh is then dropped.
    bool stands = true;
    for (TRegionMesh::Node& node : region.mesh.nodes) {
      if (node.vertex >= 0)
        stands = stands && (node.vertex = to.vertex[node.vertex]) >= 0;
      if (node.boundary >= 0)
        stands = stands && (node.boundary = to.edge[node.boundary]) >= 0;
    }
    if (!stands)
      region.mesh = TRegionMesh{};
  }
  for (TGeoLink& link : links)
    if (link.vertex >= 0 && link.vertex < static_cast<int>(to.vertex.size()))
      link.vertex = to.vertex[link.vertex];
  return to;
}

} // namespace Tarq
