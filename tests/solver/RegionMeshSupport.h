// A region mesh made by the mesher for tests that need one: the polygon's
// single region meshed with refinement, each node numbered as the model
// node of its own index.
#pragma once

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "solver/mesher/GeoMesher.h"

namespace TarqTest {

inline Tarq::TRegionMesh MeshOfOutline(const std::vector<std::array<double, 2>>& outline, double spacing,
                                       double scale = 1.0)
{
  Tarq::TGeoModel model;
  std::vector<int> loop;
  for (const auto& p : outline) {
    Tarq::TGeoVertex v;
    v.x = p[0] * scale;
    v.y = p[1] * scale;
    v.meshSpace = spacing * scale;
    v.index = static_cast<int>(model.vertices.size());
    model.vertices.push_back(v);
    loop.push_back(v.index);
  }
  model.regions.emplace_back(model);
  EXPECT_TRUE(model.regions.back().AddLoop(loop, true));
  EXPECT_EQ(Tarq::BuildMesh(model, Tarq::kMeshRefine), 0);
  Tarq::TRegionMesh mesh = model.regions.back().mesh;
  for (int i = 0; i < static_cast<int>(mesh.nodes.size()); ++i)
    mesh.nodes[i].global = i;
  return mesh;
}

} // namespace TarqTest
