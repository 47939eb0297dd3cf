#include "solver/mesher/GeoModel.h"

namespace Tarq {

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
  edge.vertex[0] = a;
  edge.vertex[1] = b;
  edges.push_back(edge);
  vertices[a].edges.push_back(e);
  vertices[b].edges.push_back(e);
  return e;
}

} // namespace Tarq
