#include "solver/core/GeoAttributes.h"

#include <algorithm>
#include <map>
#include <utility>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/mesher/GeoModel.h"

namespace Tarq {

namespace {

constexpr int kNodeEntity = 0, kPlateEntity = 2;
// Finite-element kinds of the geometric vertex kinds 0-2 and of the edge
// pressure.
constexpr int kNodeKindOfVertexKind[3] = {0, 5, 6};
constexpr int kPlateEdgeForceKind = 4;
constexpr int kMaxComponents = 12;

// The values each kind reads: a freedom 12, a force its mask, its count
// and the components, a temperature 3, an edge its pressure.
std::vector<double> CopyValues(int entity, int kind, const double* values)
{
  std::vector<double> out;
  if (entity == 2) {
    out.assign(1, values != nullptr ? values[0] : 0.0);
    return out;
  }
  if (kind == 1) {
    out.assign(2, 0.0);
    if (values == nullptr)
      return out;
    const double count = values[1];
    const int n = count >= 0 && count <= kMaxComponents ? static_cast<int>(count) : 0;
    out.assign(values, values + 2 + n);
    out[1] = n;
    return out;
  }
  const int n = kind == 0 ? kNodeFreedomCount : 3;
  out.assign(n, 0.0);
  if (values != nullptr)
    std::copy(values, values + n, out.begin());
  return out;
}

void AddToTable(TFemModel& fem, int entity, int kind, std::unique_ptr<TFemAttribute> attribute)
{
  const int position = ApiState::Instance().GetKindTable(entity, kind);
  AttributeTableArray& tables = fem.GetAttributeTables(entity);
  if (attribute != nullptr && position >= 0 && position < static_cast<int>(tables.size()))
    tables[position]->Add(std::move(attribute));
}

void AddNodeAttribute(TFemModel& fem, int node, const TGeoAttributeEntry& entry)
{
  const int kind = kNodeKindOfVertexKind[entry.entity == 1 ? 0 : entry.kind];
  CreatedAttribute created = CreateNodeAttribute(node, kind);
  if (created.owned == nullptr)
    return;
  created.owned->SetValues(entry.sub, entry.loadCase, entry.values.data(), entry.flags.data(), entry.table);
  AddToTable(fem, kNodeEntity, kind, std::move(created.owned));
}

// The generated nodes along a boundary from vertex `from` to its other end.
std::vector<int> BoundaryNodes(const TGeoModel& model, int edge, int from)
{
  int first = static_cast<int>(model.vertices.size());
  for (int e = 0; e < edge; ++e)
    first += static_cast<int>(model.edges[e].points.size());
  const TGeoEdge& boundary = model.edges[edge];
  std::vector<int> nodes{boundary.vertex[0]};
  for (size_t i = 0; i < boundary.points.size(); ++i)
    nodes.push_back(first + static_cast<int>(i));
  nodes.push_back(boundary.vertex[1]);
  if (from != boundary.vertex[0])
    std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

// Spreads an edge pressure over the mesh edges of its geometric edge, each
// on the plate at the region's side (left of the loop's direction).
void AddEdgePressure(const TGeoModel& model, TFemModel& fem, const TGeoAttributeEntry& entry, int firstPlate)
{
  const TGeoRegion& region = model.regions[entry.index];
  int edge = entry.sub;
  const TGeoLoop* loop = nullptr;
  for (const TGeoLoop& l : region.loops) {
    if (edge < static_cast<int>(l.edges.size())) {
      loop = &l;
      break;
    }
    edge -= static_cast<int>(l.edges.size());
  }
  if (loop == nullptr || edge < 0 || !region.mesh.built)
    return;
  const int boundary = loop->edges[edge];
  if (boundary < 0 || boundary >= static_cast<int>(model.edges.size()))
    return;
  const std::vector<int> nodes = BoundaryNodes(model, boundary, loop->vertices[edge]);
  // Directed corner edges of the region's faces.
  std::map<std::pair<int, int>, std::pair<int, int>> sides;
  const TRegionMesh& mesh = region.mesh;
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const TRegionMesh::Face& face = mesh.faces[f];
    for (int k = 0; k < face.count; ++k)
      sides[{mesh.nodes[face.nodes[k]].global, mesh.nodes[face.nodes[(k + 1) % face.count]].global}] = {
          firstPlate + static_cast<int>(f), k};
  }
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    auto it = sides.find({nodes[i], nodes[i + 1]});
    if (it == sides.end())
      continue;
    CreatedAttribute created = CreatePlateAttribute(it->second.first, kPlateEdgeForceKind);
    auto* force = dynamic_cast<TFemPlateEdgeForce*>(created.owned.get());
    if (force == nullptr)
      return;
    force->loadCase = entry.loadCase;
    force->edgeCode = it->second.second | (TFemPlateEdgeForce::kEdgePressure << 16);
    force->values[0] = force->values[1] = entry.values[0];
    AddToTable(fem, kPlateEntity, kPlateEdgeForceKind, std::move(created.owned));
  }
}

} // namespace

int MakeGeoAttribute(const TGeoModel& model, int entity, int index, int kind, int sub, int loadCase,
                     const double* values, const bool* flags, int table, TGeoAttributeEntry& out)
{
  if (entity < 0 || entity > 2)
    return kErrGeoEntityType;
  const size_t count = entity == 0 ? model.vertices.size() : entity == 1 ? model.edges.size() : model.regions.size();
  if (index < 0 || static_cast<size_t>(index) >= count)
    return kErrGeoEntityIndex;
  const int kinds = entity == 0 ? 3 : 1;
  if (kind < 0 || kind >= kinds)
    return kErrGeoAttribute;
  if (entity == 2 && sub < 0)
    return kErrGeoEntityIndex;
  out = TGeoAttributeEntry();
  out.entity = entity;
  out.index = index;
  out.kind = kind;
  out.sub = sub;
  out.loadCase = loadCase;
  out.table = table;
  out.values = CopyValues(entity, kind, values);
  if (flags != nullptr && entity != 2 && kind == 0)
    std::copy(flags, flags + kNodeFreedomCount, out.flags.begin());
  return kOk;
}

void GenerateGeoAttributes(const TGeoModel& model, const std::vector<TGeoAttributeEntry>& entries, TFemModel& fem)
{
  std::vector<int> firstPlate;
  int plates = 0;
  for (const TGeoRegion& region : model.regions) {
    firstPlate.push_back(plates);
    plates += static_cast<int>(region.mesh.faces.size());
  }
  for (const TGeoAttributeEntry& entry : entries) {
    if (entry.entity == 0 && entry.index < static_cast<int>(model.vertices.size())) {
      AddNodeAttribute(fem, entry.index, entry);
    } else if (entry.entity == 1 && entry.index < static_cast<int>(model.edges.size())) {
      const TGeoEdge& boundary = model.edges[entry.index];
      for (int node : BoundaryNodes(model, entry.index, boundary.vertex[0]))
        AddNodeAttribute(fem, node, entry);
    } else if (entry.entity == 2 && entry.index < static_cast<int>(model.regions.size())) {
      AddEdgePressure(model, fem, entry, firstPlate[entry.index]);
    }
  }
}

} // namespace Tarq
