// Geometric vertices and regions: the vertex record against hand-written
// bytes, loops found through the current model, and the model deleting
// them (the leak checker sees a region or vertex left behind).
#include <gtest/gtest.h>

#include "FemBytes.h"
#include "femodel/GeoEntities.h"
#include "femodel/ModelFem.h"
#include "platform/core/Archive.h"

namespace {

TEST(GeoVertex, RecordMatchesTheHandWrittenBytes)
{
  // Entity part (colour 0xFF0000, line type 0, flags 1, no index, no
  // owner, unnamed), number, x, y, z, restraints, spring, further double.
  Bytes expected;
  expected.u8(0x00).u8(0x00).u8(0xFF).u8(0x00).i32(0).i32(1).i32(-1).i32(-1).u8(0);
  expected.i32(4).f64(1.5).f64(-2).f64(0.25).i32(0x38).f64(0).f64(0).f64(-3).f64(7.5);

  TGeoVertex vertex(1.5, -2, 0.25);
  vertex.SetNumber(4);
  vertex.m_restraints = 0x38;
  vertex.m_spring[2] = -3;
  vertex.m_extra = 7.5;
  vertex.m_coordSystem = 2;
  vertex.m_meshSpacing = 0.1;
  CArchive out;
  vertex.Serialize(out);
  EXPECT_EQ(out.Bytes(), expected.b);

  CArchive in(expected.b);
  TGeoVertex read;
  read.m_coordSystem = 5;
  read.Serialize(in);
  EXPECT_EQ(read.GetNumber(), 4);
  EXPECT_EQ(read.y, -2);
  EXPECT_EQ(read.m_spring[2], -3);
  EXPECT_EQ(read.m_extra, 7.5);
  EXPECT_EQ(read.m_coordSystem, -1);
  int flags[6] = {};
  EXPECT_EQ(read.GetRestraintFlags(flags), 1);
  const int expectedFlags[6] = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(flags[i], expectedFlags[i]) << i;
}

TEST(GeoRegion, LoopsAreFoundThroughTheCurrentModel)
{
  auto model = std::make_unique<TModelFem>();
  model->Init("geo");
  for (int i = 0; i < 4; ++i) {
    auto* v = new TGeoVertex(i % 3 == 0 ? 0 : 2, i < 2 ? 0 : 1, 0);
    v->SetNumber(i);
    model->GetGeoVertices().push_back(v);
  }
  auto* region = new TGeoRegion();
  model->GetGeoRegions().push_back(region);
  EXPECT_EQ(region->GetPointCount(), 0);
  EXPECT_EQ(region->GetColor(nullptr), 0x0000FFu);
  region->SetPropertyNumber(1);
  EXPECT_EQ(region->GetColor(nullptr), 0xFF0000u);

  region->AddLoop({0, 1, 2, 3}, 0x101); // only the low byte is the flag
  region->AddLoop({1, 9}, 0);
  EXPECT_EQ(region->GetLoops()[0].closed, 1);
  EXPECT_EQ(region->GetPointCount(), 4);
  T3DPoint p;
  region->GetEndPoint(p, 2);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 1);
  EXPECT_EQ(region->GetLoopVertex(1, 0), model->GetGeoVertices()[1]);
  EXPECT_EQ(region->GetLoopVertex(1, 1), nullptr); // no vertex 9
  EXPECT_EQ(region->GetLoopVertex(2, 0), nullptr);
  SetCurrentModelFem(nullptr);
  EXPECT_EQ(region->GetLoopVertex(0, 0), nullptr);
}

} // namespace
