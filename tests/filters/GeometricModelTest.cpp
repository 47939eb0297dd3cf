// The library's geometric model read into the program's model: built
// through the library's exports, and loaded from a geometric file, with the
// wait cursor shown while the filter reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "femodel/GeoEntities.h"
#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"
#include "platform/core/BusySink.h"
#include "platform/core/MessageSink.h"
#include "solver/core/TarqSolver.h"

namespace {

const std::vector<std::string> kOneWaitCursor = {"BeginWaitCursor", "EndWaitCursor"};

class GeometricModelTest : public testing::Test {
protected:
  GeometricModelTest()
  {
    m_previousSink = Platform::SetMessageSink(&m_messages);
    m_base = (std::filesystem::temp_directory_path() /
              ("geometry_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    m_model = std::make_unique<TModelFem>();
    m_model->Init("geometry");
    auto owned = std::make_unique<TFilterTarq>();
    m_filter = owned.get();
    m_model->SetFilter(std::move(owned), 1);
  }
  ~GeometricModelTest() override
  {
    m_model.reset();
    GeoAPI_Close();
    ModelAPI_Close();
    std::filesystem::remove(m_file);
    Platform::SetMessageSink(m_previousSink);
  }

  void WriteFile(const std::string& extension, const std::string& text)
  {
    m_file = m_base + extension;
    std::ofstream(m_file, std::ios::binary) << text;
  }

  TGeoVertex* Vertex(size_t i) const { return dynamic_cast<TGeoVertex*>(m_model->GetGeoVertices().at(i)); }
  TGeoRegion* Region(size_t i) const { return dynamic_cast<TGeoRegion*>(m_model->GetGeoRegions().at(i)); }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  std::string m_base, m_file;
  std::unique_ptr<TModelFem> m_model;
  TFilterTarq* m_filter = nullptr;
};

struct SLoop {
  std::vector<int> vertices;
  int closed;
};

void ExpectLoops(const TGeoRegion* region, const std::vector<SLoop>& expected)
{
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->GetLoops().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(region->GetLoops()[i].vertices, expected[i].vertices) << "loop " << i;
    EXPECT_EQ(region->GetLoops()[i].closed, expected[i].closed) << "loop " << i;
  }
}

// A square with a triangular hole and a second region bounded by an open
// path, built through the exports. The hole is shorter than the outline
// before it and the path's last vertex ends no edge: each loop must come
// back with exactly its own vertices.
TEST_F(GeometricModelTest, ReadsVerticesAndLoopsOfTheLibraryModel)
{
  ASSERT_EQ(ModelAPI_Close(), 0);
  ASSERT_EQ(GeoAPI_Init(), 0);
  const double xy[8][3] = {{0, 0, 0.5}, {4, 0, 0.5}, {4, 3, 0.25}, {0, 3, 0.25},
                           {1, 1, 0.1}, {2, 1, 0.1}, {2, 2, 0.1}, {6, 1.5, 0}};
  ASSERT_EQ(GeoAPI_SetNumElement(0, 8), 0);
  for (int i = 0; i < 8; ++i) {
    SVertexCoord c(xy[i][0], xy[i][1], 0.0, xy[i][2]);
    ASSERT_EQ(GeoAPI_SetVertexCoord(i, &c), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 2), 0);
  int outline[4] = {0, 1, 2, 3}, hole[3] = {4, 6, 5}, path[3] = {1, 7, 2};
  ASSERT_EQ(GeoAPI_AddLoop2(0, 4, outline, 1, nullptr), 0);
  ASSERT_EQ(GeoAPI_AddLoop2(0, 3, hole, 1, nullptr), 0);
  ASSERT_EQ(GeoAPI_AddLoop2(1, 3, path, 0, nullptr), 0);

  Platform::ScopedBusyRecorder busy;
  ASSERT_EQ(m_filter->ReadGeometry(), 1);
  EXPECT_EQ(busy.sink.calls, kOneWaitCursor);

  ASSERT_EQ(m_model->GetGeoVertices().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const TGeoVertex* v = Vertex(i);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetNumber(), int(i));
    EXPECT_EQ(v->x, xy[i][0]);
    EXPECT_EQ(v->y, xy[i][1]);
    EXPECT_EQ(v->z, 0.0);
    EXPECT_EQ(v->m_meshSpacing, xy[i][2]);
  }
  ASSERT_EQ(m_model->GetGeoRegions().size(), 2u);
  EXPECT_EQ(Region(1)->GetNumber(), 1);
  ExpectLoops(Region(0), {{{0, 1, 2, 3}, 1}, {{4, 6, 5}, 1}});
  ExpectLoops(Region(1), {{{1, 7, 2}, 0}});

  // The first loop is the region's outline, its vertices found through
  // the current model.
  SetCurrentModelFem(m_model.get());
  EXPECT_EQ(Region(0)->GetPointCount(), 4);
  T3DPoint corner;
  Region(0)->GetEndPoint(corner, 2);
  EXPECT_EQ(corner.x, 4.0);
  EXPECT_EQ(corner.y, 3.0);
  SetCurrentModelFem(nullptr);

  // A second read replaces the geometry: loops keep pointing at the
  // library's vertices.
  ASSERT_EQ(m_filter->ReadGeometry(), 1);
  EXPECT_EQ(m_model->GetGeoVertices().size(), 8u);
  EXPECT_EQ(m_model->GetGeoRegions().size(), 2u);
}

// Without vertices there is nothing to read, and the cursor is still
// given back.
TEST_F(GeometricModelTest, AnEmptyGeometricModelIsNotRead)
{
  ASSERT_EQ(ModelAPI_Close(), 0);
  ASSERT_EQ(GeoAPI_Init(), 0);
  Platform::ScopedBusyRecorder busy;
  EXPECT_EQ(m_filter->ReadGeometry(), 0);
  EXPECT_EQ(busy.sink.calls, kOneWaitCursor);
  EXPECT_TRUE(m_model->GetGeoVertices().empty());
}

const char* const kPlateWithHole = R"([TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]
[VERTEX]
1  0.0  0.0  0.0
2  5.0  0.0  0.0
3  5.0  2.5  0.0
4  0.0  2.5  0.0
5  1.0  0.5  0.0
6  2.0  0.5  0.0
7  1.5  1.5  0.0
[VERTEX MESHSPACE]
1  0.5
7  0.125
[REGION]
Region 1 1 2 0 NoPointsInside
RegionLoop 4 Close
1 2 3 4
RegionLoop 3 Close
5 7
6
Region 2 2 1 0 NoPointsInside
RegionLoop 2 Open
2 3
)";

// A geometric file (its extension in capitals) is read by the library and
// then into the model; the file path drops the extension.
TEST_F(GeometricModelTest, LoadsAGeometricFile)
{
  WriteFile(".GEO", kPlateWithHole);
  Platform::ScopedBusyRecorder busy;
  ASSERT_EQ(m_filter->LoadModel(m_file, 0), 1);
  EXPECT_EQ(busy.sink.calls, kOneWaitCursor);
  EXPECT_EQ(m_filter->GetFilePath(), m_base);
  EXPECT_EQ(m_filter->GetAnalysisType(), 0);
  EXPECT_TRUE(m_model->GetNodes().empty());

  ASSERT_EQ(m_model->GetGeoVertices().size(), 7u);
  EXPECT_EQ(Vertex(2)->x, 5.0);
  EXPECT_EQ(Vertex(2)->y, 2.5);
  EXPECT_EQ(Vertex(6)->x, 1.5);
  EXPECT_EQ(Vertex(6)->y, 1.5);
  EXPECT_EQ(Vertex(0)->m_meshSpacing, 0.5);
  EXPECT_EQ(Vertex(6)->m_meshSpacing, 0.125);
  EXPECT_EQ(Vertex(3)->m_meshSpacing, 0.0);
  ASSERT_EQ(m_model->GetGeoRegions().size(), 2u);
  ExpectLoops(Region(0), {{{0, 1, 2, 3}, 1}, {{4, 6, 5}, 1}});
  ExpectLoops(Region(1), {{{1, 2}, 0}});
}

// Files the library refuses load nothing and leave the geometry read
// before as it was.
TEST_F(GeometricModelTest, ARefusedFileChangesNothing)
{
  WriteFile(".geo", kPlateWithHole);
  ASSERT_EQ(m_filter->LoadModel(m_file, 0), 1);
  const std::vector<std::string> refused = {
      "not a geometric file\n",
      std::string(kPlateWithHole) + "Region 3 1 1 0 NoPointsInside\nRegionLoop 3 Close\n1 2 9\n",
  };
  for (const std::string& text : refused) {
    WriteFile(".geo", text);
    EXPECT_EQ(m_filter->LoadModel(m_file, 0), 0) << text;
    EXPECT_EQ(m_model->GetGeoVertices().size(), 7u);
    EXPECT_EQ(m_model->GetGeoRegions().size(), 2u);
  }
  EXPECT_EQ(m_filter->LoadModel(m_base + "_missing.geo", 0), 0);
  EXPECT_EQ(m_model->GetGeoRegions().size(), 2u);
}

} // namespace
