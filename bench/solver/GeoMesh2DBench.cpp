// The half-edge mesh's structure: the node tree fed nodes in sorted order,
// as a merge feeds it a mesh's node list, and a grid of triangles linked
// face by face with its nodes found through the tree.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"

namespace {

using namespace Tarq;

std::vector<std::unique_ptr<TMeshNode>> GridNodes(int columns, int count)
{
  std::vector<std::unique_ptr<TMeshNode>> nodes;
  for (int i = 0; i < count; ++i) {
    nodes.push_back(std::make_unique<TMeshNode>());
    nodes.back()->x = 0.1 * (i % columns);
    nodes.back()->y = 0.1 * (i / columns);
  }
  return nodes;
}

// Range: node count; a grid 500 nodes wide, row by row.
void BM_NodeTreeSortedInsertAndFind(benchmark::State& state)
{
  const auto nodes = GridNodes(500, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TMeshNodeTree tree;
    for (const auto& node : nodes)
      tree.Insert(node.get());
    for (const auto& node : nodes)
      benchmark::DoNotOptimize(tree.Find(node->x + 1e-8, node->y));
    state.counters["depth"] = tree.Depth();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NodeTreeSortedInsertAndFind)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

// Range: cells per side; two triangles per cell, corners given as points.
void BM_MakeFaceFromPointsGrid(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TGeoMesh2D mesh;
    mesh.CreateNodeTree();
    auto node = [&](int i, int j) {
      const TMeshPoint p{0.1 * i, 0.1 * j, 0};
      const std::size_t before = mesh.Nodes().size();
      const int index = mesh.AddNode(p, true);
      if (mesh.Nodes().size() != before)
        mesh.NodeTree()->Insert(mesh.Nodes()[index]);
      return p;
    };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const TMeshPoint lower[] = {node(i, j), node(i + 1, j), node(i + 1, j + 1)};
        const TMeshPoint upper[] = {node(i, j), node(i + 1, j + 1), node(i, j + 1)};
        mesh.MakeFaceFromPoints(new TMeshFace, lower, 3);
        mesh.MakeFaceFromPoints(new TMeshFace, upper, 3);
      }
    benchmark::DoNotOptimize(mesh.Faces().size());
  }
  state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_MakeFaceFromPointsGrid)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
